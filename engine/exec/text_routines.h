// The text engine's routines as the syntax classes call them: the running context first, then
// the evaluated operands. Each takes its options from the context and reports failure there,
// as a numbered script error or as the status Error, around the value-level routines.
#pragma once

#include <vector>

#include "engine/exec/exec_settings.h"
#include "engine/exec/sort.h"
#include "engine/exec/string_matcher.h"
#include "engine/script/script.h"

// The date settings of a context.
QdDateTimeSettings QdExecDateTimeSettingsOf(const QdExecContext &context);

// filter, text forms: lines (the line delimiter) or items (the item delimiter).
void QdExecStringsExecFilterWildcard(QdExecContext &context, QdStringRef source,
                                     QdStringRef pattern, bool without, bool lines,
                                     QdStringRef *r_text);
void QdExecStringsExecFilterRegex(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                  bool without, bool lines, QdStringRef *r_text);
void QdExecStringsExecFilterExpression(QdExecContext &context, QdStringRef source,
                                       const QdMatchExpression &expression, bool without,
                                       bool lines, QdStringRef *r_text);

// merge: each [[expression]] and <?statements?> evaluated in a copy of the context; a
// construct that fails stays as it is.
void QdExecStringsEvalMerge(QdExecContext &context, QdStringRef text, QdStringRef *r_text);

void QdExecStringsEvalMatchtext(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                QdValueRef *r_values, uint32_t count, bool *r_matched);
void QdExecStringsEvalMatchchunk(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                 QdValueRef *r_values, uint32_t count, bool *r_matched);
void QdExecStringsEvalReplacetext(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                  QdStringRef replacement, QdStringRef *r_text);

void QdExecStringsEvalFormat(QdExecContext &context, QdStringRef format,
                             const QdValueRef *arguments, uint32_t count, QdStringRef *r_text);

void QdExecStringsSortValues(QdExecContext &context, uint32_t direction, uint32_t type,
                             const QdValueRef *values, uint32_t count,
                             std::vector<QdValueRef> *r_sorted,
                             const QdSortKeyExpression *key = nullptr);
void QdExecStringsAddSortKey(QdExecContext &context, QdSortItem *items, uint32_t *x_count,
                             uint32_t type, QdValueRef element,
                             const QdSortKeyExpression *key = nullptr);
void QdExecStringsSortItemOrder(QdExecContext &context, uint32_t direction, uint32_t type,
                                const QdValueRef *elements, uint32_t count,
                                std::vector<uint32_t> *r_order,
                                const QdSortKeyExpression *key = nullptr);

void QdExecFiltersEvalBinaryencode(QdExecContext &context, QdStringRef format,
                                   const QdValueRef *arguments, uint32_t count, QdDataRef *r_data);
void QdExecFiltersEvalBinarydecode(QdExecContext &context, QdStringRef format, QdDataRef data,
                                   QdValueRef *r_slots, uint32_t count, uint32_t *r_produced);
void QdExecFiltersEvalBase64encode(QdExecContext &context, QdDataRef data, QdStringRef *r_text);
void QdExecFiltersEvalBase64decode(QdExecContext &context, QdStringRef text, QdDataRef *r_data);
void QdExecFiltersEvalCompress(QdExecContext &context, QdDataRef data, QdDataRef *r_data);
void QdExecFiltersEvalDecompress(QdExecContext &context, QdDataRef data, QdDataRef *r_data);
void QdExecFiltersEvalIsotomac(QdExecContext &context, QdDataRef data, QdDataRef *r_data);
void QdExecFiltersEvalMactoiso(QdExecContext &context, QdDataRef data, QdDataRef *r_data);
void QdExecFiltersEvalUrlencode(QdExecContext &context, QdStringRef text, QdStringRef *r_text);
void QdExecFiltersEvalUrldecode(QdExecContext &context, QdStringRef text, QdStringRef *r_text);
void QdExecFiltersEvalUniencode(QdExecContext &context, QdStringRef text, QdDataRef *r_data);
void QdExecFiltersEvalUnidecode(QdExecContext &context, QdDataRef data, QdStringRef *r_text);
// With a language: bytes in the language's character set to UTF-16 data, and back.
void QdExecFiltersEvalUniencodeToLanguage(QdExecContext &context, QdDataRef data,
                                          QdNameRef language, QdDataRef *r_data);
void QdExecFiltersEvalUnidecodeFromLanguage(QdExecContext &context, QdDataRef data,
                                            QdNameRef language, QdDataRef *r_data);

// The clock functions: the current time in milliseconds, seconds or ticks (sixtieths of a
// second), rounded down unless the long form is asked for.
void QdExecDateTimeEvalMilliseconds(QdExecContext &context, bool long_form, double *r_value);
void QdExecDateTimeEvalSeconds(QdExecContext &context, bool long_form, double *r_value);
void QdExecDateTimeEvalTicks(QdExecContext &context, bool long_form, double *r_value);
// The property forms ("the milliseconds", "the long milliseconds" ...).
#define QD_EXEC_CLOCK_PROPERTY(Unit)                                              \
  inline void QdExecDateTimeGetThe##Unit(QdExecContext &c, double *r_value) {     \
    QdExecDateTimeEval##Unit(c, false, r_value);                                  \
  }                                                                               \
  inline void QdExecDateTimeGetTheLong##Unit(QdExecContext &c, double *r_value) { \
    QdExecDateTimeEval##Unit(c, true, r_value);                                   \
  }
QD_EXEC_CLOCK_PROPERTY(Milliseconds)
QD_EXEC_CLOCK_PROPERTY(Seconds)
QD_EXEC_CLOCK_PROPERTY(Ticks)
#undef QD_EXEC_CLOCK_PROPERTY
// The "twelvehourtime" property.
inline void QdExecDateTimeGetTwelveHourTime(QdExecContext &, bool *r_value) {
  *r_value = gTwelveHourTime;
}
inline void QdExecDateTimeSetTwelveHourTime(QdExecContext &, bool value) {
  gTwelveHourTime = value;
}

// The date functions and their property forms, which pass their modifier on unchanged; a
// failure to build the text sets the status Error.
void QdExecDateTimeEvalDate(QdExecContext &context, uint32_t form, QdStringRef *r_text);
void QdExecDateTimeEvalTime(QdExecContext &context, uint32_t form, QdStringRef *r_text);
void QdExecDateTimeEvalDateformat(QdExecContext &context, uint32_t form, QdStringRef *r_text);
void QdExecDateTimeEvalMonthnames(QdExecContext &context, uint32_t form, QdStringRef *r_text);
void QdExecDateTimeEvalWeekdaynames(QdExecContext &context, uint32_t form, QdStringRef *r_text);
#define QD_EXEC_DATE_PROPERTY(Property, Function)                             \
  inline void QdExecDateTimeGetThe##Property(QdExecContext &c, uint32_t form, \
                                             QdStringRef *r_text) {           \
    QdExecDateTimeEval##Function(c, form, r_text);                            \
  }
QD_EXEC_DATE_PROPERTY(Date, Date)
QD_EXEC_DATE_PROPERTY(Time, Time)
QD_EXEC_DATE_PROPERTY(DateFormat, Dateformat)
QD_EXEC_DATE_PROPERTY(MonthNames, Monthnames)
QD_EXEC_DATE_PROPERTY(WeekdayNames, Weekdaynames)
#undef QD_EXEC_DATE_PROPERTY
void QdExecDateTimeEvalIsADate(QdExecContext &context, QdValueRef value, bool *r_result);
void QdExecDateTimeEvalIsNotADate(QdExecContext &context, QdValueRef value, bool *r_result);
// The converted value, or the value unchanged and false when it is not a date.
bool QdExecDateTimeConvertValue(QdExecContext &context, QdValueRef value, uint32_t from,
                                uint32_t second_from, uint32_t to, uint32_t second_to,
                                QdValueRef *r_value);
// The convert command: the value to store in the container (or in "it"); the result is
// cleared on success and becomes "invalid date" when the value is not a date.
void QdExecDateTimeConvertContainer(QdExecContext &context, QdValueRef value, uint32_t from,
                                    uint32_t second_from, uint32_t to, uint32_t second_to,
                                    QdValueRef *r_value);
