// Parsing dates and times: matching text against the same format strings rendering uses
// (strict, lenient or lenient and tolerant by the format's prefix), trying the time formats,
// and reading a value as seconds, dateItems, an internet date or free text.
#include <string>

#include "engine/exec/date_time.h"
#include "engine/exec/value_text.h"

namespace {

constexpr uint32_t kYear = 1, kMonth = 2, kDay = 4, kHour = 8, kMinute = 0x10, kSecond = 0x20;

bool IsWhite(char16_t c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

std::u16string Units(QdStringRef string) {
  std::u16string units(QdStringGetLength(string), u'\0');
  QdStringGetChars(string, kQdRangeAll, units.data());
  return units;
}

// Whether the name stands at the position (caseless, form-insensitive, over the name's
// length); on success the position moves past it.
bool MatchName(QdStringRef text, uint32_t *x_pos, QdStringRef name) {
  uint32_t length = QdStringGetLength(name);
  if (length == 0 || *x_pos + length > QdStringGetLength(text)) return false;
  if (!QdStringSubstringIsEqualTo(text, QdRangeMake(*x_pos, length), name,
                                  kQdStringOptionCompareCaselessNormalized)) {
    return false;
  }
  *x_pos += length;
  return true;
}

// The index (0-based) of the first of count names at base that stands at the position.
bool MatchNames(const QdDateTimeLocale *table, uint32_t base, uint32_t count, QdStringRef text,
                uint32_t *x_pos, int32_t *r_index) {
  for (uint32_t i = 0; i < count; i++) {
    if (MatchName(text, x_pos, table->strings[base + i])) {
      *r_index = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

bool QdDateTimeIsLeapYear(int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

namespace {

int32_t MonthLength(int32_t year, int32_t month) {
  static const int32_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && QdDateTimeIsLeapYear(year)) return 29;
  return kLengths[month - 1];
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Moves whole units of a field into the next larger one, borrowing below zero.
void Carry(int64_t *small, int64_t *large, int64_t base) {
  int64_t q = FloorDiv(*small, base);
  *small -= q * base;
  *large += q;
}

// Years further than this from year 0 are refused: within it the weekday formula and the
// C library's broken-down years stay inside 32-bit arithmetic.
constexpr int64_t kYearLimit = 1000000000;

bool YearIsInRange(int64_t year) {
  return year >= -kYearLimit && year <= kYearLimit;
}

}  // namespace

bool QdDateTimeIsValid(const QdDateTime &when) {
  return when.month >= 1 && when.month <= 12 && when.day >= 1 &&
         when.day <= MonthLength(when.year, when.month) && when.hour >= 0 && when.hour <= 23 &&
         when.minute >= 0 && when.minute <= 59 && when.second >= 0 && when.second <= 59;
}

bool QdDateTimeNormalize(QdDateTime *x_when) {
  // Every field may hold any 32-bit value, so the carries are made in 64 bits.
  int64_t second = x_when->second, minute = x_when->minute, hour = x_when->hour;
  int64_t day = x_when->day, month0 = int64_t{x_when->month} - 1, year = x_when->year;
  Carry(&second, &minute, 60);
  Carry(&minute, &hour, 60);
  Carry(&hour, &day, 24);
  Carry(&month0, &year, 12);
  // Any 400 years from a given month hold 146097 days, so whole cycles move at once and the
  // month steps below stay few.
  constexpr int64_t kCycleDays = 146097;
  int64_t cycles = FloorDiv(day - 1, kCycleDays);
  day -= cycles * kCycleDays;
  year += cycles * 400;
  if (!YearIsInRange(year)) return false;
  int32_t y = static_cast<int32_t>(year), month = static_cast<int32_t>(month0) + 1;
  while (day > MonthLength(y, month)) {
    day -= MonthLength(y, month);
    if (++month > 12) {
      month = 1;
      y++;
    }
  }
  if (!YearIsInRange(y)) return false;
  x_when->year = y;
  x_when->month = month;
  x_when->day = static_cast<int32_t>(day);
  x_when->hour = static_cast<int32_t>(hour);
  x_when->minute = static_cast<int32_t>(minute);
  x_when->second = static_cast<int32_t>(second);
  return true;
}

bool QdDateTimeReadNumber(QdStringRef text, uint32_t *x_position, int32_t *r_value) {
  uint32_t length = QdStringGetLength(text);
  uint32_t pos = *x_position;
  bool negative = false;
  if (pos < length) {
    char16_t sign = QdStringGetCharAtIndex(text, pos);
    if (sign == '+' || sign == '-') {
      negative = sign == '-';
      pos++;
    }
  }
  uint32_t start = pos;
  int64_t value = 0;
  while (pos < length) {
    char16_t c = QdStringGetCharAtIndex(text, pos);
    if (c < '0' || c > '9') break;
    // Past 32 bits the value only needs to stay too large.
    if (value <= INT32_MAX) value = value * 10 + (c - '0');
    pos++;
  }
  if (pos == start) return false;
  if (negative) value = -value;
  // A number no field can hold is no number of this text, rather than another number.
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *r_value = static_cast<int32_t>(value);
  *x_position = pos;
  return true;
}

namespace {

// One parse of a text against a format: the cursors into both, the fields read so far and the
// leniency. L (lenient) lets a literal or a name that does not match be skipped to the next
// directive; T (tolerant) lets any literal that does not match be skipped.
struct FormatParse {
  const QdDateTimeLocale *table;
  int32_t century_cutoff;
  std::u16string f;
  uint32_t fl, fi = 0;
  QdStringRef text;
  uint32_t tl, pos;
  bool L, T;
  uint32_t flags = 0;
  QdDateTime got;
  bool pm = false;

  char16_t at(uint32_t p) const { return p < tl ? QdStringGetCharAtIndex(text, p) : 0; }
  void skipWhite() {
    while (pos < tl && IsWhite(at(pos))) pos++;
  }
  // A skip: the format goes on at its next "%", the text after its white space.
  void skip() {
    while (fi < fl && f[fi] != '%') fi++;
    skipWhite();
  }

  // The format character at fi, which is no "%": white space, or a literal to match.
  bool literal(char16_t c) {
    if (IsWhite(c)) {
      skipWhite();
      while (fi < fl && IsWhite(f[fi])) fi++;
    } else if (pos < tl && at(pos) == c) {
      pos++;
      fi++;
    } else if (T) {
      skip();
    } else if (L) {
      uint32_t next = fi;
      while (next < fl && f[next] != '%') next++;
      uint32_t rest = fl - next;
      if (rest != 0 && rest != 2 && rest != 3) return false;
      fi = next;
      skip();
    } else {
      return false;
    }
    return true;
  }

  // A numeric field: day, month, hour (24- or 12-hour), minute, second, or a weekday number
  // that is read and dropped.
  bool number(char16_t code) {
    int32_t n = 0;
    if (!QdDateTimeReadNumber(text, &pos, &n)) return false;
    switch (code) {
      case 'd':
        got.day = n;
        flags |= kDay;
        break;
      case 'm':
        got.month = n;
        flags |= kMonth;
        break;
      case 'H':
      case 'J':
        got.hour = n;
        flags |= kHour;
        break;
      case 'I':
        got.hour = n == 12 ? 0 : n;
        flags |= kHour;
        break;
      case 'M':
        got.minute = n;
        flags |= kMinute;
        break;
      case 'S':
        got.second = n;
        flags |= kSecond;
        break;
      default:
        break;
    }
    return true;
  }

  // The directive after a "%" at fi.
  bool directive() {
    fi++;
    if (fi < fl && f[fi] == '#') fi++;
    if (fi >= fl) return false;
    char16_t code = f[fi++];
    uint32_t before_spaces = pos;
    while (pos < tl && at(pos) == ' ') pos++;
    int32_t n = 0;
    switch (code) {
      case '%':
        if (at(pos) != '%') return false;
        pos++;
        return true;
      case 'A':
      case 'a': {
        uint32_t first = code == 'A' ? kQdDateTimeWeekdayNames : kQdDateTimeAbbrevWeekdayNames;
        uint32_t other = code == 'A' ? kQdDateTimeAbbrevWeekdayNames : kQdDateTimeWeekdayNames;
        if (MatchNames(table, first, 7, text, &pos, &n)) return true;
        if (L && MatchNames(table, other, 7, text, &pos, &n)) return true;
        if (!L) return false;
        skip();
        return true;
      }
      case 'B':
      case 'b': {
        uint32_t first = code == 'B' ? kQdDateTimeMonthNames : kQdDateTimeAbbrevMonthNames;
        uint32_t other = code == 'B' ? kQdDateTimeAbbrevMonthNames : kQdDateTimeMonthNames;
        if (!MatchNames(table, first, 12, text, &pos, &n) &&
            !(L && MatchNames(table, other, 12, text, &pos, &n))) {
          return false;
        }
        got.month = n + 1;
        flags |= kMonth;
        return true;
      }
      case 'd':
      case 'm':
      case 'H':
      case 'J':
      case 'I':
      case 'M':
      case 'S':
      case 'w':
        return number(code);
      case 'Y':
      case 'y':
        if (QdDateTimeReadNumber(text, &pos, &n)) {
          if (n >= 0 && n < 100 && pos - before_spaces <= 2) {
            n += n < century_cutoff ? 2000 : 1900;
          }
          got.year = n;
          flags |= kYear;
        } else if (L) {
          skip();
        } else {
          return false;
        }
        return true;
      case 'p': {
        QdStringRef am = table->strings[kQdDateTimeAM];
        QdStringRef pmd = table->strings[kQdDateTimePM];
        if (!QdStringIsEmpty(pmd) && MatchName(text, &pos, pmd)) {
          pm = true;
        } else if (!QdStringIsEmpty(am) && !MatchName(text, &pos, am)) {
          return false;
        }
        return true;
      }
      case 'z':
        if (!QdDateTimeReadNumber(text, &pos, &n)) return false;
        got.bias = n - (n / 100) * 40;
        return true;
      default:
        return false;
    }
  }

  // Whether the fields read make a date or time: a year needs a month, a month and a day come
  // together, seconds need minutes, hours and minutes come together.
  bool fieldsAgree() const {
    if ((flags & kYear) && !(flags & kMonth)) return false;
    if (((flags & kMonth) != 0) != ((flags & kDay) != 0)) return false;
    if ((flags & kSecond) && !(flags & kMinute)) return false;
    if (((flags & kHour) != 0) != ((flags & kMinute) != 0)) return false;
    return true;
  }
};

}  // namespace

bool QdDateTimeParseWithFormat(const QdDateTimeLocale *table, int32_t century_cutoff, bool lenient,
                               QdStringRef format, QdStringRef text, uint32_t *x_position,
                               QdDateTime *x_when, uint32_t *x_flags) {
  FormatParse parse{table, century_cutoff,          Units(format), 0,       0,
                    text,  QdStringGetLength(text), *x_position,   lenient, lenient};
  parse.fl = static_cast<uint32_t>(parse.f.size());
  parse.got = *x_when;
  const std::u16string &f = parse.f;
  if (parse.fl > 0 && f[0] == '!') {
    parse.L = parse.T = false;
    parse.fi = 1;
  } else if (parse.fl > 0 && f[0] == '^') {
    parse.T = false;
    if (lenient) parse.fi = 1;
  }
  while (parse.fi < parse.fl) {
    char16_t c = f[parse.fi];
    if (!(c == '%' ? parse.directive() : parse.literal(c))) return false;
  }
  if (!parse.fieldsAgree()) return false;
  QdDateTime &got = parse.got;
  // An hour that cannot be one stays out of range rather than overflowing.
  if (parse.pm && got.hour <= 23) got.hour += 12;
  x_when->bias = got.bias;
  if (parse.flags & kYear) x_when->year = got.year;
  if (parse.flags & kMonth) x_when->month = got.month;
  if (parse.flags & kDay) x_when->day = got.day;
  if (parse.flags & kHour) x_when->hour = got.hour;
  if (parse.flags & kMinute) x_when->minute = got.minute;
  if (parse.flags & kSecond) x_when->second = got.second;
  *x_position = parse.pos;
  *x_flags |= parse.flags;
  return true;
}

bool QdExecDateTimeParseTime(const QdDateTimeLocale *table, int32_t century_cutoff,
                             QdStringRef text, uint32_t *x_position, QdDateTime *x_when,
                             uint32_t *x_flags) {
  static const uint32_t kOrder[] = {kQdDateTimeLongTime12, kQdDateTimeShortTime12,
                                    kQdDateTimeLongTime24, kQdDateTimeShortTime24};
  const QdDateTimeLocale *tables[2] = {gDateTimeEnglishLocale, table};
  for (uint32_t t = table == gDateTimeEnglishLocale ? 1 : 0; t < 2; t++) {
    for (uint32_t index : kOrder) {
      if (QdDateTimeParseWithFormat(tables[t], century_cutoff, true, tables[t]->strings[index],
                                    text, x_position, x_when, x_flags)) {
        return true;
      }
    }
  }
  return false;
}

namespace {

constexpr double kLatestSeconds = 32535244799.0;

// Written so that NaN fails too: it is no number of seconds.
bool FromSecondsChecked(double seconds, QdDateTime *r_when) {
  if (!(seconds >= 0 && seconds <= kLatestSeconds)) return false;
  return QdDateTimeFromSeconds(seconds, r_when);
}

// A non-empty text matched strictly against one of the fixed English formats.
bool MatchFixed(QdStringRef text, int32_t cutoff, const char *format, QdDateTime *r_when) {
  uint32_t pos = 0;
  uint32_t flags = 0;
  *r_when = {};
  return !QdStringIsEmpty(text) &&
         QdDateTimeParseWithFormat(gDateTimeEnglishLocale, cutoff, false, QdSTR(format), text, &pos,
                                   r_when, &flags);
}

bool ParseDateItems(QdStringRef text, int32_t cutoff, QdDateTime *r_when) {
  QdDateTime when = {};
  if (!MatchFixed(text, cutoff, kQdDateTimeDateItemsFormat, &when) || !QdDateTimeNormalize(&when) ||
      !QdDateTimeLocalToUniversal(&when)) {
    return false;
  }
  *r_when = when;
  return true;
}

bool ParseInternet(QdStringRef text, int32_t cutoff, QdDateTime *r_when) {
  QdDateTime when = {};
  if (!MatchFixed(text, cutoff, kQdDateTimeInternetFormat, &when) || !QdDateTimeIsValid(when)) {
    return false;
  }
  when.minute -= when.bias;
  when.bias = 0;
  if (!QdDateTimeNormalize(&when)) return false;
  *r_when = when;
  return true;
}

// Fills what the text did not give (the date from today, the time as midnight), checks the
// record and takes it as local time.
bool Finish(QdDateTime when, uint32_t flags, QdDateTime *r_when) {
  if ((flags & (kYear | kMonth | kDay)) != (kYear | kMonth | kDay)) {
    QdDateTime today = {};
    if (!QdDateTimeNowLocal(&today)) return false;
    if (!(flags & kYear)) when.year = today.year;
    if (!(flags & kMonth)) when.month = today.month;
    if (!(flags & kDay)) when.day = today.day;
  }
  if (!(flags & kHour)) {
    when.hour = when.minute = when.second = when.bias = 0;
  } else if (!(flags & kSecond)) {
    when.second = 0;
  }
  if (!QdDateTimeIsValid(when) || !YearIsInRange(when.year) || !QdDateTimeLocalToUniversal(&when)) {
    return false;
  }
  *r_when = when;
  return true;
}

bool ParseFreeText(const QdDateTimeLocale *table, int32_t cutoff, QdStringRef text,
                   QdDateTime *r_when) {
  static const uint32_t kDates[] = {kQdDateTimeLongDate, kQdDateTimeAbbrevDate,
                                    kQdDateTimeShortDate};
  QdDateTime when = {};
  uint32_t flags = 0;
  uint32_t pos = 0;
  uint32_t length = QdStringGetLength(text);
  bool date_found = false;
  bool time_found = false;
  while (pos < length) {
    if (date_found && time_found) return false;
    uint32_t before = pos;
    if (!date_found) {
      for (uint32_t index : kDates) {
        if (QdDateTimeParseWithFormat(table, cutoff, true, table->strings[index], text, &pos, &when,
                                      &flags)) {
          date_found = true;
          break;
        }
      }
    }
    if (!time_found && QdExecDateTimeParseTime(table, cutoff, text, &pos, &when, &flags)) {
      time_found = true;
    }
    if (pos == before && pos < length) return false;
  }
  return Finish(when, flags, r_when);
}

// One code's format matched from the position; time codes try every time format.
bool ParseCode(const QdDateTimeSettings &settings, uint32_t code, QdStringRef text, uint32_t *x_pos,
               QdDateTime *x_when, uint32_t *x_flags) {
  const QdDateTimeLocale *table = nullptr;
  QdAutoRef<QdStringRef> format;
  bool is_time = false;
  if (!QdExecDateTimeFormatForCode(settings, code, &table, &format, &is_time)) return false;
  if (is_time) {
    return QdExecDateTimeParseTime(table, settings.century_cutoff, text, x_pos, x_when, x_flags);
  }
  return QdDateTimeParseWithFormat(table, settings.century_cutoff, true, format, text, x_pos,
                                   x_when, x_flags);
}

}  // namespace

bool QdExecDateTimeParse(const QdDateTimeSettings &settings, QdValueRef value, uint32_t from,
                         uint32_t second_from, QdDateTime *r_when) {
  if (!QdDateTimeInitEnglishLocale()) return false;
  QdAutoRef<QdStringRef> text;
  if (!QdExecValueCopyString(value, &text)) return false;
  if (QdStringIsEmpty(text)) return false;
  int32_t cutoff = settings.century_cutoff;
  // Seconds, dateItems and internet dates read alike in either table.
  uint32_t base = from % 1000;
  switch (base == 5 || base == 6 || base == 15 ? base : from) {
    case 0: {
      double seconds = 0;
      if (QdExecValueToDouble(value, &seconds)) return FromSecondsChecked(seconds, r_when);
      const QdDateTimeLocale *table =
          settings.use_system_date ? QdDateTimeGetSystemLocale() : gDateTimeEnglishLocale;
      return ParseDateItems(text, cutoff, r_when) || ParseInternet(text, cutoff, r_when) ||
             ParseFreeText(table, cutoff, text, r_when);
    }
    case 5: {
      double seconds = 0;
      return QdExecValueToDouble(value, &seconds) && FromSecondsChecked(seconds, r_when);
    }
    case 6:
      return ParseDateItems(text, cutoff, r_when);
    case 15:
      return ParseInternet(text, cutoff, r_when);
    default: {
      QdDateTime when = {};
      uint32_t flags = 0;
      uint32_t pos = 0;
      if (!ParseCode(settings, from, text, &pos, &when, &flags)) return false;
      if (second_from != 0 && !ParseCode(settings, second_from, text, &pos, &when, &flags)) {
        return false;
      }
      if (pos < QdStringGetLength(text)) return false;
      return Finish(when, flags, r_when);
    }
  }
}
