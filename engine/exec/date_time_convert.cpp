// The conversions between named forms (the convert command), and the date, time, monthNames,
// weekdayNames and dateFormat functions over the English and system tables.
#include "engine/exec/date_time.h"
#include "engine/exec/value_text.h"
#include "engine/script/script.h"

namespace {

// The table a code selects and the code with its "english" or "system" offset removed.
const QdDateTimeLocale *ChooseTable(const QdDateTimeSettings &settings, uint32_t *x_code) {
  // 2000 has to be tested first, as such codes also pass the 1000 test: 2013 becomes 13 with the
  // system table, 1013 becomes 13 with the English one. The code is changed in place, so callers
  // compare plain codes afterwards.
  if (*x_code >= 2000) {
    *x_code -= 2000;
    return QdDateTimeGetSystemLocale();
  }
  if (*x_code >= 1000) {
    *x_code -= 1000;
    // Handed out without a check, which is why callers run QdDateTimeInitEnglishLocale before they
    // choose a table.
    return gDateTimeEnglishLocale;
  }
  return settings.use_system_date ? QdDateTimeGetSystemLocale() : gDateTimeEnglishLocale;
}

// The global is read on each call, so a change between 12 and 24 hours takes effect with the next
// rendering.
uint32_t LongTimeIndex() {
  return gTwelveHourTime ? kQdDateTimeLongTime12 : kQdDateTimeLongTime24;
}
uint32_t ShortTimeIndex() {
  return gTwelveHourTime ? kQdDateTimeShortTime12 : kQdDateTimeShortTime24;
}

bool RenderNow(const QdDateTimeLocale *table, QdStringRef format, QdStringRef *r_text) {
  QdDateTime now = {};
  return QdDateTimeNowLocal(&now) && QdDateTimeRender(table, format, now, r_text);
}

// A list of count entries, one per line: the numbers 1 to count, or the names at base.
bool NameList(const QdDateTimeLocale *table, bool numbers, uint32_t base, uint32_t count,
              QdStringRef *r_text) {
  // With numbers set, base is not used. Otherwise base + count must stay inside the table: the
  // abbreviated months take 26 to 37, right up to the short date at 38.
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (uint32_t i = 0; i < count; i++) {
    bool ok = numbers ? QdListAppendFormat(list, "%u", i + 1)
                      : QdListAppend(list, table->strings[base + i]);
    if (!ok) return false;
  }
  return QdListCopyAsString(list, r_text);
}

}  // namespace

bool QdExecDateTimeFormatForCode(const QdDateTimeSettings &settings, uint32_t code,
                                 const QdDateTimeLocale **r_table, QdStringRef *r_format,
                                 bool *r_is_time) {
  if (!QdDateTimeInitEnglishLocale()) return false;
  const QdDateTimeLocale *table = ChooseTable(settings, &code);
  *r_is_time = code >= 7 && code <= 10;
  QdStringRef format = nullptr;
  switch (code) {
    case 4:
    case 15:
      // The internet form keeps English names even when the code asked for the system table, as
      // 2004 does.
      table = gDateTimeEnglishLocale;
      format = QdSTR(kQdDateTimeInternetFormat);
      break;
    case 6:
      format = QdSTR(kQdDateTimeDateItemsFormat);
      break;
    case 7:
    case 8:
    case 9:
      format = table->strings[ShortTimeIndex()];
      break;
    case 10:
      format = table->strings[LongTimeIndex()];
      break;
    case 11:
    case 12:
      format = table->strings[kQdDateTimeShortDate];
      break;
    case 13:
      format = table->strings[kQdDateTimeAbbrevDate];
      break;
    case 14:
      format = table->strings[kQdDateTimeLongDate];
      break;
    // Code 5 ends here too: QdExecDateTimeFormat handles it as a first code before calling, and as
    // a second code it makes the formatting fail.
    default:
      return false;
  }
  // The retain below gives the caller a reference of its own, whether the format is a constant or
  // belongs to a table; QdExecDateTimeFormat holds it in a QdAutoRef.
  if (format == nullptr) return false;
  *r_table = table;
  *r_format = static_cast<QdStringRef>(QdValueRetain(format));
  return true;
}

bool QdExecDateTimeFormat(const QdDateTimeSettings &settings, const QdDateTime &when,
                          uint32_t first, uint32_t second, QdValueRef *r_value) {
  // The remainder also catches 1005 and 2005, since a number has no language. The seconds come
  // from the universal record, before any shift to local time.
  if (first % 1000 == 5) {
    double seconds = 0;
    if (!QdDateTimeToSeconds(when, &seconds)) return false;
    QdNumberRef number = nullptr;
    if (!QdNumberCreateWithReal(seconds, &number)) return false;
    // The seconds are the result too, so a date test leaves them there.
    if (gResult != nullptr) QdResultSetDouble(seconds);
    *r_value = number;
    return true;
  }
  // The internet date and dateItems are complete in themselves.
  uint32_t first_base = first % 1000;
  if (first_base == 4 || first_base == 15 || second % 1000 == 6) second = 0;
  QdDateTime local = when;
  if (!QdDateTimeUniversalToLocal(&local)) return false;
  const QdDateTimeLocale *table = nullptr;
  QdAutoRef<QdStringRef> format;
  bool is_time = false;
  QdAutoRef<QdStringRef> text;
  if (!QdExecDateTimeFormatForCode(settings, first, &table, &format, &is_time) ||
      !QdDateTimeRender(table, format, local, &text)) {
    return false;
  }
  // A first code of 12 alone ends here with the short date; with a second code of 10 the long time
  // is rendered from the same local record and joined after a space.
  if (second == 0) {
    *r_value = text.take();
    return true;
  }
  QdAutoRef<QdStringRef> more;
  if (!QdExecDateTimeFormatForCode(settings, second, &table, &format, &is_time) ||
      !QdDateTimeRender(table, format, local, &more)) {
    return false;
  }
  QdStringRef joined = nullptr;
  if (!QdStringFormat(&joined, "%@ %@", text.get(), more.get())) return false;
  *r_value = joined;
  return true;
}

bool QdExecDateTimeConvert(const QdDateTimeSettings &settings, QdValueRef value, uint32_t from,
                           uint32_t second_from, uint32_t to, uint32_t second_to,
                           QdStringRef *r_text) {
  QdDateTime when = {};
  QdAutoRef<QdValueRef> converted;
  // Each conversion passes through a universal record. Code 5 yields a number, so the value is
  // turned into text last, and a failure in an earlier step leaves r_text untouched.
  return QdExecDateTimeParse(settings, value, from, second_from, &when) &&
         QdExecDateTimeFormat(settings, when, to, second_to, &converted) &&
         QdExecValueCopyString(converted, r_text);
}

bool QdExecDateTimeGetDate(const QdDateTimeSettings &settings, uint32_t form, QdStringRef *r_text) {
  if (!QdDateTimeInitEnglishLocale()) return false;
  const QdDateTimeLocale *table = ChooseTable(settings, &form);
  if (form == 4) return RenderNow(gDateTimeEnglishLocale, QdSTR(kQdDateTimeInternetFormat), r_text);
  // The offset is gone by now, so 1003 picks the English long date. Forms other than 2, 3 and 4
  // fall back to the short date.
  uint32_t index = form == 2   ? kQdDateTimeAbbrevDate
                   : form == 3 ? kQdDateTimeLongDate
                               : kQdDateTimeShortDate;
  return RenderNow(table, table->strings[index], r_text);
}

bool QdExecDateTimeGetTime(const QdDateTimeSettings &settings, uint32_t form, QdStringRef *r_text) {
  if (!QdDateTimeInitEnglishLocale()) return false;
  const QdDateTimeLocale *table = ChooseTable(settings, &form);
  if (form == 4) return RenderNow(gDateTimeEnglishLocale, QdSTR(kQdDateTimeInternetFormat), r_text);
  // The tables hold no abbreviated time, so form 2 gives the short one.
  return RenderNow(table, table->strings[form == 3 ? LongTimeIndex() : ShortTimeIndex()], r_text);
}

bool QdExecDateTimeGetMonthNames(const QdDateTimeSettings &settings, uint32_t form,
                                 QdStringRef *r_text) {
  if (!QdDateTimeInitEnglishLocale()) return false;
  const QdDateTimeLocale *table = ChooseTable(settings, &form);
  // Form 1 lists 1 to 12, form 2 the abbreviated names and other forms the full names, so 1002
  // reads the English table from index 26.
  return NameList(table, form == 1, form == 2 ? kQdDateTimeAbbrevMonthNames : kQdDateTimeMonthNames,
                  12, r_text);
}

bool QdExecDateTimeGetWeekdayNames(const QdDateTimeSettings &settings, uint32_t form,
                                   QdStringRef *r_text) {
  if (!QdDateTimeInitEnglishLocale()) return false;
  const QdDateTimeLocale *table = ChooseTable(settings, &form);
  return NameList(table, form == 1,
                  form == 2 ? kQdDateTimeAbbrevWeekdayNames : kQdDateTimeWeekdayNames, 7, r_text);
}

bool QdExecDateTimeGetDateFormat(uint32_t form, QdStringRef *r_text) {
  if (!QdDateTimeInitEnglishLocale()) return false;
  // ChooseTable is not used, because without an offset this function takes the system table
  // whatever the date settings say. Removing 2000 first keeps 2002 from passing the 1000 test
  // below and getting the English table.
  if (form >= 2000) form -= 2000;
  const QdDateTimeLocale *table = QdDateTimeGetSystemLocale();
  if (form >= 1000) {
    form -= 1000;
    table = gDateTimeEnglishLocale;
  }
  QdStringRef format = table->strings[form == 2   ? kQdDateTimeAbbrevDate
                                      : form == 3 ? kQdDateTimeLongDate
                                                  : kQdDateTimeShortDate];
  uint32_t length = QdStringGetLength(format);
  // A leading "!" or "^" is part of the stored format but is left out of the text given back. The
  // length test keeps an empty format from being read at index 0.
  bool prefixed = length > 0 && (QdStringGetCharAtIndex(format, 0) == '!' ||
                                 QdStringGetCharAtIndex(format, 0) == '^');
  return QdStringCopySubstring(format, QdRangeMake(prefixed ? 1 : 0, length), r_text);
}
