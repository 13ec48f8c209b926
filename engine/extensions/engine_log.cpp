// The engine library's log: texts collected in one buffer and delivered together as one
// "logChanged" message to the default stack's current card by a log event, so that logs made in
// one pass of the event loop reach scripts once, separated by line feeds.
#include <string.h>

#include "engine/app/app.h"
#include "engine/extensions/engine_library.h"
#include "engine/stack/stack.h"

namespace {

QdStringRef gEngineLogBuffer = nullptr;  // mutable
bool gEngineLogFlushPending = false;

void Deliver(QdEventLogEntry *) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCopy(gEngineLogBuffer, &text)) {
    QdErrorReset();
    return;
  }
  QdStringRemove(gEngineLogBuffer, QdRangeMake(0, QdStringGetLength(gEngineLogBuffer)));
  gEngineLogFlushPending = false;
  // Without a default stack the text has nobody to reach and is dropped.
  QdObject *card = QdEngineGetDefaultTarget();
  if (card == nullptr) {
    QdErrorReset();
    return;
  }
  QdParameter parameter;
  parameter.setValue(text);
  card->message(QdNAME("logChanged"), &parameter);
}

void Dispose(QdEventLogEntry *entry) {
  delete entry;
}

bool Append(QdStringRef text) {
  if (gEngineLogBuffer == nullptr) return QdScriptThrowGenericReason("no default stack");
  if (!QdStringIsEmpty(gEngineLogBuffer) && !QdStringAppendChar(gEngineLogBuffer, '\n'))
    return false;
  if (!QdStringAppend(gEngineLogBuffer, text)) return false;
  if (gEngineLogFlushPending) return true;
  gEngineLogFlushPending = true;
  QdEventQueuePostLog(new QdEventLogEntry{Deliver, Dispose});
  return true;
}

void AppendText(QdStringRef text, const char *chars) {
  if (!QdStringAppendNativeChars(text, chars, static_cast<uint32_t>(strlen(chars)))) QdErrorReset();
}

// The value's description; "<unknown>" when it cannot be described.
void AppendDescription(QdValueRef value, QdStringRef text) {
  QdAutoRef<QdStringRef> description;
  if (QdValueCopyDescription(value, &description)) {
    if (!QdStringAppend(text, description)) QdErrorReset();
    return;
  }
  QdErrorReset();
  AppendText(text, "<unknown>");
}

}  // namespace

extern "C" {

void QdEngineExecLog(QdValueRef message) {
  QdAutoRef<QdStringRef> text;
  if (!QdValueCopyDescription(message != nullptr ? message : kQdNull, &text)) return;
  Append(text);
}

void QdEngineExecLogWithValues(QdStringRef format, QdProperListRef values) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateMutable(0, &text)) return;
  const uint32_t length = QdStringGetLength(format), count = QdProperListGetLength(values);
  uint32_t next = 0;
  for (uint32_t i = 0; i < length; i++) {
    const char16_t unit = QdStringGetCharAtIndex(format, i);
    if (unit == u'%' && i + 1 < length && QdStringGetCharAtIndex(format, i + 1) == u'@') {
      if (next < count)
        AppendDescription(QdProperListFetchElementAtIndex(values, next++), text);
      else
        AppendText(text, "<overflow>");
      i++;
      continue;
    }
    if (!QdStringAppendChars(text, &unit, 1)) return;
  }
  Append(text);
}

}  // extern "C"

bool QdEngineLogInitialize() {
  gEngineLogFlushPending = false;
  QdValueRelease(gEngineLogBuffer);
  gEngineLogBuffer = nullptr;
  return QdStringCreateMutable(0, &gEngineLogBuffer);
}

void QdEngineLogFinalize() {
  QdValueRelease(gEngineLogBuffer);
  gEngineLogBuffer = nullptr;
  gEngineLogFlushPending = false;
}
