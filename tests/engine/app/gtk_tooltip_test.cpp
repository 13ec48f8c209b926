// The tooltip window on the GTK device under a private Xvfb, in the desktop's GTK theme: the
// pointer resting over a button with a tooltip opens a window of the tip's size under the
// pointer, the screen shows what the tip draws, and its text stands out from the theme's
// tooltip background. Skipped when no X server can start.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/app/ui_theme.h"
#include "engine/stack/stack_view.h"
#include "tests/engine/app/gtk_dispatch_fixture.h"
#include "tests/engine/stack/event_fixture.h"
#include "tests/support/screen_pixel.h"

namespace {

// The brightness of an 0xRRGGBB colour, 0-765.
int Brightness(uint32_t rgb) {
  return int(rgb >> 16 & 0xFF) + int(rgb >> 8 & 0xFF) + int(rgb & 0xFF);
}

// The desktop theme's colours for a node chain, read from fresh GTK contexts of the test's own.
GdkRGBA ThemeColor(std::initializer_list<const char *> chain, const char *property) {
  GtkStyleContext *parent = nullptr;
  std::vector<GtkStyleContext *> contexts;
  for (const char *selector : chain) {
    const std::string text = selector;
    const size_t dot = text.find('.');
    GtkWidgetPath *path = parent != nullptr
                              ? gtk_widget_path_copy(gtk_style_context_get_path(parent))
                              : gtk_widget_path_new();
    gtk_widget_path_append_type(path, G_TYPE_NONE);
    gtk_widget_path_iter_set_object_name(path, -1, text.substr(0, dot).c_str());
    if (dot != std::string::npos)
      gtk_widget_path_iter_add_class(path, -1, text.substr(dot + 1).c_str());
    GtkStyleContext *context = gtk_style_context_new();
    gtk_style_context_set_path(context, path);
    gtk_style_context_set_parent(context, parent);
    gtk_widget_path_unref(path);
    contexts.push_back(context);
    parent = context;
  }
  GdkRGBA color = {};
  if (std::string(property) == "color") {
    gtk_style_context_get_color(parent, GTK_STATE_FLAG_NORMAL, &color);
  } else {
    GdkRGBA *value = nullptr;
    gtk_style_context_get(parent, GTK_STATE_FLAG_NORMAL, property, &value, nullptr);
    if (value != nullptr) color = *value, gdk_rgba_free(value);
  }
  for (auto at = contexts.rbegin(); at != contexts.rend(); ++at) g_object_unref(*at);
  return color;
}

// A colour laid over an opaque 0xRRGGBB one by its opacity.
uint32_t Over(const GdkRGBA &top, uint32_t under) {
  auto channel = [&](double value, int shift) {
    const double below = double(under >> shift & 0xFF) / 255;
    return uint32_t((value * top.alpha + below * (1 - top.alpha)) * 255 + 0.5) << shift;
  };
  return channel(top.red, 16) | channel(top.green, 8) | channel(top.blue, 0);
}

// The largest difference of one channel between two 0xRRGGBB colours.
int Distance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}

class GtkTooltipTest : public GtkDispatchFixture {
 protected:
  // The tip's text is measured and drawn by the graphics library's platform text.
  static void SetUpTestSuite() {
    GtkDispatchFixture::SetUpTestSuite();
    ASSERT_TRUE(QdGInitialize());
  }
  static void TearDownTestSuite() {
    QdGFinalize();
    GtkDispatchFixture::TearDownTestSuite();
  }
  void SetUp() override {
    GtkDispatchFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QdUiThemeInstall(true);
    themed_ = true;
  }
  void TearDown() override {
    if (gTooltipStack != nullptr) gTooltipStack->closeTooltip();
    if (themed_) QdUiThemeRemove();
    GtkDispatchFixture::TearDown();
  }
  bool themed_ = false;
};

TEST_F(GtkTooltipTest, TheTipShowsUnderThePointerWithReadableText) {
  ASSERT_NE(gTheme, nullptr) << "the GTK theme loads";
  QdStack *stack = AddStack("Main", {300, 200, 400, 300});
  QdCard *card = stack->cards;
  ASSERT_TRUE(card->setColorSlot(1, QdColor{0xFFFF, 0, 0}, nullptr));
  QdGroup *group = NewGroup(stack, "G");
  stack->appendControl(group);
  card->appendEntry(group->id);
  PressButton *button = new PressButton;
  button->id = stack->allocateObjectId();
  button->setNameFromCString("Save");
  button->rect = {20, 20, 120, 40};
  button->tooltip = ::Text("Save the stack");
  group->appendControl(button);
  ASSERT_EQ(stack->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  stack->takeKeyFocus();
  Pump(0.3);

  // The pointer rests over the button until the delay has passed.
  gDispatch->mouseMoveInStack(stack, 50, 30);
  ASSERT_EQ(::Utf8(gTooltipStack->getTip()), "Save the stack");
  gTooltipStack->timer(gNameInternal);
  ASSERT_TRUE(gTooltipStack->isWindowOpen());
  ASSERT_NE(gTooltipStack->window, 0u);
  Pump(0.3);
  gdk_display_sync(gdk_display_get_default());

  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(device_->getWindowGeometry(gTooltipStack->window, &x, &y, &width, &height));
  EXPECT_EQ(x, 300 + 50);
  EXPECT_EQ(y, 200 + 30 + 16);
  EXPECT_EQ(width, gTooltipStack->rect.width);
  EXPECT_EQ(height, gTooltipStack->rect.height);
  EXPECT_GT(width, 40u);

  // The screen shows the tip as it draws itself, pixel for pixel along its middle row.
  gTooltipStack->redrawAll();
  ASSERT_TRUE(gTooltipStack->updateView());
  const QdStackView *view = gTooltipStack->view;
  ASSERT_EQ(view->width, width);
  auto drawn = [&](uint32_t px, uint32_t py) {
    return view->pixels[size_t(py) * view->width + px] & 0xFFFFFF;
  };
  const uint32_t middle = height / 2;
  for (uint32_t px = 0; px < width; px += 2)
    EXPECT_EQ(QdTestScreenPixel(x + int(px), y + int(middle)), drawn(px, middle)) << "x " << px;

  // The text's ink stands out from the background beside it, whatever the theme's colours.
  const uint32_t background = drawn(2, middle);
  EXPECT_NE(background, 0xFF0000u) << "the tip covers the card";
  int contrast = 0;
  for (uint32_t py = 2; py + 2 < height; ++py)
    for (uint32_t px = 4; px + 4 < width; ++px)
      contrast = std::max(contrast, std::abs(Brightness(drawn(px, py)) - Brightness(background)));
  EXPECT_GT(contrast, 300) << "background " << std::hex << background;

  // The background is the theme's tooltip background over the tip's back colour, and the
  // text takes the theme's tooltip text colour: some ink reaches it.
  const GdkRGBA theme_back = ThemeColor({"tooltip.background"}, "background-color");
  // Slot 1 holds the back colour.
  const uint32_t back = gTooltipStack->getEffectivePixel(1) & 0xFFFFFF;
  EXPECT_GT(theme_back.alpha, 0) << "the theme paints a tooltip background";
  EXPECT_LE(Distance(background, Over(theme_back, back)), 2)
      << std::hex << background << " over " << back;
  GdkRGBA theme_text = ThemeColor({"tooltip.background", "label"}, "color");
  theme_text.alpha = 1;
  const uint32_t ink = Over(theme_text, 0);
  int nearest = 255;
  for (uint32_t py = 2; py + 2 < height; ++py)
    for (uint32_t px = 4; px + 4 < width; ++px)
      nearest = std::min(nearest, Distance(drawn(px, py), ink));
  EXPECT_LE(nearest, 24) << "text colour " << std::hex << ink;

  gTooltipStack->closeTooltip();
  EXPECT_FALSE(gTooltipStack->isWindowOpen());
  stack->close();
}

}  // namespace
