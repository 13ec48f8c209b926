// An operand's evaluated value held by the syntax class that evaluates it, released however
// the evaluation ends.
#pragma once

#include "engine/script/exec_value.h"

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
