// The engine library's sends, posts and script runs: messages to a script object or the default
// target with arguments converted to script values, the handled flag of the last send, the
// caller, script text run in an object's context, and script-object resolution.
#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/extensions/engine_library.h"
#include "engine/extensions/extension_loading.h"
#include "engine/extensions/value_conversion.h"
#include "engine/stack/stack.h"
#include "vm/machine/machine.h"
#include "vm/widget/widget.h"

bool gEngineMessageWasHandled = false;

namespace {

uint32_t CountOf(QdProperListRef arguments);

// The engine parameters of one send, freed with it.
class ParameterList {
 public:
  ParameterList() = default;
  ParameterList(const ParameterList &) = delete;
  ParameterList &operator=(const ParameterList &) = delete;
  ~ParameterList() {
    while (first_ != nullptr) delete std::exchange(first_, first_->next);
  }
  QdParameter *first() const { return first_; }

  // Each element converted to a script value; the first failed conversion fails with its error.
  bool build(QdExecContext &ctx, QdProperListRef arguments) {
    const uint32_t count = CountOf(arguments);
    QdParameter **tail = &first_;
    for (uint32_t i = 0; i < count; i++) {
      QdValueRef value = QdValueRetain(QdProperListFetchElementAtIndex(arguments, i));
      if (!QdExtensionConvertToScriptValue(ctx, &value)) {
        QdValueRelease(value);
        return false;
      }
      *tail = new QdParameter;
      (*tail)->setValue(value);
      QdValueRelease(value);
      tail = &(*tail)->next;
    }
    return true;
  }

 private:
  QdParameter *first_ = nullptr;
};

// An absent argument list (null or nothing) counts as the empty list.
uint32_t CountOf(QdProperListRef arguments) {
  if (arguments == nullptr || QdValueGetTypeCode(arguments) != kQdValueTypeCodeProperList) return 0;
  return QdProperListGetLength(arguments);
}

// The context of engine operations: the default stack's object, no handler.
QdObject *WorkingObject() {
  return gDefaultStack.get();
}

// The name of the message last sent or posted, with its text. Extension code sends the same
// text again and again (a constant of its module), so the name is made once for that text; a
// mutable text may change in place and is always named afresh.
QdStringRef gCachedMessageText = nullptr;
QdNameRef gCachedMessageName = nullptr;

// A new reference to the name of the message text; null with the error pending.
QdNameRef CopyMessageName(QdStringRef message) {
  if (message != nullptr && message == gCachedMessageText)
    return QdExtensionRetain(gCachedMessageName);
  QdNameRef name = nullptr;
  if (!QdNameCreate(message, &name)) return nullptr;
  if (!QdStringIsMutable(message)) {
    QdEngineForgetMessageName();
    gCachedMessageText = QdExtensionRetain(message);
    gCachedMessageName = QdExtensionRetain(name);
  }
  return name;
}

QdValueRef Nothing() {
  return QdValueRetain(kQdNull);
}

// The result variable's value converted to any; nothing when it is empty.
QdValueRef FetchResultValue(QdExecContext &ctx) {
  QdValueRef value = nullptr;
  if (gResult == nullptr || !gResult->copyValue(&value)) {
    QdErrorReset();
    return Nothing();
  }
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeString &&
      QdStringIsEmpty(static_cast<QdStringRef>(value))) {
    QdValueRelease(value);
    return Nothing();
  }
  if (!QdExtensionConvertValueToType(ctx, kQdAnyTypeInfo, &value)) {
    QdValueRelease(value);
    return nullptr;
  }
  return value;
}

QdExecStatus SendThroughFrontScripts(QdObject *target, QdHandlerType kind, QdNameRef name,
                                     QdParameter *parameters) {
  QdExecStatus status = QdFrontScriptsHandleMessage(kind, name, parameters);
  if (QdMessageStatusGoesOn(status))
    status = QdMessageStatusAfter(status, target->handleMessage(kind, name, parameters, target));
  return status;
}

QdValueRef Send(bool is_function, QdStringRef message, QdObject *target,
                QdProperListRef arguments) {
  QdAutoRef<QdNameRef> name(CopyMessageName(message));
  if (name.get() == nullptr) return nullptr;
  QdExecContext ctx(WorkingObject(), nullptr, nullptr);
  ParameterList parameters;
  if (!parameters.build(ctx, arguments)) return nullptr;
  QdResultClear();
  const QdExecStatus status =
      SendThroughFrontScripts(target, is_function ? kQdHandlerTypeFunction : kQdHandlerTypeMessage,
                              name, parameters.first());
  if (status == kQdExecStatusError) {
    QdScriptThrowGenericReason("script error");
    return nullptr;
  }
  gEngineMessageWasHandled = status == kQdExecStatusNormal;
  return FetchResultValue(ctx);
}

void Post(QdStringRef message, QdObject *target, QdProperListRef arguments) {
  QdAutoRef<QdNameRef> name(CopyMessageName(message));
  QdAutoRef<QdProperListRef> values;
  if (name.get() == nullptr || !QdProperListCreateMutable(&values)) return;
  QdExecContext ctx(WorkingObject(), nullptr, nullptr);
  const uint32_t count = CountOf(arguments);
  for (uint32_t i = 0; i < count; i++) {
    QdValueRef value = QdValueRetain(QdProperListFetchElementAtIndex(arguments, i));
    const bool ok = QdExtensionConvertToScriptValue(ctx, &value) &&
                    QdProperListPushElementOntoBack(values, value);
    QdValueRelease(value);
    if (!ok) return;
  }
  if (gScreen == nullptr) {
    QdScriptThrowGenericReason("no default stack");
    return;
  }
  gScreen->addMessage(target, name, QdOsGetCurrentTime(), values);
  // The wait loop may sleep in the system's wait: wake it so the post is seen on its next pass.
  QdNotifyWake();
}

QdValueRef Execute(QdStringRef script, QdObject *target, QdProperListRef arguments) {
  QdExecContext ctx(WorkingObject(), nullptr, nullptr);
  ParameterList parameters;
  if (!parameters.build(ctx, arguments)) return nullptr;
  QdRedrawLockScreen();
  const QdExecStatus status = target->doScript(script, parameters.first(), true);
  QdRedrawUnlockScreen();
  if (status == kQdExecStatusError) {
    QdScriptThrowGenericReason("script error");
    return nullptr;
  }
  return FetchResultValue(ctx);
}

// The object of a targeted operation, guarded; null with the error pending.
QdObject *GuardedTarget(QdValueRef target) {
  return QdEngineCheckScriptAccess() ? QdEngineRequireObject(target) : nullptr;
}

void Delimiter(QdStringRef (QdExecContext::*getter)() const, const char *fallback,
               QdStringRef *r_delimiter) {
  QdExecContext *ctx = QdEngineRunningContext();
  if (ctx != nullptr && (ctx->*getter)() != nullptr) {
    *r_delimiter = QdExtensionRetain((ctx->*getter)());
    return;
  }
  if (!QdStringCreateWithCString(fallback, r_delimiter)) *r_delimiter = nullptr;
}

}  // namespace

void QdEngineForgetMessageName() {
  QdValueRelease(gCachedMessageText);
  QdValueRelease(gCachedMessageName);
  gCachedMessageText = nullptr;
  gCachedMessageName = nullptr;
}

QdExecContext *QdEngineRunningContext() {
  return gDebugContextCount > 0 ? gDebugContexts[gDebugContextCount - 1] : nullptr;
}

QdObject *QdEngineGetDefaultTarget() {
  // Widget code speaks for the control that hosts its widget.
  if (gCurrentWidget != nullptr) {
    if (QdControl *host = QdWidgetGetHost(gCurrentWidget)) return host;
    QdScriptThrowGenericReason("no default stack");
    return nullptr;
  }
  QdObject *stack = gDefaultStack.get();
  if (stack != nullptr && stack->getChunkType() == kQdChunkTypeStack) {
    QdCard *card = static_cast<QdStack *>(stack)->currentCard;
    if (card != nullptr) return card;
  }
  QdScriptThrowGenericReason("no default stack");
  return nullptr;
}

extern "C" {

QdValueRef QdEngineExecResolveScriptObject(QdStringRef object_id) {
  if (!QdEngineCheckScriptAccess()) return nullptr;
  QdExecContext ctx(WorkingObject(), nullptr, nullptr);
  QdScriptPoint point;
  point.initFromContextAndString(ctx, object_id);
  QdChunk chunk(false);
  QdObjectPtr found;
  // The text is data: a parse or look-up failure only means it names no object.
  ++gErrorLock;
  QdTokenClass token_class;
  bool named = chunk.parse(point, false) == kQdParseStatusNormal && chunk.namesObject() &&
               point.next(token_class) == kQdParseStatusEndOfFile && chunk.getObject(ctx, found);
  --gErrorLock;
  if (!named) found = QdObjectPtr{};
  QdValueRef script_object = nullptr;
  return QdEngineScriptObjectCreate(found.object, found.partId, &script_object) ? script_object
                                                                                : nullptr;
}

void QdEngineEvalScriptObjectExists(QdValueRef object, bool *r_exists) {
  *r_exists = QdEngineScriptObjectGetObject(object) != nullptr;
}

void QdEngineEvalScriptObjectDoesNotExist(QdValueRef object, bool *r_exists) {
  *r_exists = QdEngineScriptObjectGetObject(object) == nullptr;
}

QdValueRef QdEngineExecSendToScriptObject(bool is_function, QdStringRef message,
                                          QdValueRef target) {
  return QdEngineExecSendToScriptObjectWithArguments(is_function, message, target, nullptr);
}

QdValueRef QdEngineExecSendToScriptObjectWithArguments(bool is_function, QdStringRef message,
                                                       QdValueRef target,
                                                       QdProperListRef arguments) {
  QdObject *object = GuardedTarget(target);
  return object != nullptr ? Send(is_function, message, object, arguments) : nullptr;
}

QdValueRef QdEngineExecSend(bool is_function, QdStringRef message) {
  return QdEngineExecSendWithArguments(is_function, message, nullptr);
}

QdValueRef QdEngineExecSendWithArguments(bool is_function, QdStringRef message,
                                         QdProperListRef arguments) {
  QdObject *target = QdEngineGetDefaultTarget();
  return target != nullptr ? Send(is_function, message, target, arguments) : nullptr;
}

void QdEngineExecPostToScriptObject(QdStringRef message, QdValueRef target) {
  QdEngineExecPostToScriptObjectWithArguments(message, target, nullptr);
}

void QdEngineExecPostToScriptObjectWithArguments(QdStringRef message, QdValueRef target,
                                                 QdProperListRef arguments) {
  if (QdObject *object = GuardedTarget(target)) Post(message, object, arguments);
}

void QdEngineExecPost(QdStringRef message) {
  QdEngineExecPostWithArguments(message, nullptr);
}

void QdEngineExecPostWithArguments(QdStringRef message, QdProperListRef arguments) {
  // A child widget has no control of its own: its posts go to the widget that holds it.
  if (QdWidgetCurrentIsChild()) {
    QdWidgetPostToOwner(message, arguments);
    return;
  }
  if (QdObject *target = QdEngineGetDefaultTarget()) Post(message, target, arguments);
}

void QdEngineEvalCaller(QdValueRef *r_object) {
  // With no script running there is no caller: the answer is the script object for nothing.
  QdExecContext *ctx = QdEngineRunningContext();
  if (!QdEngineScriptObjectCreate(ctx != nullptr ? ctx->getObject() : nullptr, 0, r_object))
    *r_object = nullptr;
}

void QdEngineEvalMessageWasHandled(bool *r_handled) {
  *r_handled = gEngineMessageWasHandled;
}

void QdEngineEvalMessageWasNotHandled(bool *r_handled) {
  *r_handled = !gEngineMessageWasHandled;
}

QdValueRef QdEngineExecExecuteScript(QdStringRef script) {
  return QdEngineExecExecuteScriptWithArguments(script, nullptr);
}

QdValueRef QdEngineExecExecuteScriptWithArguments(QdStringRef script, QdProperListRef arguments) {
  if (!QdEngineCheckScriptAccess()) return nullptr;
  QdObject *target = QdEngineGetDefaultTarget();
  return target != nullptr ? Execute(script, target, arguments) : nullptr;
}

QdValueRef QdEngineExecExecuteScriptInScriptObject(QdStringRef script, QdValueRef target) {
  return QdEngineExecExecuteScriptInScriptObjectWithArguments(script, target, nullptr);
}

QdValueRef QdEngineExecExecuteScriptInScriptObjectWithArguments(QdStringRef script,
                                                                QdValueRef target,
                                                                QdProperListRef arguments) {
  QdObject *object = GuardedTarget(target);
  return object != nullptr ? Execute(script, object, arguments) : nullptr;
}

void QdEngineEvalTheColumnDelimiter(QdStringRef *r_delimiter) {
  Delimiter(&QdExecContext::getColumnDelimiter, "\t", r_delimiter);
}

void QdEngineEvalTheRowDelimiter(QdStringRef *r_delimiter) {
  Delimiter(&QdExecContext::getRowDelimiter, "\n", r_delimiter);
}

void QdEngineEvalTheLineDelimiter(QdStringRef *r_delimiter) {
  Delimiter(&QdExecContext::getLineDelimiter, "\n", r_delimiter);
}

void QdEngineEvalTheItemDelimiter(QdStringRef *r_delimiter) {
  Delimiter(&QdExecContext::getItemDelimiter, ",", r_delimiter);
}

void QdEngineEvalMyResourcesFolder(QdStringRef *r_folder) {
  *r_folder = nullptr;
  QdScriptModule *module = QdScriptGetCurrentModule();
  if (module == nullptr || !QdExtensionCopyResourcePath(module, r_folder)) {
    QdErrorReset();
    *r_folder = nullptr;
  }
}

}  // extern "C"
