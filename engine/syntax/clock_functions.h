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

// Registers the classes with the function factory.
void QdSyntaxRegisterClockFunctions();
