// The answer and ask dialogs. Message, question and password dialogs are dialog stacks ("Answer
// Dialog", "Ask Dialog"): the runners write the request into the dialog data, open the stack
// modally and read the reply back; without such a stack the request itself is the reply. File,
// folder and colour dialogs are the platform's standard dialogs when the system selector
// settings allow them, else the "File Selector" and "Color Chooser" stacks. The printer, page
// setup, effect and record dialogs go to the dialog presenter. Each leaves the choice in "it",
// and "Cancel" in the result when the dialog was dismissed.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/script/script.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

// The request is "answer" (or "ask"), a blank and the type name, then each argument after a
// U+0000 (a null argument contributes the U+0000 alone); ask arguments are cut at their first
// U+0000. False with the status Error when the request cannot be built, the stack cannot be
// opened or the reply cannot be read.
bool QdExecInterfaceRunAnswerDialog(QdExecContext &ctx, QdNameRef stack, const char *type,
                                    bool sheet, const QdStringRef *arguments, uint32_t count,
                                    QdStringRef *r_reply);
// The same with the "ask" request; cancelled when the reply is exactly one U+0000.
bool QdExecInterfaceRunAskDialog(QdExecContext &ctx, QdNameRef stack, const char *type, bool sheet,
                                 const QdStringRef *arguments, uint32_t count, bool *r_cancelled,
                                 QdStringRef *r_reply);

// colordialogcolors: the 16 custom colours of the colour dialog, one "r,g,b" line each, a
// black one as an empty line.
void QdExecInterfaceGetColorDialogColors(QdExecContext &ctx, uint32_t *r_count,
                                         QdStringRef **r_lines);
void QdExecInterfaceSetColorDialogColors(QdExecContext &ctx, uint32_t count,
                                         const QdStringRef *lines);

// The print dialogs.
enum QdExecDialogKind : uint32_t {
  kQdExecDialogPrinter,
  kQdExecDialogPageSetup,
};

void QdExecInterfaceAnswerNotification(QdExecContext &ctx, uint32_t type, QdStringRef prompt,
                                       QdStringRef *labels, uint32_t count, QdStringRef title,
                                       bool as_sheet);
void QdExecInterfaceAnswerColor(QdExecContext &ctx, const QdColor *initial, QdStringRef title,
                                bool as_sheet);
void QdExecInterfaceAnswerFile(QdExecContext &ctx, bool files, QdStringRef prompt, QdStringRef path,
                               QdStringRef title, bool as_sheet);
void QdExecInterfaceAnswerFileWithFilter(QdExecContext &ctx, bool files, QdStringRef prompt,
                                         QdStringRef path, QdStringRef filter, QdStringRef title,
                                         bool as_sheet);
void QdExecInterfaceAnswerFileWithTypes(QdExecContext &ctx, bool files, QdStringRef prompt,
                                        QdStringRef path, QdStringRef *types, uint32_t count,
                                        QdStringRef title, bool as_sheet);
void QdExecInterfaceAnswerFolder(QdExecContext &ctx, bool multiple, QdStringRef prompt,
                                 QdStringRef folder, QdStringRef title, bool as_sheet);
void QdExecPrintingAnswerPrinter(QdExecContext &ctx, bool as_sheet);
void QdExecPrintingAnswerPageSetup(QdExecContext &ctx, bool as_sheet);
void QdExecMultimediaAnswerEffect(QdExecContext &ctx);
void QdExecMultimediaAnswerRecord(QdExecContext &ctx);
void QdExecInterfaceAskQuestion(QdExecContext &ctx, uint32_t type, QdStringRef prompt,
                                QdStringRef answer, bool hint, QdStringRef title, bool as_sheet);
void QdExecInterfaceAskPassword(QdExecContext &ctx, bool clear, QdStringRef prompt,
                                QdStringRef answer, bool hint, QdStringRef title, bool as_sheet);
void QdExecInterfaceAskFile(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                            QdStringRef title, bool as_sheet);
void QdExecInterfaceAskFileWithFilter(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                                      QdStringRef filter, QdStringRef title, bool as_sheet);
void QdExecInterfaceAskFileWithTypes(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                                     QdStringRef *types, uint32_t count, QdStringRef title,
                                     bool as_sheet);
