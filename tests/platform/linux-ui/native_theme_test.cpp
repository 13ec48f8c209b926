// The native theme over the headless style: the widget table, scrollbar and slider layouts
// and hit tests as tables, the parts composites and menus are drawn with, the theme's fixed
// answers, and a flat part rendered into a context.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the parts a theme draws, in order.
struct RecordingSink : QdThemePartSink {
  // Both vectors grow together, so kinds[i] belongs to parts[i].
  std::vector<QdThemePart> parts;
  std::vector<uint32_t> kinds;
  void drawThemePart(uint32_t kind, const QdThemePart &part) override {
    kinds.push_back(kind);
    parts.push_back(part);
  }
};

// The casts allow plain int arguments inside braces, where narrowing is an error. They do not
// check the range: a width of -1 would become 65535.
QdRectangle R(int x, int y, int width, int height) {
  return {int16_t(x), int16_t(y), uint16_t(width), uint16_t(height)};
}

bool Same(const QdRectangle &a, const QdRectangle &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string Text(const QdRectangle &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// Builds the info for widgets that take scrollbar values: bars, spinners, sliders and progress
// bars. Null values give the data kind for none.
QdWidgetInfo Bar(uint32_t type, bool vertical, const QdScrollbarValues *values,
                 uint32_t state = 0) {
  QdWidgetInfo info;
  info.type = type;
  info.state = state;
  info.attributes = vertical ? kQdWidgetAttributeVertical : 0;
  info.data_kind = values != nullptr ? kQdWidgetDataScrollbar : kQdWidgetDataNone;
  // Only the pointer is kept, so the values must live as long as the info is used.
  info.data = values;
  return info;
}

class NativeThemeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(theme_.load()); }
  void TearDown() override { theme_.unload(); }
  // The theme is given this flag's address, so a test can switch between proportional and fixed
  // thumbs after loading. It is declared before theme_ because members are initialized in that
  // order.
  bool proportional_ = true;
  QdNativeTheme theme_{QdHeadlessThemeStyleGet(), &proportional_};
};

TEST(ThemeWidgetsTest, PartAndStateTable) {
  constexpr uint32_t D = kQdWidgetStateDisabled, P = kQdWidgetStatePressed,
                     H = kQdWidgetStateHilited, O = kQdWidgetStateMouseOver,
                     F = kQdWidgetStateFocused, X = kQdWidgetStateControlOver;
  // Each row gives a widget type, its state bits and the part asked for, then the theme's part and
  // state. Disabled wins over hilited: a check box with both gets state 8, and a tab with both
  // gets part 4, state 4. The part asked for is 0 except for the spin part, where 12 gives part 2.
  // A whole scrollbar is known but answers part 0, state 0.
  struct Case {
    uint32_t type, state, part_asked, part, theme_state;
  } cases[] = {
      {kQdWidgetCheckBox, D | H, 0, 3, 8},
      {kQdWidgetCheckBox, P | O | H, 0, 3, 7},
      {kQdWidgetRadioButton, O, 0, 2, 2},
      // A pressed push button with the mouse outside looks normal.
      {kQdWidgetPushButton, P, 0, 1, 1},
      {kQdWidgetPushButton, P | O, 0, 1, 3},
      {kQdWidgetPushButton, kQdWidgetStateDefault, 0, 1, 5},
      {kQdWidgetTextField, kQdWidgetStateReadOnly | F, 0, 1, 6},
      {kQdWidgetTab, H, 0, 5, 3},
      {kQdWidgetTab, H | D, 0, 4, 4},
      {kQdWidgetScrollbarArrowDown, P | O, 0, 1, 7},
      {kQdWidgetScrollbarArrowRight, X, 0, 1, 20},
      {kQdWidgetScrollbarThumbHorizontal, X, 0, 2, 5},
      {kQdWidgetSpinUp, X, 0, 1, 5},
      {kQdWidgetSliderThumbVertical, D, 0, 8, 5},
      {kQdWidgetProgressChunkVertical, D, 0, 4, 4},
      {kQdWidgetGroupBox + 1, 0, 0, 4, 1},
      {kQdWidgetSpinPart, O, 12, 2, 2},
      {kQdWidgetScrollbar, D, 0, 0, 0},
  };
  for (const Case &c : cases) {
    QdWidgetInfo info;
    info.type = c.type;
    info.state = c.state;
    info.part = c.part_asked;
    // No row expects 99, so an output that the call leaves unset fails the comparison.
    uint32_t part = 99, state = 99;
    ASSERT_TRUE(QdThemeGetPartAndState(info, &part, &state)) << "type " << c.type;
    EXPECT_EQ(part, c.part) << "type " << c.type;
    EXPECT_EQ(state, c.theme_state) << "type " << c.type;
  }
  // Types the theme knows no part of are neither drawn nor sized.
  for (uint32_t type : {4u, 13u, 35u, 40u, 55u, 60u, 62u}) {
    // The outputs stay uninitialized and are not read, since the call answers false.
    QdWidgetInfo info;
    info.type = type;
    uint32_t part, state;
    EXPECT_FALSE(QdThemeGetPartAndState(info, &part, &state)) << "type " << type;
  }
}

// The values are least, current, greatest and thumb size. In a bar 100 long the arrows take 16
// each and leave a track of 68. A thumb of 50 in a range of 100 is 68 * 50 / 100 = 34 long and has
// 34 left to move. At value 50, the last position (100 - 50), it starts at 16 + 34 = 50.
TEST_F(NativeThemeTest, ScrollbarLayoutTable) {
  // The headless thumb is at least 16 long.
  const QdScrollbarValues half = {0, 0, 100, 50}, middle = {0, 50, 100, 50},
                          no_thumb = {0, 50, 100, 0}, empty_range = {0, 0, 0, 10},
                          full = {0, 0, 10, 10};
  // The five expected rectangles are parts 2 to 6 in this order. An empty one means that the part
  // is missing. Where there is no thumb, the whole track between the arrows counts as the part
  // before it.
  struct Case {
    const char *name;
    QdWidgetInfo info;
    QdRectangle rect;
    bool proportional;
    QdRectangle arrow_first, arrow_last, before, after, thumb;
  } cases[] = {
      {"short horizontal",
       Bar(kQdWidgetScrollbar, false, &half),
       R(0, 0, 30, 20),
       true,
       R(15, 0, 15, 20),
       R(0, 0, 15, 20),
       {},
       {},
       {}},
      {"proportional at the start",
       Bar(kQdWidgetScrollbar, true, &half),
       R(0, 0, 16, 100),
       true,
       R(0, 0, 16, 16),
       R(0, 84, 16, 16),
       {},
       R(0, 50, 16, 34),
       R(0, 16, 16, 34)},
      {"proportional in the middle",
       Bar(kQdWidgetScrollbar, true, &middle),
       R(0, 0, 16, 100),
       true,
       R(0, 0, 16, 16),
       R(0, 84, 16, 16),
       R(0, 16, 16, 34),
       {},
       R(0, 50, 16, 34)},
      {"thumb size 0 gives the least thumb", Bar(kQdWidgetScrollbar, true, &no_thumb),
       R(0, 0, 16, 100), true, R(0, 0, 16, 16), R(0, 84, 16, 16), R(0, 16, 16, 26),
       R(0, 58, 16, 26), R(0, 42, 16, 16)},
      {"fixed thumbs",
       Bar(kQdWidgetScrollbar, false, &middle),
       R(10, 5, 100, 16),
       false,
       R(10, 5, 16, 16),
       R(94, 5, 16, 16),
       R(26, 5, 52, 16),
       {},
       R(78, 5, 16, 16)},
      {"a range of 0 has no thumb",
       Bar(kQdWidgetScrollbar, true, &empty_range),
       R(0, 0, 16, 100),
       true,
       R(0, 0, 16, 16),
       R(0, 84, 16, 16),
       R(0, 16, 16, 68),
       {},
       {}},
      {"disabled has no thumb",
       Bar(kQdWidgetScrollbar, true, &middle, kQdWidgetStateDisabled),
       R(0, 0, 16, 100),
       true,
       R(0, 0, 16, 16),
       R(0, 84, 16, 16),
       R(0, 16, 16, 68),
       {},
       {}},
      {"a track shorter than the thumb",
       Bar(kQdWidgetScrollbar, true, &half),
       R(0, 0, 16, 40),
       true,
       R(0, 0, 16, 16),
       R(0, 24, 16, 16),
       R(0, 16, 16, 8),
       {},
       {}},
      // A thumb as large as its range does not move: no division by nothing.
      {"a thumb as large as the range",
       Bar(kQdWidgetScrollbar, true, &full),
       R(0, 0, 16, 100),
       false,
       R(0, 0, 16, 16),
       R(0, 84, 16, 16),
       {},
       R(0, 32, 16, 52),
       R(0, 16, 16, 16)},
      {"a spinner has no thumb",
       Bar(kQdWidgetSpinner, true, nullptr),
       R(0, 0, 16, 100),
       true,
       R(0, 0, 16, 16),
       R(0, 84, 16, 16),
       R(0, 16, 16, 68),
       {},
       {}},
  };
  for (const Case &c : cases) {
    // The theme reads the flag through its pointer, so it must be set before the layout. With
    // fixed thumbs the thumb is 16 long whatever its size value: a track of 68 leaves 52 to move,
    // so at the end it starts at 26 + 52 = 78.
    proportional_ = c.proportional;
    QdWidgetLayout layout;
    ASSERT_TRUE(theme_.layoutWidget(c.info, c.rect, &layout)) << c.name;
    const QdRectangle expected[] = {c.arrow_first, c.arrow_last, c.before, c.after, c.thumb};
    // Part numbers start at 2 here, so part 2 is compared with expected[0] and part 6 with
    // expected[4].
    for (uint32_t part = 2; part <= 6; ++part) {
      EXPECT_TRUE(Same(layout.part(part), expected[part - 2]))
          << c.name << ": part " << part << " is " << Text(layout.part(part));
      // The layout query answers the same rectangles.
      QdWidgetInfo asked = c.info;
      asked.part = part;
      QdRectangle rect;
      // A spinner's rectangles are checked through layoutWidget alone.
      if (c.info.type == kQdWidgetSpinner) continue;
      ASSERT_TRUE(theme_.getWidgetRect(asked, kQdWidgetRectLayout, c.rect, &rect));
      EXPECT_TRUE(Same(rect, expected[part - 2])) << c.name << ": asked part " << part;
    }
  }
}

// A rectangle holds its left and top edges but not its right and bottom ones. The long bar's thumb
// covers y 50 to 84, so y 83 is still the thumb and y 84 is the last arrow. Likewise x 16 is
// outside a bar 16 wide, and x 30 is outside a button that starts at 10 and is 20 wide. Outside
// answers 0, and a push button is part 1 throughout.
TEST_F(NativeThemeTest, HitTestTable) {
  const QdScrollbarValues middle = {0, 50, 100, 50};
  const QdWidgetInfo short_bar = Bar(kQdWidgetScrollbar, false, &middle);
  const QdWidgetInfo long_bar = Bar(kQdWidgetScrollbar, true, &middle);
  QdWidgetInfo button;
  button.type = kQdWidgetPushButton;
  struct Case {
    const QdWidgetInfo *info;
    QdRectangle rect;
    int x, y;
    uint32_t part;
  } cases[] = {
      // A short bar's left half is its first arrow.
      {&short_bar, R(0, 0, 30, 20), 3, 10, 2},  {&short_bar, R(0, 0, 30, 20), 20, 10, 3},
      {&short_bar, R(0, 0, 30, 20), 31, 10, 0}, {&long_bar, R(0, 0, 16, 100), 8, 2, 2},
      {&long_bar, R(0, 0, 16, 100), 8, 30, 4},  {&long_bar, R(0, 0, 16, 100), 8, 50, 6},
      {&long_bar, R(0, 0, 16, 100), 8, 83, 6},  {&long_bar, R(0, 0, 16, 100), 8, 84, 3},
      {&long_bar, R(0, 0, 16, 100), 16, 50, 0}, {&button, R(10, 10, 20, 20), 15, 15, 1},
      {&button, R(10, 10, 20, 20), 30, 15, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(theme_.hitTestWidget(*c.info, c.x, c.y, c.rect), c.part)
        << "at " << c.x << "," << c.y << " of " << Text(c.rect);
  // A bar's tracks past its thumb: part 5.
  const QdScrollbarValues start = {0, 0, 100, 50};
  // At value 0 the thumb covers y 16 to 50, so y 60 falls in the track between it and the last
  // arrow at 84.
  EXPECT_EQ(theme_.hitTestWidget(Bar(kQdWidgetScrollbar, true, &start), 8, 60, R(0, 0, 16, 100)),
            5u);
}

TEST_F(NativeThemeTest, SliderLayout) {
  // The headless horizontal thumb is 11 long and 21 thick.
  const QdScrollbarValues value = {0, 50, 100, 0};
  QdWidgetLayout layout;
  // The thumb has 111 - 11 = 100 to move, so value 50 of 0 to 100 puts it at x 50. Across the
  // slider it is centred: (25 - 21) / 2 = 2.
  ASSERT_TRUE(theme_.layoutWidget(Bar(kQdWidgetSlider, false, &value), R(0, 0, 111, 25), &layout));
  EXPECT_EQ(Text(layout.part(6)), "50,2,11,21");
  // The tracks take the slider's full height of 25, not the thumb's 21, and meet the thumb at x 50
  // and x 61.
  EXPECT_EQ(Text(layout.part(4)), "0,0,50,25");
  EXPECT_EQ(Text(layout.part(5)), "61,0,50,25");
  EXPECT_EQ(theme_.hitTestWidget(Bar(kQdWidgetSlider, false, &value), 55, 10, R(0, 0, 111, 25)),
            6u);
  // Without values a slider has no layout.
  EXPECT_FALSE(
      theme_.layoutWidget(Bar(kQdWidgetSlider, false, nullptr), R(0, 0, 111, 25), &layout));
}

// Inside a border of one pixel the button is a square as high as what remains, 22 - 2 = 20, and
// ends at the right border: 100 - 1 - 20 = 79.
TEST_F(NativeThemeTest, ComboBoxRectangles) {
  QdWidgetInfo info;
  info.type = kQdWidgetComboBox;
  QdRectangle rect;
  info.part = kQdWidgetPartButton;
  ASSERT_TRUE(theme_.getWidgetRect(info, kQdWidgetRectLayout, R(0, 0, 100, 22), &rect));
  EXPECT_EQ(Text(rect), "79,1,20,20");
  info.part = kQdWidgetPartField;
  ASSERT_TRUE(theme_.getWidgetRect(info, kQdWidgetRectLayout, R(0, 0, 100, 22), &rect));
  // The combo box's own field part is the whole rectangle, with the button's area included.
  EXPECT_EQ(Text(rect), "0,0,100,22");
  info.type = kQdWidgetComboBoxField;
  ASSERT_TRUE(theme_.getWidgetRect(info, kQdWidgetRectContent, R(0, 0, 100, 22), &rect));
  // The field's content stops where the button starts: 1 + 78 = 79.
  EXPECT_EQ(Text(rect), "1,1,78,20");
  // A combo box field has no thumb, so the query fails instead of answering an empty rectangle.
  info.part = kQdWidgetPartThumb;
  EXPECT_FALSE(theme_.getWidgetRect(info, kQdWidgetRectLayout, R(0, 0, 100, 22), &rect));
}

TEST_F(NativeThemeTest, DrawnParts) {
  RecordingSink sink;
  QdWidgetInfo check;
  check.type = kQdWidgetCheckBox;
  // The same state bits as the first row of the part and state table, so the drawn part must agree
  // with it: part 3, state 8.
  check.state = kQdWidgetStateDisabled | kQdWidgetStateHilited;
  ASSERT_TRUE(theme_.drawWidget(&sink, check, R(0, 0, 13, 13)));
  ASSERT_EQ(sink.parts.size(), 1u);
  EXPECT_EQ(sink.parts[0].theme_class, kQdThemeClassButton);
  EXPECT_EQ(sink.parts[0].part, 3u);
  EXPECT_EQ(sink.parts[0].state, 8u);
  EXPECT_EQ(sink.kinds[0], kQdThemeDrawWidget);

  // A group box leaves out its label's gap.
  sink = {};
  QdWidgetInfo box;
  box.type = kQdWidgetGroupBox;
  // The gap starts at y 0, above the box's top at y 4, and reaches the part as given, not cut to
  // the box. The info keeps its address, so it must outlive the drawing.
  const QdRectangle gap = R(10, 0, 40, 12);
  box.data_kind = kQdWidgetDataRectangle;
  box.data = &gap;
  ASSERT_TRUE(theme_.drawWidget(&sink, box, R(0, 4, 100, 50)));
  ASSERT_EQ(sink.parts.size(), 1u);
  EXPECT_TRUE(sink.parts[0].has_excluded);
  EXPECT_TRUE(Same(sink.parts[0].excluded, gap));

  // Types without a part draw nothing.
  QdWidgetInfo unknown;
  unknown.type = 4;
  EXPECT_FALSE(theme_.drawWidget(&sink, unknown, R(0, 0, 10, 10)));
  // A scrollbar needs its values.
  EXPECT_FALSE(theme_.drawWidget(&sink, Bar(kQdWidgetScrollbar, true, nullptr), R(0, 0, 16, 90)));
}

TEST_F(NativeThemeTest, ScrollbarsDrawTheirParts) {
  const QdScrollbarValues middle = {0, 50, 100, 50};
  RecordingSink sink;
  // The pressed state goes to the part named in bar.part; the other parts are drawn as not
  // pressed.
  QdWidgetInfo bar = Bar(kQdWidgetScrollbar, true, &middle, kQdWidgetStatePressed);
  bar.part = kQdWidgetPartThumb;
  ASSERT_TRUE(theme_.drawWidget(&sink, bar, R(0, 0, 16, 100)));
  // Arrow, track (empty before the thumb at the end, so left out), thumb, its gripper, the last
  // arrow; only the pressed thumb has the pressed state.
  std::vector<uint32_t> parts, states;
  for (const QdThemePart &part : sink.parts)
    parts.push_back(part.part), states.push_back(part.state);
  // These are the theme's part numbers, not the layout's 2 to 6: the thumb is part 6 in the layout
  // and part 3 here.
  EXPECT_EQ(parts, (std::vector<uint32_t>{1, 7, 3, 9, 1}));
  EXPECT_EQ(states, (std::vector<uint32_t>{1, 1, 3, 3, 5}));
  // The thumb has the same place as in the layout table, at the end of its track.
  EXPECT_EQ(Text(sink.parts[2].rect), "0,50,16,34");
  // The gripper is 8 x 8, centred in the 16 x 34 thumb: (16 - 8) / 2 = 4 across and 50 + (34 - 8)
  // / 2 = 63 down.
  EXPECT_EQ(Text(sink.parts[3].rect), "4,63,8,8");

  // A short bar is two spin arrows.
  sink = {};
  ASSERT_TRUE(theme_.drawWidget(&sink, Bar(kQdWidgetScrollbar, false, &middle), R(0, 0, 30, 20)));
  ASSERT_EQ(sink.parts.size(), 2u);
  EXPECT_EQ(sink.parts[0].theme_class, kQdThemeClassSpinPart);
  EXPECT_EQ(sink.parts[0].part, 4u);
  // Two full arrows do not fit in a length of 30, so each gets half of it, 15.
  EXPECT_EQ(Text(sink.parts[0].rect), "0,0,15,20");
  EXPECT_EQ(sink.parts[1].part, 3u);
}

TEST_F(NativeThemeTest, ProgressFromFiftyToAHundredAtSeventyFiveIsHalfFilled) {
  // The least value is not 0, so the filled share must be counted from it: (75 - 50) / (100 - 50)
  // is a half, where 75 / 100 would give three quarters.
  const QdScrollbarValues values = {50, 75, 100, 0};
  RecordingSink sink;
  ASSERT_TRUE(theme_.drawWidget(&sink, Bar(kQdWidgetProgress, false, &values), R(0, 0, 102, 20)));
  ASSERT_EQ(sink.parts.size(), 2u);
  EXPECT_EQ(sink.parts[1].part, 3u);
  // The headless content is inside a one-pixel border.
  EXPECT_EQ(Text(sink.parts[1].rect), "1,1,50,18");
}

TEST_F(NativeThemeTest, MenuParts) {
  RecordingSink sink;
  // The background comes as three parts, one over the other: the whole menu, its inside, and a
  // strip along the left.
  ASSERT_TRUE(theme_.drawPopupMenuBackground(&sink, R(0, 0, 200, 100), R(0, 0, 200, 100), true));
  ASSERT_EQ(sink.parts.size(), 3u);
  // The inside lies 3 from each edge: 200 - 6 = 194 and 100 - 6 = 94. The strip starts at the same
  // corner and is 28 wide.
  EXPECT_EQ(Text(sink.parts[1].rect), "3,3,194,94");
  EXPECT_EQ(Text(sink.parts[2].rect), "3,3,28,94");
  EXPECT_EQ(sink.kinds[2], kQdThemeDrawMenu);

  sink = {};
  QdThemeMenuButton item;
  item.rect = R(0, 20, 150, 20);
  // A hilited, armed and disabled check item gives three parts: the item, the background of its
  // check and the check itself. Being disabled shows in the states even with the hilite on.
  item.style = kQdMenuButtonCheckBox;
  item.hilited = true;
  item.armed = true;
  item.disabled = true;
  ASSERT_TRUE(theme_.drawPopupMenuItem(&sink, item.rect, item));
  ASSERT_EQ(sink.parts.size(), 3u);
  EXPECT_EQ(sink.parts[0].part, kQdMenuPartPopupItem);
  EXPECT_EQ(sink.parts[0].state, 4u);
  EXPECT_EQ(sink.parts[1].part, kQdMenuPartCheckBackground);
  // The check's background takes 22 at the item's left and the item's full height.
  EXPECT_EQ(Text(sink.parts[1].rect), "0,20,22,20");
  EXPECT_EQ(sink.parts[2].state, 2u);

  sink = {};
  // Clears the hilite, armed and disabled flags of the item before, and its rect with them, so the
  // rect is set again.
  item = {};
  item.rect = R(0, 20, 150, 20);
  item.style = kQdMenuButtonMenu;
  item.menu_mode = kQdMenuModeCascade;
  ASSERT_TRUE(theme_.drawPopupMenuItem(&sink, item.rect, item));
  ASSERT_EQ(sink.parts.size(), 2u);
  EXPECT_EQ(sink.parts[1].part, kQdMenuPartSubmenuArrow);
  // The arrow is 17 wide at the item's right end: 150 - 17 = 133.
  EXPECT_EQ(Text(sink.parts[1].rect), "133,20,17,20");

  sink = {};
  // One item drawn through two calls: the menu bar gives it state 6 for armed and disabled, while
  // the popup menu draws this kind as a separator.
  item.item_kind = 2;
  item.armed = true;
  item.disabled = true;
  ASSERT_TRUE(theme_.drawMenuBarItem(&sink, item.rect, item));
  EXPECT_EQ(sink.parts[0].state, 6u);
  // Emptied again, or parts[0] would still be the menu bar's.
  sink = {};
  ASSERT_TRUE(theme_.drawPopupMenuItem(&sink, item.rect, item));
  EXPECT_EQ(sink.parts[0].part, kQdMenuPartSeparator);
}

TEST_F(NativeThemeTest, FixedAnswers) {
  const struct {
    uint32_t index;
    int32_t value;
  } metrics[] = {{0, -1}, {5, -1}, {1, 12}, {2, 11}, {3, 2}, {4, 2}, {12, 20}, {7, 0}};
  for (const auto &m : metrics) EXPECT_EQ(theme_.getMetric(m.index), m.value) << m.index;
  EXPECT_EQ(theme_.getThemeId(), 6);
  EXPECT_EQ(theme_.getThemeFamily(), kQdLookWindows95);
  // Written as a plain number rather than a sizeof, so a change in the reported size shows up
  // here.
  EXPECT_EQ(theme_.getWidgetInfoSize(), 48u);
  EXPECT_TRUE(theme_.getThemePropBool(0));
  EXPECT_FALSE(theme_.getThemePropBool(1));

  // Without desktop colours the menu colours are the fallbacks.
  QdWidgetInfo menu;
  menu.type = kQdWidgetMenu;
  // Starts with text that is no colour, so the first check proves that the call wrote its answer.
  std::string color = "kept";
  theme_.getObjectThemeColor(menu, 3, &color);
  EXPECT_EQ(color, "155,155,155");
  theme_.getObjectThemeColor(menu, 0, &color);
  EXPECT_EQ(color, "0,0,0");
  theme_.getObjectThemeColor(menu, 4, &color);
  EXPECT_EQ(color, "0,0,0");
  QdWidgetInfo other;
  other.type = kQdWidgetPushButton;
  theme_.getObjectThemeColor(other, 0, &color);
  EXPECT_EQ(color, "");

  // The base theme answers no to everything.
  QdTheme base;
  EXPECT_FALSE(base.load());
  EXPECT_EQ(base.getThemeFamily(), 0);
  // The base draws nothing and answers false, so even a null sink is accepted.
  EXPECT_FALSE(base.drawWidget(nullptr, menu, R(0, 0, 1, 1)));
  EXPECT_EQ(base.hitTestWidget(menu, 0, 0, R(0, 0, 1, 1)), 0u);
}

// The control queries are free functions, so this test loads no theme. Each one reports through
// its result whether it has an answer.
TEST(ThemeDefaultsTest, HeadlessHasNoDesktopColoursAndTheDefaultFace) {
  QdColor color;
  EXPECT_FALSE(QdThemeGetControlColor(kQdControlTypeButton, 0, 0, kQdControlColorText, &color));
  std::string face;
  uint16_t size = 0;
  ASSERT_TRUE(QdThemeGetControlFont(kQdControlTypeMenu, 0, -1, 0, &face, &size));
  EXPECT_EQ(face, "Sans");
  EXPECT_EQ(size, 12);
  // The same control type as above with other arguments has no font, so a caller must look at the
  // result before it uses the face or the size.
  EXPECT_FALSE(QdThemeGetControlFont(kQdControlTypeMenu, 0, 0, 1, &face, &size));
  int32_t value = 0;
  // Index 2 has an answer and index 1 below has none, although both ask about the same button.
  EXPECT_TRUE(QdThemeGetControlInteger(kQdControlTypeButton, 0, 0, 2, &value));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(QdThemeGetControlInteger(kQdControlTypeButton, 0, 0, 1, &value));
}

TEST_F(NativeThemeTest, HeadlessPartsReachThePixels) {
  QdGContextRef ctx = nullptr;
  ASSERT_TRUE(QdGContextCreate(20, 20, true, &ctx));
  QdThemePart part;
  part.theme_class = kQdThemeClassButton;
  // The part table gives part 3 for a check box, so this draws a whole check box into the bitmap.
  part.part = 3;
  part.state = 5;
  // The box covers pixels 2 to 14 both ways, so 8,8 is its centre, where the mark is.
  part.rect = part.clip = R(2, 2, 13, 13);
  ASSERT_TRUE(theme_.renderPart(ctx, part));
  const uint8_t *pixels = static_cast<const uint8_t *>(QdGContextGetPixelPtr(ctx));
  const uint32_t stride = QdGContextGetStride(ctx);
  auto pixel = [&](int x, int y) {
    // The row offset is in bytes because a row may be longer than its pixels; each pixel takes 4
    // bytes.
    return *reinterpret_cast<const uint32_t *>(pixels + y * stride + x * 4);
  };
  // A new context is fully transparent, and a pixel outside the part must stay so.
  EXPECT_EQ(pixel(0, 0), 0u);
  // The dark border, the grey face and the checked mark.
  EXPECT_EQ(pixel(2, 8), 0xFF404040u);
  EXPECT_EQ(pixel(3, 8), 0xFFC0C0C0u);
  EXPECT_EQ(pixel(8, 8), 0xFF404040u);
  QdGContextRelease(ctx);
}

TEST_F(NativeThemeTest, PartsFollowTheContextTransform) {
  constexpr uint32_t kEdge = 0xFF404040u, kFace = 0xFFC0C0C0u;
  // A device pixel and the exact colour expected there; 0 means that nothing was painted.
  struct Probe {
    int x, y;
    uint32_t pixel;
  };
  // The rect and clip are in user space, the probes in device pixels. The half-pixel rect runs
  // from 2.5 to 14.5 across, so it covers pixels 2 to 14, with its edges on 2 and 14. Clipped to
  // 2.5 to 8.5 it stops after pixel 8, which is still face since the edge itself is cut off.
  // Scaled by two, 2 to 8 becomes 4 to 16, with edges on 4 and 15. In the rotated case the probe
  // at 12,9 is the middle of the unturned rect, which must stay empty.
  struct Case {
    const char *name;
    QdGAffineTransform transform;
    QdRectangle rect, clip;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // Moved by half a pixel: the part covers the device pixels it touches, edges sharp.
      {"half pixel",
       {1, 0, 0, 1, 0.5f, 0.5f},
       R(2, 2, 12, 10),
       R(2, 2, 12, 10),
       {{1, 6, 0}, {2, 6, kEdge}, {3, 6, kFace}, {14, 6, kEdge}, {15, 6, 0}, {8, 12, kEdge}}},
      // Clipped: the bitmap stops at the device clip.
      {"clipped",
       {1, 0, 0, 1, 0.5f, 0.5f},
       R(2, 2, 12, 10),
       R(2, 2, 6, 10),
       {{2, 6, kEdge}, {8, 6, kFace}, {9, 6, 0}}},
      // Scaled: painted at the device size, so the border stays one pixel wide.
      {"scaled", {2, 0, 0, 2, 0, 0}, R(2, 2, 6, 5), R(2, 2, 6, 5),
       {{3, 8, 0}, {4, 8, kEdge}, {5, 8, kFace}, {15, 8, kEdge}, {16, 8, 0}}},
      // Turned a quarter: painted at its own size and turned with the context, so the top
      // edge (user y = 4) becomes device column 35 and the left edge (x = 2) row 2.
      {"rotated",
       {0, 1, -1, 0, 40, 0},
       R(2, 4, 20, 10),
       R(2, 4, 20, 10),
       {{35, 12, kEdge}, {34, 12, kFace}, {36, 12, 0}, {31, 2, kEdge}, {31, 1, 0}, {31, 12, kFace},
        {12, 9, 0}}},
  };
  for (const Case &c : cases) {
    QdGContextRef ctx = nullptr;
    // Each case gets a new context, since transforms add up and old pixels would spoil the probes
    // for empty places.
    ASSERT_TRUE(QdGContextCreate(40, 40, true, &ctx));
    // The transform must be in the context before the part is rendered, because it decides the
    // size and place at which the part is painted.
    QdGContextConcatCTM(ctx, c.transform);
    QdThemePart part;
    part.theme_class = kQdThemeClassButton;
    part.part = 1;
    // Part 1, state 1 is a normal push button in the part table; it has an edge and a plain face,
    // so a probe tells the two apart.
    part.state = 1;
    part.rect = c.rect;
    part.clip = c.clip;
    ASSERT_TRUE(theme_.renderPart(ctx, part)) << c.name;
    const uint8_t *pixels = static_cast<const uint8_t *>(QdGContextGetPixelPtr(ctx));
    const uint32_t stride = QdGContextGetStride(ctx);
    for (const Probe &probe : c.probes)
      EXPECT_EQ(*reinterpret_cast<const uint32_t *>(pixels + probe.y * stride + probe.x * 4),
                probe.pixel)
          << c.name << " at " << probe.x << "," << probe.y;
    QdGContextRelease(ctx);
  }
}

}  // namespace
