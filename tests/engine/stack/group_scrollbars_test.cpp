// A group under the native theme: its scroll bars drawn and pressed through the theme (a line
// for an arrow, a page for the track, the thumb followed until the release) and its three-D
// border of width 2 drawn as the theme's group box with the label's gap. A held arrow or
// track repeats on the group's timer. The stack's menu-bar group is the theme's menu bar, and
// the metal decoration lets the theme fill a group's and a card's background.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/render.h"
#include "engine/stack/card_render.h"
#include "engine/stack/object_drawing.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

// The headless style, keeping each part it renders.
class RecordingStyle : public QdThemeStyle {
 public:
  bool open() override { return true; }
  bool getPartSize(const QdThemePart &part, uint32_t kind, QdThemeSize *r_size) override {
    return QdHeadlessThemeStyleGet()->getPartSize(part, kind, r_size);
  }
  bool getContentRect(const QdThemePart &part, QdRectangle *r_rect) override {
    return QdHeadlessThemeStyleGet()->getContentRect(part, r_rect);
  }
  bool renderPart(QdGContextRef ctx, const QdThemePart &part) override {
    rendered.push_back(part);
    return QdHeadlessThemeStyleGet()->renderPart(ctx, part);
  }
  // A desktop whose button face is a pale blue and whose other colours are black.
  bool getSystemColor(QdSystemColor which, QdColor *r_color) override {
    *r_color = which == kQdSystemColorButtonFace ? QdColor{0x8000, 0xC000, 0xFF00} : QdColor{};
    return true;
  }
  std::vector<QdThemePart> rendered;
};

// The native theme, keeping the menu bars and background fills it is asked for.
class RecordingTheme : public QdNativeTheme {
 public:
  using QdNativeTheme::QdNativeTheme;
  bool drawMenuBarBackground(QdThemePartSink *, const QdRectangle &, const QdRectangle &rect,
                             bool active) override {
    menuBars.push_back(active);
    menuBarRect = rect;
    return true;
  }
  bool drawBackgroundHook(QdThemePartSink *, const void *object, const QdRectangle &) override {
    backgrounds.push_back(object);
    return fillsBackground;
  }
  std::vector<bool> menuBars;
  QdRectangle menuBarRect = {};
  std::vector<const void *> backgrounds;
  bool fillsBackground = true;
};

// Keeps the delays of the group's scheduled timer messages and counts their cancels.
class TimerRecorder : public QdScreenServices {
 public:
  void scheduleMessage(QdObject *, QdNameRef message, uint32_t delay) override {
    if (QdNameIsEqualToCaseless(message, gNameInternal)) delays.push_back(delay);
  }
  void cancelPendingMessage(QdObject *, QdNameRef message, QdParameter *) override {
    if (message != nullptr && QdNameIsEqualToCaseless(message, gNameInternal)) ++cancels;
  }
  std::vector<uint32_t> delays;
  int cancels = 0;
};

class GroupScrollbars : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    ASSERT_TRUE(theme_.load());
    gTheme = &theme_;
    saved_screen_ = gScreenServices;
    gScreenServices = &timers_;
    saved_style_ = gThemeStyle;
    gThemeStyle = &style_;
  }
  void TearDown() override {
    gScreenServices = saved_screen_;
    gThemeStyle = saved_style_;
    gStackMenuBar.reset();
    gTheme = nullptr;
    EventFixture::TearDown();
  }
  // A fixed window of 100 by 100 with a vertical bar 16 wide onto a child 300 high.
  void MakeScrolling() {
    group_->setFlag(true, kQdObjectFlagLockLocation);
    group_->setFlag(true, kQdGroupFlagVScrollbar);
    group_->scrollbarWidth = 16;
    group_->setRectangle({0, 0, 100, 100});
    AddButton(group_, "Tall", {0, 0, 50, 300});
    group_->computeBounds(false);
  }
  // The group drawn into a fresh 120 by 120 context.
  std::vector<uint32_t> Draw() {
    std::vector<uint32_t> pixels(120 * 120, 0);
    QdGraphicsContext context(120, 120, 120 * 4, pixels.data(), true);
    group_->draw(&context, {0, 0, 120, 120}, false, false);
    return pixels;
  }

  TimerRecorder timers_;
  QdScreenServices *saved_screen_ = nullptr;
  QdThemeStyle *saved_style_ = nullptr;
  RecordingStyle style_;
  bool proportional_ = true;
  RecordingTheme theme_{&style_, &proportional_};
};

TEST_F(GroupScrollbars, TheBarIsDrawnByTheThemeIntoThePixels) {
  MakeScrolling();
  const std::vector<uint32_t> pixels = Draw();
  std::vector<uint32_t> parts;
  for (const QdThemePart &part : style_.rendered)
    if (part.theme_class == kQdThemeClassScrollbar) parts.push_back(part.part);
  // The up arrow, the thumb at the top with its gripper, the track below it, the down arrow.
  EXPECT_EQ(parts, (std::vector<uint32_t>{1, 3, 9, 7, 1}));
  // The bar's left edge is the flat part's dark border, its inside the grey face.
  EXPECT_EQ(pixels[50 * 120 + 84], 0xFF404040u);
  EXPECT_EQ(pixels[95 * 120 + 90], 0xFFC0C0C0u);
}

TEST_F(GroupScrollbars, ArrowsScrollALineTheTrackAPageAndTheThumbFollowsThePointer) {
  MakeScrolling();
  const int32_t line = group_->getEffectiveTextHeight() != 0 ? group_->getEffectiveTextHeight() : 8;
  Click(92, 95);
  EXPECT_EQ(group_->vScroll, line);
  EXPECT_FALSE(group_->isTrackingScrollbar());
  Click(92, 5);
  EXPECT_EQ(group_->vScroll, 0);
  // Below the thumb: a page, the view's height.
  Click(92, 80);
  EXPECT_EQ(group_->vScroll, 100);
  // The thumb (23 of the track's 68 pixels, at the top) dragged down 20 of the 45 pixels it
  // can travel moves the contents by 20 / 45 of the 208 they can move.
  group_->scrollVertically(-group_->vScroll, false);
  Move(92, 20);
  Press();
  EXPECT_TRUE(group_->isTrackingScrollbar());
  Move(92, 40);
  EXPECT_EQ(group_->vScroll, 92);
  // Followed even off the group, until the release.
  Move(300, 200);
  EXPECT_EQ(group_->vScroll, 208);
  Release();
  EXPECT_FALSE(group_->isTrackingScrollbar());
  Move(92, 20);
  EXPECT_EQ(group_->vScroll, 208);
  // None of it reached the child under the bar.
  EXPECT_FALSE(group_->getMouseChild() != nullptr &&
               group_->getMouseChild()->getStateFlag(kQdObjectStatePressed));
}

TEST_F(GroupScrollbars, TheSquareBetweenTwoBarsIsFilledInTheThemesFaceColour) {
  MakeScrolling();
  group_->setFlag(true, kQdGroupFlagHScrollbar);
  group_->setRectangle({0, 0, 100, 100});
  const uint32_t expected = 0xFF80C0FFu;
  // The square is the 15 pixels the bars leave free at the bottom right.
  std::vector<uint32_t> pixels = Draw();
  for (const auto &[x, y] : std::vector<std::pair<int, int>>{{85, 85}, {99, 99}, {92, 92}})
    EXPECT_EQ(pixels[y * 120 + x], expected) << x << "," << y;
  EXPECT_EQ(pixels[100 * 120 + 100], 0u);
  // A dirty rectangle away from the corner leaves it alone.
  pixels.assign(120 * 120, 0);
  QdGraphicsContext context(120, 120, 120 * 4, pixels.data(), true);
  group_->draw(&context, {0, 0, 50, 50}, false, false);
  EXPECT_EQ(pixels[92 * 120 + 92], 0u);
  // Without desktop colours the square stays as it was.
  gThemeStyle = QdHeadlessThemeStyleGet();
  EXPECT_EQ(Draw()[92 * 120 + 92], 0u);
}

TEST_F(GroupScrollbars, AHeldArrowRepeatsAfterTheDelayThenAtTheRateUntilTheRelease) {
  MakeScrolling();
  const int32_t line = group_->getEffectiveTextHeight() != 0 ? group_->getEffectiveTextHeight() : 8;
  Move(92, 95);
  Press();
  EXPECT_EQ(group_->vScroll, line);
  EXPECT_EQ(timers_.delays, (std::vector<uint32_t>{250}));
  group_->scrollbarRepeat();
  group_->scrollbarRepeat();
  EXPECT_EQ(group_->vScroll, 3 * line);
  EXPECT_EQ(timers_.delays, (std::vector<uint32_t>{250, 50, 50}));
  Release();
  EXPECT_EQ(timers_.cancels, 1);
  // A timer message already on its way after the release steps nothing.
  group_->scrollbarRepeat();
  EXPECT_EQ(group_->vScroll, 3 * line);

  // A release lost to another window ends the press at the next step, which scrolls nothing.
  Move(92, 95);
  Press();
  gStackEventServices->setMouseButton(1, false);
  group_->scrollbarRepeat();
  EXPECT_FALSE(group_->isTrackingScrollbar());
  EXPECT_EQ(group_->vScroll, 4 * line);
}

TEST_F(GroupScrollbars, AHeldTrackPagesUntilTheThumbReachesThePointer) {
  MakeScrolling();
  Move(92, 80);
  Press();
  EXPECT_EQ(group_->vScroll, 100);
  group_->scrollbarRepeat();
  EXPECT_EQ(group_->vScroll, 200);
  // The thumb now lies under the pointer: no further page, and no further timer.
  group_->scrollbarRepeat();
  EXPECT_EQ(group_->vScroll, 200);
  EXPECT_EQ(timers_.delays, (std::vector<uint32_t>{250, 50}));
  Release();
  // The thumb itself does not repeat.
  timers_.delays.clear();
  Move(92, 70);
  Press();
  EXPECT_TRUE(timers_.delays.empty());
  Release();
}

TEST_F(GroupScrollbars, TheStacksMenuBarGroupIsDrawnByTheThemeInPlaceOfItsBackground) {
  group_->setFlag(true, kQdObjectFlagOpaque);
  group_->setFlag(true, kQdObjectFlagLockLocation);
  group_->setRectangle({0, 0, 100, 100});
  const uint32_t unpainted = 0;
  EXPECT_NE(Draw()[5 * 120 + 5], unpainted);
  EXPECT_TRUE(theme_.menuBars.empty());

  ASSERT_TRUE(QdNameCreate(QdNameGetString(QdNAME("g")), &stack_->menuBar));
  gStackMenuBar = group_;
  const std::vector<uint32_t> pixels = Draw();
  EXPECT_EQ(theme_.menuBars, (std::vector<bool>{true}));
  EXPECT_EQ(theme_.menuBarRect.width, 100);
  EXPECT_EQ(pixels[5 * 120 + 5], unpainted);
  // The menu bar of a stack whose window is not the focused one is drawn inactive.
  gStackMenuBar.reset();
  Draw();
  EXPECT_EQ(theme_.menuBars, (std::vector<bool>{true, false}));
  // Without a theme the group is an ordinary opaque group.
  gTheme = nullptr;
  EXPECT_NE(Draw()[5 * 120 + 5], unpainted);
  EXPECT_EQ(theme_.menuBars.size(), 2u);
}

TEST_F(GroupScrollbars, TheMetalDecorationLetsTheThemeFillTheBackground) {
  group_->setFlag(true, kQdObjectFlagOpaque);
  group_->setFlag(true, kQdObjectFlagLockLocation);
  group_->setRectangle({0, 0, 100, 100});
  const uint32_t unpainted = 0;
  // Decorations without 0x40, or not set at all, never ask the theme.
  stack_->decorations = 0x21F;
  stack_->setFlag(true, kQdStackFlagDecorations);
  Draw();
  stack_->decorations |= 0x40;
  stack_->setFlag(false, kQdStackFlagDecorations);
  Draw();
  EXPECT_TRUE(theme_.backgrounds.empty());

  stack_->setFlag(true, kQdStackFlagDecorations);
  EXPECT_EQ(Draw()[5 * 120 + 5], unpainted);
  EXPECT_EQ(theme_.backgrounds, (std::vector<const void *>{group_}));
  // A theme that declines leaves the fill to the group.
  theme_.fillsBackground = false;
  EXPECT_NE(Draw()[5 * 120 + 5], unpainted);
}

TEST_F(GroupScrollbars, TheMetalDecorationLetsTheThemeFillTheCard) {
  auto drawCard = [&] {
    std::vector<uint32_t> pixels(120 * 120, 0);
    QdGraphicsContext context(120, 120, 120 * 4, pixels.data(), true);
    QdCardDrawBackground(card_, &context, {0, 0, 120, 120});
    return pixels[5 * 120 + 5];
  };
  ASSERT_TRUE(card_->setColorSlot(kQdColorSlotBack, QdColor{0xFFFF, 0, 0}, nullptr));
  stack_->decorations = 0x21F;
  stack_->setFlag(true, kQdStackFlagDecorations);
  const uint32_t red = drawCard();
  EXPECT_NE(red, 0u);
  EXPECT_TRUE(theme_.backgrounds.empty());
  stack_->decorations |= 0x40;
  EXPECT_EQ(drawCard(), 0u);
  EXPECT_EQ(theme_.backgrounds, (std::vector<const void *>{card_}));
  // Declined by the theme, or without a theme, the card fills with its own colour.
  theme_.fillsBackground = false;
  EXPECT_EQ(drawCard(), red);
  theme_.fillsBackground = true;
  gTheme = nullptr;
  EXPECT_EQ(drawCard(), red);
}

TEST_F(GroupScrollbars, AThreeDBorderOfWidthTwoIsTheThemesGroupBox) {
  group_->setFlag(true, kQdObjectFlagShowBorder);
  group_->setFlag(true, kQdObjectFlagThreeD);
  group_->setFlag(true, kQdGroupFlagShowName);
  group_->setFlag(true, kQdObjectFlagLockLocation);
  group_->borderWidth = 2;
  group_->setRectangle({10, 10, 100, 80});
  Draw();
  ASSERT_FALSE(style_.rendered.empty());
  const QdThemePart &box = style_.rendered.back();
  EXPECT_EQ(box.theme_class, kQdThemeClassButton);
  EXPECT_EQ(box.part, 4u);
  // The box's top is half the ascent down, and the label's gap is left out.
  float fontAscent = 0, fontDescent = 0;
  ASSERT_TRUE(group_->getFontMetrics(&fontAscent, &fontDescent));
  const int32_t ascent = int32_t(fontAscent + 0.5f);
  EXPECT_EQ(box.rect.y, 10 + ascent / 2);
  EXPECT_TRUE(box.has_excluded);
  EXPECT_EQ(box.excluded.x, 10 + 2 + 6);

  // A plain border, or a border of another width, stays the group's own.
  style_.rendered.clear();
  group_->borderWidth = 1;
  Draw();
  EXPECT_TRUE(style_.rendered.empty());
}

}  // namespace
