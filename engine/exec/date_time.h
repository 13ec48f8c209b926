// Dates and times: the broken-down record, the English and system tables of names and formats,
// rendering through a format string, conversion between local and universal time, parsing of
// every named form and the conversions of the convert command and the date functions.
#pragma once

#include "engine/exec/exec_settings.h"
#include "foundation/foundation.h"

// A date and time; parsed records are universal time with bias 0, records made for display
// are local time with the local bias (minutes east of UTC).
struct QdDateTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t bias;
};

// Indices into a table of names and formats.
enum : uint32_t {
  kQdDateTimeWeekdayNames = 0,
  kQdDateTimeAbbrevWeekdayNames = 7,
  kQdDateTimeMonthNames = 14,
  kQdDateTimeAbbrevMonthNames = 26,
  kQdDateTimeShortDate = 38,
  kQdDateTimeAbbrevDate = 39,
  kQdDateTimeLongDate = 40,
  kQdDateTimeShortTime12 = 41,
  kQdDateTimeLongTime12 = 42,
  kQdDateTimeShortTime24 = 43,
  kQdDateTimeLongTime24 = 44,
  kQdDateTimeAM = 45,
  kQdDateTimePM = 46,
  kQdDateTimeLocaleCount = 47,
};

struct QdDateTimeLocale {
  QdStringRef strings[kQdDateTimeLocaleCount];
};

// The formats outside the tables.
extern const char *const kQdDateTimeInternetFormat;
extern const char *const kQdDateTimeDateItemsFormat;

extern QdDateTimeLocale *gDateTimeEnglishLocale;

// The date settings the routines read from the running context.
struct QdDateTimeSettings {
  bool use_system_date = false;
  int32_t century_cutoff = 35;
};

bool QdDateTimeInitEnglishLocale();
void QdDateTimeFinalizeEnglishLocale();
// The system table, built from the user's locale on first use and kept for the run.
const QdDateTimeLocale *QdDateTimeGetSystemLocale();
bool QdDateTimeBuildSystemLocale(QdDateTimeLocale *r_table);
void QdDateTimeLocaleRelease(QdDateTimeLocale *table);
// Picture translation into format strings: Windows-style date pictures (d, M, y runs) and
// time pictures (H, h, m, s, t runs), quoted text copied without its quotes.
bool QdDateTimeTranslateDatePicture(QdStringRef picture, QdStringRef *r_format);
bool QdDateTimeTranslateTimePicture(QdStringRef picture, QdStringRef *r_format);

bool QdDateTimeRender(const QdDateTimeLocale *table, QdStringRef format, const QdDateTime &when,
                      QdStringRef *r_text);
int32_t QdDateTimeWeekday(const QdDateTime &when);
bool QdDateTimeNowLocal(QdDateTime *r_now);
bool QdDateTimeLocalToUniversal(QdDateTime *x_when);
bool QdDateTimeUniversalToLocal(QdDateTime *x_when);
bool QdDateTimeToSeconds(const QdDateTime &when, double *r_seconds);
bool QdDateTimeFromSeconds(double seconds, QdDateTime *r_when);

// Parsing.
bool QdDateTimeIsLeapYear(int32_t year);
bool QdDateTimeIsValid(const QdDateTime &when);
bool QdDateTimeNormalize(QdDateTime *x_when);
bool QdDateTimeReadNumber(QdStringRef text, uint32_t *x_position, int32_t *r_value);
bool QdDateTimeParseWithFormat(const QdDateTimeLocale *table, int32_t century_cutoff, bool lenient,
                               QdStringRef format, QdStringRef text, uint32_t *x_position,
                               QdDateTime *x_when, uint32_t *x_flags);
bool QdExecDateTimeParseTime(const QdDateTimeLocale *table, int32_t century_cutoff,
                             QdStringRef text, uint32_t *x_position, QdDateTime *x_when,
                             uint32_t *x_flags);
// The value as a universal date and time; the codes are those of the convert command, 0 for
// any form.
bool QdExecDateTimeParse(const QdDateTimeSettings &settings, QdValueRef value, uint32_t from,
                         uint32_t second_from, QdDateTime *r_when);

// The table and format of a conversion code; false for a code that names no format.
bool QdExecDateTimeFormatForCode(const QdDateTimeSettings &settings, uint32_t code,
                                 const QdDateTimeLocale **r_table, QdStringRef *r_format,
                                 bool *r_is_time);
// The universal record in the form of the codes: a number of seconds for code 5, else text.
bool QdExecDateTimeFormat(const QdDateTimeSettings &settings, const QdDateTime &when,
                          uint32_t first, uint32_t second, QdValueRef *r_value);
bool QdExecDateTimeConvert(const QdDateTimeSettings &settings, QdValueRef value, uint32_t from,
                           uint32_t second_from, uint32_t to, uint32_t second_to,
                           QdStringRef *r_text);

// The date functions; forms as the syntax classes pass them (1000 added for "english", 2000
// for "system").
bool QdExecDateTimeGetDate(const QdDateTimeSettings &settings, uint32_t form, QdStringRef *r_text);
bool QdExecDateTimeGetTime(const QdDateTimeSettings &settings, uint32_t form, QdStringRef *r_text);
bool QdExecDateTimeGetMonthNames(const QdDateTimeSettings &settings, uint32_t form,
                                 QdStringRef *r_text);
bool QdExecDateTimeGetWeekdayNames(const QdDateTimeSettings &settings, uint32_t form,
                                   QdStringRef *r_text);
bool QdExecDateTimeGetDateFormat(uint32_t form, QdStringRef *r_text);
