// An operand's evaluated value held by the syntax class that evaluates it, released however
// the evaluation ends.
#pragma once

#include "engine/script/script.h"

struct QdOperandValue {
  QdExecValue value;
  QdOperandValue() = default;
  QdOperandValue(const QdOperandValue &) = delete;
  QdOperandValue &operator=(const QdOperandValue &) = delete;
  ~QdOperandValue() {
    if (value.type != kQdExecValueTypeDouble) QdExecValueRelease(value);
  }
  bool isArray() const { return value.type == kQdExecValueTypeArrayRef; }
};

// A number or an array in place, as arithmetic takes its operands; a double is one already.
inline bool QdOperandToNumberOrArray(QdExecContext &ctx, QdExecValue &value) {
  if (value.type == kQdExecValueTypeDouble) return true;
  // A number literal has its value cached on its text from the parse; reading the text as a
  // number would give that value too, except with octal reading on.
  double cached;
  if (value.type == kQdExecValueTypeNameRef && !ctx.getConvertOctals() &&
      QdStringGetNumericValue(QdNameGetString(value.payload.nameRef), &cached)) {
    QdExecValueRelease(value);
    value.type = kQdExecValueTypeDouble;
    value.payload.doubleValue = cached;
    return true;
  }
  return ctx.convertToNumberOrArray(value);
}
