// Buttons drawn headless with the fixed test font, compared with golden images: check boxes,
// default push buttons and tab strips in each emulated look, and the label rules (label
// width, shadows, the embossed disabled text, a mnemonic on the second line, the accelerator
// text, a tab strip with no current tab). Also the shape and the redraw rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/controls/draw/button_draw.h"
#include "tests/engine/controls/golden_image.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

class ButtonDrawTest : public CardScriptTest {
 protected:
  void TearDown() override {
    gLookAndFeel = kQdLookWindows95;
    gModifierState = 0;
    CardScriptTest::TearDown();
  }

  // A button in the rectangle, named and styled, open for drawing.
  static void Setup(QdButton &button, QdRectangle rect, QdButtonStyle style, const char *name) {
    button.setNameFromCString(name);
    button.rect = rect;
    button.setStyle(style);
  }

  void Expect(const std::string &name, QdButton &button, int32_t width, int32_t height) {
    button.open();
    ExpectGoldenImage(name, width, height, [&](QdDrawContext *dc) {
      button.draw(dc, {0, 0, uint16_t(width), uint16_t(height)}, false, false);
    });
    button.close();
  }

  FixedTestFontScope font_;
};

struct Look {
  uint32_t code;
  const char *name;
};
constexpr Look kLooks[] = {
    {kQdLookMotif, "motif"}, {kQdLookMacintosh, "mac"}, {kQdLookWindows95, "win95"}};

TEST_F(ButtonDrawTest, EachLookDrawsCheckBoxesDefaultButtonsAndTabs) {
  for (const Look &look : kLooks) {
    gLookAndFeel = look.code;
    QdButton box;
    Setup(box, {4, 4, 80, 20}, kQdButtonStyleCheckBox, "Box");
    box.setCardHilite(0, true);
    Expect(std::string("checkbox_hilited_") + look.name, box, 90, 28);

    QdButton push;
    Setup(push, {8, 8, 72, 26}, kQdButtonStyleStandard, "OK");
    push.flags |= kQdObjectFlagThreeD;
    push.setDefault(true);
    Expect(std::string("default_push_") + look.name, push, 90, 42);

    QdButton tabs;
    Setup(tabs, {2, 2, 150, 60}, kQdButtonStyleMenu, "Tabs");
    tabs.menuMode = kQdButtonMenuTabbed;
    tabs.text = Utf8("One\nTwo\n(Off");
    tabs.menuHistory = 2;
    Expect(std::string("tabs_three_") + look.name, tabs, 156, 66);
  }
}

TEST_F(ButtonDrawTest, LabelRulesUnderWindows95) {
  gLookAndFeel = kQdLookWindows95;
  struct Case {
    const char *golden;
    std::function<void(QdButton &)> setup;
  } cases[] = {
      {"label_width_40",
       [](QdButton &b) {
         b.labelWidth = 40;
         b.setLabel(Utf8("Body"));
       }},
      {"shadow_minus_4",
       [](QdButton &b) {
         b.setStyle(kQdButtonStyleShadow);
         b.shadowOffset = -4;
       }},
      {"shadow_plus_4",
       [](QdButton &b) {
         b.setStyle(kQdButtonStyleShadow);
         b.shadowOffset = 4;
       }},
      {"disabled_push",
       [](QdButton &b) { b.flags |= kQdObjectFlagDisabled | kQdObjectFlagThreeD; }},
      {"mnemonic_second_line",
       [](QdButton &b) {
         b.setLabel(Utf8("Ab\nCdE"));
         b.mnemonic = 5;  // the "E": two characters of the first line come before it
         gModifierState = kQdModifierOption;
       }},
      {"accelerator_margin_10",
       [](QdButton &b) {
         b.acceleratorText = Utf8("F1");
         b.rightMargin = 10;
       }},
  };
  for (const Case &c : cases) {
    QdButton button;
    Setup(button, {4, 4, 100, 36}, kQdButtonStyleStandard, "Name");
    c.setup(button);
    Expect(c.golden, button, 110, 46);
    gModifierState = 0;
  }
  QdButton tabs;
  Setup(tabs, {2, 2, 150, 60}, kQdButtonStyleMenu, "Tabs");
  tabs.menuMode = kQdButtonMenuTabbed;
  tabs.text = Utf8("One\nTwo\nThree");
  tabs.menuHistory = 0;
  Expect("tabs_no_current", tabs, 156, 66);
}

TEST_F(ButtonDrawTest, ABareIconButtonWithoutAnImageCoversNothing) {
  QdButton button;
  Setup(button, {0, 0, 32, 32}, kQdButtonStyleTransparent, "Icon");
  button.flags &= ~kQdButtonFlagShowName;
  button.setIconId(kQdButtonIconNormal, 77);
  QdObjectShape shape;
  button.getShape(shape);
  EXPECT_EQ(shape.kind, 0u);
  button.flags |= kQdObjectFlagOpaque;
  button.getShape(shape);
  EXPECT_EQ(shape.kind, 3u);
}

// Under the Macintosh look an enabled radio button shows the radio image of its state; a
// disabled one keeps the grey outline.
TEST_F(ButtonDrawTest, MacintoshRadioButtonsShowTheRadioImageOfTheirState) {
  gLookAndFeel = kQdLookMacintosh;
  for (const bool on : {false, true}) {
    QdButton radio;
    Setup(radio, {4, 4, 80, 20}, kQdButtonStyleRadioButton, "Radio");
    radio.setCardHilite(0, on);
    Expect(on ? "radio_on_mac" : "radio_off_mac", radio, 90, 28);
  }
  ASSERT_NE(QdButtonGetRadioImage(true, true), nullptr);
  EXPECT_EQ(QdButtonGetRadioImage(true, true)->rect.width, 16);
  EXPECT_NE(QdButtonGetRadioImage(true, true), QdButtonGetRadioImage(true, false));
}

// A loaded native theme that draws the widget types it is given and records each request.
class RecordingTheme : public QdTheme {
 public:
  explicit RecordingTheme(std::vector<uint32_t> types) : types_(std::move(types)) {}
  bool isWidgetSupported(uint32_t type, const QdWidgetInfo *, const QdRectangle &) override {
    return std::find(types_.begin(), types_.end(), type) != types_.end();
  }
  bool drawWidget(QdThemePartSink *, const QdWidgetInfo &info, const QdRectangle &rect) override {
    drawn.push_back({info.type, info.state, rect});
    return true;
  }
  struct Drawn {
    uint32_t type, state;
    QdRectangle rect;
  };
  std::vector<Drawn> drawn;

 private:
  std::vector<uint32_t> types_;
};

// With a native theme the pieces it supports are its own: push buttons (with the default state),
// check boxes and radio marks; it paints the push button's background too. A type it does not
// support keeps the emulated look.
TEST_F(ButtonDrawTest, ANativeThemeDrawsThePiecesItSupports) {
  RecordingTheme theme({kQdButtonWidgetPushButton, kQdButtonWidgetCheckBox});
  QdTheme *saved = gTheme;
  gTheme = &theme;
  std::vector<uint32_t> pixels(60 * 40, 0xFFFFFFFFu);
  const auto draw = [&](QdButton &button) {
    button.open();
    QdGraphicsContext context(60, 40, 60 * 4, pixels.data(), true);
    button.draw(&context, {0, 0, 60, 40}, false, false);
    button.close();
  };
  QdButton push;
  Setup(push, {4, 4, 50, 24}, kQdButtonStyleStandard, "OK");
  push.flags |= kQdObjectFlagThreeD;
  push.setDefault(true);
  draw(push);
  ASSERT_EQ(theme.drawn.size(), 1u);
  EXPECT_EQ(theme.drawn[0].type, kQdButtonWidgetPushButton);
  EXPECT_NE(theme.drawn[0].state & kQdWidgetStateDefault, 0u);
  EXPECT_EQ(theme.drawn[0].rect.width, 50);
  EXPECT_EQ(pixels[12 * 60 + 8], 0xFFFFFFFFu) << "the theme paints the background";
  theme.drawn.clear();
  QdButton box;
  Setup(box, {4, 4, 50, 20}, kQdButtonStyleCheckBox, "Box");
  box.setCardHilite(0, true);
  box.flags |= kQdObjectFlagDisabled;
  draw(box);
  ASSERT_EQ(theme.drawn.size(), 1u);
  EXPECT_EQ(theme.drawn[0].type, kQdButtonWidgetCheckBox);
  EXPECT_EQ(theme.drawn[0].state, kQdWidgetStateDisabled | kQdWidgetStateHilited);
  EXPECT_EQ(theme.drawn[0].rect.width, 13);
  theme.drawn.clear();
  QdButton radio;
  Setup(radio, {4, 4, 50, 20}, kQdButtonStyleRadioButton, "Radio");
  draw(radio);
  EXPECT_TRUE(theme.drawn.empty()) << "no radio part: the emulated mark";
  gTheme = saved;
}

// A theme that draws menu parts and records the buttons it was asked to draw.
class MenuPartsTheme : public QdTheme {
 public:
  bool drawMenuBarItem(QdThemePartSink *, const QdRectangle &,
                       const QdThemeMenuButton &button) override {
    bar.push_back(button);
    return true;
  }
  bool drawPopupMenuItem(QdThemePartSink *, const QdRectangle &,
                         const QdThemeMenuButton &button) override {
    items.push_back(button);
    return true;
  }
  std::vector<QdThemeMenuButton> bar, items;
};

// Under a theme an item of a built menu is the theme's menu item, its check mark included, so
// the button draws no mark of its own; a pulldown outside the stack's menu-bar group is not a
// menu-bar item.
TEST_F(ButtonDrawTest, ANativeThemeDrawsMenuItemsWithTheirMarks) {
  MenuPartsTheme theme;
  QdTheme *saved = gTheme;
  gTheme = &theme;
  std::vector<uint32_t> pixels(60 * 40, 0xFFFFFFFFu);
  const auto draw = [&](QdButton &button) {
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    QdGraphicsContext context(60, 40, 60 * 4, pixels.data(), true);
    button.draw(&context, {0, 0, 60, 40}, false, false);
  };
  QdButton item;
  Setup(item, {0, 0, 60, 20}, kQdButtonStyleCheckBox, "");
  item.menuItemKind = 1;
  item.open();
  item.setCardHilite(0, true);
  item.state |= kQdButtonStateArmed;
  draw(item);
  item.close();
  ASSERT_EQ(theme.items.size(), 1u);
  EXPECT_EQ(theme.items[0].style, kQdMenuButtonCheckBox);
  EXPECT_TRUE(theme.items[0].hilited);
  EXPECT_TRUE(theme.items[0].armed);
  EXPECT_EQ(theme.items[0].item_kind, 1);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) {
    return p == 0xFFFFFFFFu;
  })) << "no mark or frame of the button's own";
  QdButton pulldown;
  Setup(pulldown, {0, 0, 60, 20}, kQdButtonStyleMenu, "File");
  pulldown.menuMode = kQdButtonMenuPulldown;
  pulldown.open();
  draw(pulldown);
  pulldown.close();
  EXPECT_TRUE(theme.bar.empty());
  EXPECT_EQ(theme.items.size(), 1u);
  gTheme = saved;
}

// A theme that knows tabs and panes draws the whole row: the pane just before the current
// tab, which is hilited and starts at the top, the others lower by metric 3; a "(" tab is
// disabled and the tab under the pointer hovered.
TEST_F(ButtonDrawTest, ANativeThemeDrawsTheTabRowOverItsPane) {
  struct TabTheme : RecordingTheme {
    TabTheme() : RecordingTheme({kQdButtonWidgetTabPane, kQdButtonWidgetTab}) {}
    int32_t getMetric(uint32_t index) override {
      return index == 0 ? -1 : index == 1 ? 12 : index == 2 ? 11 : index == 3 || index == 4 ? 2 : 0;
    }
  } theme;
  QdTheme *saved = gTheme;
  gTheme = &theme;
  QdButton tabs;
  Setup(tabs, {0, 0, 200, 60}, kQdButtonStyleMenu, "Tabs");
  tabs.menuMode = kQdButtonMenuTabbed;
  tabs.text = Utf8("One\n(Two\nThree");
  tabs.menuHistory = 3;
  tabs.flags |= kQdObjectFlagOpaque;
  tabs.open();
  tabs.mouseInside = true;
  tabs.lastMouseX = 10;
  tabs.lastMouseY = 5;
  gButtonHoverTab = 0;
  std::vector<uint32_t> pixels(200 * 60, 0xFFFFFFFFu);
  {
    QdGraphicsContext context(200, 60, 200 * 4, pixels.data(), true);
    tabs.draw(&context, {0, 0, 200, 60}, false, false);
  }
  gButtonHoverTab = -1;
  ASSERT_EQ(theme.drawn.size(), 4u);
  // Each tab is its text (6 pixels a character) plus metrics 2 and 1, overlapping by metric 0.
  const struct {
    uint32_t type, state;
    int16_t x, y;
    uint16_t width;
  } expected[] = {{kQdButtonWidgetTab, kQdWidgetStateMouseOver, 2, 2, 18 + 23},
                  {kQdButtonWidgetTab, kQdWidgetStateDisabled, 2 + 42, 2, 18 + 23},
                  {kQdButtonWidgetTabPane, 0, 0, 16, 199},
                  {kQdButtonWidgetTab, kQdWidgetStateHilited, 2 + 84, 0, 30 + 23}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(theme.drawn[i].type, expected[i].type) << i;
    EXPECT_EQ(theme.drawn[i].state, expected[i].state) << i;
    EXPECT_EQ(theme.drawn[i].rect.x, expected[i].x) << i;
    EXPECT_EQ(theme.drawn[i].rect.y, expected[i].y) << i;
    EXPECT_EQ(theme.drawn[i].rect.width, expected[i].width) << i;
  }
  EXPECT_EQ(pixels[40 * 200 + 100], 0xFFFFFFFFu) << "the pane is the theme's, not filled";
  tabs.close();
  gTheme = saved;
}

}  // namespace
