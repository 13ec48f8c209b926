// The tooltip window, headless: the delay before a control's tip shows, the display time
// after which it closes, a press or a key closing it, the pointer left or the text gone, a
// delay of 0, the size of a tip of several lines, and the engine handing it its timers.
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

// The timers pending for the tooltip, as "message delay"; a new one replaces a pending one of
// the same name, as the screen's list does.
class TipScreen : public QdScreenServices {
 public:
  void scheduleMessage(QdObject *object, QdNameRef message, uint32_t delay) override {
    if (object != gTooltipStack) return;
    const std::string name = ::Utf8(QdNameGetString(message));
    std::erase_if(scheduled, [&](const std::string &entry) { return entry.starts_with(name + " "); });
    scheduled.push_back(name + " " + std::to_string(delay));
  }
  void cancelPendingMessage(QdObject *object, QdNameRef, QdParameter *) override {
    if (object == gTooltipStack) scheduled.clear();
  }
  std::vector<std::string> scheduled;
};

// Six pixels a character, 10 above and 4 below the baseline.
class TipText : public QdTextDrawing {
 public:
  float getAscent(QdFont *) override { return 10; }
  float getDescent(QdFont *) override { return 4; }
  int32_t measureTextSubstring(QdFont *, QdStringRef, uint32_t, uint32_t length,
                               QdGAffineTransform) override {
    return int32_t(length) * 6;
  }
};

class TipEvents : public QdStackEventServices {
 public:
  uint32_t getTooltipDelay() override { return delay; }
  uint32_t delay = 500;
};

class TooltipStackTest : public EventFixture {
 protected:
  void SetUp() override {
    saved_screen_ = gScreenServices;
    saved_text_ = gTextDrawing;
    gScreenServices = &screen_;
    gTextDrawing = &text_;
    EventFixture::SetUp();
    gStackEventServices = &events_;
    a_->tooltip = ::Text("Save");
    stack_->takeKeyFocus();
    ASSERT_NE(gTooltipStack, nullptr);
  }
  void TearDown() override {
    EventFixture::TearDown();
    gScreenServices = saved_screen_;
    gTextDrawing = saved_text_;
  }
  std::vector<std::string> Scheduled() { return std::exchange(screen_.scheduled, {}); }
  void Fire(QdNameRef message) { gTooltipStack->timer(message); }
  // The pointer comes over button A and rests until the delay has passed.
  void ShowTipOverA() {
    Move(30, 25);
    ASSERT_EQ(Scheduled(), std::vector<std::string>{"internal 500"});
    Fire(gNameInternal);
    ASSERT_TRUE(gTooltipStack->isWindowOpen());
  }

  TipScreen screen_;
  TipText text_;
  TipEvents events_;
  QdScreenServices *saved_screen_ = nullptr;
  QdTextDrawing *saved_text_ = nullptr;
};

TEST_F(TooltipStackTest, ShowsAfterTheDelayAndClosesAfterTheDisplayTime) {
  ShowTipOverA();
  EXPECT_TRUE(gTooltipStack->isShown());
  EXPECT_EQ(gTooltipStack->getMode(), kQdStackModeTooltip);
  EXPECT_EQ(::Utf8(gTooltipStack->getTip()), "Save");
  // "Save" at six pixels a letter plus 8; one line of 10 + 4 + 3.
  EXPECT_EQ(gTooltipStack->rect.width, 32);
  EXPECT_EQ(gTooltipStack->rect.height, 17);
  EXPECT_EQ(gTooltipStack->getEffectivePixel(1), 0xFFFFFFCFu);
  // The tooltip is a panel, never a stack scripts see or the top of the open stacks.
  EXPECT_TRUE(gDispatch->isPanelStack(gTooltipStack));

  // Each move while open restarts the display time; when it ends the window closes, and the
  // same tip does not come back until a text is set anew.
  Move(32, 26);
  EXPECT_EQ(Scheduled(), std::vector<std::string>{"internal2 5000"});
  Fire(gNameInternal2);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
  Move(33, 26);
  EXPECT_TRUE(Scheduled().empty());
}

TEST_F(TooltipStackTest, TheEngineDeliversBothTimersToTheTooltipItself) {
  Move(30, 25);
  EXPECT_EQ(QdEngineDeliverTimerMessage(gTooltipStack, gNameInternal, nullptr),
            kQdExecStatusNormal);
  EXPECT_TRUE(gTooltipStack->isWindowOpen());
  EXPECT_EQ(QdEngineDeliverTimerMessage(gTooltipStack, gNameInternal2, nullptr),
            kQdExecStatusNormal);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
}

TEST_F(TooltipStackTest, PressKeyAndLeavingEndTheTip) {
  ShowTipOverA();
  Press();
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
  Release();

  gTooltipStack->setTip(::Text("Other"));
  Fire(gNameInternal);
  ASSERT_TRUE(gTooltipStack->isWindowOpen());
  Key(0xFF0D);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());

  // Over the bare card no control gives a text: the tip goes and nothing is pending.
  Move(30, 25);
  Scheduled();
  Move(300, 200);
  EXPECT_TRUE(QdStringIsEmpty(gTooltipStack->getTip()));
  EXPECT_TRUE(Scheduled().empty());
}

TEST_F(TooltipStackTest, ShowsOnlyWhereAndWhenThePointerStillIs) {
  gTooltipStack->setTip(::Text("Far"));
  // Off the card when the delay ends.
  gTooltipStack->openTip(500, 400, card_);
  Fire(gNameInternal);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
  // Over a card whose stack lost the key focus.
  gTooltipStack->openTip(30, 25, card_);
  stack_->releaseKeyFocus();
  Fire(gNameInternal);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
  // Over a card that closed.
  stack_->takeKeyFocus();
  gTooltipStack->forgetCard(card_);
  Fire(gNameInternal);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
}

TEST_F(TooltipStackTest, SameTextKeepsTheDelayAndAnOpenTipTakesANewTextAtOnce) {
  gTooltipStack->setTip(::Text("One"));
  gTooltipStack->setTip(::Text("One"));
  EXPECT_EQ(Scheduled(), std::vector<std::string>{"internal 500"});

  ShowTipOverA();
  gTooltipStack->setTip(::Text("ab\nlonger"));
  EXPECT_TRUE(gTooltipStack->isWindowOpen());
  EXPECT_EQ(::Utf8(gTooltipStack->getTip()), "ab\nlonger");
  // As wide as the longer line plus 8, two lines of 14 + 3.
  EXPECT_EQ(gTooltipStack->rect.width, 6 * 6 + 8);
  EXPECT_EQ(gTooltipStack->rect.height, 2 * 17);

  gTooltipStack->setTip(kQdEmptyString);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
  EXPECT_FALSE(gTooltipStack->isShown());
}

TEST_F(TooltipStackTest, DelayZeroNeverOpensButTextsStillChange) {
  events_.delay = 0;
  Move(30, 25);
  EXPECT_EQ(::Utf8(gTooltipStack->getTip()), "Save");
  EXPECT_TRUE(Scheduled().empty());
  Move(31, 25);
  EXPECT_TRUE(Scheduled().empty());
  gTooltipStack->clearTip();
  EXPECT_TRUE(QdStringIsEmpty(gTooltipStack->getTip()));
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
}

}  // namespace
