// What the GtkClipboard and GTK drag-and-drop share: our offer as GTK targets and the bytes
// of one of them, and another program's targets and bytes as our type strings. The text
// forms all travel as the one UTF-16 text type; every other type goes by its MIME name.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/linux-ui/clipboard_formats.h"

// The targets of the provider's types, each with the index of its type as info; the types
// come back in that order.
GtkTargetList *QdGtkTargetListForProvider(QdClipboardDataProvider *provider,
                                          std::vector<std::string> *r_types);
// Fills the selection with the provider's bytes of the type; leaves it empty when the type
// has none or they do not convert.
void QdGtkFillSelection(GtkSelectionData *selection, QdClipboardDataProvider *provider,
                        const std::string &type);
// The type strings behind another program's targets, text first when it offers any; the
// selection's own names stay out.
void QdGtkTypesOfTargets(const GdkAtom *targets, size_t count, std::vector<std::string> *r_types);
// The MIME target a type is asked for by.
GdkAtom QdGtkTargetOfType(const std::string &type);
// The bytes of another program's selection as the type stores them.
bool QdGtkImportSelection(const std::string &type, GtkSelectionData *selection,
                          std::string *r_bytes);
// The UTF-16 text type that every text target reads as.
extern const char kQdGtkTextType[];
