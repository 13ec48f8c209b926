// The answer and ask dialogs: message and question dialogs, password entry, file, folder and
// colour choosers, and the printer, page setup, effect and record dialogs. Each routine
// describes its dialog in one request and hands it to the dialog presenter, which leaves the
// user's choice in "it" and "cancel" in the result when the dialog was dismissed.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/script/script.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

enum QdExecDialogKind : uint32_t {
  kQdExecDialogNotify,
  kQdExecDialogColor,
  kQdExecDialogFile,    // answer file(s): filter, or types when `types` is not empty
  kQdExecDialogFolder,
  kQdExecDialogPrinter,
  kQdExecDialogPageSetup,
  kQdExecDialogEffect,
  kQdExecDialogRecord,
  kQdExecDialogQuestion,
  kQdExecDialogPassword,
  kQdExecDialogSaveFile,  // ask file
};

// What a dialog shows; texts are borrowed for the call, absent ones are null.
struct QdExecDialogRequest {
  QdExecDialogKind kind;
  uint32_t type = 0;  // the dialog-type word's value for notify and question dialogs
  QdStringRef title = nullptr;
  QdStringRef prompt = nullptr;
  QdStringRef initial = nullptr;  // default answer, default path or default folder
  QdStringRef filter = nullptr;
  std::vector<QdStringRef> choices;  // button labels, or file types
  const QdColor *color = nullptr;
  bool multiple = false;  // answer files
  bool hint = false;
  bool clear = false;  // ask password clear
  bool asSheet = false;
};

typedef void (*QdExecDialogPresenter)(QdExecContext &ctx, const QdExecDialogRequest &request);
// Installs the presenter (a display layer, or a test); null restores the headless one.
void QdExecSetDialogPresenter(QdExecDialogPresenter presenter);

void QdExecInterfaceAnswerNotify(QdExecContext &ctx, uint32_t type, QdStringRef prompt,
                                 QdStringRef *labels, uint32_t count, QdStringRef title,
                                 bool as_sheet);
void QdExecInterfaceAnswerColor(QdExecContext &ctx, const QdColor *initial, QdStringRef title,
                                bool as_sheet);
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

