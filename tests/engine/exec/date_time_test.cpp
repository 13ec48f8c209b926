// Dates and times: rendering 20 Dec 2026 15:05:09 in every named form and parsing it back,
// the convert command's conversions, free-text parsing and normalisation, and the pictures of
// the system table. The tests run in a fixed time zone of one hour east of UTC.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include "engine/exec/value_text.h"
#include "tests/support/value_text.h"

namespace {

// Renders and parses one fixed moment through the date routines, with the zone pinned so that
// 14:05:09 universal time reads as 15:05:09 local. Format turns the moment into text and Parse
// turns text back into fields. Results are mostly compared as seconds, so two different sets of
// fields for the same instant count as equal. The English table is set up once for the suite and
// must be there before any form is rendered, while the settings are new for each test.
class DateTimeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // In this notation the sign is reversed: -1 means one hour east of UTC. The rules after the
    // names start summer time on the last Sunday of March and end it on the last Sunday of
    // October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // Makes the C library take up the changed TZ before any local time is computed.
    tzset();
    ASSERT_TRUE(QdDateTimeInitEnglishLocale());
  }
  static void TearDownTestSuite() { QdDateTimeFinalizeEnglishLocale(); }
  // The flag is global and one test turns it off, so it is set again before each test.
  void SetUp() override { gTwelveHourTime = true; }

  // The moment, universal time.
  static QdDateTime Moment() { return {2026, 12, 20, 14, 5, 9, 0}; }

  // A second code of 0 means a single form; otherwise the two are joined, as in date and time.
  std::string Format(uint32_t first, uint32_t second = 0) {
    QdAutoRef<QdValueRef> value;
    EXPECT_TRUE(QdExecDateTimeFormat(settings_, Moment(), first, second, &value));
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdExecValueCopyString(value, &text));
    return QdTestText(text);
  }

  // A from code of 0 lets the parser work out the form by itself; another code demands that form.
  bool Parse(const char *text, uint32_t from, QdDateTime *r_when, uint32_t second = 0) {
    QdAutoRef<QdStringRef> value = QdTestString(text);
    return QdExecDateTimeParse(settings_, value, from, second, r_when);
  }

  static double Seconds(const QdDateTime &when) {
    double seconds = 0;
    EXPECT_TRUE(QdDateTimeToSeconds(when, &seconds));
    return seconds;
  }

  // Texts that name only a time, or a date without a year, take the rest from the current local
  // day.
  static QdDateTime Today() {
    QdDateTime now = {};
    EXPECT_TRUE(QdDateTimeNowLocal(&now));
    return now;
  }

  // Local wall-clock fields as universal time.
  static double LocalSeconds(QdDateTime local) {
    // Converts in place, which is why the parameter is taken by value.
    EXPECT_TRUE(QdDateTimeLocalToUniversal(&local));
    return Seconds(local);
  }

  QdDateTimeSettings settings_;
};

TEST_F(DateTimeTest, RendersEveryNamedForm) {
  EXPECT_EQ(Format(11), "12/20/26");
  EXPECT_EQ(Format(13), "Sun, Dec 20, 2026");
  EXPECT_EQ(Format(14), "Sunday, December 20, 2026");
  EXPECT_EQ(Format(4), "Sun, 20 Dec 2026 15:05:09 +0100");
  EXPECT_EQ(Format(15, 10), "Sun, 20 Dec 2026 15:05:09 +0100");  // the second form is dropped
  // The last item is the weekday counted from Sunday as 1, so this Sunday ends in 1.
  EXPECT_EQ(Format(6), "2026,12,20,15,5,9,1");
  EXPECT_EQ(Format(14, 6), "Sunday, December 20, 2026");
  EXPECT_EQ(Format(7), "3:05 PM");
  EXPECT_EQ(Format(10), "3:05:09 PM");
  EXPECT_EQ(Format(11, 10), "12/20/26 3:05:09 PM");
  // Counts from 1970 in universal time: 20807 days of 86400 seconds plus 50709 for 14:05:09.
  EXPECT_EQ(Format(5), "1797775509");
  // Changes only the clock forms: 7 and 10 drop AM and PM and use hours up to 23.
  gTwelveHourTime = false;
  EXPECT_EQ(Format(7), "15:05");
  EXPECT_EQ(Format(10), "15:05:09");
  // The internet form keeps its English names with the system table chosen.
  settings_.use_system_date = true;
  EXPECT_EQ(Format(4), "Sun, 20 Dec 2026 15:05:09 +0100");
  // Code 1014 still gives English names with the system table switched on.
  EXPECT_EQ(Format(1014), "Sunday, December 20, 2026");
}

TEST_F(DateTimeTest, ParsesEachFormBack) {
  double moment = Seconds(Moment());
  // Forms that carry no time read back as local midnight, not as the original moment.
  double midnight = LocalSeconds({2026, 12, 20, 0, 0, 0, 0});
  QdDateTime today = Today();
  // Forms that carry no date read back as today; form 7 also loses the seconds, so form 10 is
  // expected 9 seconds later.
  double today_at = LocalSeconds({today.year, today.month, today.day, 15, 5, 0, 0});
  struct Case {
    uint32_t code;
    double expected;
  } cases[] = {{4, moment},    {5, moment},    {6, moment},   {11, midnight},
               {13, midnight}, {14, midnight}, {7, today_at}, {10, today_at + 9}};
  for (const Case &c : cases) {
    std::string text = Format(c.code);
    // Each text is read twice, by its own code and by 0, and both must give the same instant.
    for (uint32_t from : {c.code, 0u}) {
      QdDateTime when = {};
      ASSERT_TRUE(Parse(text.c_str(), from, &when)) << text << " from " << from;
      EXPECT_EQ(Seconds(when), c.expected) << text << " from " << from;
    }
  }
  // Two forms read one after the other.
  QdDateTime when = {};
  ASSERT_TRUE(Parse(Format(11, 10).c_str(), 11, &when, 10));
  EXPECT_EQ(Seconds(when), moment);
  // The system forms read back what they render.
  for (uint32_t code : {2011u, 2013u, 2014u, 2010u}) {
    std::string text = Format(code);
    ASSERT_TRUE(Parse(text.c_str(), code, &when)) << text << " " << code;
    QdAutoRef<QdValueRef> again;
    ASSERT_TRUE(QdExecDateTimeFormat(settings_, when, code, 0, &again));
    QdAutoRef<QdStringRef> again_text;
    ASSERT_TRUE(QdExecValueCopyString(again, &again_text));
    EXPECT_EQ(QdTestText(again_text), text);
  }
}

TEST_F(DateTimeTest, NotANumberAndInfinitiesAreNoDates) {
  // These are spellings the C library's number reader accepts, and 1e400 overflows a double to
  // infinity; neither free text nor the seconds form may take them as a count of seconds.
  for (const char *text : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e400"}) {
    for (uint32_t from : {0u, 5u}) {
      QdDateTime when = {};
      EXPECT_FALSE(Parse(text, from, &when)) << text << " from " << from;
    }
  }
}

// Dates items can name years before 1 and fields out of range; their weekday is still one of
// the seven, and the names render.
TEST_F(DateTimeTest, WeekdaysStayInRangeForAnyYear) {
  for (QdDateTime when : {QdDateTime{-220212, 1, 1}, QdDateTime{0, 2, 29}, QdDateTime{-1, 12, -40},
                          QdDateTime{2026, 12, 20}}) {
    // A remainder in C++ takes the sign of the number divided, so a plain modulo over days before
    // the starting point could fall below 1.
    const int32_t weekday = QdDateTimeWeekday(when);
    EXPECT_GE(weekday, 1) << when.year;
    EXPECT_LE(weekday, 7) << when.year;
    QdAutoRef<QdValueRef> value;
    EXPECT_TRUE(QdExecDateTimeFormat(settings_, when, 4, 0, &value));
  }
  EXPECT_EQ(QdDateTimeWeekday(QdDateTime{2026, 12, 20}), 1);  // a Sunday
}

TEST_F(DateTimeTest, ConvertReadsTwoDigitYearsThroughTheCutoff) {
  // Two-digit years below the cutoff belong to the 2000s and the rest to the 1900s: with 35, "34"
  // is 2034 and "35" is 1935; with 50, "35" is 2035. Four-digit years are not touched by it.
  struct Case {
    const char *value;
    uint32_t from, to;
    int32_t cutoff;
    const char *expected;
  } cases[] = {
      {"12/20/26", 0, 6, 35, "2026,12,20,0,0,0,1"},
      {"12/20/35", 0, 6, 35, "1935,12,20,0,0,0,6"},
      {"12/20/34", 0, 6, 35, "2034,12,20,0,0,0,4"},
      {"12/20/35", 11, 6, 50, "2035,12,20,0,0,0,5"},
      {"Sun, 20 Dec 2026 15:05:09 +0100", 0, 6, 35, "2026,12,20,15,5,9,1"},
      {"Sun, 20 Dec 2026 15:05:09 +0100", 0, 5, 35, "1797775509"},
      {"1797775509", 5, 14, 35, "Sunday, December 20, 2026"},
      {"2026,12,20,15,5,9,1", 6, 4, 35, "Sun, 20 Dec 2026 15:05:09 +0100"},
      {"Sunday, December 20, 2026", 14, 11, 35, "12/20/26"},
  };
  for (const Case &c : cases) {
    settings_.century_cutoff = c.cutoff;
    QdAutoRef<QdStringRef> value = QdTestString(c.value);
    QdAutoRef<QdStringRef> text;
    ASSERT_TRUE(QdExecDateTimeConvert(settings_, value, c.from, 0, c.to, 0, &text)) << c.value;
    EXPECT_EQ(QdTestText(text), c.expected) << c.value;
  }
  QdAutoRef<QdStringRef> hello = QdTestString("hello");
  QdAutoRef<QdStringRef> text;
  EXPECT_FALSE(QdExecDateTimeConvert(settings_, hello, 0, 0, 5, 0, &text));
  EXPECT_FALSE(QdExecDateTimeConvert(settings_, kQdEmptyString, 0, 0, 5, 0, &text));
  // A code that names no form fails cleanly.
  QdAutoRef<QdStringRef> date = QdTestString("12/20/26");
  // The date itself is readable here; the unknown target code alone makes the conversion fail.
  EXPECT_FALSE(QdExecDateTimeConvert(settings_, date, 0, 0, 99, 0, &text));
}

TEST_F(DateTimeTest, FreeText) {
  QdDateTime today = Today();
  double midnight = LocalSeconds({2026, 12, 20, 0, 0, 0, 0});
  double afternoon = LocalSeconds({2026, 12, 20, 15, 5, 0, 0});
  // Date items roll over: month 13 of 2026 is January 2027, and day 0 of March is 28 February.
  // Time and date may come in either order, and 12:30 AM is half past midnight.
  struct Case {
    const char *text;
    double expected;
  } cases[] = {
      {"12/20/26", midnight},
      {"12/20", LocalSeconds({today.year, 12, 20, 0, 0, 0, 0})},
      {"Sunday, December 20, 2026", midnight},
      {"December 20, 2026", midnight},
      {"sun, dec 20, 2026", midnight},
      {"3:05 PM 12/20/26", afternoon},
      {"12/20/26 3:05 PM", afternoon},
      {"12/20/26 15:05:09", afternoon + 9},
      {"12:30 AM", LocalSeconds({today.year, today.month, today.day, 0, 30, 0, 0})},
      {"2026,13,1,0,0,0,1", LocalSeconds({2027, 1, 1, 0, 0, 0, 0})},
      {"2026,3,0,0,0,0,1", LocalSeconds({2026, 2, 28, 0, 0, 0, 0})},
      {"Sun, 20 Dec 2026 15:05:09 +0100", Seconds({2026, 12, 20, 14, 5, 9, 0})},
      {"1700000000", 1700000000},
  };
  for (const Case &c : cases) {
    QdDateTime when = {};
    ASSERT_TRUE(Parse(c.text, 0, &when)) << c.text;
    EXPECT_EQ(Seconds(when), c.expected) << c.text;
  }
  // Unlike date items, written dates and times do not roll over: month 31, 29 February in a common
  // year and hour 25 are refused. So are numbers outside the accepted range of seconds and words
  // left over after a full date.
  for (const char *bad :
       {"31/12/26", "2/29/27", "25:00", "-5", "40000000000", "12/20/26 3:05 PM xyz", "hello"}) {
    QdDateTime when = {};
    EXPECT_FALSE(Parse(bad, 0, &when)) << bad;
  }
}

// A field of dateItems holds any 32-bit number and normalises from it exactly; a number
// beyond, or a year no conversion can hold, is no date rather than another one.
TEST_F(DateTimeTest, DateItemsFieldsNormaliseFromAnyThirtyTwoBitValue) {
  // Month -2147483647 lies 2147483648 months before January 2000, which is 178956970 years and 8
  // months, hence May of the year -178954971. The additions run on local fields, so the expected
  // values are local too.
  struct Case {
    const char *text;
    QdDateTime local;
  } cases[] = {
      {"1970,1,1,0,0,1234567890,5", {2009, 2, 13, 23, 31, 30, 0}},
      {"1970,1,1,0,0,2147483647,5", {2038, 1, 19, 3, 14, 7, 0}},
      {"1970,1,1,0,0,-2147483648,5", {1901, 12, 13, 20, 45, 52, 0}},
      {"2000,1,2147483647,0,0,0,1", {5881610, 7, 10, 0, 0, 0, 0}},
      {"2000,-2147483647,1,0,0,0,1", {-178954971, 5, 1, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    for (uint32_t from : {0u, 6u}) {
      QdDateTime when = {};
      ASSERT_TRUE(Parse(c.text, from, &when)) << c.text << " from " << from;
      EXPECT_EQ(Seconds(when), LocalSeconds(c.local)) << c.text << " from " << from;
    }
  }
  // The first two lie one past either end of the 32-bit range. The hour 2147483647 fits, but
  // adding 12 for PM would overflow it.
  for (const char *bad : {"1970,1,1,0,0,2147483648,5", "1970,1,1,0,0,-2147483649,5",
                          "2000000000,1,1,0,0,0,1", "12/20/2147483647", "2147483647:00 PM"}) {
    QdDateTime when = {};
    EXPECT_FALSE(Parse(bad, 0, &when)) << bad;
  }
}

TEST_F(DateTimeTest, NamesAndFormats) {
  QdAutoRef<QdStringRef> text;
  // The second argument picks the style of the names: 1 gives plain numbers and 2 the short names,
  // with Sunday first to match weekday 1.
  ASSERT_TRUE(QdExecDateTimeGetMonthNames(settings_, 1, &text));
  EXPECT_EQ(QdTestText(text), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
  ASSERT_TRUE(QdExecDateTimeGetWeekdayNames(settings_, 2, &text));
  EXPECT_EQ(QdTestText(text).substr(0, 8), "Sun\nMon\n");
  ASSERT_TRUE(QdExecDateTimeGetDateFormat(1001, &text));
  EXPECT_EQ(QdTestText(text), "%#m/%#d/%y");
  ASSERT_TRUE(QdExecDateTimeGetDate(settings_, 4, &text));
  // The current time is not known in advance, so only the length is checked: "Sun, 20 Dec 2026
  // 15:05:09 +0100" has 31 characters.
  EXPECT_EQ(QdStringGetLength(text), 31u);
  struct Case {
    bool date;
    const char *picture, *expected;
  } cases[] = {{true, "dd.MM.yyyy", "%d.%m.%Y"},
               {true, "dddd', 'd'. 'MMMM yyyy", "%A, %#d. %B %Y"},
               {false, "HH:mm:ss", "%H:%M:%S"},
               {false, "h:mm tt", "%#I:%M %p"}};
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> picture = QdTestString(c.picture);
    ASSERT_TRUE(c.date ? QdDateTimeTranslateDatePicture(picture, &text)
                       : QdDateTimeTranslateTimePicture(picture, &text));
    EXPECT_EQ(QdTestText(text), c.expected);
  }
  const QdDateTimeLocale *system = QdDateTimeGetSystemLocale();
  // What the table holds depends on the machine, so only its shape is checked: month names are
  // present and the short date begins with the caret.
  EXPECT_FALSE(QdStringIsEmpty(system->strings[kQdDateTimeMonthNames]));
  EXPECT_EQ(QdStringGetCharAtIndex(system->strings[kQdDateTimeShortDate], 0), u'^');
}

}  // namespace
