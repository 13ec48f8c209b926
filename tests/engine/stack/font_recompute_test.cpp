// Effective fonts down an open stack: a text attribute set on the stack, the card or the group
// reaches every object below that sets none of its own, the group's label is measured in the
// result, each change is heard once by the controls below, an attribute an object sets itself
// keeps its font, and objects with the same attributes share one font. Text laid out for print
// or a scaled full screen takes printer fonts, a shared group follows the card it is shown on,
// and font files coming and going refresh the open stacks.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/engine/stack/event_fixture.h"

namespace {

// A button that counts the times it hears that fonts changed.
class CountingButton : public PressButton {
 public:
  void fontsChanged() override { ++heard; }
  int heard = 0;
};

class FontRecompute : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    // The stack opened before the text platform started: its fonts are measured again.
    ASSERT_TRUE(QdGPlatformInitialize());
    QdFontReloadAll();
    counting_ = new CountingButton;
    counting_->id = stack_->allocateObjectId();
    counting_->setNameFromCString("C");
    group_->appendControl(counting_);
    counting_->open();
  }
  static uint32_t SizeOf(QdObject *object) {
    return object->getFont() != nullptr ? object->getFont()->size : 0;
  }
  static std::string FamilyOf(QdObject *object) {
    if (object->getFont() == nullptr) return "";
    char *name = nullptr;
    if (!QdStringConvertToUTF8String(QdNameGetString(QdFontGetName(object->getFont())), &name))
      return "";
    std::string family = name;
    QdMemoryDeallocate(name);
    return family;
  }
  CountingButton *counting_ = nullptr;
};

TEST_F(FontRecompute, AttributesReachEveryObjectBelowThatSetsNone) {
  struct Case {
    const char *statement;
    uint32_t stack, card, group, button;
    const char *groupFamily;
  };
  const Case cases[] = {
      {"get 1", 14, 14, 14, 14, "Helvetica"},
      {"set the textSize of this stack to 20", 20, 20, 20, 20, "Helvetica"},
      {"set the textSize of group \"G\" to 10", 20, 20, 10, 10, "Helvetica"},
      {"set the textFont of this card to \"DejaVu Sans\"", 20, 20, 10, 10, "DejaVu Sans"},
      {"set the textSize of this stack to 24", 24, 24, 10, 10, "DejaVu Sans"},
      {"set the textSize of group \"G\" to empty", 24, 24, 24, 24, "DejaVu Sans"},
      {"set the textFont of this card to empty", 24, 24, 24, 24, "Helvetica"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    Run(c.statement);
    EXPECT_EQ(SizeOf(stack_), c.stack);
    EXPECT_EQ(SizeOf(card_), c.card);
    EXPECT_EQ(SizeOf(group_), c.group);
    EXPECT_EQ(SizeOf(a_), c.button);
    EXPECT_EQ(FamilyOf(group_), c.groupFamily);
  }
}

TEST_F(FontRecompute, TheGroupsLabelIsMeasuredInItsFont) {
  QdAutoRef<QdStringRef> label = Utf8("Welcome");
  Run("set the textSize of this stack to 10");
  const int32_t small =
      QdFontMeasureText(group_->getFont(), label, QdGAffineTransformMakeIdentity());
  const float smallAscent = QdFontGetAscent(group_->getFont());
  Run("set the textSize of this stack to 30");
  const int32_t large =
      QdFontMeasureText(group_->getFont(), label, QdGAffineTransformMakeIdentity());
  EXPECT_GT(small, 0);
  EXPECT_GT(large, small * 2);
  EXPECT_GT(QdFontGetAscent(group_->getFont()), smallAscent * 2);
}

TEST_F(FontRecompute, EachChangeIsHeardOnceAndAnOwnAttributeKeepsItsFont) {
  Run("set the textSize of this stack to 20");
  EXPECT_EQ(counting_->heard, 1);
  // The same size again changes no font, so nothing is told.
  Run("set the textSize of this stack to 20");
  EXPECT_EQ(counting_->heard, 1);
  Run("set the textSize of group \"G\" to 9");
  EXPECT_EQ(counting_->heard, 2);
  QdFont *own = QdFontRetain(group_->getFont());
  Run("set the textStyle of this card to bold");
  EXPECT_EQ(counting_->heard, 3);
  EXPECT_EQ(group_->getFont()->size, 9u);
  EXPECT_NE(group_->getFont()->flags & kQdFontFlagsBold, 0u);
  Run("set the textStyle of this card to empty\nset the textSize of this card to 40");
  EXPECT_EQ(group_->getFont(), own);
  EXPECT_EQ(SizeOf(counting_), 9u);
  EXPECT_EQ(SizeOf(card_), 40u);
  QdFontRelease(own);
}

TEST_F(FontRecompute, ObjectsWithTheSameAttributesShareOneFont) {
  EXPECT_EQ(a_->getFont(), b_->getFont());
  EXPECT_EQ(a_->getFont(), card_->getFont());
  Run("set the textSize of group \"G\" to 18");
  EXPECT_EQ(a_->getFont(), group_->getFont());
  EXPECT_NE(a_->getFont(), card_->getFont());
  // Closing the stack lets every font go.
  stack_->close();
  EXPECT_EQ(a_->getFont(), nullptr);
  EXPECT_EQ(group_->getFont(), nullptr);
}

TEST_F(FontRecompute, ScaledTextTakesPrinterFontsAndEachChangeOfItRefreshesTheStack) {
  struct Case {
    const char *statement;
    bool printer;
    int heard;
  };
  const Case cases[] = {
      // Not full screen: the mode alone changes no metrics.
      {"set the fullscreenMode of this stack to \"exactFit\"", false, 0},
      {"set the fullscreen of this stack to true", true, 1},
      {"set the fullscreenMode of this stack to \"noScale\"", false, 2},
      {"set the fullscreenMode of this stack to \"letterbox\"", true, 3},
      {"set the formatForPrinting of this stack to true", true, 3},
      {"set the fullscreen of this stack to false", true, 3},
      {"set the formatForPrinting of this stack to false", false, 4},
      // On and off again, each refreshing.
      {"set the fullscreen of this stack to true\nset the fullscreenMode of this stack to empty",
       false, 6},
      // A stack with its own size makes its printer font from it.
      {"set the textSize of this stack to 20\nset the formatForPrinting of this stack to true",
       true, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    Run(c.statement);
    ASSERT_NE(stack_->getFont(), nullptr);
    EXPECT_EQ(QdFontIsPrinterFont(stack_->getFont()), c.printer);
    EXPECT_EQ(card_->getFont(), stack_->getFont());
    EXPECT_EQ(a_->getFont(), stack_->getFont());
    EXPECT_EQ(counting_->heard, c.heard);
  }
  EXPECT_EQ(SizeOf(a_), 20u);
}

TEST_F(FontRecompute, ASharedGroupOpenOnASecondCardTakesThatCardsFont) {
  second_->appendEntry(group_->id);
  Run("set the textSize of card \"Two\" to 30");
  struct Case {
    bool shared;
    uint32_t size;
    int heard;
  };
  // Only a shared group follows the card it is now shown on.
  for (const Case &c : {Case{false, 14, 0}, Case{true, 30, 1}}) {
    SCOPED_TRACE(c.shared);
    group_->changeFlag(c.shared, kQdGroupFlagShared);
    second_->open();
    EXPECT_EQ(group_->getOpenCount(), 2u);
    EXPECT_EQ(SizeOf(group_), c.size);
    EXPECT_EQ(SizeOf(counting_), c.size);
    EXPECT_EQ(counting_->heard, c.heard);
    second_->close();
    group_->parent = card_;
  }
}

TEST_F(FontRecompute, StartingOrStoppingAFontFileRefreshesTheOpenStacks) {
  char folder[] = "/tmp/font-recompute-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/serif.ttf";
  ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf " + file).c_str()),
            0);
  QdFont *before = QdFontRetain(a_->getFont());
  Run("global gLog\nstart using font file \"" + file + "\"\nput the result into gLog");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(counting_->heard, 1);
  // The nodes keep their identity: the refresh remeasures, it does not replace.
  EXPECT_EQ(a_->getFont(), before);
  Run("stop using font file \"" + file + "\"");
  EXPECT_EQ(counting_->heard, 2);
  QdFontRelease(before);
  std::remove(file.c_str());
  rmdir(folder);
}

}  // namespace
