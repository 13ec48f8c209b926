// The object model's sender of messages with parameter values and its headless default.
#include "engine/object/message_values.h"

#include "engine/object/object_base.h"
#include "foundation/foundation.h"

namespace {

QdExecStatus SendWithoutChain(QdObject *object, QdNameRef message, const QdValueRef *values,
                              uint32_t count) {
  if (count != 0) return kQdExecStatusNotHandled;
  return object->message(message, nullptr);
}

}  // namespace

QdObjectMessageSender gObjectMessageSender = SendWithoutChain;

QdExecStatus QdObjectSendMessage(QdObject *object, QdNameRef message, const QdValueRef *values,
                                 uint32_t count) {
  return gObjectMessageSender(object, message, values, count);
}

QdExecStatus QdObjectSendMessageWithString(QdObject *object, QdNameRef message,
                                           QdStringRef parameter) {
  QdValueRef value = parameter;
  return QdObjectSendMessage(object, message, &value, 1);
}

QdExecStatus QdObjectSendPoint(QdObject *object, QdNameRef message, int32_t x, int32_t y) {
  // No handler would read the numbers when nothing on the path can hear the message, the
  // usual case for the pointer moving over plain controls.
  if (object->isMessagePathSilent(message)) return QdObjectSendMessage(object, message);
  QdAutoRef<QdNumberRef> first, second;
  if (!QdNumberCreateWithInteger(x, &first) || !QdNumberCreateWithInteger(y, &second)) {
    QdErrorReset();
    return kQdExecStatusNotHandled;
  }
  QdValueRef values[2] = {first.get(), second.get()};
  return QdObjectSendMessage(object, message, values, 2);
}

QdExecStatus QdObjectSendMessageWithCString(QdObject *object, QdNameRef message,
                                            const char *parameter) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithCString(parameter, &text)) return kQdExecStatusNotHandled;
  return QdObjectSendMessageWithString(object, message, text.get());
}
