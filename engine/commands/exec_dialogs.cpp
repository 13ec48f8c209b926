// The dialogs of answer and ask (see exec_dialogs.h).
#include "engine/commands/exec_dialogs.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "engine/script/script.h"

namespace {

// No display serves dialogs in this build, so every dialog ends as a headless engine's does:
// nobody could choose, so "it" is empty and the result says the dialog was cancelled.
void PresentHeadless(QdExecContext &ctx, const QdExecDialogRequest &) {
  ctx.setItToEmpty();
  QdResultSetCString("cancel");
}

QdExecDialogPresenter gPresenter = PresentHeadless;

QdExecDialogRequest Request(QdExecDialogKind kind, QdStringRef title, bool as_sheet) {
  QdExecDialogRequest request;
  request.kind = kind;
  request.title = title;
  request.asSheet = as_sheet;
  return request;
}

void Present(QdExecContext &ctx, const QdExecDialogRequest &request) {
  gPresenter(ctx, request);
}

void PresentFile(QdExecContext &ctx, QdExecDialogKind kind, bool files, QdStringRef prompt,
                 QdStringRef path, QdStringRef filter, QdStringRef *types, uint32_t count,
                 QdStringRef title, bool as_sheet) {
  QdExecDialogRequest request = Request(kind, title, as_sheet);
  request.multiple = files;
  request.prompt = prompt;
  request.initial = path;
  request.filter = filter;
  request.choices.assign(types, types + count);
  Present(ctx, request);
}

void PresentEntry(QdExecContext &ctx, QdExecDialogKind kind, uint32_t type, bool clear,
                  QdStringRef prompt, QdStringRef answer, bool hint, QdStringRef title,
                  bool as_sheet) {
  QdExecDialogRequest request = Request(kind, title, as_sheet);
  request.type = type;
  request.clear = clear;
  request.prompt = prompt;
  request.initial = answer;
  request.hint = hint;
  Present(ctx, request);
}

}  // namespace

void QdExecSetDialogPresenter(QdExecDialogPresenter presenter) {
  gPresenter = presenter != nullptr ? presenter : PresentHeadless;
}

void QdExecInterfaceAnswerNotify(QdExecContext &ctx, uint32_t type, QdStringRef prompt,
                                 QdStringRef *labels, uint32_t count, QdStringRef title,
                                 bool as_sheet) {
  QdExecDialogRequest request = Request(kQdExecDialogNotify, title, as_sheet);
  request.type = type;
  request.prompt = prompt;
  request.choices.assign(labels, labels + count);
  Present(ctx, request);
}

void QdExecInterfaceAnswerColor(QdExecContext &ctx, const QdColor *initial, QdStringRef title,
                                bool as_sheet) {
  QdExecDialogRequest request = Request(kQdExecDialogColor, title, as_sheet);
  request.color = initial;
  Present(ctx, request);
}

void QdExecInterfaceAnswerFileWithFilter(QdExecContext &ctx, bool files, QdStringRef prompt,
                                         QdStringRef path, QdStringRef filter, QdStringRef title,
                                         bool as_sheet) {
  PresentFile(ctx, kQdExecDialogFile, files, prompt, path, filter, nullptr, 0, title, as_sheet);
}

void QdExecInterfaceAnswerFileWithTypes(QdExecContext &ctx, bool files, QdStringRef prompt,
                                        QdStringRef path, QdStringRef *types, uint32_t count,
                                        QdStringRef title, bool as_sheet) {
  PresentFile(ctx, kQdExecDialogFile, files, prompt, path, nullptr, types, count, title, as_sheet);
}

void QdExecInterfaceAnswerFolder(QdExecContext &ctx, bool multiple, QdStringRef prompt,
                                 QdStringRef folder, QdStringRef title, bool as_sheet) {
  PresentFile(ctx, kQdExecDialogFolder, multiple, prompt, folder, nullptr, nullptr, 0, title,
              as_sheet);
}

void QdExecPrintingAnswerPrinter(QdExecContext &ctx, bool as_sheet) {
  Present(ctx, Request(kQdExecDialogPrinter, nullptr, as_sheet));
}

void QdExecPrintingAnswerPageSetup(QdExecContext &ctx, bool as_sheet) {
  Present(ctx, Request(kQdExecDialogPageSetup, nullptr, as_sheet));
}

void QdExecMultimediaAnswerEffect(QdExecContext &ctx) {
  Present(ctx, Request(kQdExecDialogEffect, nullptr, false));
}

void QdExecMultimediaAnswerRecord(QdExecContext &ctx) {
  Present(ctx, Request(kQdExecDialogRecord, nullptr, false));
}

void QdExecInterfaceAskQuestion(QdExecContext &ctx, uint32_t type, QdStringRef prompt,
                                QdStringRef answer, bool hint, QdStringRef title, bool as_sheet) {
  PresentEntry(ctx, kQdExecDialogQuestion, type, false, prompt, answer, hint, title, as_sheet);
}

void QdExecInterfaceAskPassword(QdExecContext &ctx, bool clear, QdStringRef prompt,
                                QdStringRef answer, bool hint, QdStringRef title, bool as_sheet) {
  PresentEntry(ctx, kQdExecDialogPassword, 8, clear, prompt, answer, hint, title, as_sheet);
}

void QdExecInterfaceAskFile(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                            QdStringRef title, bool as_sheet) {
  QdExecInterfaceAskFileWithFilter(ctx, prompt, path, nullptr, title, as_sheet);
}

void QdExecInterfaceAskFileWithFilter(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                                      QdStringRef filter, QdStringRef title, bool as_sheet) {
  PresentFile(ctx, kQdExecDialogSaveFile, false, prompt, path, filter, nullptr, 0, title,
              as_sheet);
}

void QdExecInterfaceAskFileWithTypes(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                                     QdStringRef *types, uint32_t count, QdStringRef title,
                                     bool as_sheet) {
  PresentFile(ctx, kQdExecDialogSaveFile, false, prompt, path, nullptr, types, count, title,
              as_sheet);
}

