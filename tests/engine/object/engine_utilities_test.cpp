// Engine utilities: name matching with and without the type and quotes, the tool names, the
// font languages and the merging of page ranges.
#include "engine/object/engine_utilities.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "tests/support/value_text.h"

namespace {

// Calls lookup and list functions with input they accept and input they refuse, and checks the
// answer for both. Name matching runs from a table, while the tool and language lookups are
// checked one call at a time. The range test works on a single array, and its inserts depend on
// the ranges left by those before them, so their order matters.
TEST(ObjectNameMatches, AcceptsTheNameOrTheTypeAndQuotedName) {
  // The searched text is either the bare name or a type word with the name in quotes, compared
  // without case. The type word must be the full one, so BTN fails, though the control type
  // accepts any word. An empty name matches nothing, not even a pair of quotes.
  struct Case {
    const char *searched;
    QdChunkType type;
    const char *name;
    bool matches;
  } cases[] = {
      {"OK", kQdChunkTypeButton, "ok", true},
      {"button \"OK\"", kQdChunkTypeButton, "OK", true},
      {"BTN \"OK\"", kQdChunkTypeButton, "OK", false},
      {"card \"intro\"", kQdChunkTypeCard, "Intro", true},
      {"field \"Intro\"", kQdChunkTypeCard, "Intro", false},
      {"card \"Intro", kQdChunkTypeCard, "Intro", false},
      {"card \"Intr\"", kQdChunkTypeCard, "Intro", false},
      {"anything \"x\"", kQdChunkTypeControl, "x", true},
      {"", kQdChunkTypeButton, "x", false},
      {"x", kQdChunkTypeButton, "", false},
      {"\"\"", kQdChunkTypeControl, "", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QdObjectNameMatches(QdTestString(c.searched), c.type, QdTestString(c.name)),
              c.matches)
        << c.searched;
}

TEST(ToolNames, MatchOnTheirFirstThreeCharacters) {
  // Starts at a number that no lookup here gives, so the 0 expected for "und" can only have been
  // written by the call.
  uint32_t tool = 99;
  EXPECT_TRUE(QdToolNumberFromName(QdTestString("bro"), &tool));
  EXPECT_EQ(tool, 1u);
  EXPECT_TRUE(QdToolNumberFromName(QdTestString("und"), &tool));
  EXPECT_EQ(tool, 0u);
  EXPECT_TRUE(QdToolNumberFromName(QdTestString("pointer tool"), &tool));
  EXPECT_EQ(tool, 16u);
  EXPECT_FALSE(QdToolNumberFromName(QdTestString("xy"), &tool));
  EXPECT_FALSE(QdToolNumberFromName(QdTestString("zzz"), &tool));
  EXPECT_STREQ(QdToolName(26), "text");
  EXPECT_EQ(QdToolName(27), nullptr);
}

TEST(FontLanguages, NamesCodesAndCharsets) {
  EXPECT_EQ(QdFontLanguageFromString(QdTestString("W")), 17);
  EXPECT_EQ(QdFontLanguageFromString(QdTestString("*")), 0);
  EXPECT_EQ(QdFontLanguageFromString(QdTestString("klingon")), 0);
  EXPECT_EQ(QdFontLanguageFromString(QdTestString("SimpleChinese")), 13);
  EXPECT_STREQ(QdFontLanguageToName(17), "unicode");
  // An unknown language gives an empty string, unlike QdToolName, which gives null past its last
  // number.
  EXPECT_STREQ(QdFontLanguageToName(99), "");
  EXPECT_EQ(QdLanguageFromCharset(204), 7);
  EXPECT_EQ(QdLanguageFromCharset(7), 0);
}

TEST(RangeList, InsertMergesOverlappingAndAdjacentRanges) {
  // The insert takes the addresses of both because it allocates the array and updates the count.
  // The caller releases the array with free.
  QdRangePair *list = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(QdRangeListInsert(&list, &count, 9, 12));
  ASSERT_TRUE(QdRangeListInsert(&list, &count, 1, 3));
  ASSERT_TRUE(QdRangeListInsert(&list, &count, 5, 7));
  ASSERT_EQ(count, 3u);
  // Ranges are kept in order of their start, so 5 to 7, inserted last, sits in the middle.
  EXPECT_EQ(list[1].from, 5);
  EXPECT_EQ(list[2].to, 12);
  EXPECT_TRUE(QdRangeListContains(list, count, 6));
  EXPECT_FALSE(QdRangeListContains(list, count, 4));
  EXPECT_FALSE(QdRangeListContains(list, count, 13));
  // 4 touches the end of 1 to 3, 8 touches the start of 9 to 12, and 5 to 7 lies inside, so all
  // become 1 to 12.
  ASSERT_TRUE(QdRangeListInsert(&list, &count, 4, 8));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(list[0].from, 1);
  EXPECT_EQ(list[0].to, 12);
  ASSERT_TRUE(QdRangeListInsert(&list, &count, 20, 30));
  ASSERT_TRUE(QdRangeListInsert(&list, &count, 0, 25));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(list[0].from, 0);
  EXPECT_EQ(list[0].to, 30);
  free(list);
}

}  // namespace
