// Stacks that scripts open as palettes, sheets, drawers and menus on the GTK device under a
// private Xvfb: each shows an X window of its kind (the window type the window manager reads,
// the transient parent) placed against its parent as the mode gives, read back from the X
// server. Also hide and show of a stack with a visual effect, the mouseColor read from the X
// screen, and the screen rectangles and pixel scales of Xvfb's one 1280 x 1024 display.
// Skipped when no X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/globals.h"
#include "engine/app/input.h"
#include "engine/app/stack_input.h"
#include "tests/engine/app/app_fixture.h"
#include "tests/engine/app/gtk_dispatch_fixture.h"
#include "tests/support/screen_pixel.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

struct StackSpec {
  const char *name;
  QdRectangle rect;
};

// "Main" is the parent every other stack opens against.
const StackSpec kStacks[] = {
    {"Main", {300, 200, 400, 300}}, {"Pal", {60, 80, 200, 150}}, {"Sheet", {0, 0, 200, 100}},
    {"Drawer", {0, 0, 150, 200}},   {"Menu", {0, 0, 120, 80}},   {"Pop", {0, 0, 120, 80}},
};

// What the X server knows of a stack's window.
struct XWindowFacts {
  std::string type;  // the _NET_WM_WINDOW_TYPE atom's name
  XID transient_for = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
};

class GtkStackModesTest : public GtkDispatchFixture {
 protected:
  void SetUp() override {
    GtkDispatchFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The loop's pointer state stands behind the stacks', as in the program.
    QdEngineInstallStackInput();
    for (const StackSpec &spec : kStacks) AddStack(spec.name, spec.rect);
    gDefaultStack = stacks_[0];
    ASSERT_EQ(stacks_[0]->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0),
              1u);
    Pump(0.3);
  }
  void TearDown() override {
    gMouseStack.reset();
    QdEngineRemoveStackInput();
    GtkDispatchFixture::TearDown();
  }

 public:
  QdStack *Stack(const char *name) {
    for (QdStack *stack : stacks_)
      if (NameText(stack->getName()) == name) return stack;
    return nullptr;
  }
  XID Xid(QdStack *stack) {
    GdkWindow *native = Native(stack->window);
    return native != nullptr ? GDK_WINDOW_XID(native) : 0;
  }
  XWindowFacts Facts(QdStack *stack) {
    XWindowFacts facts;
    Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSync(display, False);
    const XID window = Xid(stack);
    if (window == 0) return facts;
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0,
                           1, False, XA_ATOM, &actual, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      if (count == 1) {
        char *name = XGetAtomName(display, *reinterpret_cast<Atom *>(data));
        facts.type = name;
        XFree(name);
      }
      XFree(data);
    }
    ::Window owner = 0;
    if (XGetTransientForHint(display, window, &owner)) facts.transient_for = owner;
    ::Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &facts.x, &facts.y,
                          &child);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes)) {
      facts.width = unsigned(attributes.width);
      facts.height = unsigned(attributes.height);
    }
    return facts;
  }
  bool Mapped(QdStack *stack) {
    Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSync(display, False);
    XWindowAttributes attributes;
    return Xid(stack) != 0 && XGetWindowAttributes(display, Xid(stack), &attributes) &&
           attributes.map_state == IsViewable;
  }
};

struct ModeCase {
  const char *stack;
  const char *open;  // the statements that open it
  const char *type;
  int x, y;
  unsigned width, height;
};

TEST_F(GtkStackModesTest, EachModeShowsAWindowOfItsKindPlacedAgainstItsParent) {
  // The card's handler opens the menus, so that the card is the message's target.
  Run("set the script of this card to \"on openPulldown\" & return & \"pulldown stack \" & quote & "
      "\"Menu\" & quote & return & \"end openPulldown\" & return & \"on openPopup\" & return & "
      "\"popup stack \" & quote & \"Pop\" & quote & \" at 10,20\" & return & \"end openPopup\"");
  gMouseStack = QdObjectHandle(stacks_[0]);
  const ModeCase cases[] = {
      // A palette keeps its own place.
      {"Pal", "palette stack \"Pal\"", "_NET_WM_WINDOW_TYPE_UTILITY", 60, 80, 200, 150},
      // A drawer at the right: 18 past the parent's right edge, centred beside it.
      {"Drawer", "drawer stack \"Drawer\" at \"right\" in stack \"Main\"",
       "_NET_WM_WINDOW_TYPE_UTILITY", 718, 250, 150, 200},
      // A pulldown below its target, here the card, in screen terms.
      {"Menu", "send \"openPulldown\" to this card", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", 300, 500,
       120, 80},
      // A popup at the point, taken from the mouse stack's window to the screen; the card shows
      // one menu at a time, so the pulldown is closed first.
      {"Pop", "close stack \"Menu\"\nsend \"openPopup\" to this card",
       "_NET_WM_WINDOW_TYPE_POPUP_MENU", 310, 220, 120, 80},
  };
  const XID parent = Xid(stacks_[0]);
  ASSERT_NE(parent, 0u);
  for (const ModeCase &c : cases) {
    SCOPED_TRACE(c.stack);
    Run(c.open);
    Pump(0.2);
    QdStack *stack = Stack(c.stack);
    ASSERT_NE(stack->window, 0u);
    EXPECT_TRUE(Mapped(stack));
    const XWindowFacts facts = Facts(stack);
    EXPECT_EQ(facts.type, c.type);
    EXPECT_EQ(facts.transient_for, parent);
    EXPECT_EQ(facts.x, c.x);
    EXPECT_EQ(facts.y, c.y);
    EXPECT_EQ(facts.width, c.width);
    EXPECT_EQ(facts.height, c.height);
  }
}

// A sheet runs its own loop: the checks run from the loop, then the sheet closes.
TEST_F(GtkStackModesTest, SheetIsADialogCentredOnItsParentWhileItsLoopRuns) {
  struct Seen {
    GtkStackModesTest *test;
    XWindowFacts facts;
    bool mapped = false, ran = false;
  } seen{this};
  g_timeout_add(
      300,
      +[](gpointer data) -> gboolean {
        auto *s = static_cast<Seen *>(data);
        QdStack *sheet = s->test->Stack("Sheet");
        s->ran = true;
        s->mapped = s->test->Mapped(sheet);
        s->facts = s->test->Facts(sheet);
        s->test->Run("close stack \"Sheet\"");
        gScreen->pingWait();
        return G_SOURCE_REMOVE;
      },
      &seen);
  Run("sheet stack \"Sheet\" in stack \"Main\"");
  ASSERT_TRUE(seen.ran);
  EXPECT_TRUE(seen.mapped);
  EXPECT_EQ(seen.facts.type, "_NET_WM_WINDOW_TYPE_DIALOG");
  EXPECT_EQ(seen.facts.transient_for, Xid(stacks_[0]));
  // Centred on Main's 400 x 300 at (300, 200).
  EXPECT_EQ(seen.facts.x, 400);
  EXPECT_EQ(seen.facts.y, 300);
  EXPECT_EQ(Stack("Sheet")->getMode(), kQdStackModeClosed);
  Pump(0.2);
  EXPECT_FALSE(Mapped(Stack("Sheet")));
}

// Steps the effect's time by its waits; a quarter of a second in, reads the screen at two
// points of the window and whether it is mapped.
class QuarterClock : public QdVisualEffectClock {
 public:
  QuarterClock(GtkStackModesTest *test, QdStack *stack) : test_(test), stack_(stack) {}
  double now() override { return time_; }
  bool waitUntil(double until, bool) override {
    time_ = std::max(time_, until);
    if (!read && time_ >= 100.25) {
      read = true;
      gScreen->wait(0.2, false, false);
      gdk_display_sync(gdk_display_get_default());
      mapped = test_->Mapped(stack_);
      left = QdTestScreenPixel(stack_->rect.x + 25, stack_->rect.y + 75);
      right = QdTestScreenPixel(stack_->rect.x + 175, stack_->rect.y + 75);
    }
    return true;
  }
  bool read = false, mapped = false;
  uint32_t left = 0, right = 0;

 private:
  GtkStackModesTest *test_;
  QdStack *stack_;
  double time_ = 100;
};

TEST_F(GtkStackModesTest, HideAndShowWithAnEffectPlayInTheWindow) {
  QdStack *palette = Stack("Pal");
  ASSERT_TRUE(palette->getCard(0)->setColorSlot(1, QdColor{0xFFFF, 0, 0}, nullptr));
  Run("palette stack \"Pal\"");
  Pump(0.2);
  ASSERT_TRUE(Mapped(palette));
  QuarterClock hiding(this, palette);
  gVisualEffectClock = &hiding;
  Run("hide stack \"Pal\" with visual effect wipe left very fast to black");
  QdVisualEffectClockReset();
  ASSERT_TRUE(hiding.read) << "the effect played";
  EXPECT_TRUE(hiding.mapped) << "in the window, before it went";
  EXPECT_EQ(hiding.left, 0xFF0000u) << "the card still shows on the left";
  EXPECT_EQ(hiding.right, 0x000000u) << "black comes in from the right";
  Pump(0.2);
  EXPECT_FALSE(palette->isVisible(false));
  EXPECT_FALSE(Mapped(palette));
  QuarterClock showing(this, palette);
  gVisualEffectClock = &showing;
  Run("show stack \"Pal\" with visual effect wipe left very fast");
  QdVisualEffectClockReset();
  ASSERT_TRUE(showing.read) << "the effect played";
  EXPECT_TRUE(showing.mapped) << "in the window shown again";
  EXPECT_EQ(showing.right, 0xFF0000u);
  Pump(0.2);
  EXPECT_TRUE(palette->isVisible(false));
  EXPECT_TRUE(Mapped(palette));
}

// The colour the dropper and the mouseColor read is the X screen's pixel under the pointer.
TEST_F(GtkStackModesTest, TheMouseColorIsTheScreenPixelUnderThePointer) {
  QdStack *palette = Stack("Pal");
  ASSERT_TRUE(palette->getCard(0)->setColorSlot(1, QdColor{0, 0xFFFF, 0}, nullptr));
  Run("palette stack \"Pal\"");
  Pump(0.2);
  Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 100, 120);
  XSync(display, False);
  Run("global gAnswers\nput the mouseColor into gAnswers");
  EXPECT_EQ(Global("gAnswers"), "0,255,0");
  XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 1200, 1000);
  XSync(display, False);
  Run("global gAnswers\nput the mouseColor into gAnswers");
  EXPECT_EQ(Global("gAnswers"), "0,0,0") << "Xvfb's black root";
}

TEST_F(GtkStackModesTest, ScreenRectanglesAndScalesComeFromTheXvfbDisplay) {
  Run("global gAnswers\n"
      "put the screenRect & \"|\" & the screenRects & \"|\" & screenRect(true) & \"|\" & "
      "the screenPixelScale & \"|\" & the screenPixelScales & \"|\" & the systemPixelScale & "
      "\"|\" & the pixelScale into gAnswers");
  EXPECT_EQ(Global("gAnswers"), "0,0,1280,1024|0,0,1280,1024|0,0,1280,1024|1|1.000000|1|1");
}

}  // namespace
