// A stack opened in mode 1 on the GTK device under a private Xvfb: a 400 x 300 window whose
// card shows red on the screen, whose visual effects draw their frames in the window, and
// whose moves and resizes by the window system reach the stack. Skipped when no X server can
// start.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/stack/stack_view.h"
#include "tests/engine/app/geometry_card.h"
#include "tests/engine/app/gtk_loop_fixture.h"
#include "tests/support/screen_pixel.h"

namespace {

using GtkStackWindowTest = GtkEngineLoopTest;

// Opens a 400 x 300 stack with one red card in mode 1 and lets the display show it.
void OpenRedStack(QdStack &stack, const char *name, QdCard **card) {
  stack.setNameFromCString(name);
  stack.rect = QdRectangle{50, 60, 400, 300};
  *card = stack.appendNewCard();
  ASSERT_NE(*card, nullptr);
  ASSERT_TRUE((*card)->setColorSlot(1, QdColor{0xFFFF, 0, 0}, nullptr));
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0),
            1u);
  gScreen->wait(0.5, true, false);
}

TEST_F(GtkStackWindowTest, ModeOneStackShowsItsRedCard) {
  QdStack stack;
  QdCard *card = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRedStack(stack, "Red", &card));
  EXPECT_EQ(stack.getMode(), kQdStackModeTopLevelEditable);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &x, &y, &width, &height));
  EXPECT_EQ(width, 400u);
  EXPECT_EQ(height, 300u);
  GdkPixbuf *pixbuf =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x + 10, y + 10, 1, 1);
  ASSERT_NE(pixbuf, nullptr);
  const guchar *p = gdk_pixbuf_get_pixels(pixbuf);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  g_object_unref(pixbuf);
  stack.close();
  stack.destroyWindow();
}

// Steps the effect's time by its waits; a quarter of a second in, reads the screen.
class HalfwayClock : public QdVisualEffectClock {
 public:
  double now() override { return time; }
  bool waitUntil(double until, bool) override {
    time = std::max(time, until);
    if (!read && time >= 100.25) {
      read = true;
      // The window shows what was presented once the display's loop has run.
      gScreen->wait(0.2, false, false);
      gdk_display_sync(gdk_display_get_default());
      left = QdTestScreenPixel(x + 50, y + 150);
      right = QdTestScreenPixel(x + 350, y + 150);
    }
    return true;
  }
  double time = 100;
  bool read = false;
  int32_t x = 0, y = 0;
  uint32_t left = 0, right = 0;
};

TEST_F(GtkStackWindowTest, AWipeDrawsItsFramesInTheWindow) {
  QdStack stack;
  QdCard *card = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenRedStack(stack, "Wipe", &card));
  HalfwayClock clock;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &clock.x, &clock.y, &width, &height));
  stack.snapshotForEffect(card->rect);
  ASSERT_TRUE(card->setColorSlot(1, QdColor{0, 0, 0xFFFF}, nullptr));
  auto *effect = new QdVisualEffect;
  effect->kind = kQdVisualKindWipe;
  effect->direction = kQdVisualDirectionLeft;
  effect->speed = kQdVisualSpeedVeryFast;
  QdVisualEffectQueueAppend(effect);
  gVisualEffectClock = &clock;
  EXPECT_FALSE(stack.runVisualEffects(card->rect));
  QdVisualEffectClockReset();
  ASSERT_TRUE(clock.read);
  EXPECT_EQ(clock.left, 0xFF0000u) << "the old card still shows on the left";
  EXPECT_EQ(clock.right, 0x0000FFu) << "the new card comes in from the right";
  stack.close();
  stack.destroyWindow();
}

TEST_F(GtkStackWindowTest, MovingAndSizingTheWindowReachesTheStack) {
  QdStack stack;
  GeometryCard *card = GeometryCard::AppendTo(stack, "Moved", QdRectangle{50, 60, 400, 300});
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  gScreen->wait(0.5, true, false);
  card->notes.clear();
  GtkWindow *toplevel = GTK_WINDOW(
      gtk_widget_get_toplevel(static_cast<GtkWidget *>(device_->getWindowLayerHost(stack.window))));
  gtk_window_move(toplevel, 120, 140);
  gtk_window_resize(toplevel, 420, 320);
  for (int i = 0; i < 40 && (stack.rect.x != 120 || stack.rect.height != 320); ++i)
    gScreen->wait(0.05, true, false);
  EXPECT_EQ(stack.rect.x, 120);
  EXPECT_EQ(stack.rect.y, 140);
  EXPECT_EQ(stack.rect.width, 420u);
  EXPECT_EQ(stack.rect.height, 320u);
  EXPECT_EQ(card->rect.height, 320u);
  std::sort(card->notes.begin(), card->notes.end());
  EXPECT_EQ(card->notes,
            (std::vector<std::string>{"moveStack 120 140", "resizeStack 420 320 400 300"}));
  stack.close();
  stack.destroyWindow();
}

// A control that fills its rectangle with one colour.
class FilledControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  bool draw(QdDrawContext *context, const QdRectangle &, bool, bool) override {
    context->setForeground(QdColor{0xC8C8, 0x6464, 0x3232});
    context->fillRect(rect, false);
    return true;
  }
};

// A stack rendering through its tile cache shows the cache's frame: a control whose ink is not
// source-over reaches the screen through its ink's pixel combiner.
TEST_F(GtkStackWindowTest, AStackWithATileCacheShowsItsInksCombined) {
  QdStack stack;
  stack.setNameFromCString("Inks");
  stack.rect = QdRectangle{50, 60, 200, 100};
  QdCard *card = stack.appendNewCard();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->setColorSlot(1, QdColor{0x3C3C, 0x7878, 0xF0F0}, nullptr));
  auto *control = new FilledControl;
  control->id = stack.allocateObjectId();
  control->rect = {10, 10, 40, 40};
  control->ink = 1;  // srcAnd
  stack.appendControl(control);
  card->appendControl(control);
  ASSERT_TRUE(QdStackSetCompositorType(&stack, 1, 32, 1 << 22));
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0),
            1u);
  gScreen->wait(0.5, true, false);
  // The update the engine's loop runs: a frame into the cache, then the window repainted.
  ASSERT_TRUE(stack.updateView());
  gStackWindowServices->redrawWindow(&stack);
  gScreen->wait(0.2, true, false);
  gdk_display_sync(gdk_display_get_default());
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &x, &y, &width, &height));
  // 200,100,50 AND 60,120,240 over the card; the card itself around it.
  EXPECT_EQ(QdTestScreenPixel(x + 30, y + 30), 0x086030u);
  EXPECT_EQ(QdTestScreenPixel(x + 100, y + 70), 0x3C78F0u);
  stack.close();
  stack.destroyWindow();
}

}  // namespace
