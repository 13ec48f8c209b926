// Menu items as lines of a button's text: disable and enable put and take the "(", hilite and
// unhilite turn the check and radio marks, and a line they do not apply to stays as it was.
#include "engine/commands/commands.h"

#include <gtest/gtest.h>

#include "tests/support/value_text.h"

namespace {

class MenuItemEditTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QdScriptStateInitialize()); }
  void TearDown() override { QdScriptStateFinalize(); }

  // The edited text, or "unchanged".
  std::string Edit(const char *text, uint32_t start, QdMenuItemEdit edit) {
    QdAutoRef<QdStringRef> input, output;
    EXPECT_TRUE(QdStringCreateWithCString(text, &input));
    if (!QdMenuItemEditText(input, start, edit, &output)) return "unchanged";
    return QdTestText(output);
  }
};

TEST_F(MenuItemEditTest, MarksAndDisabledItemsChangeOnlyWhereTheyApply) {
  struct Case {
    const char *text;
    uint32_t start;
    QdMenuItemEdit edit;
    const char *out;
  } const cases[] = {
      {"!nBold", 0, kQdMenuItemHilite, "!cBold"},
      {"(!uItalic", 0, kQdMenuItemHilite, "(!rItalic"},
      {"Plain", 0, kQdMenuItemHilite, "unchanged"},
      {"!cBold", 0, kQdMenuItemHilite, "unchanged"},
      {"!cBold", 0, kQdMenuItemUnhilite, "!nBold"},
      {"(!rItalic", 0, kQdMenuItemUnhilite, "(!uItalic"},
      {"!nBold", 0, kQdMenuItemUnhilite, "unchanged"},
      {"Open\nSave", 5, kQdMenuItemDisable, "Open\n(Save"},
      {"Open\n(Save", 5, kQdMenuItemDisable, "unchanged"},
      {"Open\n(Save", 5, kQdMenuItemEnable, "Open\nSave"},
      {"Open\nSave", 5, kQdMenuItemEnable, "unchanged"},
      {"Open\n!nSave", 5, kQdMenuItemHilite, "Open\n!cSave"},
      // A start past the text or a mark past its end leaves it alone.
      {"!", 0, kQdMenuItemHilite, "unchanged"},
      {"Open", 9, kQdMenuItemDisable, "unchanged"},
  };
  for (const Case &c : cases) EXPECT_EQ(Edit(c.text, c.start, c.edit), c.out) << c.text;
}

}  // namespace
