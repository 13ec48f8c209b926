// The tables of day and month names, date and time formats and designators: the English table,
// and the system table built once from the user's locale through ICU's date symbols and
// patterns, which are first written as Windows-style pictures and then translated.
#include <unicode/udat.h>
#include <unicode/uloc.h>

#include <cstring>
#include <string>

#include "engine/exec/date_time.h"

// Fills string tables that rendering and parsing index by the same slot numbers. The English table
// copies fixed literals; the system table asks ICU for names and patterns, and each pattern passes
// through IcuPatternToPicture and then TranslatePicture to become a percent format. A leading "!"
// or "^" is added last, and tells the parser how strictly to match. Each slot owns one string
// reference, so a table must be filled before Replace or QdDateTimeLocaleRelease touches it. The
// English table has to be initialized before use, while the system table is built on first request
// and then kept.
const char *const kQdDateTimeInternetFormat = "!%a, %#d %b %Y %H:%M:%S %z";
// Seven numbers separated by commas; the parser reads the last, the weekday, and drops it.
const char *const kQdDateTimeDateItemsFormat = "!%#Y,%#m,%#d,%#H,%#M,%#S,%#w";

QdDateTimeLocale *gDateTimeEnglishLocale = nullptr;

namespace {

// An entry's position is its slot number, because QdDateTimeInitEnglishLocale copies entry i to
// strings[i]. The order must therefore agree with the kQdDateTime indexes. "May" stands twice,
// once as a full name and once as an abbreviation.
const char *const kEnglish[kQdDateTimeLocaleCount] = {"Sunday",
                                                      "Monday",
                                                      "Tuesday",
                                                      "Wednesday",
                                                      "Thursday",
                                                      "Friday",
                                                      "Saturday",
                                                      "Sun",
                                                      "Mon",
                                                      "Tue",
                                                      "Wed",
                                                      "Thu",
                                                      "Fri",
                                                      "Sat",
                                                      "January",
                                                      "February",
                                                      "March",
                                                      "April",
                                                      "May",
                                                      "June",
                                                      "July",
                                                      "August",
                                                      "September",
                                                      "October",
                                                      "November",
                                                      "December",
                                                      "Jan",
                                                      "Feb",
                                                      "Mar",
                                                      "Apr",
                                                      "May",
                                                      "Jun",
                                                      "Jul",
                                                      "Aug",
                                                      "Sep",
                                                      "Oct",
                                                      "Nov",
                                                      "Dec",
                                                      "^%#m/%#d/%y",
                                                      "%a, %b %#d, %#Y",
                                                      "%A, %B %#d, %#Y",
                                                      "!%#I:%M %p",
                                                      "!%#I:%M:%S %p",
                                                      "!%H:%M",
                                                      "!%H:%M:%S",
                                                      "AM",
                                                      "PM"};

// Once set, this stays as it is, so a later change of ICU's default locale does not alter the
// formats.
QdDateTimeLocale *gDateTimeSystemLocale = nullptr;

// Gives each slot its own reference to the shared empty string, so that every slot can later be
// released alike. Earlier contents are overwritten without a release, so the table must not own
// any strings yet. The parser's MatchName refuses empty names, so an unfilled name slot matches
// nothing.
bool FillEmpty(QdDateTimeLocale *table) {
  for (QdStringRef &s : table->strings) s = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  return true;
}

// Takes over the caller's reference to value without retaining it; the caller must not release it
// afterwards.
void Replace(QdStringRef *slot, QdStringRef value) {
  QdValueRelease(*slot);
  *slot = value;
}

// Appends the translation of a run of count copies of letter, looked up in a row of four
// (lengths 1-4; longer runs give nothing).
void AppendRun(std::u16string *out, const char *const row[4], uint32_t count) {
  // A null entry gives nothing either: a run of three y letters disappears, because the year row
  // has no format of that length.
  if (count == 0 || count > 4 || row[count - 1] == nullptr) return;
  for (const char *c = row[count - 1]; *c != 0; c++) out->push_back(static_cast<char16_t>(*c));
}

// Translates a picture whose letter runs are looked up by rows; quoted text is copied without
// its quotes, other characters as they are.
bool TranslatePicture(QdStringRef picture, const char *letters, const char *const (*rows)[4],
                      QdStringRef *r_format, const char *prefix) {
  uint32_t length = QdStringGetLength(picture);
  std::u16string out;
  for (const char *c = prefix; *c != 0; c++) out.push_back(static_cast<char16_t>(*c));
  uint32_t i = 0;
  while (i < length) {
    char16_t c = QdStringGetCharAtIndex(picture, i);
    if (c == '\'') {
      i++;
      while (i < length && QdStringGetCharAtIndex(picture, i) != '\'') {
        out.push_back(QdStringGetCharAtIndex(picture, i));
        i++;
      }
      // Steps over the closing quote. If the quote was never closed, i ends one past length and
      // the outer loop stops.
      i++;
      continue;
    }
    // The range test comes before the cast because narrowing could make a false match: U+0164
    // would be cut to 0x64, which is "d".
    const char *letter = c < 0x80 ? strchr(letters, static_cast<char>(c)) : nullptr;
    // strchr also finds the terminating zero, so a zero character has to be caught here or it
    // would select a row past the end of the table.
    if (letter == nullptr || c == 0) {
      out.push_back(c);
      i++;
      continue;
    }
    uint32_t run = 0;
    while (i < length && QdStringGetCharAtIndex(picture, i) == c) {
      run++;
      i++;
    }
    // The letter's place in letters selects the row, and the run length selects the entry. With
    // the date rows, "M/d/yyyy" gives "%#m/%#d/%Y".
    AppendRun(&out, rows[letter - letters], run);
  }
  return QdStringCreateWithChars(out.data(), static_cast<uint32_t>(out.size()), r_format);
}

// Rows stand in the order of the letters "dMy" passed by QdDateTimeTranslateDatePicture. The entry
// is the run length less one, so "d" is an unpadded day, "dd" a padded one, "ddd" a short weekday
// name and "dddd" a full one.
const char *const kDateRows[][4] = {
    {"%#d", "%d", "%a", "%A"}, {"%#m", "%m", "%b", "%B"}, {"%#y", "%y", nullptr, "%Y"}};
// Rows stand in the order of "Hhmst". The designator has one form, so one to four t letters all
// give "%p".
const char *const kTimeRows[][4] = {{"%#H", "%H", nullptr, nullptr},
                                    {"%#I", "%I", nullptr, nullptr},
                                    {"%#M", "%M", nullptr, nullptr},
                                    {"%#S", "%S", nullptr, nullptr},
                                    {"%p", "%p", "%p", "%p"}};

// A pattern of ICU's date formatter written as a Windows-style picture: weekday runs become
// d runs of 3 or 4, a lone year letter (the full year) four y letters, the day-period letter
// t, and letters a picture has no use for are dropped.
std::u16string IcuPatternToPicture(const char16_t *pattern, int32_t length) {
  // For example, "EEEE, MMMM d, y" becomes "dddd, MMMM d, yyyy", which the date rows then turn
  // into "%A, %B %#d, %Y".
  std::u16string out;
  int32_t i = 0;
  while (i < length) {
    char16_t c = pattern[i];
    if (c == '\'') {
      int32_t end = i + 1;
      while (end < length && pattern[end] != '\'') end++;
      // The quotes are kept so that TranslatePicture can still tell text from picture letters;
      // without them the "d" of a quoted "de" would be read as a day. An unclosed quote copies
      // what is left of the pattern.
      out.append(pattern + i, pattern + (end < length ? end + 1 : length));
      i = end + 1;
      continue;
    }
    // Only ASCII letters are pattern letters, so characters such as the CJK year sign pass through
    // as literals.
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      // ICU separates the day period with a no-break space where the system's pictures have
      // a plain one, which the parser's white-space rule expects.
      out.push_back(c == 0x202F || c == 0x00A0 ? u' ' : c);
      i++;
      continue;
    }
    int32_t run = 0;
    while (i < length && pattern[i] == c) {
      run++;
      i++;
    }
    auto put = [&](char16_t l, int32_t n) { out.append(static_cast<size_t>(n), l); };
    switch (c) {
      case 'E':
      case 'c':
        // One to three letters ask for the abbreviated name; four or more, including ICU's narrow
        // form of five, give the full name.
        put('d', run >= 4 ? 4 : 3);
        break;
      case 'd':
      case 'M':
      case 'H':
      case 'h':
      case 'm':
      case 's':
        // The run length is kept because it later decides between unpadded, padded and named
        // forms.
        put(c, run);
        break;
      case 'L':
        put('M', run);
        break;
      case 'k':
        put('H', run);
        break;
      case 'K':
        put('h', run);
        break;
      case 'y':
        // Every length but two becomes four, which also keeps "yyy" away from the null entry in
        // the year row.
        put('y', run == 2 ? 2 : 4);
        break;
      case 'a':
      case 'b':
      case 'B':
        // A single t whatever the run length, so that a run of five is not dropped by AppendRun's
        // limit of four.
        put('t', 1);
        break;
      // Only the letters go; literals around them stay. "h:mm a z" becomes "h:mm t " with its last
      // space.
      default:
        break;
    }
  }
  return out;
}

bool IcuString(UDateFormat *format, UDateFormatSymbolType type, int32_t index,
               QdStringRef *r_string) {
  UChar buffer[256];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = udat_getSymbols(format, type, index, buffer, 256, &status);
  // When the text does not fit, ICU returns the length it needed, which must not be used to read
  // the buffer. Any ICU failure thus yields an empty string, and false is left for a failure to
  // create the string.
  if (U_FAILURE(status) || length > 256) length = 0;
  return QdStringCreateWithChars(reinterpret_cast<const char16_t *>(buffer),
                                 static_cast<uint32_t>(length), r_string);
}

// The picture of one of ICU's date or time styles in the default locale.
bool IcuPicture(UDateFormatStyle time_style, UDateFormatStyle date_style, QdStringRef *r_picture) {
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat *format =
      udat_open(time_style, date_style, uloc_getDefault(), nullptr, 0, nullptr, 0, &status);
  UChar buffer[256];
  int32_t length = 0;
  if (U_SUCCESS(status)) {
    // The false argument asks for the unlocalized pattern, whose letters are the standard ones
    // IcuPatternToPicture knows.
    length = udat_toPattern(format, false, buffer, 256, &status);
    if (U_FAILURE(status) || length > 256) length = 0;
  }
  if (format != nullptr) udat_close(format);
  // If ICU failed, length is 0 and the unset buffer is not read; the picture is then empty.
  std::u16string picture = IcuPatternToPicture(reinterpret_cast<const char16_t *>(buffer), length);
  return QdStringCreateWithChars(picture.data(), static_cast<uint32_t>(picture.size()), r_picture);
}

}  // namespace

bool QdDateTimeTranslateDatePicture(QdStringRef picture, QdStringRef *r_format) {
  return TranslatePicture(picture, "dMy", kDateRows, r_format, "");
}

// Case matters here: "m" is minutes and "H" and "h" are the two clocks, while in a date picture
// "M" is the month. The two kinds of picture therefore need separate rows.
bool QdDateTimeTranslateTimePicture(QdStringRef picture, QdStringRef *r_format) {
  return TranslatePicture(picture, "Hhmst", kTimeRows, r_format, "");
}

bool QdDateTimeInitEnglishLocale() {
  // Makes repeated calls cheap; QdExecDateTimeParse calls this on every parse.
  if (gDateTimeEnglishLocale != nullptr) return true;
  auto *table = new QdDateTimeLocale;
  for (uint32_t i = 0; i < kQdDateTimeLocaleCount; i++) {
    if (!QdStringCreateWithCString(kEnglish[i], &table->strings[i])) {
      // Slot i was not filled, so only the slots before it hold references to give back.
      for (uint32_t j = 0; j < i; j++) QdValueRelease(table->strings[j]);
      delete table;
      return false;
    }
  }
  // Published only when complete: after a failure the pointer is still null and the next call
  // starts afresh.
  gDateTimeEnglishLocale = table;
  return true;
}

// Pointers to the table obtained earlier are dangling after this. As the global is null again, the
// table can be initialized anew.
void QdDateTimeFinalizeEnglishLocale() {
  if (gDateTimeEnglishLocale == nullptr) return;
  QdDateTimeLocaleRelease(gDateTimeEnglishLocale);
  delete gDateTimeEnglishLocale;
  gDateTimeEnglishLocale = nullptr;
}

// Releases the strings but not the table itself, which remains its owner's to delete.
void QdDateTimeLocaleRelease(QdDateTimeLocale *table) {
  for (QdStringRef &s : table->strings) {
    QdValueRelease(s);
    s = nullptr;
  }
}

// Even when this returns false, each slot of r_table holds an owned reference, to a string already
// read or to the empty string, so the table can be used and released as usual. It must own no
// strings on entry.
bool QdDateTimeBuildSystemLocale(QdDateTimeLocale *r_table) {
  FillEmpty(r_table);
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat *symbols =
      udat_open(UDAT_DEFAULT, UDAT_DEFAULT, uloc_getDefault(), nullptr, 0, nullptr, 0, &status);
  bool ok = true;
  // If the formatter cannot be opened, ok stays true: the names remain empty and the patterns are
  // still tried.
  if (U_SUCCESS(status)) {
    // ICU numbers weekdays from 1 (Sunday) and months from 0.
    for (int32_t i = 0; i < 7 && ok; i++) {
      QdStringRef name = nullptr, abbrev = nullptr;
      ok = IcuString(symbols, UDAT_WEEKDAYS, i + 1, &name) &&
           IcuString(symbols, UDAT_SHORT_WEEKDAYS, i + 1, &abbrev);
      // Stored even if the abbreviation failed, since the slot then owns the name and it does not
      // leak.
      if (name != nullptr) Replace(&r_table->strings[kQdDateTimeWeekdayNames + i], name);
      if (abbrev != nullptr) Replace(&r_table->strings[kQdDateTimeAbbrevWeekdayNames + i], abbrev);
    }
    for (int32_t i = 0; i < 12 && ok; i++) {
      QdStringRef name = nullptr, abbrev = nullptr;
      ok = IcuString(symbols, UDAT_MONTHS, i, &name) &&
           IcuString(symbols, UDAT_SHORT_MONTHS, i, &abbrev);
      if (name != nullptr) Replace(&r_table->strings[kQdDateTimeMonthNames + i], name);
      if (abbrev != nullptr) Replace(&r_table->strings[kQdDateTimeAbbrevMonthNames + i], abbrev);
    }
    for (int32_t i = 0; i < 2 && ok; i++) {
      QdStringRef designator = nullptr;
      ok = IcuString(symbols, UDAT_AM_PMS, i, &designator);
      // Index 0 is AM and 1 is PM, so the PM slot has to follow the AM slot directly.
      if (designator != nullptr) Replace(&r_table->strings[kQdDateTimeAM + i], designator);
    }
  }
  // Closed before ok is tested, so that the failure return frees it too.
  if (symbols != nullptr) udat_close(symbols);
  if (!ok) return false;

  QdAutoRef<QdStringRef> short_date, long_date, short_time, long_time;
  // UDAT_NONE leaves out the time or the date, so each picture holds letters of one kind only.
  if (!IcuPicture(UDAT_NONE, UDAT_SHORT, &short_date) ||
      !IcuPicture(UDAT_NONE, UDAT_FULL, &long_date) ||
      !IcuPicture(UDAT_SHORT, UDAT_NONE, &short_time) ||
      !IcuPicture(UDAT_MEDIUM, UDAT_NONE, &long_time)) {
    return false;
  }
  QdAutoRef<QdStringRef> format;
  if (!QdDateTimeTranslateDatePicture(short_date, &format)) return false;
  QdStringRef with_prefix = nullptr;
  // With "^" the parser stays lenient but not tolerant. A short pattern of "M/d/yy" ends up as
  // "^%#m/%#d/%y", the same as the English entry.
  if (!QdStringFormat(&with_prefix, "^%@", format.get())) return false;
  Replace(&r_table->strings[kQdDateTimeShortDate], with_prefix);
  if (!QdDateTimeTranslateDatePicture(long_date, &format)) return false;
  // take() hands the reference to the slot and leaves format without the text, which is why the
  // long picture is translated again below.
  Replace(&r_table->strings[kQdDateTimeLongDate], format.take());
  // The abbreviated date is the long one with abbreviated names.
  if (!QdDateTimeTranslateDatePicture(long_date, &format)) return false;
  QdAutoRef<QdStringRef> abbreviated;
  // Works on a mutable copy, turning "%A, %B %#d, %Y" into "%a, %b %#d, %Y".
  if (!QdStringMutableCopy(format, &abbreviated) ||
      !QdStringFindAndReplaceChar(abbreviated, 'A', 'a', 0) ||
      !QdStringFindAndReplaceChar(abbreviated, 'B', 'b', 0) ||
      !QdStringCopy(abbreviated, &format)) {
    return false;
  }
  Replace(&r_table->strings[kQdDateTimeAbbrevDate], format.take());
  QdAutoRef<QdStringRef> time;
  if (!QdDateTimeTranslateTimePicture(short_time, &time)) return false;
  QdStringRef short_format = nullptr;
  // The "!" makes the parser match strictly even for a lenient caller. "h:mm a" arrives here as
  // "%#I:%M %p".
  if (!QdStringFormat(&short_format, "!%@", time.get())) return false;
  Replace(&r_table->strings[kQdDateTimeShortTime12], short_format);
  if (!QdDateTimeTranslateTimePicture(long_time, &time)) return false;
  // The three slots get equal text, but a new string is made for each because Replace takes one
  // reference per slot.
  for (uint32_t index : {kQdDateTimeLongTime12, kQdDateTimeShortTime24, kQdDateTimeLongTime24}) {
    QdStringRef long_format = nullptr;
    if (!QdStringFormat(&long_format, "!%@", time.get())) return false;
    Replace(&r_table->strings[index], long_format);
  }
  return true;
}

// The table remains owned here, so callers must not release it.
const QdDateTimeLocale *QdDateTimeGetSystemLocale() {
  if (gDateTimeSystemLocale == nullptr) {
    auto *table = new QdDateTimeLocale;
    if (!QdDateTimeBuildSystemLocale(table)) {
      // What could be read stays; the rest of the table is empty text.
    }
    // Stored after a failed build as well, so the build is not tried again on later calls.
    gDateTimeSystemLocale = table;
  }
  return gDateTimeSystemLocale;
}
