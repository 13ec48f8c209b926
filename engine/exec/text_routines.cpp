// The context forms of the text engine's routines: options from the context in, errors to it.
#include "engine/exec/text_routines.h"

#include <time.h>

#include <cmath>

#include "engine/exec/binary_format.h"
#include "engine/exec/format.h"
#include "engine/exec/regex_functions.h"
#include "engine/exec/string_matcher.h"
#include "engine/exec/text_filters.h"
#include "engine/exec/value_text.h"
#include "engine/object/object.h"

namespace {

// A failed routine raises its script error, or without one sets the status Error. The
// routine runs before this is called, so the error it wrote is the one passed.
void Report(QdExecContext &context, bool ok, uint32_t error) {
  if (ok) return;
  if (error != 0) {
    context.throwError(static_cast<uint16_t>(error));
  } else {
    context.setStatus(kQdExecStatusError);
  }
}

void ReportStatus(QdExecContext &context, bool ok) {
  if (!ok) context.setStatus(kQdExecStatusError);
}

QdStringRef Delimiter(const QdExecContext &context, bool lines) {
  return lines ? context.getLineDelimiter() : context.getItemDelimiter();
}

// Seconds since 1970 from the system clock, with their fraction.
double CurrentTime() {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Clock(double scale, bool long_form) {
  double value = CurrentTime() * scale;
  return long_form ? value : std::floor(value);
}

}  // namespace

QdDateTimeSettings QdExecDateTimeSettingsOf(const QdExecContext &context) {
  return {context.getUseSystemDate(), static_cast<int32_t>(context.getCenturyCutoff())};
}

void QdExecStringsExecFilterWildcard(QdExecContext &context, QdStringRef source,
                                     QdStringRef pattern, bool without, bool lines,
                                     QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecStringsExecFilterWildcard(source, pattern, without, Delimiter(context, lines),
                                            context.getStringOptions(), r_text, &error);
  Report(context, ok, error);
}

void QdExecStringsExecFilterRegex(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                  bool without, bool lines, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecStringsExecFilterRegex(source, pattern, without, Delimiter(context, lines),
                                         context.getStringOptions(), r_text, &error);
  Report(context, ok, error);
}

void QdExecStringsExecFilterExpression(QdExecContext &context, QdStringRef source,
                                       const QdMatchExpression &expression, bool without,
                                       bool lines, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok =
      QdExecStringsExecFilterExpression(source, expression, without, Delimiter(context, lines),
                                        context.getStringOptions(), r_text, &error);
  Report(context, ok, error);
}

void QdExecStringsEvalMatchtext(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                QdValueRef *r_values, uint32_t count, bool *r_matched) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecStringsEvalMatchtext(source, pattern, r_values, count, r_matched, &error);
  Report(context, ok, error);
}

void QdExecStringsEvalMatchchunk(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                 QdValueRef *r_values, uint32_t count, bool *r_matched) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecStringsEvalMatchchunk(source, pattern, r_values, count, r_matched, &error);
  Report(context, ok, error);
}

void QdExecStringsEvalReplacetext(QdExecContext &context, QdStringRef source, QdStringRef pattern,
                                  QdStringRef replacement, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecStringsEvalReplacetext(source, pattern, replacement, r_text, &error);
  Report(context, ok, error);
}

void QdExecStringsEvalFormat(QdExecContext &context, QdStringRef format,
                             const QdValueRef *arguments, uint32_t count, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecStringsEvalFormat(format, arguments, count, r_text, &error);
  Report(context, ok, error);
}

void QdExecStringsSortValues(QdExecContext &context, uint32_t direction, uint32_t type,
                             const QdValueRef *values, uint32_t count,
                             std::vector<QdValueRef> *r_sorted, const QdSortKeyExpression *key) {
  QdExecConversionScope scope(context);
  QdExecStringsSortValues(context.getStringOptions(), QdExecDateTimeSettingsOf(context), direction,
                          type, values, count, r_sorted, key);
}

void QdExecStringsAddSortKey(QdExecContext &context, QdSortItem *items, uint32_t *x_count,
                             uint32_t type, QdValueRef element, const QdSortKeyExpression *key) {
  QdExecConversionScope scope(context);
  QdExecStringsAddSortKey(context.getStringOptions(), QdExecDateTimeSettingsOf(context), items,
                          x_count, type, element, key);
}

void QdExecStringsSortItemOrder(QdExecContext &context, uint32_t direction, uint32_t type,
                                const QdValueRef *elements, uint32_t count,
                                std::vector<uint32_t> *r_order, const QdSortKeyExpression *key) {
  QdExecConversionScope scope(context);
  QdExecStringsSortItemOrder(context.getStringOptions(), QdExecDateTimeSettingsOf(context),
                             direction, type, elements, count, r_order, key);
}

void QdExecFiltersEvalBinaryencode(QdExecContext &context, QdStringRef format,
                                   const QdValueRef *arguments, uint32_t count, QdDataRef *r_data) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecFiltersEvalBinaryencode(format, arguments, count, r_data, &error);
  Report(context, ok, error);
}

void QdExecFiltersEvalBinarydecode(QdExecContext &context, QdStringRef format, QdDataRef data,
                                   QdValueRef *r_slots, uint32_t count, uint32_t *r_produced) {
  QdExecConversionScope scope(context);
  uint32_t error = 0;
  bool ok = QdExecFiltersEvalBinarydecode(format, data, r_slots, count, r_produced, &error);
  Report(context, ok, error);
}

// The filters differ only in the routine they wrap.
#define QD_EXEC_FILTER_FORM(name, In, Out)               \
  void name(QdExecContext &context, In in, Out *r_out) { \
    QdExecConversionScope scope(context);                \
    uint32_t error = 0;                                  \
    bool ok = name(in, r_out, &error);                   \
    Report(context, ok, error);                          \
  }
QD_EXEC_FILTER_FORM(QdExecFiltersEvalBase64encode, QdDataRef, QdStringRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalBase64decode, QdStringRef, QdDataRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalCompress, QdDataRef, QdDataRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalDecompress, QdDataRef, QdDataRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalIsotomac, QdDataRef, QdDataRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalMactoiso, QdDataRef, QdDataRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalUrlencode, QdStringRef, QdStringRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalUrldecode, QdStringRef, QdStringRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalUniencode, QdStringRef, QdDataRef)
QD_EXEC_FILTER_FORM(QdExecFiltersEvalUnidecode, QdDataRef, QdStringRef)
#undef QD_EXEC_FILTER_FORM

void QdExecFiltersEvalUniencodeToLanguage(QdExecContext &context, QdDataRef data,
                                          QdNameRef language, QdDataRef *r_data) {
  uint8_t charset = QdLanguageToCharset(QdNameGetString(language));
  if (!QdDataConvertCharsetToUnicode(data, charset, r_data)) context.setStatus(kQdExecStatusError);
}

void QdExecFiltersEvalUnidecodeFromLanguage(QdExecContext &context, QdDataRef data,
                                            QdNameRef language, QdDataRef *r_data) {
  uint8_t charset = QdLanguageToCharset(QdNameGetString(language));
  if (!QdDataConvertUnicodeToCharset(data, charset, r_data)) context.setStatus(kQdExecStatusError);
}

void QdExecDateTimeEvalMilliseconds(QdExecContext &, bool long_form, double *r_value) {
  *r_value = Clock(1000, long_form);
}

void QdExecDateTimeEvalSeconds(QdExecContext &, bool long_form, double *r_value) {
  *r_value = Clock(1, long_form);
}

void QdExecDateTimeEvalTicks(QdExecContext &, bool long_form, double *r_value) {
  *r_value = Clock(60, long_form);
}

void QdExecDateTimeEvalDate(QdExecContext &context, uint32_t form, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  ReportStatus(context, QdExecDateTimeGetDate(QdExecDateTimeSettingsOf(context), form, r_text));
}

void QdExecDateTimeEvalTime(QdExecContext &context, uint32_t form, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  ReportStatus(context, QdExecDateTimeGetTime(QdExecDateTimeSettingsOf(context), form, r_text));
}

void QdExecDateTimeEvalDateformat(QdExecContext &context, uint32_t form, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  ReportStatus(context, QdExecDateTimeGetDateFormat(form, r_text));
}

void QdExecDateTimeEvalMonthnames(QdExecContext &context, uint32_t form, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  ReportStatus(context,
               QdExecDateTimeGetMonthNames(QdExecDateTimeSettingsOf(context), form, r_text));
}

void QdExecDateTimeEvalWeekdaynames(QdExecContext &context, uint32_t form, QdStringRef *r_text) {
  QdExecConversionScope scope(context);
  ReportStatus(context,
               QdExecDateTimeGetWeekdayNames(QdExecDateTimeSettingsOf(context), form, r_text));
}

void QdExecDateTimeEvalIsADate(QdExecContext &context, QdValueRef value, bool *r_result) {
  QdExecConversionScope scope(context);
  QdAutoRef<QdValueRef> seconds;
  *r_result = QdExecDateTimeConvertValue(context, value, 0, 0, 5, 0, &seconds);
}

void QdExecDateTimeEvalIsNotADate(QdExecContext &context, QdValueRef value, bool *r_result) {
  QdExecConversionScope scope(context);
  QdExecDateTimeEvalIsADate(context, value, r_result);
  *r_result = !*r_result;
}

bool QdExecDateTimeConvertValue(QdExecContext &context, QdValueRef value, uint32_t from,
                                uint32_t second_from, uint32_t to, uint32_t second_to,
                                QdValueRef *r_value) {
  QdExecConversionScope scope(context);
  QdDateTimeSettings settings = QdExecDateTimeSettingsOf(context);
  QdDateTime when = {};
  if (QdExecDateTimeParse(settings, value, from, second_from, &when) &&
      QdExecDateTimeFormat(settings, when, to, second_to, r_value)) {
    return true;
  }
  *r_value = QdValueRetain(value);
  return false;
}

void QdExecDateTimeConvertContainer(QdExecContext &context, QdValueRef value, uint32_t from,
                                    uint32_t second_from, uint32_t to, uint32_t second_to,
                                    QdValueRef *r_value) {
  if (QdExecDateTimeConvertValue(context, value, from, second_from, to, second_to, r_value)) {
    QdResultClear();
  } else {
    QdResultSetCString("invalid date");
  }
}
