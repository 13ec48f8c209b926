// A group's own scroll bars: scroll bar controls the group makes with its hScrollbar and
// vScrollbar flags and keeps outside its children, laid out along its bottom and right as its
// rectangle, contents and offsets change; presses on their arrows, track and thumb (and a
// held press, repeating on the bar's timer) scroll the group, the group's scrolling moves the
// thumbs, and the bars go with the group's record, its copies and its deletion. Under the
// native theme the square between two bars takes the theme's face colour, a three-D border of
// width 2 is the theme's group box, the stack's menu-bar group is the theme's menu bar, and the
// metal decoration lets the theme fill a group's and a card's background.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/render/render.h"
#include "engine/stack/card_render.h"
#include "engine/stack/object_drawing.h"
#include "tests/engine/stack/event_fixture.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

class GroupScrollbars : public EventFixture {
 protected:
  void TearDown() override {
    gMouseButtons = 0;
    EventFixture::TearDown();
  }
  // A fixed window of 100 by 100 with a vertical bar onto a child 300 high: with the margins
  // the contents are 308 high, so the group scrolls from 0 to 208.
  void MakeScrolling() {
    group_->setFlag(true, kQdObjectFlagLockLocation);
    group_->setRectangle({0, 0, 100, 100});
    tall_ = AddButton(group_, "Tall", {0, 0, 50, 300});
    group_->computeBounds(false);
    ASSERT_TRUE(group_->setScrollbar(true, true));
    ASSERT_NE(Bar(), nullptr);
  }
  QdScrollbar *Bar(bool vertical = true) const {
    return static_cast<QdScrollbar *>(group_->getScrollbar(vertical));
  }
  int32_t Line() const {
    const int32_t height = group_->getEffectiveTextHeight();
    return height != 0 ? height : 8;
  }
  // A press held down (as the event loop's button state shows it) and its release.
  void Hold(int32_t x, int32_t y) {
    Move(x, y);
    gMouseButtons = 1;
    Press();
  }
  void Let() {
    gMouseButtons = 0;
    Release();
  }
  void ClickHeld(int32_t x, int32_t y) {
    Hold(x, y);
    Let();
  }
  void Tick() {
    QdAutoRef<QdProperListRef> none;
    Bar()->takeTimerMessage(gNameInternal2, none);
  }
  std::vector<uint32_t> Draw() {
    std::vector<uint32_t> pixels(120 * 120, 0);
    QdGraphicsContext context(120, 120, 120 * 4, pixels.data(), true);
    group_->draw(&context, {0, 0, 120, 120}, false, false);
    return pixels;
  }

  PressButton *tall_ = nullptr;
};

TEST_F(GroupScrollbars, TheVerticalBarIsAnEmbeddedControlAlongTheRightOutsideTheChildren) {
  MakeScrolling();
  QdScrollbar *bar = Bar();
  EXPECT_EQ(bar->getChunkType(), kQdChunkTypeScrollbar);
  EXPECT_TRUE(bar->isEmbedded());
  EXPECT_EQ(bar->getOwner(), group_);
  EXPECT_FALSE(bar->isHorizontal());
  EXPECT_GT(bar->getOpenCount(), 0u);
  EXPECT_EQ(group_->findChildByOrdinal(kQdReferenceFirst, kQdChunkTypeScrollbar), nullptr);
  EXPECT_EQ(group_->scrollbarWidth, 20);
  EXPECT_EQ(bar->rect.x, 80);
  EXPECT_EQ(bar->rect.y, 0);
  EXPECT_EQ(bar->rect.width, 20);
  EXPECT_EQ(bar->rect.height, 100);
  // The range is the contents, the thumb the view, the line the group's text height.
  EXPECT_EQ(bar->startValue, 0);
  EXPECT_EQ(bar->endValue, 308);
  EXPECT_EQ(bar->thumbSize, 100);
  EXPECT_EQ(bar->lineIncrement, Line());
  // Taken away again, the bar is freed.
  QdObjectHandle held(bar);
  EXPECT_TRUE(group_->setScrollbar(true, false));
  EXPECT_FALSE(held.isValid());
  EXPECT_EQ(group_->getScrollbar(true), nullptr);
  EXPECT_FALSE(group_->setScrollbar(true, false));
}

TEST_F(GroupScrollbars, ArrowsScrollALineTheTrackAPageAndTheThumbDragsTheContents) {
  MakeScrolling();
  Logs(group_, "group", {"scrollbarDrag", "scrollbarLineInc", "mouseDown"});
  ClickHeld(90, 95);
  EXPECT_EQ(group_->vScroll, Line());
  EXPECT_EQ(Bar()->thumbPosition, Line());
  EXPECT_EQ(tall_->rect.y, -Line());
  EXPECT_FALSE(group_->isTrackingScrollbar());
  // The bar's own messages reach no script; the group tells of its new offset.
  EXPECT_EQ(Log(), "scrollbarDrag group;");
  ClickHeld(90, 5);
  EXPECT_EQ(group_->vScroll, 0);
  // Below the thumb: a page less a line.
  ClickHeld(90, 80);
  EXPECT_EQ(group_->vScroll, 100 - Line());
  group_->scrollVertically(-group_->vScroll, false);
  // The thumb (at 20, below the arrow) dragged down: the contents follow, and are held at their
  // end even off the group, until the release.
  Move(90, 25);
  Press();
  EXPECT_TRUE(group_->isTrackingScrollbar());
  Move(90, 35);
  const int32_t dragged = group_->vScroll;
  EXPECT_GT(dragged, 0);
  EXPECT_LT(dragged, 208);
  EXPECT_EQ(dragged, int32_t(Bar()->thumbPosition));
  Move(300, 400);
  EXPECT_EQ(group_->vScroll, 208);
  Release();
  EXPECT_FALSE(group_->isTrackingScrollbar());
  Move(90, 25);
  EXPECT_EQ(group_->vScroll, 208);
  // None of it reached the child under the bar.
  EXPECT_FALSE(tall_->getStateFlag(kQdObjectStatePressed));
}

TEST_F(GroupScrollbars, ATrackedBarsMovesGoToTheGroupAndMovesOverABarToTheCard) {
  MakeScrolling();
  const char *logging =
      "global gLog\non mouseMove x, y\n  put \"%s \" & x & \",\" & y & \";\" after gLog\n"
      "end mouseMove\n";
  char script[160];
  for (QdObject *object : {static_cast<QdObject *>(group_), static_cast<QdObject *>(card_)}) {
    snprintf(script, sizeof script, logging, object == group_ ? "group" : "card");
    object->setScriptRef(Utf8(script));
    object->parseScript(true, true);
  }
  // Over the bar, with nothing pressed, the pointer is over the card.
  Move(90, 50);
  EXPECT_EQ(Log(), "card 90,50;");
  // Dragging the thumb, the group hears every move, on the bar or off it.
  Move(90, 25);
  Log();
  Press();
  Move(90, 35);
  Move(300, 400);
  EXPECT_EQ(Log(), "group 90,35;group 300,400;");
  Release();
  EXPECT_EQ(group_->vScroll, 208);
}

TEST_F(GroupScrollbars, ABoundingRectangleSetByScriptGivesTheBarsItsRange) {
  MakeScrolling();
  Run("set the boundingRect of group \"G\" to \"0,-40,50,360\"");
  EXPECT_EQ(Bar()->endValue, 400);
  EXPECT_EQ(Bar()->thumbSize, 100);
  // Contents shorter than the view: the range is the view.
  Run("set the boundingRect of group \"G\" to \"0,30,50,60\"");
  EXPECT_EQ(Bar()->endValue, 100);
  EXPECT_EQ(group_->vScroll, 0);
}

TEST_F(GroupScrollbars, AHeldArrowRepeatsOnTheBarsTimerUntilTheRelease) {
  MakeScrolling();
  Hold(90, 95);
  EXPECT_EQ(group_->vScroll, Line());
  Tick();
  Tick();
  EXPECT_EQ(group_->vScroll, 3 * Line());
  Let();
  // A timer message already on its way after the release steps nothing.
  Tick();
  EXPECT_EQ(group_->vScroll, 3 * Line());
  // A release lost to another window ends the press at the next step; the group then tracks
  // the bar no longer, and the next click goes where it lands.
  Hold(90, 95);
  gMouseButtons = 0;
  Tick();
  EXPECT_EQ(group_->vScroll, 4 * Line());
  EXPECT_FALSE(Bar()->getStateFlag(kQdObjectStatePressed));
  Move(30, 30);
  EXPECT_FALSE(group_->isTrackingScrollbar());
  Click(30, 30);
  EXPECT_FALSE(tall_->getStateFlag(kQdObjectStatePressed));
}

TEST_F(GroupScrollbars, TheThumbFollowsTheOffsetTheRectangleAndTheContents) {
  MakeScrolling();
  Run("set the vScroll of group \"G\" to 50");
  EXPECT_EQ(group_->vScroll, 50);
  EXPECT_EQ(Bar()->thumbPosition, 50);
  Run("set the vScroll of group \"G\" to 1000");
  EXPECT_EQ(Bar()->thumbPosition, 208);
  group_->scrollVertically(-group_->vScroll, false);
  // A taller group: the bar runs its new height and the thumb is the new view.
  group_->setRectangle({0, 0, 100, 150});
  EXPECT_EQ(Bar()->rect.height, 150);
  EXPECT_EQ(Bar()->thumbSize, 150);
  // Taller contents: a longer range.
  tall_->setRectangle({0, 0, 50, 400});
  EXPECT_EQ(Bar()->endValue, 408);
  // A second bar: both leave the corner square free, and the width applies to both.
  ASSERT_TRUE(group_->setScrollbar(false, true));
  EXPECT_EQ(Bar(false)->rect.width, 100 - 19);
  EXPECT_EQ(Bar()->rect.height, 150 - 19);
  Run("set the scrollbarWidth of group \"G\" to 30");
  EXPECT_EQ(Bar()->rect.width, 30);
  EXPECT_EQ(Bar(false)->rect.height, 30);
  EXPECT_EQ(Bar()->rect.x, 70);
  // A disabled group's bars are disabled with it.
  EXPECT_TRUE(group_->setDisabled(true));
  EXPECT_TRUE(Bar()->getFlag(kQdObjectFlagDisabled));
  EXPECT_TRUE(Bar(false)->getFlag(kQdObjectFlagDisabled));
}

TEST_F(GroupScrollbars, TheBarDrawsItselfOverTheGroupWithItsThumbAtTheOffset) {
  MakeScrolling();
  const uint32_t face = 0xFFC0C0C0u, track = 0xFF808080u;
  std::vector<uint32_t> pixels = Draw();
  auto at = [&](int32_t y) { return pixels[y * 120 + 90]; };
  // The arrows' faces at both ends, the thumb below the upper arrow, the stippled track.
  EXPECT_EQ(at(5), face);
  EXPECT_EQ(at(95), face);
  EXPECT_EQ(at(25), face);
  EXPECT_EQ(at(45), track);
  EXPECT_EQ(pixels[110 * 120 + 90], 0u);
  // Scrolled to the end, the thumb lies above the lower arrow.
  group_->scrollVertically(1000, true);
  pixels = Draw();
  EXPECT_EQ(at(25), track);
  EXPECT_EQ(at(75), face);
}

TEST_F(GroupScrollbars, TheBarsGoWithTheRecordAndTheCopiesAndStayOutOfTheChildren) {
  QdGroup *group = NewGroup(stack_, "Saved");
  QdControl *button = QdRecordClassCreateControl(kQdChunkTypeButton);
  ASSERT_NE(button, nullptr);
  button->rect = {0, 0, 50, 300};
  group->appendChild(button);
  group->setFlag(true, kQdObjectFlagLockLocation);
  group->rect = {0, 0, 100, 100};
  ASSERT_TRUE(group->setScrollbar(true, true));
  ASSERT_TRUE(group->setScrollbar(false, true));
  const Bytes bytes =
      Written([&](QdFileHandle *h) { return group->save(h, 0, false, kQdStackFileVersionNewest); });
  Reader in(bytes);
  uint8_t tag = 0;
  ASSERT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
  QdGroup back;
  QdStackFileReader reader(kQdStackFileVersionNewest);
  ASSERT_EQ(back.load(in.get(), reader), kQdIoStatusNormal);
  ASSERT_NE(back.getScrollbar(true), nullptr);
  ASSERT_NE(back.getScrollbar(false), nullptr);
  EXPECT_EQ(back.scrollbarWidth, 20);
  EXPECT_EQ(static_cast<QdScrollbar *>(back.getScrollbar(true))->getOwner(), &back);
  // The button is the one child: the bars are not among the children.
  ASSERT_NE(back.children, nullptr);
  EXPECT_EQ(back.children->getChunkType(), kQdChunkTypeButton);
  int children = 0;
  for (QdObject *child : QdListRange<QdObject>(back.children)) children += child != nullptr;
  EXPECT_EQ(children, 1);
  // The reloaded group writes the same record.
  EXPECT_EQ(
      Written([&](QdFileHandle *h) { return back.save(h, 0, false, kQdStackFileVersionNewest); }),
      bytes);

  // A record that holds no bars (an older writer's) gets the ones its flags ask for.
  QdGroup bare;
  bare.setFlag(true, kQdGroupFlagVScrollbar);
  const Bytes plain =
      Written([&](QdFileHandle *h) { return bare.save(h, 0, false, kQdStackFileVersionNewest); });
  Reader plain_in(plain);
  ASSERT_EQ(QdIoReadUInt8(&tag, plain_in.get()), kQdIoStatusNormal);
  QdGroup made;
  ASSERT_EQ(made.load(plain_in.get(), reader), kQdIoStatusNormal);
  EXPECT_NE(made.getScrollbar(true), nullptr);
  EXPECT_EQ(made.getScrollbar(false), nullptr);

  // A copy has bars of its own, owned by it; deleting it frees them and leaves the source's.
  QdGroup *copy = group->duplicate(false, 0, false, false);
  ASSERT_NE(copy->getScrollbar(true), nullptr);
  EXPECT_NE(copy->getScrollbar(true), group->getScrollbar(true));
  EXPECT_EQ(static_cast<QdScrollbar *>(copy->getScrollbar(true))->getOwner(), copy);
  QdObjectHandle copied_bar(copy->getScrollbar(false));
  delete copy;
  EXPECT_FALSE(copied_bar.isValid());
  QdObjectHandle own_bar(group->getScrollbar(false));
  EXPECT_TRUE(own_bar.isValid());
  delete group;
  EXPECT_FALSE(own_bar.isValid());
}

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

class ThemedGroup : public GroupScrollbars {
 protected:
  void SetUp() override {
    GroupScrollbars::SetUp();
    ASSERT_TRUE(theme_.load());
    gTheme = &theme_;
    saved_style_ = gThemeStyle;
    gThemeStyle = &style_;
  }
  void TearDown() override {
    gThemeStyle = saved_style_;
    gStackMenuBar.reset();
    gTheme = nullptr;
    GroupScrollbars::TearDown();
  }

  QdThemeStyle *saved_style_ = nullptr;
  RecordingStyle style_;
  bool proportional_ = true;
  RecordingTheme theme_{&style_, &proportional_};
};

TEST_F(ThemedGroup, TheSquareBetweenTwoBarsIsFilledInTheThemesFaceColour) {
  MakeScrolling();
  ASSERT_TRUE(group_->setScrollbar(false, true));
  const uint32_t expected = 0xFF80C0FFu;
  // The square is the 19 pixels the bars leave free at the bottom right.
  std::vector<uint32_t> pixels = Draw();
  for (const auto &[x, y] : std::vector<std::pair<int, int>>{{81, 81}, {99, 99}, {90, 90}})
    EXPECT_EQ(pixels[y * 120 + x], expected) << x << "," << y;
  EXPECT_EQ(pixels[100 * 120 + 100], 0u);
  // A dirty rectangle away from the corner leaves it alone.
  pixels.assign(120 * 120, 0);
  QdGraphicsContext context(120, 120, 120 * 4, pixels.data(), true);
  group_->draw(&context, {0, 0, 50, 50}, false, false);
  EXPECT_EQ(pixels[90 * 120 + 90], 0u);
  // Without desktop colours the square stays as it was.
  gThemeStyle = QdHeadlessThemeStyleGet();
  EXPECT_EQ(Draw()[90 * 120 + 90], 0u);
}

TEST_F(ThemedGroup, TheStacksMenuBarGroupIsDrawnByTheThemeInPlaceOfItsBackground) {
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

TEST_F(ThemedGroup, TheMetalDecorationLetsTheThemeFillTheBackground) {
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

TEST_F(ThemedGroup, TheMetalDecorationLetsTheThemeFillTheCard) {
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

TEST_F(ThemedGroup, AThreeDBorderOfWidthTwoIsTheThemesGroupBox) {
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
