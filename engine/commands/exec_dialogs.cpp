// The dialogs of answer and ask (see exec_dialogs.h).
#include "engine/commands/exec_dialogs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "engine/app/app.h"
#include "engine/commands/exec_interface_settings.h"
#include "engine/commands/exec_stack_windows.h"
#include "engine/print/print.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

// Runs the dialogs behind answer and ask and leaves the outcome in "it" and the result. File,
// folder, colour and printer requests use a platform dialog when the matching selector setting is
// on and the screen has the feature. Messages, questions and passwords open a dialog stack, as do
// file, folder and colour requests without a platform dialog. For a stack, the request is written
// to gDialogData, the stack opens as a modal window or a sheet, and the reply is read back from
// the same place. Failures set the error status and leave "it" alone.
constexpr char kCancel[] = "Cancel";

// The dialog-type words' names, by their value.
const char *const kTypeNames[] = {"plain",   "clear",    "color",       "effect",   "error",
                                  "file",    "folder",   "information", "password", "printer",
                                  "program", "question", "record",      "titled",   "warning"};

// A value past the last name gives "plain": the table covers 0 to 14, so 15 falls back to the
// first entry.
const char *TypeName(uint32_t type) {
  return type < sizeof(kTypeNames) / sizeof(kTypeNames[0]) ? kTypeNames[type] : kTypeNames[0];
}

// Null text and a failed conversion both come out as an empty string. The converted buffer is
// copied and then freed here.
std::string Utf8(QdStringRef text) {
  if (text == nullptr) return std::string();
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(text, &chars, &count)) return std::string();
  std::string utf8(chars, count);
  QdMemoryDeallocate(chars);
  return utf8;
}

bool CreateFromUtf8(const std::string &text, QdAutoRef<QdStringRef> &r_text) {
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                 uint32_t(text.size()), kQdStringEncodingUTF8, false, &r_text);
}

// "true" when the prompt does not read left to right.
QdStringRef RightToLeftFlag(QdStringRef prompt) {
  // A null prompt counts as left to right. The shared constants are returned without a retain, so
  // callers must not release them.
  return prompt != nullptr && !QdStringResolvesLeftToRight(prompt) ? kQdTrueString : kQdFalseString;
}

// The texts joined with line feeds; null on failure.
bool JoinLines(const QdStringRef *texts, uint32_t count, QdAutoRef<QdStringRef> &r_joined) {
  // Built in a local, so r_joined changes only on success. A null text still takes its line: "OK",
  // null and "Cancel" become "OK", an empty line and "Cancel".
  QdAutoRef<QdStringRef> joined;
  if (!QdStringCreateMutable(0, &joined)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0 && !QdStringAppendChar(joined, '\n')) return false;
    if (texts[i] != nullptr && !QdStringAppend(joined, texts[i])) return false;
  }
  r_joined = joined;
  return true;
}

// The request text; ask arguments stop at their first U+0000.
bool BuildRequest(const char *verb, const char *type, const QdStringRef *arguments, uint32_t count,
                  bool cut_at_nul, QdAutoRef<QdStringRef> &r_request) {
  // The text is the verb, a space and the type, then each argument with a U+0000 in front of it.
  // For ask, type plain, title T and prompt P it is "ask plain", U+0000, "T", U+0000, "P".
  QdAutoRef<QdStringRef> request;
  if (!QdStringCreateMutable(0, &request) ||
      !QdStringAppendNativeChars(request, verb, uint32_t(strlen(verb))) ||
      !QdStringAppendChar(request, ' ') ||
      !QdStringAppendNativeChars(request, type, uint32_t(strlen(type))))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Written before the null check, so a missing argument keeps its place and the later ones do
    // not move up.
    if (!QdStringAppendChar(request, 0)) return false;
    QdStringRef argument = arguments[i];
    if (argument == nullptr) continue;
    uint32_t length = QdStringGetLength(argument);
    uint32_t nul = 0;
    // A U+0000 inside an ask argument would read as the start of the next one.
    if (cut_at_nul && QdStringFirstIndexOfChar(argument, 0, 0, kQdStringOptionCompareExact, &nul))
      length = nul;
    if (!QdStringAppendSubstring(request, argument, QdRangeMake(0, length))) return false;
  }
  r_request = request;
  return true;
}

QdStack *ParentStack() {
  QdStack *default_stack = QdStackGetDefault();
  auto *top = static_cast<QdStack *>(gTopStack.get());
  // A missing default stack, or one without a window, is passed over for the top stack; with no
  // top stack the default is returned as it is, even when null.
  if ((default_stack == nullptr || default_stack->window == 0) && top != nullptr) return top;
  return default_stack;
}

bool RunDialogStack(QdExecContext &ctx, QdNameRef name, const char *verb, const char *type,
                    bool sheet, const QdStringRef *arguments, uint32_t count, bool cut_at_nul,
                    QdStringRef *r_reply) {
  // The request must be stored before the window opens, and the reply read only after openWindow
  // has returned, as both use the one value.
  QdAutoRef<QdStringRef> request;
  if (!BuildRequest(verb, type, arguments, count, cut_at_nul, request) || gDialogData == nullptr ||
      !gDialogData->setValue(request)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  // The dialog is searched from the stack of the running object, else from the default stack, and
  // through gDispatch only when there is neither.
  QdStack *from = QdExecInterfaceStackOf(ctx.getObject());
  if (from == nullptr) from = QdStackGetDefault();
  QdStack *dialog = from != nullptr        ? from->findStackByName(name)
                    : gDispatch != nullptr ? gDispatch->findStackByName(name)
                                           : nullptr;

  // Trace mode is off while the dialog is open and is put back before the outcome is tested, so a
  // failure restores it too.
  const bool saved_trace = gTraceMode;
  gTraceMode = false;
  bool opened = true;
  if (dialog != nullptr) {
    QdStack *parent = ParentStack();
    // Without a parent the dialog's own rectangle is the reference. Only a sheet is given the
    // parent itself; a modal window gets just the rectangle.
    const QdRectangle reference = parent != nullptr ? parent->rect : dialog->rect;
    QdExecContextPushed pushed(ctx);
    opened = sheet ? dialog->openWindow(reference, kQdStackModeSheet, parent, 0, 0) == 1
                   : dialog->openWindow(reference, kQdStackModeModal, nullptr, 0, 0) == 1;
  }
  gTraceMode = saved_trace;

  QdAutoRef<QdValueRef> value;
  if (!opened || !gDialogData->copyValue(&value) || !QdExecConvertToString(ctx, value, r_reply)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  return true;
}

// The runner ended in a state that leaves "it" and the result alone.
bool Failed(QdExecContext &ctx) {
  return ctx.hasError();
}

// Only the result tells a cancel from an empty reply, as both leave "it" empty.
void PutCancel(QdExecContext &ctx) {
  ctx.setItToEmpty();
  QdResultSetCString(kCancel);
}

void PutReply(QdExecContext &ctx, QdStringRef reply) {
  ctx.setIt(reply);
  QdResultClear();
}

// A dialog stack whose empty reply is a cancel.
void AnswerFromStack(QdExecContext &ctx, const char *stack, const char *type, bool sheet,
                     const QdStringRef *arguments, uint32_t count) {
  QdAutoRef<QdStringRef> reply;
  if (!QdExecInterfaceRunAnswerDialog(ctx, QdNAME(stack), type, sheet, arguments, count, &reply) ||
      Failed(ctx))
    return;
  if (QdStringIsEmpty(reply))
    PutCancel(ctx);
  else
    PutReply(ctx, reply);
}

// The click that closed a dialog never reaches a stack: held-back presses and releases go
// while the primary button is down, then those still waiting; the modifiers are read anew.
// The button state is the one the engine's windows saw, and a release the dialog took never
// comes, so the wait for it is bounded.
void FlushMouse() {
  if (gScreen == nullptr) return;
  constexpr double kLongestHold = 1.0;
  const double until = QdOsGetCurrentTime() + kLongestHold;
  // The body runs at least once. The button is asked after each pass, and the time limit ends the
  // loop when it still reads as down.
  do {
    gScreen->flushEvents(kQdUiFlushMouseDown);
    gScreen->flushEvents(kQdUiFlushMouseUp);
  } while (gScreen->getMouseButtonState(1) && QdOsGetCurrentTime() < until);
  gScreen->flushEvents(kQdUiFlushMouseDown);
  gScreen->flushEvents(kQdUiFlushMouseUp);
  gModifierState = gScreen->queryModifiers();
}

bool UsesPlatformFileDialog() {
  return gSystemFileSelector && gScreen != nullptr && gScreen->hasFeature(1);
}

// The reply of a platform file or folder dialog: the answer into "it" and the chosen type
// into the result, or a cancel.
void PutPlatformReply(QdExecContext &ctx, int32_t code, const QdUiDialogReply &reply) {
  // Comes before the checks, so the closing click is dropped after a cancel or an error as well.
  FlushMouse();
  if (code != 0) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // No answer at all is a cancel; an answer that is present but empty is still put into "it".
  if (!reply.answer) {
    PutCancel(ctx);
    return;
  }
  QdAutoRef<QdStringRef> answer, result;
  // Both texts are converted before "it" is set, so a failure changes neither "it" nor the result.
  if (!CreateFromUtf8(*reply.answer, answer) ||
      (reply.result && !CreateFromUtf8(*reply.result, result))) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.setIt(answer);
  if (result != nullptr)
    QdResultSetValue(result);
  else
    QdResultClear();
}

// Every line of every type argument, in order.
std::vector<std::string> TypeLines(const QdStringRef *types, uint32_t count) {
  // A closing line feed adds no line, but an empty line in between does: "a", feed, feed, "b",
  // feed gives "a", "" and "b".
  std::vector<std::string> lines;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string text = Utf8(types[i]);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  return lines;
}

// Says which of filter and types RunFileDialog uses; its callers pass null for the other.
enum FileForm { kFilter, kTypes };

// Serves the file requests of both answer and ask. The platform path passes UTF-8 texts and option
// bits, while the stack path packs the same inputs into one request. Without disk permission it
// returns before any dialog shows.
void RunFileDialog(QdExecContext &ctx, bool ask, bool plural, QdStringRef prompt, QdStringRef path,
                   FileForm form, QdStringRef filter, QdStringRef *types, uint32_t count,
                   QdStringRef title, bool as_sheet) {
  if (!ctx.ensureDiskAllowed()) return;
  if (UsesPlatformFileDialog()) {
    const uint32_t options = (plural ? uint32_t(kQdUiDialogMultiple) : 0u) |
                             (as_sheet ? uint32_t(kQdUiDialogSheet) : 0u);
    QdUiDialogReply reply;
    int32_t code;
    if (form == kTypes) {
      const std::vector<std::string> lines = TypeLines(types, count);
      code = ask ? QdUiDialogAskFileWithTypes(Utf8(prompt), lines, Utf8(path), options,
                                              QdModeGetDialogOwnerWindow(), &reply)
                 : QdUiDialogAnswerFileWithTypes(Utf8(prompt), lines, Utf8(path), options,
                                                 QdModeGetDialogOwnerWindow(), &reply);
    } else {
      code = ask ? QdUiDialogAskFile(Utf8(prompt), Utf8(filter), Utf8(path), options,
                                     QdModeGetDialogOwnerWindow(), &reply)
                 : QdUiDialogAnswerFile(Utf8(prompt), Utf8(filter), Utf8(path), options,
                                        QdModeGetDialogOwnerWindow(), &reply);
    }
    PutPlatformReply(ctx, code, reply);
    return;
  }
  // An error already pending in the context stops the request before a stack is opened.
  if (Failed(ctx)) return;
  const char *type = plural ? "files" : "file";
  QdAutoRef<QdStringRef> joined;
  if (form == kTypes && !JoinLines(types, count, joined)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // The places are fixed: title, prompt, filter, path, types. Whichever of filter and types is not
  // used is null, which still takes its place in the request.
  const QdStringRef arguments[] = {title, prompt, form == kTypes ? nullptr : filter, path,
                                   form == kTypes ? joined.get() : nullptr};
  if (!ask) {
    AnswerFromStack(ctx, "File Selector", type, as_sheet, arguments, 5);
    return;
  }
  bool cancelled = false;
  QdAutoRef<QdStringRef> reply;
  if (!QdExecInterfaceRunAskDialog(ctx, QdNAME("File Selector"), type, as_sheet, arguments, 5,
                                   &cancelled, &reply) ||
      Failed(ctx))
    return;
  // An empty file reply counts as a cancel here, unlike in AskEntry.
  if (cancelled || QdStringIsEmpty(reply))
    PutCancel(ctx);
  else
    PutReply(ctx, reply);
}

// An empty reply is a valid answer to a question or password; only the cancel mark reported by the
// runner empties "it" and sets "Cancel".
void AskEntry(QdExecContext &ctx, const char *type, const QdStringRef *arguments, uint32_t count,
              bool as_sheet) {
  bool cancelled = false;
  QdAutoRef<QdStringRef> reply;
  if (!QdExecInterfaceRunAskDialog(ctx, QdNAME("Ask Dialog"), type, as_sheet, arguments, count,
                                   &cancelled, &reply) ||
      Failed(ctx))
    return;
  if (cancelled)
    PutCancel(ctx);
  else
    PutReply(ctx, reply);
}

bool FormatColor(const QdColor &color, QdAutoRef<QdStringRef> &r_text) {
  // Each 16-bit channel is cut to its high byte: 0xFFFF, 0x8080 and 0 give "255,128,0".
  return QdStringFormat(&r_text, "%d,%d,%d", color.red >> 8, color.green >> 8, color.blue >> 8);
}

}  // namespace

bool QdExecInterfaceRunAnswerDialog(QdExecContext &ctx, QdNameRef stack, const char *type,
                                    bool sheet, const QdStringRef *arguments, uint32_t count,
                                    QdStringRef *r_reply) {
  return RunDialogStack(ctx, stack, "answer", type, sheet, arguments, count, false, r_reply);
}

bool QdExecInterfaceRunAskDialog(QdExecContext &ctx, QdNameRef stack, const char *type, bool sheet,
                                 const QdStringRef *arguments, uint32_t count, bool *r_cancelled,
                                 QdStringRef *r_reply) {
  // A reply of exactly one U+0000 is the cancel mark, which leaves an empty reply free to be an
  // answer. r_cancelled is not written when the run fails, so callers test the return value first.
  if (!RunDialogStack(ctx, stack, "ask", type, sheet, arguments, count, true, r_reply))
    return false;
  *r_cancelled = QdStringGetLength(*r_reply) == 1 && QdStringGetCharAtIndex(*r_reply, 0) == 0;
  return true;
}

void QdExecInterfaceAnswerNotification(QdExecContext &ctx, uint32_t type, QdStringRef prompt,
                                       QdStringRef *labels, uint32_t count, QdStringRef title,
                                       bool as_sheet) {
  QdAutoRef<QdStringRef> buttons;
  // All labels travel as one argument, one per line, so the request has the same four places for
  // any number of buttons.
  if (!JoinLines(labels, count, buttons)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  const QdStringRef arguments[] = {title, prompt, buttons, RightToLeftFlag(prompt)};
  AnswerFromStack(ctx, "Answer Dialog", TypeName(type), as_sheet, arguments, 4);
}

void QdExecInterfaceAnswerColor(QdExecContext &ctx, const QdColor *initial, QdStringRef title,
                                bool as_sheet) {
  if (gSystemColorSelector && gScreen != nullptr && gScreen->hasFeature(2)) {
    // Without an initial colour the platform dialog starts from the pen colour.
    const QdColor start = initial != nullptr ? *initial : QdExecInterfaceGetPenColor();
    bool chosen = false;
    QdColor color = {};
    const bool ran = QdUiDialogAnswerColor(start, QdModeGetDialogOwnerWindow(), &chosen, &color);
    FlushMouse();
    // ran tells whether the dialog worked at all, chosen whether a colour was picked: without the
    // first it is an error, without the second a cancel.
    if (!ran) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    QdAutoRef<QdStringRef> text;
    if (!chosen) {
      PutCancel(ctx);
    } else if (FormatColor(color, text)) {
      PutReply(ctx, text);
    } else {
      ctx.setStatus(kQdExecStatusError);
    }
    return;
  }
  QdAutoRef<QdStringRef> start;
  if (initial != nullptr && !FormatColor(*initial, start)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // The chooser stack gets an empty start when no initial colour was given; the pen colour is not
  // used here.
  const QdStringRef arguments[] = {title, initial != nullptr ? start.get() : kQdEmptyString};
  AnswerFromStack(ctx, "Color Chooser", "color", as_sheet, arguments, 2);
}

void QdExecInterfaceAnswerFile(QdExecContext &ctx, bool files, QdStringRef prompt, QdStringRef path,
                               QdStringRef title, bool as_sheet) {
  QdExecInterfaceAnswerFileWithFilter(ctx, files, prompt, path, nullptr, title, as_sheet);
}

void QdExecInterfaceAnswerFileWithFilter(QdExecContext &ctx, bool files, QdStringRef prompt,
                                         QdStringRef path, QdStringRef filter, QdStringRef title,
                                         bool as_sheet) {
  RunFileDialog(ctx, false, files, prompt, path, kFilter, filter, nullptr, 0, title, as_sheet);
}

void QdExecInterfaceAnswerFileWithTypes(QdExecContext &ctx, bool files, QdStringRef prompt,
                                        QdStringRef path, QdStringRef *types, uint32_t count,
                                        QdStringRef title, bool as_sheet) {
  RunFileDialog(ctx, false, files, prompt, path, kTypes, nullptr, types, count, title, as_sheet);
}

void QdExecInterfaceAnswerFolder(QdExecContext &ctx, bool multiple, QdStringRef prompt,
                                 QdStringRef folder, QdStringRef title, bool as_sheet) {
  if (!ctx.ensureDiskAllowed()) return;
  if (UsesPlatformFileDialog()) {
    const uint32_t options = (multiple ? uint32_t(kQdUiDialogMultiple) : 0u) |
                             (as_sheet ? uint32_t(kQdUiDialogSheet) : 0u);
    QdUiDialogReply reply;
    const int32_t code = QdUiDialogAnswerFolder(Utf8(prompt), Utf8(folder), options,
                                                QdModeGetDialogOwnerWindow(), &reply);
    PutPlatformReply(ctx, code, reply);
    return;
  }
  if (Failed(ctx)) return;
  // The folder takes the path's place in the File Selector request, so the filter's place before
  // it is kept as null; there is no types part.
  const QdStringRef arguments[] = {title, prompt, nullptr, folder};
  AnswerFromStack(ctx, "File Selector", multiple ? "folders" : "folder", as_sheet, arguments, 4);
}

namespace {

// The printer's own print or page-setup dialog when the system print selector is used; else, as
// nobody could choose, "it" is empty and the result says the dialog was cancelled. The reply goes into "it": empty when confirmed, "cancel" when cancelled, "unable
// to open dialog" when it could not show; any but the empty reply puts "Cancel" in the result.
void AnswerPrintDialog(QdExecContext &ctx, QdExecDialogKind kind, bool as_sheet) {
  if (!ctx.ensurePrintingAllowed()) return;
  if (!gSystemPrintSelector || gScreen == nullptr || !gScreen->hasFeature(3) ||
      QdPrinterGetCurrent() == nullptr) {
    ctx.setItToEmpty();
    QdResultSetCString("cancel");
    return;
  }
  void *owner = QdModeGetDialogOwnerWindow();
  const int32_t code = kind == kQdExecDialogPrinter
                           ? gPrinter->showPrinterDialog(as_sheet, owner)
                           : gPrinter->showPageSetupDialog(as_sheet, owner);
  FlushMouse();
  // Code 0 is the confirmed dialog and 1 the cancelled one; other codes, such as 2, mean it could
  // not open.
  if (code == 0) {
    ctx.setItToEmpty();
    QdResultClear();
    return;
  }
  QdAutoRef<QdStringRef> reply;
  if (!CreateFromUtf8(code == 1 ? "cancel" : "unable to open dialog", reply)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.setIt(reply);
  QdResultSetCString(kCancel);
}

}  // namespace

void QdExecPrintingAnswerPrinter(QdExecContext &ctx, bool as_sheet) {
  AnswerPrintDialog(ctx, kQdExecDialogPrinter, as_sheet);
}

void QdExecPrintingAnswerPageSetup(QdExecContext &ctx, bool as_sheet) {
  AnswerPrintDialog(ctx, kQdExecDialogPageSetup, as_sheet);
}

// The desktop offers no visual-effect or recording dialog: the answers of a platform without
// them.
void QdExecMultimediaAnswerEffect(QdExecContext &ctx) {
  ctx.setItToEmpty();
  QdResultClear();
}

// Only the result is cleared; "it" keeps its earlier value, unlike after the effect request.
void QdExecMultimediaAnswerRecord(QdExecContext &) {
  QdResultClear();
}

void QdExecInterfaceAskQuestion(QdExecContext &ctx, uint32_t type, QdStringRef prompt,
                                QdStringRef answer, bool hint, QdStringRef title, bool as_sheet) {
  // The fourth argument tells the dialog the prompt's reading direction; the password request has
  // no such place.
  const QdStringRef arguments[] = {title, prompt, answer, RightToLeftFlag(prompt)};
  AskEntry(ctx, TypeName(type), arguments, 4, as_sheet);
}

void QdExecInterfaceAskPassword(QdExecContext &ctx, bool clear, QdStringRef prompt,
                                QdStringRef answer, bool hint, QdStringRef title, bool as_sheet) {
  const QdStringRef arguments[] = {title, prompt, answer};
  AskEntry(ctx, clear ? "clear" : "password", arguments, 3, as_sheet);
}

void QdExecInterfaceAskFile(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                            QdStringRef title, bool as_sheet) {
  QdExecInterfaceAskFileWithFilter(ctx, prompt, path, nullptr, title, as_sheet);
}

void QdExecInterfaceAskFileWithFilter(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                                      QdStringRef filter, QdStringRef title, bool as_sheet) {
  RunFileDialog(ctx, true, false, prompt, path, kFilter, filter, nullptr, 0, title, as_sheet);
}

void QdExecInterfaceAskFileWithTypes(QdExecContext &ctx, QdStringRef prompt, QdStringRef path,
                                     QdStringRef *types, uint32_t count, QdStringRef title,
                                     bool as_sheet) {
  RunFileDialog(ctx, true, false, prompt, path, kTypes, nullptr, types, count, title, as_sheet);
}

// On success the caller owns the array and each of its 16 strings; on failure r_count and r_lines
// are not written.
void QdExecInterfaceGetColorDialogColors(QdExecContext &ctx, uint32_t *r_count,
                                         QdStringRef **r_lines) {
  QdColor colors[16];
  QdUiDialogGetCustomColors(colors);
  QdStringRef *lines = nullptr;
  if (!QdMemoryAllocate(sizeof(QdStringRef) * 16, reinterpret_cast<void **>(&lines))) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  for (uint32_t i = 0; i < 16; ++i) {
    const QdColor &c = colors[i];
    // A black slot gives an empty line, which the setter below reads back as black.
    const bool made = c.red == 0 && c.green == 0 && c.blue == 0
                          ? QdStringCopy(kQdEmptyString, &lines[i])
                          : QdStringFormat(&lines[i], "%d,%d,%d", c.red, c.green, c.blue);
    if (!made) {
      // Only the lines before i were made, so only they are released before the array goes.
      for (uint32_t j = 0; j < i; ++j) QdValueRelease(lines[j]);
      QdMemoryDeallocate(lines);
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  *r_count = 16;
  *r_lines = lines;
}

void QdExecInterfaceSetColorDialogColors(QdExecContext &ctx, uint32_t count,
                                         const QdStringRef *lines) {
  // Slots without a line, or with an empty one, are black; the slots from a line that is no
  // colour on keep what they held.
  QdColor colors[16];
  QdUiDialogGetCustomColors(colors);
  // The slots are read in the scale the getter prints, and each channel is shifted by 8 bits
  // before it is written back: 18 becomes 4608.
  for (QdColor &c : colors)
    c = QdColor{uint16_t(c.red << 8), uint16_t(c.green << 8), uint16_t(c.blue << 8)};
  for (uint32_t i = 0; i < 16; ++i) {
    // The count is tested first, so lines is not read past its end.
    if (i >= count || QdStringIsEmpty(lines[i])) {
      colors[i] = QdColor{0, 0, 0};
      continue;
    }
    QdColor parsed;
    // Lines already read still take effect: with a bad third line the first two slots change and
    // the rest stay.
    if (!QdColorParse(lines[i], &parsed, nullptr)) break;
    colors[i] = parsed;
  }
  QdUiDialogSetCustomColors(colors);
}
