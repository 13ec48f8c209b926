// Typed evaluation of operands: each request evaluates the expression, converts the result
// to the kind it works on and raises its caller's code when either fails, so error lists read
// from the innermost cause outwards. The control statements' forms first offer the failure to
// the debugger.
#include "engine/script/container.h"
#include "engine/script/debugger.h"
#include "engine/script/eval_context.h"
#include "engine/script/syntax_node.h"
#include "engine/script/var_ref.h"

namespace {

// Converts an evaluated value, or raises. The output is written only on success.
bool ConvertEvaluated(QdExecContext &ctx, QdExecValue &value, uint16_t code, QdExecValueType type,
                      QdExecPayload &r_payload) {
  if (!ctx.hasError()) {
    // A reference of the kind asked for, or any reference when any value will do, moves over
    // as it is.
    if (QdExecValueTypeIsRef(value.type) && value.payload.valueRef != nullptr &&
        (value.type == type || type == kQdExecValueTypeValueRef)) {
      r_payload.bits = 0;
      r_payload.valueRef = value.payload.valueRef;
      return true;
    }
    QdExecPayload converted;
    if (ctx.convertToType(value.type, value.payload, type, converted) && !ctx.hasError()) {
      r_payload = converted;
      return true;
    }
  } else {
    QdExecValueRelease(value);
  }
  ctx.throwError(code);
  return false;
}

// The plain member: evaluate, convert, raise.
bool EvalAs(QdExecContext &ctx, QdExpression *expression, uint16_t code, QdExecValueType type,
            QdExecPayload &r_payload) {
  QdExecValue value;
  expression->eval(ctx, value);
  return ConvertEvaluated(ctx, value, code, type, r_payload);
}

template <typename T>
bool EvalRef(QdExecContext &ctx, QdExpression *expression, uint16_t code, QdExecValueType type,
             T *r_value) {
  QdExecPayload payload;
  if (!EvalAs(ctx, expression, code, type, payload)) return false;
  *r_value = static_cast<T>(payload.valueRef);
  return true;
}

template <typename T>
bool Fallback(T fallback, T *r_value) {
  *r_value = fallback != nullptr ? static_cast<T>(QdValueRetain(fallback)) : nullptr;
  return true;
}

// One member of the payload of an expression's value, read through the numeric path (where a
// number written in the script is read from its text) or the plain one.
template <typename T>
bool EvalMember(QdExecContext &ctx, QdExpression *expression, uint16_t code, QdExecValueType type,
                bool numeric, T QdExecPayload::*member, T *r_value) {
  QdExecPayload payload;
  if (!(numeric ? ctx.evalExprAsNumeric(expression, code, type, payload)
                : EvalAs(ctx, expression, code, type, payload)))
    return false;
  *r_value = payload.*member;
  return true;
}

// An optional operand: evaluated when given, else the fallback when there is one.
template <typename T, typename Eval>
bool EvalOptional(QdExpression *expression, const T *fallback, T *r_value, Eval eval) {
  if (expression != nullptr) return eval();
  if (fallback != nullptr) *r_value = *fallback;
  return true;
}

// Raises after the debugger, when debugging applies, declined another attempt.
bool GiveUp(QdExecContext &ctx, uint16_t line, uint16_t column, uint16_t code, bool *r_retry) {
  *r_retry = false;
  bool retry = QdDebugOfferError(ctx, line, column, code);
  ctx.setStatus(kQdExecStatusNormal);
  if (retry) {
    *r_retry = true;
    return false;
  }
  ctx.throwError(code);
  return false;
}

}  // namespace

bool QdExecContext::evalExprAsValue(QdExpression *expression, uint16_t code, QdValueRef *r_value) {
  return EvalRef(*this, expression, code, kQdExecValueTypeValueRef, r_value);
}

bool QdExecContext::evalOptionalExprAsValue(QdExpression *expression, QdValueRef fallback,
                                            uint16_t code, QdValueRef *r_value) {
  return expression == nullptr ? Fallback(fallback, r_value)
                               : evalExprAsValue(expression, code, r_value);
}

bool QdExecContext::evalExprAsBoolean(QdExpression *expression, uint16_t code,
                                      QdBooleanRef *r_value) {
  return EvalRef(*this, expression, code, kQdExecValueTypeBooleanRef, r_value);
}

bool QdExecContext::evalExprAsString(QdExpression *expression, uint16_t code,
                                     QdStringRef *r_value) {
  return EvalRef(*this, expression, code, kQdExecValueTypeStringRef, r_value);
}

bool QdExecContext::evalOptionalExprAsString(QdExpression *expression, QdStringRef fallback,
                                             uint16_t code, QdStringRef *r_value) {
  return expression == nullptr ? Fallback(fallback, r_value)
                               : evalExprAsString(expression, code, r_value);
}

bool QdExecContext::evalOptionalExprAsStringOrNull(QdExpression *expression, uint16_t code,
                                                   QdStringRef *r_value) {
  return evalOptionalExprAsString(expression, nullptr, code, r_value);
}

bool QdExecContext::evalExprAsName(QdExpression *expression, uint16_t code, QdNameRef *r_value) {
  QdNameRef constant = hasError() ? nullptr : expression->getConstantName();
  if (constant != nullptr) {
    *r_value = static_cast<QdNameRef>(QdValueRetain(constant));
    return true;
  }
  return EvalRef(*this, expression, code, kQdExecValueTypeNameRef, r_value);
}

bool QdExecContext::evalOptionalExprAsName(QdExpression *expression, QdNameRef fallback,
                                           uint16_t code, QdNameRef *r_value) {
  return expression == nullptr ? Fallback(fallback, r_value)
                               : evalExprAsName(expression, code, r_value);
}

bool QdExecContext::evalOptionalExprAsNameOrNull(QdExpression *expression, uint16_t code,
                                                 QdNameRef *r_value) {
  return evalOptionalExprAsName(expression, nullptr, code, r_value);
}

bool QdExecContext::evalExprAsData(QdExpression *expression, uint16_t code, QdDataRef *r_value) {
  return EvalRef(*this, expression, code, kQdExecValueTypeDataRef, r_value);
}

bool QdExecContext::evalExprAsArray(QdExpression *expression, uint16_t code, QdArrayRef *r_value) {
  return EvalRef(*this, expression, code, kQdExecValueTypeArrayRef, r_value);
}

bool QdExecContext::evalOptionalExprAsArray(QdExpression *expression, QdArrayRef fallback,
                                            uint16_t code, QdArrayRef *r_value) {
  return expression == nullptr ? Fallback(fallback, r_value)
                               : evalExprAsArray(expression, code, r_value);
}

bool QdExecContext::evalOptionalExprAsArrayOrNull(QdExpression *expression, uint16_t code,
                                                  QdArrayRef *r_value) {
  return evalOptionalExprAsArray(expression, nullptr, code, r_value);
}

bool QdExecContext::evalExprAsNumeric(QdExpression *expression, uint16_t code, QdExecValueType type,
                                      QdExecPayload &r_value) {
  // A number written in the script is read from its text, whose value is cached on it, with
  // no copy of the literal made and released.
  QdValueRef constant = hasError() ? nullptr : expression->getConstantValue();
  const QdValueTypeCode code_of = constant != nullptr ? QdValueGetTypeCode(constant)
                                                      : kQdValueTypeCodeNull;
  if (code_of == kQdValueTypeCodeString || code_of == kQdValueTypeCodeName) {
    QdStringRef text = code_of == kQdValueTypeCodeName
                           ? QdNameGetString(static_cast<QdNameRef>(constant))
                           : static_cast<QdStringRef>(constant);
    QdExecPayload converted;
    if (convertStringToNumber(text, type, converted) && !hasError()) {
      r_value = converted;
      return true;
    }
    throwError(code);
    return false;
  }
  return EvalAs(*this, expression, code, type, r_value);
}

bool QdExecContext::evalExprAsUInt(QdExpression *expression, uint16_t code, uint32_t *r_value) {
  return EvalMember(*this, expression, code, kQdExecValueTypeUInt, true, &QdExecPayload::uintValue,
                    r_value);
}

bool QdExecContext::evalOptionalExprAsUInt(QdExpression *expression, uint32_t fallback,
                                           uint16_t code, uint32_t *r_value) {
  return EvalOptional(expression, &fallback, r_value,
                      [&] { return evalExprAsUInt(expression, code, r_value); });
}

bool QdExecContext::evalExprAsInt(QdExpression *expression, uint16_t code, int32_t *r_value) {
  return EvalMember(*this, expression, code, kQdExecValueTypeInt, true, &QdExecPayload::intValue,
                    r_value);
}

bool QdExecContext::evalOptionalExprAsInt(QdExpression *expression, int32_t fallback, uint16_t code,
                                          int32_t *r_value) {
  return EvalOptional(expression, &fallback, r_value,
                      [&] { return evalExprAsInt(expression, code, r_value); });
}

bool QdExecContext::evalExprAsDouble(QdExpression *expression, uint16_t code, double *r_value) {
  return EvalMember(*this, expression, code, kQdExecValueTypeDouble, true,
                    &QdExecPayload::doubleValue, r_value);
}

bool QdExecContext::evalOptionalExprAsDouble(QdExpression *expression, double fallback,
                                             uint16_t code, double *r_value) {
  return EvalOptional(expression, &fallback, r_value,
                      [&] { return evalExprAsDouble(expression, code, r_value); });
}

bool QdExecContext::evalExprAsBool(QdExpression *expression, uint16_t code, bool *r_value) {
  QdExecPayload payload;
  if (!EvalAs(*this, expression, code, kQdExecValueTypeBool, payload)) return false;
  *r_value = payload.boolValue != 0;
  return true;
}

bool QdExecContext::evalExprAsPoint(QdExpression *expression, uint16_t code, QdPoint *r_value) {
  return EvalMember(*this, expression, code, kQdExecValueTypePoint, false,
                    &QdExecPayload::pointValue, r_value);
}

bool QdExecContext::evalOptionalExprAsPoint(QdExpression *expression, const QdPoint *fallback,
                                            uint16_t code, QdPoint *r_value) {
  return EvalOptional(expression, fallback, r_value,
                      [&] { return evalExprAsPoint(expression, code, r_value); });
}

bool QdExecContext::evalExprAsRectangle(QdExpression *expression, uint16_t code,
                                        QdRectangle *r_value) {
  return EvalMember(*this, expression, code, kQdExecValueTypeRectangle, false,
                    &QdExecPayload::rectangleValue, r_value);
}

bool QdExecContext::evalOptionalExprAsRectangle(QdExpression *expression,
                                                const QdRectangle *fallback, uint16_t code,
                                                QdRectangle *r_value) {
  return EvalOptional(expression, fallback, r_value,
                      [&] { return evalExprAsRectangle(expression, code, r_value); });
}

bool QdExecContext::evalNonEmptyExprAsNumeric(QdExpression *expression, uint16_t code,
                                              QdExecValueType type, QdExecPayload &r_value) {
  QdExecValue value;
  expression->eval(*this, value);
  bool empty = value.type == kQdExecValueTypeNone ||
               (QdExecValueTypeIsRef(value.type) && QdExecValueIsEmpty(value.payload.valueRef));
  if (hasError() || empty) {
    QdExecValueRelease(value);
    throwError(code);
    return false;
  }
  QdExecPayload converted;
  if (!convertToType(value.type, value.payload, type, converted) || hasError()) {
    throwError(code);
    return false;
  }
  r_value = converted;
  return true;
}

bool QdExecContext::evalNonEmptyExprAsUInt(QdExpression *expression, uint16_t code,
                                           uint32_t *r_value) {
  QdExecPayload payload;
  if (!evalNonEmptyExprAsNumeric(expression, code, kQdExecValueTypeUInt, payload)) return false;
  *r_value = payload.uintValue;
  return true;
}

bool QdExecContext::evalExprAsMutableString(QdExpression *expression, uint16_t code,
                                            QdStringRef *r_value) {
  QdStringRef text;
  if (!evalExprAsString(expression, code, &text)) return false;
  bool made = QdStringMutableCopy(text, r_value);
  QdValueRelease(text);
  return made;
}

bool QdExecContext::evalExprIsTrue(QdExpression *expression, uint16_t code, bool *r_value) {
  QdExecValue value;
  expression->eval(*this, value);
  // A comparison or logical operator gives a native boolean, whose text would be "true" or
  // "false": it answers without the text being made.
  if (!hasError() && value.type == kQdExecValueTypeBool) {
    *r_value = value.payload.boolValue != 0;
    return true;
  }
  QdExecPayload text;
  if (!ConvertEvaluated(*this, value, code, kQdExecValueTypeStringRef, text)) return false;
  *r_value =
      QdStringIsEqualToCString(text.stringRef, "true", kQdStringOptionCompareCaselessNormalized);
  QdValueRelease(text.stringRef);
  return true;
}

void QdExecContext::evalExprAsArrayOrEmpty(QdExpression *expression, QdArrayRef *r_value) {
  QdExecValue value;
  expression->eval(*this, value);
  QdExecPayload converted;
  if (!hasError() &&
      convertToType(value.type, value.payload, kQdExecValueTypeArrayRef, converted) &&
      !hasError()) {
    *r_value = converted.arrayRef;
    return;
  }
  if (hasError()) QdExecValueRelease(value);
  setStatus(kQdExecStatusNormal);
  *r_value = static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray));
}

bool QdExecContext::evalOptionalExprAsColorOrNull(QdExpression *expression, const QdColor *fallback,
                                                  uint16_t code, QdColor *x_color,
                                                  const QdColor **r_color) {
  if (expression == nullptr) {
    *r_color = fallback;
    return true;
  }
  QdExecPayload payload;
  if (!EvalAs(*this, expression, code, kQdExecValueTypeColor, payload)) {
    setStatus(kQdExecStatusNormal);
    *r_color = nullptr;
    return true;
  }
  *x_color = payload.colorValue;
  *r_color = x_color;
  return true;
}

bool QdExecContext::tryEvalExprAsValue(QdExpression *expression, uint16_t line, uint16_t column,
                                       uint16_t code, QdValueRef *r_value) {
  for (bool retry = true; retry;) {
    QdExecPayload payload;
    QdExecValue value;
    expression->eval(*this, value);
    if (!hasError() &&
        convertToType(value.type, value.payload, kQdExecValueTypeValueRef, payload) &&
        !hasError()) {
      *r_value = payload.valueRef;
      return true;
    }
    if (hasError()) QdExecValueRelease(value);
    GiveUp(*this, line, column, code, &retry);
  }
  return false;
}

bool QdExecContext::tryEvalParameter(QdParameter *parameter, uint16_t line, uint16_t column,
                                     uint16_t code, QdExecValue &r_value) {
  for (bool retry = true; retry;) {
    if (parameter->eval(*this, r_value)) return true;
    GiveUp(*this, line, column, code, &retry);
  }
  return false;
}

bool QdExecContext::tryEvalExprAsBool(QdExpression *expression, uint16_t line, uint16_t column,
                                      uint16_t code, bool *r_value) {
  for (bool retry = true; retry;) {
    if (evalExprIsTrue(expression, code, r_value)) return true;
    GiveUp(*this, line, column, code, &retry);
  }
  return false;
}

bool QdExecContext::tryEvalVarRefAsNumber(QdExpression *expression, uint16_t line, uint16_t column,
                                          uint16_t code, double *r_value) {
  for (bool retry = true; retry;) {
    QdExecValue value;
    expression->eval(*this, value);
    if (!hasError()) {
      // A counter the loop itself stored is a native double.
      if (value.type == kQdExecValueTypeDouble) {
        *r_value = value.payload.doubleValue;
        return true;
      }
      switch (value.type) {
        case kQdExecValueTypeUInt:
        case kQdExecValueTypeInt:
        case kQdExecValueTypeDouble:
        case kQdExecValueTypeFloat: {
          QdExecPayload real;
          QdExecConvertNumber(*this, value.type, value.payload, kQdExecValueTypeDouble, real);
          *r_value = real.doubleValue;
          return true;
        }
        default: {
          QdValueRef boxed;
          if (QdExecValueToValueRef(*this, value.type, value.payload, &boxed)) {
            QdAutoRef<QdValueRef> held(boxed);
            if (convertToDouble(held, r_value)) return true;
          }
          setStatus(kQdExecStatusError);
          break;
        }
      }
    } else {
      QdExecValueRelease(value);
    }
    GiveUp(*this, line, column, code, &retry);
  }
  return false;
}

bool QdExecContext::trySetVarRefExecValue(QdVarRef *reference, uint16_t line, uint16_t column,
                                          uint16_t code, QdExecValue &value) {
  for (bool retry = true; retry;) {
    QdExecValue attempt;
    if (!value.copy(attempt)) return false;
    if (reference->setExecValue(*this, attempt, kQdPutInto)) {
      QdExecValueRelease(value);
      return true;
    }
    GiveUp(*this, line, column, code, &retry);
  }
  QdExecValueRelease(value);
  return false;
}
