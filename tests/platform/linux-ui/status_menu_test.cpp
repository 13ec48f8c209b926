// The status icon's menu text and tooltip.
#include <gtest/gtest.h>

#include "platform/linux-ui/status_menu.h"

namespace {

TEST(StatusMenu, LinesNestByTabsAndPicksReadAsPaths) {
  auto items = QdStatusMenuParse("Open|o\n\tRecent|r\n\t\tDeep\n-\n(Gone\n((Kept\nQuit");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].label, "Open");
  EXPECT_EQ(items[0].tag, "o");
  ASSERT_EQ(items[0].children.size(), 1u);
  EXPECT_EQ(items[0].children[0].children.size(), 1u);
  EXPECT_TRUE(items[1].separator);
  // A disabled item loses its marker; a doubled parenthesis is one in the label.
  EXPECT_TRUE(items[2].disabled);
  EXPECT_EQ(items[2].label, "Gone");
  EXPECT_FALSE(items[3].disabled);
  EXPECT_EQ(items[3].label, "(Kept");
  EXPECT_EQ(QdStatusMenuFindTag(items, 2), "o|r");
  EXPECT_EQ(QdStatusMenuFindTag(items, 3), "o|r|Deep");
  EXPECT_EQ(QdStatusMenuFindTag(items, 7), "Quit");
  EXPECT_EQ(QdStatusMenuFindTag(items, 99), "");
  EXPECT_TRUE(QdStatusMenuParse("").empty());
  // A submenu is the run at least as deep as its first item.
  auto shallow = QdStatusMenuParse("A\n\t\tB\n\tC\nD");
  ASSERT_EQ(shallow.size(), 3u);
  EXPECT_EQ(shallow[0].children.size(), 1u);
  EXPECT_EQ(shallow[1].label, "C");
}

TEST(StatusMenu, TooltipsAreCutAt127Units) {
  EXPECT_EQ(QdStatusIconTooltip(std::string(200, 'a')).size(), 127u);
  EXPECT_EQ(QdStatusIconTooltip("short"), "short");
  std::string emoji;
  for (int i = 0; i < 64; ++i) emoji += "\xF0\x9F\x98\x80";  // two units each
  EXPECT_EQ(QdStatusIconTooltip(emoji).size(), 63u * 4);
}

}  // namespace
