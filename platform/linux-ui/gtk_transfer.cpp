// Our types as GTK targets and back (see gtk_transfer.h).
#include "platform/linux-ui/gtk_transfer.h"

#include <string.h>

#include <algorithm>

#include "foundation/foundation.h"
#include "platform/linux-ui/clipboard_transfer.h"

// Translates between the program's type strings and GTK targets in both directions, keeping no
// state of its own. When offering, the target list is built first and its info numbers lead back
// to the type whose bytes then fill the selection. When receiving, foreign targets become type
// strings, a chosen type becomes the atom to ask for, and the answer is imported. Text takes its
// own branch throughout, through GTK's text functions.
const char kQdGtkTextType[] = "CF_UNICODETEXT";

GtkTargetList *QdGtkTargetListForProvider(QdClipboardDataProvider *provider,
                                          std::vector<std::string> *r_types) {
  GtkTargetList *list = gtk_target_list_new(nullptr, 0);
  for (uint32_t i = 0; i < provider->getCount(); ++i) {
    const std::string &type = provider->getTypeAt(i);
    r_types->push_back(type);
    // Info is the position in r_types, not in the provider: if the caller's vector already holds
    // two entries, the first type added here gets 2.
    const guint info = guint(r_types->size() - 1);
    if (type == kQdGtkTextType) {
      gtk_target_list_add_text_targets(list, info);
    } else if (const char *mime = QdClipboardFormatGetMimeType(type)) {
      // A type without a MIME name gets no target but keeps its place in r_types, so later info
      // numbers still match.
      gtk_target_list_add(list, gdk_atom_intern(mime, false), 0, info);
    }
  }
  return list;
}

void QdGtkFillSelection(GtkSelectionData *selection, QdClipboardDataProvider *provider,
                        const std::string &type) {
  QdDataRef bytes = provider->lookup(type);
  if (bytes == nullptr) return;
  if (type != kQdGtkTextType && QdClipboardExportsUnchanged(type)) {
    // GTK copies the bytes; a picture of megabytes is not copied twice.
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           QdDataGetBytePtr(bytes), gint(QdDataGetLength(bytes)));
    return;
  }
  std::string out;
  if (!QdClipboardExportForDesktop(type, QdDataGetBytePtr(bytes), QdDataGetLength(bytes), &out))
    return;
  if (type == kQdGtkTextType) {
    // GTK expects UTF-8 here, with the length in bytes, and encodes it for whichever text target
    // was requested.
    gtk_selection_data_set_text(selection, out.data(), gint(out.size()));
    return;
  }
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar *>(out.data()), gint(out.size()));
}

void QdGtkTypesOfTargets(const GdkAtom *targets, size_t count, std::vector<std::string> *r_types) {
  if (gtk_targets_include_text(const_cast<GdkAtom *>(targets), gint(count)))
    r_types->push_back(kQdGtkTextType);
  for (size_t i = 0; i < count; ++i) {
    gchar *name = gdk_atom_name(targets[i]);
    // Only MIME targets carry data; the selection's own names (TARGETS, UTF8_STRING ...) have
    // no slash. A MIME name we know reads as our type, which may have none.
    const bool mime = strchr(name, '/') != nullptr;
    const std::string type = QdClipboardFormatTypeForMime(name);
    g_free(name);
    // The text targets all read as the one UTF-16 text.
    if (!mime || type == kQdGtkTextType) continue;
    // Several MIME names may read as one type, which is listed once.
    if (std::find(r_types->begin(), r_types->end(), type) == r_types->end())
      r_types->push_back(type);
  }
}

GdkAtom QdGtkTargetOfType(const std::string &type) {
  const char *mime = QdClipboardFormatGetMimeType(type);
  return gdk_atom_intern(mime != nullptr ? mime : type.c_str(), false);
}

bool QdGtkImportSelection(const std::string &type, GtkSelectionData *selection,
                          std::string *r_bytes) {
  if (type == kQdGtkTextType) {
    // GTK returns newly allocated, zero-terminated UTF-8, or null when the selection holds no
    // convertible text.
    guchar *text = gtk_selection_data_get_text(selection);
    if (text == nullptr) return false;
    const bool made = QdClipboardImportFromDesktop(type, text, strlen((const char *)text), r_bytes);
    g_free(text);
    return made;
  }
  // A negative length means the retrieval failed; zero is a valid empty selection and goes on to
  // the import.
  const gint length = gtk_selection_data_get_length(selection);
  return length >= 0 && QdClipboardImportFromDesktop(type, gtk_selection_data_get_data(selection),
                                                     size_t(length), r_bytes);
}
