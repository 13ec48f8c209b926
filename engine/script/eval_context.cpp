// Construction and copying of execution contexts, and the raising of execution errors.
#include "engine/script/eval_context.h"

#include "engine/script/script_error_list.h"
#include "engine/script/secure_mode.h"

// Builds nested contexts and turns failures into entries in the shared execution error list plus
// the status Error. Each throw stamps its entry with the context's current line and column, so the
// position has to be set before anything that may fail. Copying retains the delimiters a script
// has set and shares the object, handler and parent script by pointer, so those must outlive the
// copy.
QdExecContext::QdExecContext(const QdExecContext &other)
    : status_(other.status_),
      object_(other.object_),
      partId_(other.partId_),
      parentScript_(other.parentScript_),
      handlerList_(other.handlerList_),
      handler_(other.handler_),
      delimiters_(other.delimiters_),
      numberFormat_(other.numberFormat_),
      centuryCutoff_(other.centuryCutoff_),
      line_(other.line_),
      column_(other.column_),
      stringOptions_(other.stringOptions_),
      flags_(other.flags_ & (kConvertOctals | kWholeMatches | kUseSystemDate | kUseUnicode)) {}

void QdExecContext::setObject(QdObject *object, uint32_t part_id) {
  object_ = object;
  partId_ = part_id;
  // The parent script use belonged to the previous object; a caller that needs one must set it
  // after this call, not before.
  parentScript_ = nullptr;
}

void QdExecContext::throwError(uint16_t code, QdValueRef hint) {
  gExecErrors->add(code, line_, column_, hint);
  status_ = kQdExecStatusError;
}

void QdExecContext::throwErrorWithNumber(uint16_t code, uint32_t number) {
  gExecErrors->addWithNumber(code, line_, column_, number);
  status_ = kQdExecStatusError;
}

void QdExecContext::throwUserError(QdValueRef value) {
  QdAutoRef<QdStringRef> text;
  // A value without a text form leaves the list as it was, yet the run still fails through the
  // status below.
  if (convertToString(value, &text)) {
    gExecErrors->setThrownAt(line_, column_, text);
    gExecErrors->setText(text, true);
  }
  status_ = kQdExecStatusError;
}

bool QdExecContext::formatNumber(double value, QdStringRef *r_string) const {
  return QdFormatNumber(value, numberFormat_.width, numberFormat_.trailing, numberFormat_.forced,
                        r_string);
}

// The check's refusal becomes the context's failure, reported at the running statement so
// the script's error says where the denied operation stood.
static bool Ensure(QdExecContext &ctx, bool (*check)(uint16_t, uint16_t)) {
  // The line and column go to the check itself, because here only the status is set and no entry
  // is added.
  if (check(ctx.getLine(), ctx.getColumn())) return true;
  ctx.setStatus(kQdExecStatusError);
  return false;
}

bool QdExecContext::ensurePrintingAllowed() {
  return Ensure(*this, QdSecureCheckPrinting);
}
bool QdExecContext::ensureDiskAllowed() {
  return Ensure(*this, QdSecureCheckDisk);
}
bool QdExecContext::ensureProcessAllowed() {
  return Ensure(*this, QdSecureCheckProcess);
}
bool QdExecContext::ensureNetworkAllowed() {
  return Ensure(*this, QdSecureCheckNetwork);
}
bool QdExecContext::ensurePrivacyAllowed() {
  return Ensure(*this, QdSecureCheckPrivacy);
}
