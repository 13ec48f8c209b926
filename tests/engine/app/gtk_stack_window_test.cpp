// A stack opened in mode 1 on the GTK device under a private Xvfb: a 400 x 300 window whose
// card shows red on the screen, and whose visual effects draw their frames in the window.
// Skipped when no X server can start.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/ui_screen.h"
#include "platform/linux-ui/gtk_screen.h"
#include "tests/engine/app/gtk_screen_fixture.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/xvfb.h"

namespace {

class GtkStackWindowTest : public GtkScreenTest {};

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

}  // namespace
