// The tooltip window, headless: the delay before a control's tip shows, the display time
// after which it closes, a press or a key closing it, the pointer left or the text gone, a
// delay of 0, the size and place of a tip of one or more lines in its font, its pixels with
// and without a theme to draw its background, and the engine handing it its timers.
#include <math.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "engine/stack/stack_view.h"
#include "graphics/graphics.h"
#include "platform/linux-ui/linux_ui.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

// The timers pending for the tooltip, as "message delay"; a new one replaces a pending one of
// the same name, as the screen's list does.
class TipScreen : public QdScreenServices {
 public:
  void scheduleMessage(QdObject *object, QdNameRef message, uint32_t delay) override {
    if (object != gTooltipStack) return;
    const std::string name = ::Utf8(QdNameGetString(message));
    std::erase_if(scheduled,
                  [&](const std::string &entry) { return entry.starts_with(name + " "); });
    scheduled.push_back(name + " " + std::to_string(delay));
  }
  void cancelPendingMessage(QdObject *object, QdNameRef, QdParameter *) override {
    if (object == gTooltipStack) scheduled.clear();
  }
  std::vector<std::string> scheduled;
};

class TipEvents : public QdStackEventServices {
 public:
  uint32_t getTooltipDelay() override { return delay; }
  uint32_t delay = 500;
};

class TooltipStackTest : public EventFixture {
 protected:
  // The tip's text is measured and drawn by the graphics library's platform text.
  static void SetUpTestSuite() {
    EventFixture::SetUpTestSuite();
    ASSERT_TRUE(QdGInitialize());
  }
  static void TearDownTestSuite() {
    QdGFinalize();
    EventFixture::TearDownTestSuite();
  }
  void SetUp() override {
    saved_screen_ = gScreenServices;
    saved_theme_ = gTheme;
    gScreenServices = &screen_;
    // Without a native look the tip draws its own background and border.
    gTheme = nullptr;
    EventFixture::SetUp();
    gStackEventServices = &events_;
    a_->tooltip = ::Text("Save");
    stack_->takeKeyFocus();
    ASSERT_NE(gTooltipStack, nullptr);
  }
  void TearDown() override {
    EventFixture::TearDown();
    gScreenServices = saved_screen_;
    gTheme = saved_theme_;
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

  // The width of a line in the tip's font, as the graphics library measures it.
  static float LineWidth(const std::u16string &line) {
    const QdTooltipFont &font = gTooltipStack->getFont();
    const QdGFontDescriptor face = {font.family.c_str(), 400, false, false, float(font.size)};
    const QdGFont graphics = {&face, font.size, 0, float(font.ascent), float(font.descent),
                              0,     false};
    return QdGContextMeasurePlatformText(nullptr, line.data(), uint32_t(line.size() * 2), graphics,
                                         QdGAffineTransformMakeIdentity());
  }
  // The tip's window as drawn, row by row.
  uint32_t Pixel(int32_t x, int32_t y) {
    QdStackView *view = gTooltipStack->view;
    return view->pixels[size_t(y) * view->width + size_t(x)];
  }
  void Draw() {
    gTooltipStack->redrawAll();
    ASSERT_TRUE(gTooltipStack->updateView());
    ASSERT_EQ(gTooltipStack->view->width, gTooltipStack->rect.width);
    ASSERT_EQ(gTooltipStack->view->height, gTooltipStack->rect.height);
  }

  TipScreen screen_;
  TipEvents events_;
  QdScreenServices *saved_screen_ = nullptr;
  QdTheme *saved_theme_ = nullptr;
};

TEST_F(TooltipStackTest, ShowsAfterTheDelayAndClosesAfterTheDisplayTime) {
  ShowTipOverA();
  EXPECT_TRUE(gTooltipStack->isShown());
  EXPECT_EQ(gTooltipStack->getMode(), kQdStackModeTooltip);
  EXPECT_EQ(::Utf8(gTooltipStack->getTip()), "Save");
  // Under the pointer's 16-pixel box, as wide as the text plus 8, one line of ascent, descent
  // and 3 tall.
  EXPECT_EQ(gTooltipStack->rect.x, 30);
  EXPECT_EQ(gTooltipStack->rect.y, 25 + 16);
  const QdTooltipFont &font = gTooltipStack->getFont();
  EXPECT_EQ(gTooltipStack->rect.width, int(ceilf(LineWidth(u"Save"))) + 8);
  EXPECT_EQ(gTooltipStack->rect.height, font.ascent + font.descent + 3);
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

TEST_F(TooltipStackTest, TheTipIsSizedToItsLinesInTheTooltipFont) {
  // Without a desktop font the tip takes the engine's tooltip face at 12 pixels, whose
  // ascent and descent come from that face.
  const QdTooltipFont &font = gTooltipStack->getFont();
  EXPECT_EQ(font.family, "Helvetica");
  EXPECT_EQ(font.size, 12);
  const QdGFontDescriptor face = {"Helvetica", 400, false, false, 12};
  float ascent = 0, descent = 0;
  ASSERT_TRUE(QdGTextGetFontExtents(QdGFont{&face, 12, 0, 0, 0, 0, false}, &ascent, &descent));
  EXPECT_EQ(font.ascent, int(ceilf(ascent)));
  EXPECT_EQ(font.descent, int(ceilf(descent)));
  const int line = font.ascent + font.descent + 3;

  struct Case {
    const char *text;
    const char16_t *widest;
    int lines;
  };
  const Case cases[] = {
      {"Save", u"Save", 1},
      {"ab\nlonger", u"longer", 2},
      {"longer\nab", u"longer", 2},
      {"a\n\nbc", u"bc", 3},
      // A closing line feed starts a last, empty line.
      {"tail\n", u"tail", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    gTooltipStack->closeTooltip();
    gTooltipStack->setTip(::Text(c.text));
    gTooltipStack->openTip(30, 25, card_);
    Fire(gNameInternal);
    ASSERT_TRUE(gTooltipStack->isWindowOpen());
    EXPECT_EQ(gTooltipStack->rect.width, int(ceilf(LineWidth(c.widest))) + 8);
    EXPECT_EQ(gTooltipStack->rect.height, c.lines * line);
  }
  EXPECT_GT(LineWidth(u"longer"), LineWidth(u"ab")) << "the font measures real glyphs";

  // A theme adds its tooltip margin to the height: the headless style's tooltip box has a
  // three-pixel border above and below.
  QdNativeTheme headless(QdHeadlessThemeStyleGet(), nullptr);
  ASSERT_TRUE(headless.load());
  EXPECT_EQ(headless.getMetric(kQdThemeMetricTooltipMargin), 6);
  gTheme = &headless;
  gTooltipStack->closeTooltip();
  gTooltipStack->setTip(::Text("ab\nlonger"));
  gTooltipStack->openTip(30, 25, card_);
  Fire(gNameInternal);
  ASSERT_TRUE(gTooltipStack->isWindowOpen());
  EXPECT_EQ(gTooltipStack->rect.height, 6 + 2 * line);
  gTheme = nullptr;

  // No text, no window.
  gTooltipStack->setTip(kQdEmptyString);
  gTooltipStack->openTip(30, 25, card_);
  Fire(gNameInternal);
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
}

TEST_F(TooltipStackTest, TheTipDrawsItsTextOverItsColoursInsideABorder) {
  // Without a native look: the back colour, a one-pixel border in the border colour and
  // black text. With the headless native theme, the theme's flat tooltip part (a light grey
  // face in a dark edge) and its dark grey text.
  QdNativeTheme headless(QdHeadlessThemeStyleGet(), nullptr);
  ASSERT_TRUE(headless.load());
  struct Look {
    const char *name;
    QdTheme *theme;
    uint32_t back;
  };
  const Look looks[] = {{"own", nullptr, 0xFFFFFFCF}, {"theme", &headless, 0xFFC0C0C0}};
  for (const Look &look : looks) {
    SCOPED_TRACE(look.name);
    gTheme = look.theme;
    gTooltipStack->closeTooltip();
    gTooltipStack->setTip(::Text("Save\nthe stack"));
    gTooltipStack->openTip(30, 25, card_);
    Fire(gNameInternal);
    ASSERT_TRUE(gTooltipStack->isWindowOpen());
    ASSERT_NO_FATAL_FAILURE(Draw());
    const int32_t w = gTooltipStack->rect.width, h = gTooltipStack->rect.height;
    const uint32_t border =
        look.theme == nullptr ? gTooltipStack->getEffectivePixel(3) | 0xFF000000u : 0xFF404040u;
    EXPECT_NE(border, look.back);
    // The border runs round the edge; inside it, left of the text, is the background.
    for (int32_t y = 0; y < h; y += 3) {
      EXPECT_EQ(Pixel(0, y), border) << "left, y " << y;
      EXPECT_EQ(Pixel(w - 1, y), border) << "right, y " << y;
    }
    for (int32_t x = 0; x < w; x += 3) {
      EXPECT_EQ(Pixel(x, 0), border) << "top, x " << x;
      EXPECT_EQ(Pixel(x, h - 1), border) << "bottom, x " << x;
    }
    for (int32_t y = 1; y < h - 1; ++y) EXPECT_EQ(Pixel(2, y), look.back) << "y " << y;
    // Both lines carry ink: the upper and the lower half of the text band.
    int upper = 0, lower = 0;
    for (int32_t y = 2; y < h - 2; ++y)
      for (int32_t x = 4; x < w - 4; ++x)
        if (Pixel(x, y) != look.back) (y < h / 2 ? upper : lower)++;
    EXPECT_GT(upper, 10);
    EXPECT_GT(lower, 10);
  }
  gTheme = nullptr;
  gTooltipStack->closeTooltip();
}

}  // namespace
