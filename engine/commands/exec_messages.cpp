// Message sending from scripts: send and call of message text, dispatch, send script, and the
// inserted front and back scripts.
#include "engine/commands/exec_messages.h"

#include <stdio.h>

#include "engine/app/app.h"
#include "engine/commands/exec_debugging.h"
#include "engine/commands/exec_engine_commands.h"
#include "engine/commands/exec_navigation.h"
#include "engine/commands/math_properties.h"
#include "engine/commands/open_files.h"
#include "engine/exec/exec.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

constexpr double kDebuggerWait = 10;

// Keeps lockMessages cleared for the extent of a send and puts it back after.
class MessagesUnlocked {
 public:
  MessagesUnlocked() : saved_(gEngineSettings.lockMessages) {
    gEngineSettings.lockMessages = false;
  }
  ~MessagesUnlocked() { gEngineSettings.lockMessages = saved_; }
  MessagesUnlocked(const MessagesUnlocked &) = delete;
  MessagesUnlocked &operator=(const MessagesUnlocked &) = delete;

 private:
  bool saved_;
};

bool IsBlank(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The script is to stop: the engine gave up on it (gScriptAbortFlag), or the display found the
// user's abort key.
bool ScriptAbortRequested() {
  return gScriptAbortFlag || (gScreen != nullptr && gScreen->getAbortKey());
}

// Every parameter's value as text, joined by commas without blanks.
bool JoinParameters(QdExecContext &ctx, QdNameRef name, QdParameter *parameters,
                    QdStringRef *r_text) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringMutableCopy(QdNameGetString(name), &text)) return false;
  for (QdParameter *p = parameters; p != nullptr; p = p->next) {
    QdAutoRef<QdValueRef> value;
    QdAutoRef<QdStringRef> piece;
    if (!p->copyValue(ctx, &value) || !ctx.convertToString(value, &piece)) return false;
    if (!QdStringAppendChar(text, p == parameters ? ' ' : ',') || !QdStringAppend(text, piece))
      return false;
  }
  *r_text = text.take();
  return true;
}

// One turn of the event loop while a debugger has a script suspended; false once quit is asked
// for, so the script goes on and can end.
bool WaitForDebugger() {
  return gScreen != nullptr && !gScreen->wait(kDebuggerWait, true, true);
}

// The last message text that was a name alone (no blank, so no parameters), kept with its
// name: a send of a literal message parses the same text on every run of its statement.
QdStringRef gLastMessageText = nullptr;
QdNameRef gLastMessageName = nullptr;

// The words dispatch leaves in "it", made once: "handled", "passed", "unhandled" and "".
QdStringRef gOutcomeWords[4] = {};

void ForgetLastMessage() {
  QdValueRelease(gLastMessageText);
  QdValueRelease(gLastMessageName);
  gLastMessageText = nullptr;
  gLastMessageName = nullptr;
  for (QdStringRef &word : gOutcomeWords) {
    QdValueRelease(word);
    word = nullptr;
  }
}

// The outcome word of a dispatch's status, borrowed; null when it cannot be made.
QdStringRef OutcomeWord(QdExecStatus status) {
  static const char *const kWords[] = {"handled", "passed", "unhandled", ""};
  const int index = status == kQdExecStatusNormal || status == kQdExecStatusExitHandler ? 0
                    : status == kQdExecStatusPass                                       ? 1
                    : status == kQdExecStatusNotHandled || status == kQdExecStatusNotFound
                        ? 2
                        : 3;
  if (gOutcomeWords[index] == nullptr &&
      !QdStringCreateWithCString(kWords[index], &gOutcomeWords[index]))
    gOutcomeWords[index] = nullptr;
  return gOutcomeWords[index];
}

}  // namespace

bool QdExecEngineParseMessageString(QdExecContext &ctx, QdStringRef message, QdNameRef *r_name,
                                    QdParameter *&r_parameters) {
  r_parameters = nullptr;
  if (message != nullptr && message == gLastMessageText) {
    *r_name = static_cast<QdNameRef>(QdValueRetain(gLastMessageName));
    return true;
  }
  uint32_t length = QdStringGetLength(message);
  uint32_t blank = 0;
  while (blank < length && !IsBlank(QdStringGetCharAtIndex(message, blank))) ++blank;
  QdAutoRef<QdStringRef> name_text;
  if (!QdStringCopySubstring(message, QdRange{0, blank}, &name_text) ||
      !QdNameCreate(name_text, r_name))
    return false;
  if (blank == length) {
    // An immutable text cannot change behind the kept pointer, which holds it alive.
    if (!QdStringIsMutable(message)) {
      ForgetLastMessage();
      gLastMessageText = static_cast<QdStringRef>(QdValueRetain(message));
      gLastMessageName = static_cast<QdNameRef>(QdValueRetain(*r_name));
    }
    return true;
  }
  QdParameter **tail = &r_parameters;
  uint32_t start = blank + 1;
  for (;;) {
    uint32_t end = start;
    bool quoted = false;
    while (end < length) {
      char16_t c = QdStringGetCharAtIndex(message, end);
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) break;
      ++end;
    }
    QdAutoRef<QdStringRef> piece;
    if (!QdStringCopySubstring(message, QdRange{start, end - start}, &piece)) return false;
    QdParameter *parameter = new QdParameter;
    *tail = parameter;
    tail = &parameter->next;
    QdExecValue value;
    ++gErrorLock;
    QdExecEvalStringAsExecValue(ctx, piece, value);
    --gErrorLock;
    if (ctx.getStatus() != kQdExecStatusNormal || value.type == kQdExecValueTypeNone) {
      QdExecValueRelease(value);
      parameter->setValue(piece);
    } else {
      parameter->setExecValue(value);
    }
    ctx.setStatus(kQdExecStatusNormal);
    if (end >= length) return true;
    start = end + 1;
  }
}

// The core of send and call: with `send` the target becomes the target of a new message.
static void SendOrCallName(QdExecContext &ctx, QdNameRef name, QdParameter *parameters,
                           QdObject *target, bool send) {
  if (target == nullptr) target = ctx.getObject();
  MessagesUnlocked unlocked;
  QdExecContextPushed pushed(ctx);
  QdExecStatus outcome =
      target != nullptr ? target->message(name, parameters, send) : kQdExecStatusNotHandled;
  if (outcome == kQdExecStatusError) {
    ctx.throwError(kQdExecErrorSend, name);
  } else if (outcome == kQdExecStatusNotHandled && target != nullptr) {
    // Only a private handler is out of the message's reach; a public one that did not run
    // (the target was disabled) is reached by running the message as a statement.
    QdHandler *own = target->findHandler(kQdHandlerTypeMessage, name, true);
    if (own != nullptr && own->isPrivate()) {
      ctx.throwError(kQdExecErrorSend, name);
    } else {
      // A message no handler takes runs as a statement, so built-in commands work.
      QdAutoRef<QdStringRef> text;
      if (!JoinParameters(ctx, name, parameters, &text) ||
          target->doScript(text, nullptr, false) != kQdExecStatusNormal)
        ctx.setStatus(kQdExecStatusError);
    }
  }
}

static void SendOrCall(QdExecContext &ctx, QdStringRef message, QdObject *target, bool send) {
  QdAutoRef<QdNameRef> name;
  QdParameter *parameters = nullptr;
  if (QdExecEngineParseMessageString(ctx, message, &name, parameters))
    SendOrCallName(ctx, name, parameters, target, send);
  else
    ctx.setStatus(kQdExecStatusError);
  QdParameterListDelete(parameters);
}

void QdExecEngineSendName(QdExecContext &ctx, QdNameRef name, QdObject *target, bool send) {
  SendOrCallName(ctx, name, nullptr, target, send);
}

void QdExecEngineSend(QdExecContext &ctx, QdStringRef message, QdObject *target) {
  SendOrCall(ctx, message, target, true);
}

void QdExecEngineCall(QdExecContext &ctx, QdStringRef message, QdObject *target) {
  SendOrCall(ctx, message, target, false);
}

void QdExecEngineSendToProgram(QdExecContext &ctx, QdStringRef message, QdStringRef program,
                               QdStringRef event, bool reply) {
  if (event != nullptr && QdStringGetLength(event) != 8) {
    ctx.throwError(kQdExecErrorSend);
    return;
  }
  if (!ctx.ensureProcessAllowed()) return;
  QdResultSetCString("not supported");
}

void QdExecEngineReply(QdExecContext &, QdStringRef, QdStringRef) {
  QdResultSetCString("not supported");
}

void QdExecEngineReplyError(QdExecContext &, QdStringRef) {
  QdResultSetCString("not supported");
}

void QdExecEngineRequestAppleEvent(QdExecContext &ctx, uint32_t, QdStringRef) {
  ctx.setItToEmpty();
  QdResultSetCString("not supported");
}

void QdExecEngineRequestFromProgram(QdExecContext &ctx, QdStringRef, QdStringRef) {
  ctx.setItToEmpty();
  QdResultSetCString("not supported");
}

void QdExecEngineSendInTime(QdExecContext &ctx, QdStringRef message, QdObject *target,
                            double delay, uint32_t unit) {
  QdAutoRef<QdNameRef> name;
  QdParameter *parameters = nullptr;
  bool parsed = QdExecEngineParseMessageString(ctx, message, &name, parameters);
  // The queue keeps values: each parameter's value goes into the list in order.
  QdAutoRef<QdProperListRef> values;
  bool listed = parsed && QdProperListCreateMutable(&values);
  for (QdParameter *p = parameters; listed && p != nullptr; p = p->next) {
    QdAutoRef<QdValueRef> value;
    listed = p->copyValue(ctx, &value) && QdProperListPushElementOntoBack(values, value);
  }
  QdParameterListDelete(parameters);
  if (!listed) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (target == nullptr) target = ctx.getObject();
  double due = QdOsGetCurrentTime() + QdTimeUnitToSeconds(delay, static_cast<QdTimeUnit>(unit));
  if (target == nullptr || gScreen == nullptr || !gScreen->sendInTime(target, name, due, values))
    ctx.throwError(kQdExecErrorSendInTime, name);
}

void QdExecEngineSendScript(QdExecContext &ctx, QdStringRef script, QdObject *target) {
  if (target == nullptr) target = ctx.getObject();
  MessagesUnlocked unlocked;
  QdExecContextPushed pushed(ctx);
  if (target == nullptr || target->doScript(script, nullptr, false) != kQdExecStatusNormal)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineDispatch(QdExecContext &ctx, QdHandlerType kind, QdNameRef name,
                          QdObject *target, uint32_t part, QdParameter *parameters) {
  if (QdExecAbortRequested()) {
    ctx.throwError(kQdExecErrorAbortKey);
    return;
  }
  if (target == nullptr) {
    target = ctx.getObject();
    part = ctx.getPartId();
  }
  QdExecStatus status = kQdExecStatusNotHandled;
  if (target != nullptr) {
    QdObjectHandle saved_stack = gDefaultStack;
    QdObjectHandle target_stack = target->getStack();
    gDefaultStack.assign(target_stack.get());
    QdTargetRef saved_target = gTarget;
    gTarget.assign(QdObjectPart{target, part});
    MessagesUnlocked unlocked;
    QdExecContextPushed pushed(ctx);
    status = QdFrontScriptsHandleMessage(kind, name, parameters);
    if (QdMessageStatusGoesOn(status)) {
      QdDynamicPathScope dynamicPath;
      status = QdMessageStatusAfter(status, target->handleMessage(kind, name, parameters, target));
    }
    if (status == kQdExecStatusError) ctx.throwError(kQdExecErrorDispatch, name);
    if (saved_stack.isValid() && gDefaultStack.refersTo(target_stack.get()))
      gDefaultStack.swap(saved_stack);
    gTarget.swap(saved_target);
  }
  if (QdStringRef word = OutcomeWord(status)) ctx.setIt(word);
}

static std::vector<QdInsertedScript> &InsertedList(bool front) {
  return front ? gFrontScripts : gBackScripts;
}

void QdExecEngineInsert(QdExecContext &ctx, QdObject *object, bool front) {
  if (!object->parseScript(true, false)) {
    ctx.throwError(kQdExecErrorInsertScript);
    return;
  }
  std::vector<QdInsertedScript> &list = InsertedList(front);
  for (QdInsertedScript &entry : list)
    if (entry.object.refersTo(object)) entry.removed = true;
  QdInsertedScript entry;
  entry.object = object;
  list.insert(list.begin(), entry);
}

void QdExecEngineRemoveScript(QdExecContext &ctx, QdObject *object, bool front) {
  for (QdInsertedScript &entry : InsertedList(front)) {
    if (!entry.removed && entry.object.refersTo(object)) {
      entry.removed = true;
      return;
    }
  }
}

void QdExecEngineRemoveAllScripts(QdExecContext &ctx, bool front) {
  for (QdInsertedScript &entry : InsertedList(front)) entry.removed = true;
}

static void ListInserted(QdExecContext &ctx, bool front, QdStringRef *r_string) {
  QdAutoRef<QdStringRef> lines;
  if (!QdStringCreateMutable(0, &lines)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  bool first = true;
  for (QdInsertedScript &entry : InsertedList(front)) {
    if (entry.removed || !entry.object.isValid()) continue;
    QdAutoRef<QdStringRef> id;
    if (!entry.object->formatName(kQdPropertyLongId, &id) ||
        (!first && !QdStringAppendChar(lines, '\n')) || !QdStringAppend(lines, id)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    first = false;
  }
  *r_string = lines.take();
}

void QdExecEngineEvalFrontScripts(QdExecContext &ctx, QdStringRef *r_string) {
  ListInserted(ctx, true, r_string);
}

void QdExecEngineEvalBackScripts(QdExecContext &ctx, QdStringRef *r_string) {
  ListInserted(ctx, false, r_string);
}

void QdExecInitialize() {
  // Patterns compiled by an earlier run of the library are not kept.
  QdRegexCacheFlush();
  QdExecMathPropertiesInitialize();
  QdExecNavigationInitialize();
  QdInputInstallPointerObjects();
  // Uncaught script errors are reported under the program's name.
  gScriptReportProgramName = &gCommandName;
  QdExecDebuggingInitialize();
  gExecAbortKeyCheck = ScriptAbortRequested;
  gDebugWaitHook = WaitForDebugger;
}

void QdExecFinalize() {
  QdRegexCacheFlush();
  ForgetLastMessage();
  // What scripts left open is written out and released.
  QdExecFilesCloseAll();
}
