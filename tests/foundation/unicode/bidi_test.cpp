// Bidirectional text: resolved levels of Latin, Hebrew and Arabic text with numbers,
// embeddings, overrides and isolates, the depth limit, and the first-strong test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace {

constexpr char16_t kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C, kLRO = 0x202D, kRLO = 0x202E;
constexpr char16_t kLRI = 0x2066, kRLI = 0x2067, kFSI = 0x2068, kPDI = 0x2069;

QdStringRef MakeString(const std::u16string &units) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithChars(units.data(), uint32_t(units.size()), &string));
  return string;
}

std::vector<int> Levels(const std::u16string &text, int32_t paragraph_level) {
  QdStringRef string = MakeString(text);
  uint8_t *levels = nullptr;
  uint32_t count = 0;
  EXPECT_TRUE(QdBidiComputeLevels(string, paragraph_level, &levels, &count));
  EXPECT_EQ(count, text.size());
  std::vector<int> result(levels, levels + count);
  QdMemoryDeallocate(levels);
  QdValueRelease(string);
  return result;
}

std::u16string Repeat(char16_t unit, size_t count) {
  return std::u16string(count, unit);
}

TEST(BidiTest, EmptyStringHasNoLevels) {
  uint8_t *levels = reinterpret_cast<uint8_t *>(1);
  uint32_t count = 7;
  ASSERT_TRUE(QdBidiComputeLevels(kQdEmptyString, kQdBidiParagraphLevelAuto, &levels, &count));
  EXPECT_EQ(levels, nullptr);
  EXPECT_EQ(count, 0u);
}

struct LevelCase {
  const char *name;
  std::u16string text;
  int32_t paragraph_level;
  std::vector<int> expected;
};

TEST(BidiTest, ResolvedLevels) {
  const int32_t kAuto = kQdBidiParagraphLevelAuto;
  const std::vector<LevelCase> cases = {
      {"latin", u"abc", kAuto, {0, 0, 0}},
      {"hebrew", u"\u05D0\u05D1\u05D2", kAuto, {1, 1, 1}},
      {"latin then hebrew", u"abc \u05D0\u05D1", 0, {0, 0, 0, 0, 1, 1}},
      {"latin at level 1", u"abc", 1, {2, 2, 2}},
      {"neutrals between hebrew", u"\u05D0 - \u05D1", 0, {1, 1, 1, 1, 1}},
      {"neutral between directions", u"a \u05D0", 0, {0, 0, 1}},
      {"european digits after arabic", u"\u0627\u0644 123", kAuto, {1, 1, 1, 2, 2, 2}},
      {"arabic-indic digits", u"\u0627 \u0661\u0662", kAuto, {1, 1, 2, 2}},
      {"european digits after hebrew", u"\u05D0 12", kAuto, {1, 1, 2, 2}},
      {"separator inside a number", u"\u05D0 1,2", kAuto, {1, 1, 2, 2, 2}},
      {"separator inside arabic numbers", u"\u0627 1,2", kAuto, {1, 1, 2, 2, 2}},
      {"terminator after a number", u"\u05D0 12%", kAuto, {1, 1, 2, 2, 2}},
      {"digits in latin text", u"abc 12% \u05D0", 0, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"digits in hebrew at level 0", u"\u05D0 12", 0, {1, 1, 2, 2}},
      {"mark takes the letter's class", u"\u05D0\u05B4a", 0, {1, 1, 0}},
      {"supplementary letters", u"ab\U00010800", 0, {0, 0, 1, 1}},
      {"supplementary neutral in hebrew", u"\u05D0\U0001F600\u05D1", 0, {1, 1, 1, 1}},
      {"embedding", u"a" + std::u16string(1, kRLE) + u"b" + kPDF + u"c", 0, {0, 1, 2, 0, 0}},
      {"right-to-left override", std::u16string(1, kRLO) + u"ab" + kPDF + u"c", 0, {1, 1, 1, 0, 0}},
      {"left-to-right override of hebrew",
       std::u16string(1, kLRO) + u"\u05D0\u05D1" + kPDF,
       1,
       {2, 2, 2, 1}},
      {"isolate", u"ab" + std::u16string(1, kRLI) + u"\u05D0" + kPDI + u"c", 0, {0, 0, 0, 1, 0, 0}},
      {"first-strong isolate picks right to left",
       std::u16string(1, kFSI) + u"\u05D0" + kPDI + u"a",
       0,
       {0, 1, 0, 0}},
      {"first-strong isolate picks left to right",
       u"\u05D0" + std::u16string(1, kFSI) + u"a" + kPDI,
       1,
       {1, 1, 2, 1}},
      {"isolate end closes its embeddings",
       u"a" + std::u16string(1, kRLI) + kLRE + u"b" + kPDI + u"c",
       0,
       {0, 0, 2, 2, 0, 0}},
      {"unmatched pop is ignored", u"a" + std::u16string(1, kPDF) + kPDI + u"b", 0, {0, 0, 0, 0}},
      {"paragraph separator is a neutral", u"\u05D0\n\u05D1", 0, {1, 1, 1}},
  };
  for (const LevelCase &c : cases)
    EXPECT_EQ(Levels(c.text, c.paragraph_level), c.expected) << c.name;
}

TEST(BidiTest, NativeTextGetsLevelsToo) {
  QdStringRef native = nullptr;
  ASSERT_TRUE(QdStringCreateWithCString("1 ab!", &native));
  ASSERT_TRUE(QdStringIsNative(native));
  uint8_t *levels = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(QdBidiComputeLevels(native, 1, &levels, &count));
  EXPECT_EQ(std::vector<int>(levels, levels + count), (std::vector<int>{2, 1, 2, 2, 1}));
  QdMemoryDeallocate(levels);
  QdValueRelease(native);
}

TEST(BidiTest, NestedEmbeddingsStopAtLevel125) {
  // Each right-to-left embedding raises the level to the next odd one: the 63rd reaches 125
  // and the rest overflow.
  std::u16string text = Repeat(kRLE, 130) + u"\u05D0" + Repeat(kPDF, 67) + u"\u05D1" + kPDF +
                        u"\u05D2" + Repeat(kPDF, 62) + u"a";
  std::vector<int> levels = Levels(text, 0);
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[61], 123);
  EXPECT_EQ(levels[62], 125);
  EXPECT_EQ(levels[129], 125);
  EXPECT_EQ(levels[130], 125);  // first Hebrew letter
  // The 67 pops match the overflowed pushes and leave the level alone.
  EXPECT_EQ(levels[131 + 66], 125);
  EXPECT_EQ(levels[198], 125);  // second letter
  EXPECT_EQ(levels[199], 123);  // the first real pop
  EXPECT_EQ(levels[200], 123);  // third letter
  EXPECT_EQ(levels.back(), 0);
  EXPECT_LE(*std::max_element(levels.begin(), levels.end()), 125);
}

TEST(BidiTest, The126thEmbeddingIsRefused) {
  // Alternating embeddings raise the level by one each: 125 reach 125, the 126th would pass it.
  std::u16string text;
  for (int i = 0; i < 126; ++i) text += i % 2 == 0 ? kRLE : kLRE;
  text += u"\u05D0";
  text += kPDF;
  text += u"\u05D1";
  std::vector<int> levels = Levels(text, 0);
  EXPECT_EQ(levels[124], 125);
  EXPECT_EQ(levels[125], 125);  // refused: counted as overflow
  EXPECT_EQ(levels[126], 125);
  EXPECT_EQ(levels[127], 125);  // this pop only uncounts the overflow
  EXPECT_EQ(levels[128], 125);
  EXPECT_LE(*std::max_element(levels.begin(), levels.end()), 125);

  // An isolate past the limit overflows too, and its pop-isolate leaves the level alone.
  std::u16string isolated;
  for (int i = 0; i < 125; ++i) isolated += i % 2 == 0 ? kRLE : kLRE;
  isolated += kLRI;
  isolated += u"\u05D0";
  isolated += kPDI;
  isolated += kPDF;
  isolated += u"\u05D1";
  levels = Levels(isolated, 0);
  EXPECT_EQ(levels[125], 125);
  EXPECT_EQ(levels[126], 125);
  EXPECT_EQ(levels[127], 125);
  EXPECT_EQ(levels[128], 124);
  EXPECT_EQ(levels[129], 125);  // R at even level 124 rises by one
}

TEST(BidiTest, SurrogatePairsShareOneLevel) {
  const std::u16string texts[] = {
      u"\u05D0\U0001F600",
      u"\u0627\U0001D7D9",  // a mathematical digit after an Arabic letter
      u"a\U00010800\u0301",
      u"\U0001E900 1",  // Adlam, right to left
  };
  for (const std::u16string &text : texts) {
    std::vector<int> levels = Levels(text, kQdBidiParagraphLevelAuto);
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
        EXPECT_EQ(levels[i], levels[i + 1]) << i;
      }
  }
  EXPECT_EQ(Levels(u"\U0001E900 1", kQdBidiParagraphLevelAuto), (std::vector<int>{1, 1, 1, 2}));
}

TEST(BidiTest, FirstStrongSkipsIsolates) {
  struct Case {
    std::u16string text;
    uint32_t start;
    bool expected;
  };
  const std::vector<Case> cases = {
      {u"", 0, false},
      {u"123 ?", 0, false},
      {u"\u05D0bc", 0, true},
      {u"12 \u0627", 0, true},
      {u"abc \u05D0", 3, true},
      {u"abc \u05D0", 9, false},
      {std::u16string(1, kRLI) + u"\u05D0" + kPDI + u"abc", 0, false},
      {std::u16string(1, kLRI) + u"abc" + kPDI + u"\u05D0", 0, true},
      {std::u16string(1, kRLI) + kLRI + u"a" + kPDI + u"\u05D0" + kPDI + u"b", 0, false},
      {std::u16string(1, kPDI) + u"\u05D0", 0, true},  // an unmatched end is passed over
      {std::u16string(1, kFSI) + u"\u05D0", 0, true},  // FSI opens nothing here
      {u"\U00010800a", 0, true},
  };
  for (const Case &c : cases) {
    QdStringRef string = MakeString(c.text);
    EXPECT_EQ(QdBidiFirstStrongIsRtl(string, c.start), c.expected)
        << testing::PrintToString(c.text) << " from " << c.start;
    QdValueRelease(string);
  }
}

// Native text is answered without asking for bidi classes: it holds that no native character,
// widened as the decoder widens it, is right-to-left or an isolate control.
TEST(BidiTest, NoNativeCharacterStartsTextRightToLeft) {
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t unit = QdUnicodeMapFromNative(char(byte));
    EXPECT_FALSE(unit >= kLRI && unit <= kPDI) << byte;
    // Behind an ideographic space (neutral, and no native character), so the text is UTF-16
    // and the character's class is ICU's.
    QdStringRef wide = MakeString(std::u16string{0x3000, unit});
    EXPECT_FALSE(QdStringIsNative(wide));
    EXPECT_FALSE(QdBidiFirstStrongIsRtl(wide, 0)) << byte;
    QdValueRelease(wide);
    const char native[] = {char(byte), 'a'};
    QdStringRef text = nullptr;
    ASSERT_TRUE(QdStringCreateWithNativeChars(native, 2, &text));
    EXPECT_FALSE(QdBidiFirstStrongIsRtl(text, 0)) << byte;
    QdValueRelease(text);
  }
}

}  // namespace
