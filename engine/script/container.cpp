// Containers over variables and their key paths, and the parameters of calls.
#include "engine/script/container.h"

#include <string.h>

#include "engine/script/eval_context.h"
#include "engine/script/script_error_list.h"
#include "engine/script/syntax_node.h"

// Reads and writes a variable, or an element inside it reached by a path of keys, and holds the
// expression and value of each call parameter. A QdContainer gathers its path with appendKey,
// retaining each key until releaseKeys, and hands the path to the variable for the actual access.
// A QdParameter is parsed first, then evaluated through its expression; its value is kept apart,
// and the getters read the container in its place when one is set.
void QdContainer::releaseKeys() {
  QdNameRef *held = keys();
  for (uint32_t i = 0; i < count_; ++i) QdValueRelease(held[i]);
  QdMemoryDeallocate(heap_);
}

// A failed allocation returns before anything is changed, so the path stays as it was.
bool QdContainer::appendKey(QdNameRef key) {
  if (count_ == kInlineKeys || (count_ > kInlineKeys && count_ == capacity_)) {
    // The seventh key moves the path to the heap; a full heap array grows by a step.
    uint32_t capacity = capacity_ == 0 ? kHeapStep : capacity_ + kHeapStep;
    void *block;
    if (capacity > UINT32_MAX / sizeof(QdNameRef) ||
        !QdMemoryAllocate(capacity * sizeof(QdNameRef), &block))
      return false;
    // The key references move to the new block as they are, with no further retain. The copy must
    // come before the old block is freed.
    memcpy(block, keys(), count_ * sizeof(QdNameRef));
    QdMemoryDeallocate(heap_);
    heap_ = static_cast<QdNameRef *>(block);
    capacity_ = capacity;
  }
  // With count_ equal to kInlineKeys the new key already goes to the heap, so kHeapStep has to be
  // larger than kInlineKeys.
  QdNameRef *slots = count_ < kInlineKeys ? inline_ : heap_;
  slots[count_++] = static_cast<QdNameRef>(QdValueRetain(key));
  return true;
}

// When one key fails, those added before it stay in the path and are still held.
bool QdContainer::appendKeys(QdNamePath path) {
  for (uint32_t i = 0; i < path.count; ++i)
    if (!appendKey(path.names[i])) return false;
  return true;
}

bool QdContainer::eval(QdExecContext &ctx, QdExecValue &r_value) {
  if (count_ == 0) return variable_->copyExecValue(r_value);
  QdValueRef element;
  if (!variable_->copyElement(ctx, getPath(), &element)) return false;
  r_value.type = kQdExecValueTypeValueRef;
  // Clears the whole payload before the reference is put in, so no bits of an earlier value
  // remain.
  r_value.payload.bits = 0;
  r_value.payload.valueRef = element;
  return true;
}

bool QdContainer::copyValue(QdExecContext &ctx, QdValueRef *r_value) {
  return variable_->copyElement(ctx, getPath(), r_value);
}

// Raises no error: a missing element, or a variable that is no array, reads as the empty string.
// Nothing is retained here, so a caller that keeps the result must retain it.
QdValueRef QdContainer::getValueRef() {
  if (count_ == 0) return variable_->getValueRef();
  QdValueRef element;
  if (variable_->isArray() &&
      QdArrayFetchValueOnPath(static_cast<QdArrayRef>(variable_->getValueRef()), false, keys(),
                              count_, &element))
    return element;
  return kQdEmptyString;
}

bool QdContainer::set(QdExecContext &ctx, QdValueRef value, QdPutMode mode) {
  return variable_->setElement(ctx, value, getPath(), mode);
}

bool QdContainer::setExecValue(QdExecContext &ctx, QdExecValue &value, QdPutMode mode) {
  return variable_->setExecValue(ctx, value, getPath(), mode);
}

bool QdContainer::give(QdValueRef value) {
  variable_->clearOwnName();
  return variable_->setValueOnPath(getPath(), false, value);
}

bool QdContainer::remove(QdExecContext &ctx) {
  return variable_->remove(ctx, getPath());
}

// Frees its own expression and value but not the parameter after it, so a list has to be freed one
// by one.
QdParameter::~QdParameter() {
  delete expression;
  QdExecValueRelease(value_);
}

bool QdParameter::parse(QdScriptPoint &point) {
  // Taken before the expression is parsed, so an error is reported where the parameter starts.
  line = point.getErrorLine();
  column = point.getErrorColumn();
  if (point.parseExpression(false, false, expression) != kQdParseStatusNormal) {
    gParseErrors->addAt(kQdParseErrorParameter, line, column);
    return false;
  }
  return true;
}

bool QdParameter::eval(QdExecContext &ctx, QdExecValue &r_value) {
  // A parameter without an expression evaluates to the empty string, retained so that the caller
  // can release it like any other result.
  if (expression == nullptr) {
    r_value.type = kQdExecValueTypeStringRef;
    r_value.payload.bits = 0;
    r_value.payload.stringRef = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  return ctx.evalExprAsExecValue(expression, kQdExecErrorParameter, r_value);
}

bool QdParameter::evalAsValue(QdExecContext &ctx, QdValueRef *r_value) {
  if (expression == nullptr) {
    *r_value = QdValueRetain(kQdEmptyString);
    return true;
  }
  return ctx.evalExprAsValue(expression, kQdExecErrorParameter, r_value);
}

bool QdParameter::evalContainer(QdExecContext &ctx, QdContainer &r_container) {
  return expression != nullptr && expression->evalContainer(ctx, r_container);
}

void QdParameter::setValue(QdValueRef value) {
  QdExecValueRelease(value_);
  QdExecValueSetValueRef(value_, QdValueRetain(value));
}

void QdParameter::setExecValue(QdExecValue &value) {
  QdExecValueRelease(value_);
  value_ = value;
  // The value has moved into the parameter. Emptying the source keeps the same reference from
  // being released twice.
  value.type = kQdExecValueTypeNone;
  value.payload.bits = 0;
}

void QdParameter::setNumber(double value) {
  QdExecValueRelease(value_);
  value_.type = kQdExecValueTypeDouble;
  value_.payload.doubleValue = value;
}

void QdParameter::clear() {
  container_ = nullptr;
  QdExecValueRelease(value_);
}

bool QdParameter::getExecValue(QdExecContext &ctx, QdExecValue &r_value) {
  // A container goes before value_, so what the setters store is not seen here until clear drops
  // the container.
  if (container_ != nullptr) return container_->eval(ctx, r_value);
  return value_.copy(r_value);
}

bool QdParameter::copyValue(QdExecContext &ctx, QdValueRef *r_value) {
  if (container_ != nullptr) return container_->copyValue(ctx, r_value);
  if (value_.type == kQdExecValueTypeNone) {
    *r_value = QdValueRetain(kQdEmptyString);
    return true;
  }
  return QdExecCopyValue(ensureValueRef(), r_value);
}

// Boxes the value in place, so a number from setNumber stays a value reference afterwards. The
// result belongs to the parameter and lasts only until its value is next set or cleared.
QdValueRef QdParameter::ensureValueRef() {
  if (value_.type == kQdExecValueTypeNone || !QdExecValueBoxInPlace(value_)) return kQdEmptyString;
  return value_.payload.valueRef;
}

// Counts from the given parameter to the end of the list; null gives 0.
uint32_t QdParameterCountVarRefs(const QdParameter *first) {
  uint32_t count = 0;
  for (const QdParameter *p = first; p != nullptr; p = p->next)
    if (p->expression != nullptr && p->expression->getRootVarRef() != nullptr) ++count;
  return count;
}
