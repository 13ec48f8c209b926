// Rendering a date-time record through a format string of %-codes, the weekday rule, and the
// conversions between records, seconds and local or universal time through the C library.
#include <time.h>

#include "engine/exec/date_time.h"

namespace {

// Appends a number, zero-padded to width digits unless the code carried "#".
bool AppendNumber(QdStringRef out, int32_t value, bool pad, int width) {
  return pad ? QdStringAppendFormat(out, "%0*d", width, static_cast<int>(value))
             : QdStringAppendFormat(out, "%d", static_cast<int>(value));
}

}  // namespace

// Works by a Zeller-style sum in which January and February count as months 13 and 14 of the year
// before, so the leap day falls at the end of the counted year. For 1 January 2024, m is 13 and y
// is 2023, the sum is 1 + 2023 + 8 + 5 + 26 + 505 - 20 + 1 = 2549, and 2549 % 7 = 1 gives 2,
// Monday. Sunday is therefore 1 and Saturday 7.
int32_t QdDateTimeWeekday(const QdDateTime &when) {
  int32_t m = when.month;
  int32_t y = when.year;
  if (m <= 2) {
    m += 12;
    y -= 1;
  }
  // A year before 1 or fields out of range make the sum negative; the weekday stays 1 to 7.
  const int32_t sum = when.day + y + (6 * m + 6) / 10 + y / 400 + 2 * m + y / 4 - y / 100 + 1;
  // C++ gives a negative remainder for a negative sum, so 7 is added and the remainder taken
  // again: -3 becomes 4, and the answer 5.
  return (sum % 7 + 7) % 7 + 1;
}

bool QdDateTimeRender(const QdDateTimeLocale *table, QdStringRef format, const QdDateTime &when,
                      QdStringRef *r_text) {
  QdAutoRef<QdStringRef> out;
  if (!QdStringCreateMutable(0, &out)) return false;
  uint32_t length = QdStringGetLength(format);
  uint32_t i = 0;
  // A leading "!" or "^" is a marker on the format, not text, and is stepped over here. Anywhere
  // else both characters are copied like other text.
  if (length > 0) {
    char16_t first = QdStringGetCharAtIndex(format, 0);
    if (first == '!' || first == '^') i = 1;
  }
  while (i < length) {
    uint32_t run = i;
    while (run < length && QdStringGetCharAtIndex(format, run) != '%') run++;
    // Literal text is copied as one run up to the next "%", and an empty run is skipped, as
    // between two adjacent codes.
    if (run > i && !QdStringAppendSubstring(out, format, QdRangeMake(i, run - i))) return false;
    i = run;
    if (i >= length) break;
    i++;
    bool pad = true;
    if (i < length && QdStringGetCharAtIndex(format, i) == '#') {
      pad = false;
      i++;
    }
    // A format that ends in a bare "%" or "%#" just stops, with nothing written for the unfinished
    // code.
    if (i >= length) break;
    char16_t code = QdStringGetCharAtIndex(format, i++);
    // The 1 to 7 weekday becomes an offset of 0 to 6 from the first name in the table, so the name
    // lookups stay within seven entries even for odd dates.
    int32_t weekday = QdDateTimeWeekday(when) - 1;
    bool ok = true;
    switch (code) {
      case '%':
        ok = QdStringAppendNativeChar(out, '%');
        break;
      case 'A':
        ok = QdStringAppend(out, table->strings[kQdDateTimeWeekdayNames + weekday]);
        break;
      case 'a':
        ok = QdStringAppend(out, table->strings[kQdDateTimeAbbrevWeekdayNames + weekday]);
        break;
      case 'B':
      case 'b': {
        // The month indexes the table directly, so one outside 1 to 12 writes nothing rather than
        // reading some other string.
        if (when.month < 1 || when.month > 12) break;
        uint32_t base = code == 'B' ? kQdDateTimeMonthNames : kQdDateTimeAbbrevMonthNames;
        ok = QdStringAppend(out, table->strings[base + when.month - 1]);
        break;
      }
      case 'd':
        ok = AppendNumber(out, when.day, pad, 2);
        break;
      case 'm':
        ok = AppendNumber(out, when.month, pad, 2);
        break;
      case 'Y':
        ok = AppendNumber(out, when.year, pad, 4);
        break;
      case 'y':
        ok = AppendNumber(out, when.year % 100, pad, 2);
        break;
      case 'H':
        ok = AppendNumber(out, when.hour, pad, 2);
        break;
      case 'I':
        // Hours 0 and 12 both show as 12 here, while "J" below shows them as 0; 13 shows as 1 in
        // both.
        ok = AppendNumber(out, when.hour % 12 == 0 ? 12 : when.hour % 12, pad, 2);
        break;
      case 'J':
        ok = AppendNumber(out, when.hour % 12, pad, 2);
        break;
      case 'M':
        ok = AppendNumber(out, when.minute, pad, 2);
        break;
      case 'S':
        ok = AppendNumber(out, when.second, pad, 2);
        break;
      case 'p':
        ok = QdStringAppend(out, table->strings[when.hour > 11 ? kQdDateTimePM : kQdDateTimeAM]);
        break;
      case 'w':
        ok = QdStringAppendFormat(out, "%d", static_cast<int>(weekday + 1));
        break;
      case 'z':
        // Turns minutes into hhmm digits: each whole hour is worth 60 in the bias but 100 in the
        // text, hence 40 more per hour. 330 gives 330 + 5 * 40 = 530, "+0530", and -210 gives
        // -330, "-0330", as the division truncates toward zero.
        ok =
            QdStringAppendFormat(out, "%+05d", static_cast<int>(when.bias + (when.bias / 60) * 40));
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  return QdStringCopy(out, r_text);
}

namespace {

void FromTm(const struct tm &tm, QdDateTime *r_when) {
  r_when->year = tm.tm_year + 1900;
  r_when->month = tm.tm_mon + 1;
  r_when->day = tm.tm_mday;
  r_when->hour = tm.tm_hour;
  r_when->minute = tm.tm_min;
  r_when->second = tm.tm_sec;
}

struct tm ToTm(const QdDateTime &when) {
  struct tm tm = {};
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  // A negative value makes mktime work out for itself whether daylight saving holds at that local
  // time.
  tm.tm_isdst = -1;
  return tm;
}

// The local fields of a time value, with the bias the C library gives for that moment
// (standard offset plus daylight saving).
bool LocalOf(time_t t, QdDateTime *r_when) {
  struct tm tm = {};
  if (localtime_r(&t, &tm) == nullptr) return false;
  FromTm(tm, r_when);
  r_when->bias = static_cast<int32_t>(tm.tm_gmtoff / 60);
  return true;
}

}  // namespace

bool QdDateTimeNowLocal(QdDateTime *r_now) {
  return LocalOf(time(nullptr), r_now);
}

bool QdDateTimeLocalToUniversal(QdDateTime *x_when) {
  struct tm tm = ToTm(*x_when);
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1) && !(tm.tm_year == 69 && tm.tm_mday == 31)) return false;
  struct tm utc = {};
  if (gmtime_r(&t, &utc) == nullptr) return false;
  FromTm(utc, x_when);
  x_when->bias = 0;
  return true;
}

bool QdDateTimeUniversalToLocal(QdDateTime *x_when) {
  struct tm tm = ToTm(*x_when);
  time_t t = timegm(&tm);
  // -1 is timegm's failure value but also the true answer for 23:59:59 on 31 December 1969, so a
  // record of 1969 is let through.
  if (t == static_cast<time_t>(-1) && x_when->year != 1969) return false;
  return LocalOf(t, x_when);
}

// The fields are read as universal time; the record's bias plays no part in the result.
bool QdDateTimeToSeconds(const QdDateTime &when, double *r_seconds) {
  struct tm tm = ToTm(when);
  time_t t = timegm(&tm);
  if (t == static_cast<time_t>(-1) && when.year != 1969) return false;
  *r_seconds = static_cast<double>(t);
  return true;
}

bool QdDateTimeFromSeconds(double seconds, QdDateTime *r_when) {
  time_t t = static_cast<time_t>(seconds + 0.5);
  struct tm tm = {};
  if (gmtime_r(&t, &tm) == nullptr) return false;
  FromTm(tm, r_when);
  r_when->bias = 0;
  return true;
}
