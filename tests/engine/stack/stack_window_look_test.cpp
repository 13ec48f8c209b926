// The stack window's title by mode, title and card number, the cursor of each tool with the busy
// and script cursors over it, and the window opacity of a blend level.
#include "engine/stack/stack_window_look.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"

namespace {

QdStringRef Make(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

std::string Title(const char *title, uint32_t mode, bool editing, uint32_t cards, uint32_t number,
                  const char *group = nullptr, bool plain = false) {
  QdAutoRef<QdStringRef> t(Make(title)), n(Make("Main")),
      g(group != nullptr ? Make(group) : nullptr);
  QdStackTitleInput in{t, n, mode, editing, cards, number, g, plain};
  QdAutoRef<QdStringRef> result;
  EXPECT_TRUE(QdStackCreateWindowTitle(in, &result));
  char *utf8 = nullptr;
  EXPECT_TRUE(QdStringConvertToUTF8String(result, &utf8));
  std::string text = utf8;
  QdMemoryDeallocate(utf8);
  return text;
}

TEST(StackWindowLook, TheTitleFollowsModeTitleAndCard) {
  EXPECT_EQ(Title("", 1, true, 1, 1), "Main *");
  EXPECT_EQ(Title("", 1, true, 3, 2), "Main (2) *");
  EXPECT_EQ(Title("", 2, true, 3, 2), "Main (2)");
  EXPECT_EQ(Title("", 2, true, 1, 1), "Main");
  EXPECT_EQ(Title("", 1, false, 3, 2), "Main");
  EXPECT_EQ(Title("My Tool", 1, true, 3, 2), "My Tool");
  EXPECT_EQ(Title("", 1, true, 3, 2, "Bg"), "Main (background \"Bg\")");
}

// An installer's window shows the stack's label, else its name, and nothing more.
TEST(StackWindowLook, APlainTitleIsTheLabelElseTheName) {
  EXPECT_EQ(Title("", 1, true, 4, 2, nullptr, true), "Main");
  EXPECT_EQ(Title("", 1, true, 1, 1, nullptr, true), "Main");
  EXPECT_EQ(Title("", 2, true, 4, 3, nullptr, true), "Main");
  EXPECT_EQ(Title("Setup", 1, true, 4, 2, nullptr, true), "Setup");
}

TEST(StackWindowLook, TheBusyCursorWinsThenTheScriptsThenTheTools) {
  EXPECT_EQ(QdStackToolCursor(16, false, false, 0), 1u);
  EXPECT_EQ(QdStackToolCursor(8, false, false, 0), 13u);
  EXPECT_EQ(QdStackToolCursor(1, false, false, 0), 8u);
  EXPECT_EQ(QdStackToolCursor(1, true, false, 0), 9u);
  EXPECT_EQ(QdStackToolCursor(23, false, true, 27), 27u);
  const uint32_t script = 20, hidden = 0;
  EXPECT_EQ(QdStackShownCursor(true, &script, 1), kQdStandardCursorBusy);
  EXPECT_EQ(QdStackShownCursor(false, &script, 1), 20u);
  // "none" set by a script hides the pointer; only no cursor set at all leaves the tool's.
  EXPECT_EQ(QdStackShownCursor(false, &hidden, 1), 0u);
  EXPECT_EQ(QdStackShownCursor(false, nullptr, 1), 1u);
}

TEST(StackWindowLook, ABlendLevelOf30Gives178) {
  EXPECT_EQ(QdStackWindowOpacity(30), 178);
  EXPECT_EQ(QdStackWindowOpacity(0), 255);
  EXPECT_EQ(QdStackWindowOpacity(100), 0);
}

}  // namespace
