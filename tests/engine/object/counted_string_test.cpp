// Counted-string views: caseless equality, character and substring search, lowering and
// splitting into lines in 8-bit and 16-bit units.
#include <gtest/gtest.h>

#include <string>

#include "engine/object/number_text.h"

namespace {

// Wraps C strings in views made of a character pointer and a length, then checks how views
// compare, search, lower and split. Each test calls members on such a view and compares the
// results. Split lines are views into the original text, so that text has to outlive them, while
// the array holding them belongs to the caller.
QdCountedString View(const char *text) {
  QdCountedString view;
  QdCountedStringSetCString(&view, text);
  return view;
}

TEST(CountedString, CompareAndSearch) {
  EXPECT_TRUE(View("Hello").equalsCaseless(View("hELLO")));
  EXPECT_FALSE(View("Hello").equalsCaseless(View("Hell")));
  EXPECT_EQ(View(nullptr).length, 0u);
  struct Case {
    const char *needle, *haystack;
    bool exact, found;
    uint32_t offset;
  } cases[] = {{"lo", "HelLo lo", true, true, 6}, {"lo", "HelLo lo", false, true, 3},
               {"", "abc", false, false, 0},      {"abcd", "abc", false, false, 0},
               {"x", "", false, false, 0}};
  // The offset is compared only on a match. For "lo" in "HelLo lo", an exact search passes over
  // "Lo" and gives 6, and a caseless one stops there and gives 3.
  for (const Case &c : cases) {
    uint32_t offset = 99;
    EXPECT_EQ(View(c.needle).findIn(View(c.haystack), &offset, c.exact), c.found) << c.needle;
    if (c.found) {
      EXPECT_EQ(offset, c.offset) << c.needle << " " << c.haystack;
    }
  }
  QdCountedString view = View("a,b,c");
  // findChar moves the view to the match and sets remaining to the units left from there: the
  // comma at index 1 of 5 leaves 4. A failed search changes neither.
  uint32_t remaining = view.length;
  ASSERT_TRUE(view.findChar(&remaining, ',', false));
  EXPECT_EQ(std::string(view.chars, remaining), ",b,c");
  EXPECT_FALSE(view.findChar(&remaining, ';', false));
  EXPECT_EQ(remaining, 4u);
  char lowered[5];
  // The buffer has room for exactly five characters and no terminator, so the length is passed
  // when the string is built.
  View("MiXeD").copyLowered(lowered);
  EXPECT_EQ(std::string(lowered, 5), "mixed");
}

TEST(CountedString, SplitLines) {
  struct Case {
    const char *text;
    std::vector<std::string> lines;
  } cases[] = {{"one\ntwo", {"one", "two"}},
               {"one\ntwo\n", {"one", "two"}},  // a final line feed starts no line
               {"\n\nx", {"", "", "x"}},
               {"", {""}}};
  for (const Case &c : cases) {
    QdCountedString *lines = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(View(c.text).splitLines(&lines, &count, false));
    std::vector<std::string> got;
    for (uint32_t i = 0; i < count; ++i) got.emplace_back(lines[i].chars, lines[i].length);
    EXPECT_EQ(got, c.lines) << c.text;
    delete[] lines;
  }
  // 16-bit units: the lengths stay in bytes.
  const char16_t wide[] = u"ab\ncd";
  // Five units of two bytes make 10, which leaves out the terminator. The line feed is unit 2, so
  // the second line starts at unit 3.
  QdCountedString view = {reinterpret_cast<const char *>(wide), 10};
  QdCountedString *lines = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(view.splitLines(&lines, &count, true));
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(lines[0].length, 4u);
  EXPECT_EQ(lines[1].chars, reinterpret_cast<const char *>(wide + 3));
  EXPECT_EQ(lines[1].length, 4u);
  delete[] lines;
}

}  // namespace
