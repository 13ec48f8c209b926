// Character properties by foundation property number, the predicates, the fixed layout
// tables and the grapheme-cluster boundary rule.
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cmath>
#include <string>

#include "foundation/foundation.h"

namespace {

// Queries characters through plain property numbers and compares the answers with literal values,
// so a renumbering on either side of the mapping to ICU shows up. The numbers used here are
// grouped by kind of value: binary up to 48, integer from 57 to 79, float at 80, single characters
// from 81 to 86, strings from 88. Each kind has its own getter, and a number the getter does not
// serve yields false, 0, NaN, 0xFFFFFFFF or a null pointer instead of an error. The run tests use
// the same numbers but write one element per UTF-16 unit into a caller's array.
TEST(UnicodeProperties, NumbersMapOntoIcuProperties) {
  EXPECT_TRUE(QdUnicodeGetBinaryProperty(' ', 31));          // White_Space
  EXPECT_TRUE(QdUnicodeGetBinaryProperty('a', 22));          // Lowercase
  EXPECT_FALSE(QdUnicodeGetBinaryProperty('a', 30));         // Uppercase
  EXPECT_TRUE(QdUnicodeGetBinaryProperty('7', 48));          // POSIX xdigit
  EXPECT_TRUE(QdUnicodeGetBinaryProperty(0x1F600, 46));      // POSIX graph
  EXPECT_FALSE(QdUnicodeGetBinaryProperty('A', 62));         // an integer property is never true
  EXPECT_FALSE(QdUnicodeGetBinaryProperty('A', 1000));       // out of the numbering
  EXPECT_EQ(QdUnicodeGetIntegerProperty('A', 62), 1);        // General_Category: Lu
  EXPECT_EQ(QdUnicodeGetIntegerProperty(0x05D0, 57), 1);     // Bidi_Class: R
  EXPECT_EQ(QdUnicodeGetIntegerProperty('\r', 75), 2);       // Grapheme_Cluster_Break: CR
  EXPECT_EQ(QdUnicodeGetIntegerProperty('(', 78), 1);        // Bidi_Paired_Bracket_Type: open
  // The mask has one bit per General_Category value. ICU numbers Zs as 12, so a space gives 1 <<
  // 12 = 0x1000, while 'A' (Lu, 1) gives 1 << 1 = 2.
  EXPECT_EQ(QdUnicodeGetIntegerProperty(' ', 79), 1 << 12);  // General_Category_Mask: Zs
  EXPECT_EQ(QdUnicodeGetIntegerProperty('A', 1000), 0);
}

TEST(UnicodeProperties, FloatAndCharacterProperties) {
  EXPECT_EQ(QdUnicodeGetFloatProperty('5', 80), 5.0);
  EXPECT_EQ(QdUnicodeGetFloatProperty(0x00BD, 80), 0.5);
  // 79 is an integer property, one below the numeric value at 80. NaN compares unequal even to
  // itself, so the check needs isnan, not EXPECT_EQ.
  EXPECT_TRUE(std::isnan(QdUnicodeGetFloatProperty('5', 79)));

  EXPECT_EQ(QdUnicodeGetCharacterProperty('(', 81), uint32_t(')'));
  EXPECT_EQ(QdUnicodeGetCharacterProperty(0xB5, 82), 0x3BCu);
  EXPECT_EQ(QdUnicodeGetCharacterProperty('A', 83), uint32_t('a'));
  // U+01C6 has a titlecase form, U+01C5, that differs from its uppercase U+01C4, so a mix-up of
  // properties 84 and 85 would fail here. For most letters the two are the same.
  EXPECT_EQ(QdUnicodeGetCharacterProperty(0x01C6, 84), 0x01C5u);
  EXPECT_EQ(QdUnicodeGetCharacterProperty('a', 85), uint32_t('A'));
  EXPECT_EQ(QdUnicodeGetCharacterProperty('[', 86), uint32_t(']'));
  // The failure value lies above U+10FFFF, so it cannot be mistaken for a mapped character.
  EXPECT_EQ(QdUnicodeGetCharacterProperty('a', 80), 0xFFFFFFFFu);
}

TEST(UnicodeProperties, StringPropertiesShareOneBuffer) {
  // Each result is copied into a std::u16string at once, so no check depends on an earlier pointer
  // surviving the next call.
  EXPECT_EQ(std::u16string(QdUnicodeGetStringProperty('A', 91)), u"LATIN CAPITAL LETTER A");
  // Sharp s becomes two letters both when folded and when uppercased, which a single-character
  // property could not return.
  EXPECT_EQ(std::u16string(QdUnicodeGetStringProperty(0xDF, 88)), u"ss");
  EXPECT_EQ(std::u16string(QdUnicodeGetStringProperty(0xDF, 94)), u"SS");
  // Holds only while ICU's default locale is not a Turkic one: in Turkish, U+0130 lowercases to a
  // plain i without the U+0307.
  EXPECT_EQ(std::u16string(QdUnicodeGetStringProperty(0x130, 90)), u"i\u0307");
  // The raw pointer is compared here, because constructing a std::u16string from null is
  // undefined.
  EXPECT_EQ(QdUnicodeGetStringProperty('A', 87), nullptr);
  EXPECT_EQ(QdUnicodeGetStringProperty('A', 89), nullptr);
  EXPECT_EQ(QdUnicodeGetStringProperty('A', 92), nullptr);
  EXPECT_EQ(QdUnicodeGetStringProperty('A', 12), nullptr);
}

TEST(UnicodeProperties, FullCaseMappingsFollowIcusDefaultLocale) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale previous = icu::Locale::getDefault();
  icu::Locale::setDefault(icu::Locale("tr"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  // Both results are copied while the Turkish locale is in force, so the checks can wait until the
  // old default is back.
  std::u16string upper(QdUnicodeGetStringProperty('i', 94));
  std::u16string lower(QdUnicodeGetStringProperty('I', 90));
  // The default locale belongs to the whole process. It is restored before the checks so that
  // other tests, such as the U+0130 lowercase above, do not run under Turkish rules.
  icu::Locale::setDefault(previous, status);
  EXPECT_EQ(upper, u"\u0130");
  EXPECT_EQ(lower, u"\u0131");
}

TEST(UnicodeProperties, PropertyRunGivesBothHalvesOfAPairOneValue) {
  const char16_t text[] = u"a\u05D0\U00010900!";  // L, R, R (a pair), ON
  uint8_t classes[5] = {};
  // The length counts UTF-16 units, not characters: four characters make five units, since U+10900
  // takes units 2 and 3. Both receive its class, 1, and the '!' lands at index 4 with 10.
  ASSERT_TRUE(QdUnicodeGetPropertyRun(text, 5, 57, kQdUnicodePropertyKindUInt8, classes));
  const uint8_t expected[5] = {0, 1, 1, 1, 10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(classes[i], expected[i]) << i;

  double values[2] = {};
  ASSERT_TRUE(QdUnicodeGetPropertyRun(u"7x", 2, 80, kQdUnicodePropertyKindDouble, values));
  EXPECT_EQ(values[0], 7.0);
  // Unlike the NaN above, which answers a property of the wrong kind, this is a valid property
  // asked of a character without a number, and the run still succeeds.
  EXPECT_EQ(values[1], -123456789.0);  // ICU's value for "no numeric value"

  uint32_t mapped[2] = {};
  ASSERT_TRUE(QdUnicodeGetPropertyRun(u"aB", 2, 85, kQdUnicodePropertyKindCodepoint, mapped));
  EXPECT_EQ(mapped[0], uint32_t('A'));
  EXPECT_EQ(mapped[1], uint32_t('B'));
}

TEST(UnicodeProperties, PropertyRunStopsAtAValueThatDoesNotFit) {
  // The general category mask of 'A' is 2, of a space 0x1000: too big for 8 bits.
  uint8_t masks[3] = {0xEE, 0xEE, 0xEE};
  // Failure is not all or nothing: elements before the offending one stay written. The 0xEE fill
  // proves that masks[1] was left alone, since 0x1000 cut to 8 bits would have stored 0.
  EXPECT_FALSE(QdUnicodeGetPropertyRun(u"A A", 3, 79, kQdUnicodePropertyKindUInt8, masks));
  EXPECT_EQ(masks[0], 2);
  EXPECT_EQ(masks[1], 0xEE);
  uint16_t wide[3] = {};
  EXPECT_TRUE(QdUnicodeGetPropertyRun(u"A A", 3, 79, kQdUnicodePropertyKindUInt16, wide));
  EXPECT_EQ(wide[1], 0x1000);
}

TEST(UnicodeProperties, StringRunElementsAreOwnCopies) {
  char16_t *names[2] = {};
  // Each element is a separate allocation that the caller owns and must release with
  // QdMemoryDeallocate, unlike the result of QdUnicodeGetStringProperty, which these tests do not
  // free.
  ASSERT_TRUE(QdUnicodeGetPropertyRun(u"AB", 2, 91, kQdUnicodePropertyKindString, names));
  // A later call must not disturb the elements.
  QdUnicodeGetStringProperty('Z', 91);
  EXPECT_EQ(std::u16string(names[0]), u"LATIN CAPITAL LETTER A");
  EXPECT_EQ(std::u16string(names[1]), u"LATIN CAPITAL LETTER B");
  QdMemoryDeallocate(names[0]);
  QdMemoryDeallocate(names[1]);
}

TEST(UnicodeProperties, PropertyValueNames) {
  EXPECT_STREQ(QdUnicodeGetPropertyValueName(62, 1), "Uppercase_Letter");
  EXPECT_STREQ(QdUnicodeGetPropertyValueName(57, 1), "Right_To_Left");
  EXPECT_EQ(QdUnicodeGetPropertyValueName(57, 999), nullptr);
}

TEST(UnicodeProperties, Predicates) {
  struct Case {
    bool (*test)(int32_t);
    int32_t codepoint;
    bool expected;
  };
  // The false cases are near misses: U+200B is a format character despite its name of zero width
  // space, '+' is a symbol, superscript two is not a decimal digit, and '_' may continue an
  // identifier but not start one.
  const Case cases[] = {
      {QdUnicodeIsAlphabetic, 0x4E2D, true},   {QdUnicodeIsAlphabetic, '1', false},
      {QdUnicodeIsLowercase, 0xDF, true},      {QdUnicodeIsUppercase, 0x130, true},
      {QdUnicodeIsTitlecase, 0x01C5, true},    {QdUnicodeIsTitlecase, 'A', false},
      {QdUnicodeIsWhitespace, 0x3000, true},   {QdUnicodeIsWhitespace, 0x200B, false},
      {QdUnicodeIsPunctuation, 0x00BF, true},  {QdUnicodeIsPunctuation, '+', false},
      {QdUnicodeIsDigit, 0x0663, true},        {QdUnicodeIsDigit, 0x00B2, false},
      {QdUnicodeIsControl, 0x7F, true},        {QdUnicodeIsControl, ' ', false},
      {QdUnicodeIsHexDigit, 'f', true},        {QdUnicodeIsHexDigit, 'g', false},
      {QdUnicodeIsAlphanumeric, '9', true},    {QdUnicodeIsAlphanumeric, '_', false},
      {QdUnicodeIsBlank, '\t', true},          {QdUnicodeIsBlank, '\n', false},
      {QdUnicodeIsGraphic, '!', true},         {QdUnicodeIsGraphic, ' ', false},
      {QdUnicodeIsPrintable, ' ', true},       {QdUnicodeIsPrintable, '\n', false},
      {QdUnicodeIsIdentifierStart, 'x', true}, {QdUnicodeIsIdentifierStart, '_', false},
      {QdUnicodeIsIdentifierPart, '_', true},  {QdUnicodeIsIdentifierPart, '-', false},
  };
  for (const Case &c : cases) EXPECT_EQ(c.test(c.codepoint), c.expected) << std::hex << c.codepoint;
}

// White space below U+0100 is answered without the property table; it must agree with it.
TEST(UnicodeProperties, WhitespaceOfTheFirstBlockAgreesWithTheProperty) {
  // Apart from the ASCII white space, this range holds U+0085 and U+00A0, which an ASCII-only
  // shortcut would miss.
  for (int32_t codepoint = 0; codepoint < 0x100; ++codepoint)
    EXPECT_EQ(QdUnicodeIsWhitespace(codepoint), QdUnicodeGetBinaryProperty(codepoint, 31))
        << std::hex << codepoint;
}

TEST(UnicodeTables, CombiningMarks) {
  // Most entries sit on either side of a range's end, such as U+036F and U+0370. The table is not
  // current Unicode data: U+0487 and U+FE24 are combining marks there but false here, so
  // regenerating it from ICU would change results.
  const std::pair<int32_t, bool> cases[] = {
      {0x0300, true},  {0x034F, true},  {0x0350, true},    {0x036F, true},   {0x0370, false},
      {0x0483, true},  {0x0486, true},  {0x0487, false},   {0x05BD, true},   {0x20DC, true},
      {0x20DD, false}, {0x302F, true},  {0xFE23, true},    {0xFE24, false},  {0x1D165, true},
      {0x1D169, true}, {0x1D242, true}, {0x1D244, true},   {0x1D245, false}, {'a', false},
      {0x0000, false}, {-1, false},     {0x10FFFF, false},
  };
  for (auto [codepoint, expected] : cases)
    EXPECT_EQ(QdUnicodeIsCombiningMark(codepoint), expected) << std::hex << codepoint;
}

TEST(UnicodeTables, UnspacedScripts) {
  // Thai is covered with a gap: U+0E3A is in, U+0E3B is out and U+0E40 is in again. U+20000 is a
  // Chinese ideograph too, yet it is expected to be false.
  const std::pair<int32_t, bool> cases[] = {
      {0x0E01, true},   {0x0E3A, true}, {0x0E3B, false}, {0x0E40, true},  {0x0E4E, true},
      {0x0E4F, false},  {0x1100, true}, {0x1780, true},  {0x3300, true},  {0x4DB5, true},
      {0x4DB6, false},  {0x4E00, true}, {0x9FBB, true},  {0xA000, true},  {0xAC00, true},
      {0xD7A3, true},   {0xFFE2, true}, {0xFFE4, true},  {0xFFE5, false}, {'a', false},
      {0x20000, false},
  };
  for (auto [codepoint, expected] : cases)
    EXPECT_EQ(QdUnicodeIsUnspacedScript(codepoint), expected) << std::hex << codepoint;
}

TEST(UnicodeTables, LineBreakClasses) {
  // Openers and quotation marks give 2, with both guillemets among them, closers give 1 and
  // no-break characters 3. U+034F gives 3 where its neighbour U+034E gives 1, although both lie in
  // the combining mark range, so this class cannot be derived from QdUnicodeIsCombiningMark.
  const std::pair<int32_t, uint32_t> cases[] = {
      {0x0000, 1}, {0x0008, 1}, {0x0009, 0}, {0x000E, 1}, {0x001F, 1}, {' ', 0},    {'!', 1},
      {'"', 2},    {'\'', 2},   {'(', 2},    {')', 1},    {',', 0},    {'?', 1},    {'[', 2},
      {']', 1},    {'{', 2},    {'}', 1},    {'a', 0},    {0x007F, 1}, {0x0084, 1}, {0x0085, 0},
      {0x0086, 1}, {0x009F, 1}, {0x00A0, 3}, {0x00A1, 0}, {0x00AB, 2}, {0x00BB, 2}, {0x0300, 1},
      {0x034E, 1}, {0x034F, 3}, {0x2060, 3}, {0xFEFF, 3}, {0x3001, 1}, {0x3002, 1}, {0x10000, 0},
  };
  for (auto [codepoint, expected] : cases)
    EXPECT_EQ(QdUnicodeGetLineBreakClass(codepoint), expected) << std::hex << codepoint;
}

TEST(UnicodeGraphemes, BoundaryRule) {
  struct Case {
    int32_t left, right;
    bool boundary;
  };
  // Hangul syllables are told apart by their distance from U+AC00 modulo 28: U+AC00 gives 0 and
  // has no final consonant (LV), U+AC01 gives 1 and has one (LVT). An LVT therefore accepts
  // another T but not a V. The rule is given only two neighbours, so it cannot count how many
  // regional indicators came before; any such pair is joined.
  const Case cases[] = {
      {'e', 0x0301, false},                           // an extending mark stays with its base
      {0x0301, 'x', true},       {'\r', '\n', true},  // CR LF are two clusters here
      {'a', '\r', true},         {'a', 0x0007, true}, {0x1100, 0x1161, false},  // L V
      {0x1100, 0x1100, false},                                                  // L L
      {0x1100, 0xAC00, false},                                                  // L LV
      {0xAC00, 0x11A8, false},                                                  // LV T
      {0x1161, 0x1161, false},                                                  // V V
      {0xAC01, 0x11A8, false},                                                  // LVT T
      {0xAC01, 0x1161, true},                                                   // LVT V
      {0x11A8, 0x1100, true},                                                   // T L
      {0x1F1E9, 0x1F1EA, false},  // regional indicators
      {'a', 0x0903, false},       // spacing mark
      {0x0600, 'a', false},       // after a prepend character
      {'a', 'b', true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QdUnicodeIsGraphemeClusterBoundary(c.left, c.right), c.boundary)
        << std::hex << c.left << " " << c.right;
}

}  // namespace
