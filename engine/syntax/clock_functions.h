// The parameterless date and time function classes: milliseconds, seconds and ticks (the
// clock, as doubles) and date, time, dateFormat, monthNames and weekdayNames (text in the
// short form). "the date" and "date()" parse alike; parameters in the call form are error 141.
#pragma once

#include "engine/script/script.h"

typedef void (*DateTextRoutine)(QdExecContext &, uint32_t form, QdStringRef *r_text);

// A parameterless function whose value is the routine's text (in the short form).
QdExpression *QdNewDateTextFunction(DateTextRoutine routine);

// The parse of every parameterless function.
QdParseStatus QdFunctionParseNoParameters(QdExpression &node, QdScriptPoint &point, bool the_form);

// A parameterless function whose value is the text its routine answers; text the routine made
// before it failed is released.
template <void (*kRoutine)(QdExecContext &, QdStringRef &)>
class QdTextRoutineFunction : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdStringRef value = nullptr;
    kRoutine(ctx, value);
    if (ctx.hasError()) {
      if (value != nullptr) QdValueRelease(value);
      return;
    }
    r_value.payload.valueRef = value;
    r_value.type = kQdExecValueTypeStringRef;
  }
};

// Registers the classes with the function factory.
void QdSyntaxRegisterClockFunctions();
