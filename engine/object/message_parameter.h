// One parameter of a message's chain: an evaluated value. The script core adds parameters it
// evaluates only when a handler asks; the object model sends values it already has.
#pragma once

#include "engine/object/exec_value.h"
#include "foundation/api/auto_ref.h"

class QdParameter {
 public:
  QdParameter() = default;
  QdParameter(const QdParameter &) = delete;
  QdParameter &operator=(const QdParameter &) = delete;

  // Keeps a reference to the value (null counts as empty).
  void setValue(QdValueRef value) { value_ = QdAutoRef<QdValueRef>::Retained(value); }
  QdValueRef getValue() const { return value_.get(); }
  // The value as an execution value of the caller.
  bool copyValue(QdExecContext *ctx, QdExecValue *r_value) const;

  QdParameter *next = nullptr;

 private:
  QdAutoRef<QdValueRef> value_;
};
