// The engine commands the core statements call: get, put into the message box, return and
// the output of literal text.
#include "engine/script/eval_core_commands.h"

#include <stdio.h>

#include "engine/script/eval_result.h"
#include "engine/script/var_ref.h"

namespace {

QdVariable *MessageBox() {
  QdVariable *variable = nullptr;
  // The predefined name once the engine has made its names; each put would make it again.
  QdNameRef name = gNameMsg != nullptr ? gNameMsg : QdNAME("msg");
  if (name == nullptr || !QdVariableEnsureGlobal(name, &variable)) return nullptr;
  return variable;
}

// Text put after or before the box's text edits that text in place, as a general store of
// the text would after taking the box's value as text.
bool EditMessageBoxText(QdExecContext &ctx, QdVariable *box, QdStringRef text, QdPutMode mode) {
  if (!box->ensureMutableString(ctx)) return false;
  QdStringRef own = box->getExecValue().payload.stringRef;
  if (!(mode == kQdPutBefore ? QdStringPrepend(own, text) : QdStringAppend(own, text)))
    return false;
  box->notifyChanged(ctx, true);
  return true;
}

}  // namespace

void QdExecEngineGet(QdExecContext &ctx, QdExecValue &value) {
  ctx.setItToExecValue(value);
}

void QdExecEnginePutIntoMessageBox(QdExecContext &ctx, QdValueRef value, QdPutMode mode) {
  QdVariable *box = MessageBox();
  const bool joined =
      mode != kQdPutInto && value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeString;
  bool stored = box != nullptr &&
                (joined ? EditMessageBoxText(ctx, box, static_cast<QdStringRef>(value), mode)
                        : box->set(ctx, value, mode));
  if (!stored) ctx.throwError(kQdExecErrorPutMessageBox);
}

void QdExecEngineReturnValue(QdExecContext &ctx, QdValueRef value) {
  QdResultSetValue(value);
}

void QdExecEngineReturnForValue(QdExecContext &ctx, QdValueRef value) {
  QdResultSetForValue(value);
}

void QdExecEngineReturnForError(QdExecContext &ctx, QdValueRef value) {
  QdResultSetForError(value);
}


void QdExecEngineLiteralText(QdExecContext &ctx, QdStringRef text) {
  char *chars = nullptr;
  uint32_t length = 0;
  if (!QdStringConvertToUTF8(text, &chars, &length)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  fwrite(chars, 1, length, stdout);
  QdMemoryDeallocate(chars);
}

void QdExecEngineSetCookie(QdExecContext &ctx, QdStringRef name, QdStringRef value,
                           uint32_t expiry, QdStringRef path, QdStringRef domain, bool secure,
                           bool http_only) {}
