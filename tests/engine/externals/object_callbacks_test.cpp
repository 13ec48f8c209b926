// The callbacks that name windows and objects, called by the sample libraries from a stack open
// in a window of the headless display (and once of GTK's under Xvfb): rectangles between stack
// coordinates and screen pixels, the pixel scale, redraws of controls, idle ticks, and the
// field, image and display entries, which find nothing the engine does not have.
#include <memory>

#include "engine/app/ui_screen.h"
#include "engine/externals/include/quaverline/external.h"
#include "engine/stack/stack_view.h"
#include "platform/linux-ui/gtk_screen.h"
#include "tests/engine/externals/externals_fixture.h"
#include "tests/support/xvfb.h"

namespace {

class ObjectCallbacksTest : public ExternalsTest {
 protected:
  void SetUp() override {
    ExternalsTest::SetUp();
    saved_screen_ = gScreen;
    std::unique_ptr<QdUiDisplayDevice> device = MakeDevice();
    if (device == nullptr) GTEST_SKIP() << "no display device";
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
  }
  void TearDown() override {
    ExternalsTest::TearDown();
    delete screen_;
    gScreen = saved_screen_;
  }
  virtual std::unique_ptr<QdUiDisplayDevice> MakeDevice() {
    auto device = std::make_unique<QdUiHeadlessDevice>();
    device_ = device.get();
    return device;
  }

  // A stack with a group on its card, opened in a window; opening loads its externals.
  QdStack *OpenWindowed() {
    QdStack *stack = new QdStack;
    stack->setNameFromCString("Windowed");
    stack->rect = QdRectangle{100, 100, 400, 300};
    QdCard *card = NewCard(stack, "card");
    stack->currentCard = card;
    group_ = NewGroup(stack, "Box");
    group_->rect = QdRectangle{20, 30, 100, 50};
    // Its rectangle stays as set rather than shrinking to its (no) children.
    group_->setFlag(true, kQdObjectFlagLockLocation);
    stack->appendControl(group_);
    card->appendControl(group_);
    stack->origin = kQdStackOriginOpened;
    stack->externals = ::Text("libA\nlibB");
    gDispatch->addStack(stack);
    EXPECT_EQ(stack->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
    EXPECT_NE(stack->window, 0u);
    EXPECT_NE(stack->externalsList, nullptr);
    return stack;
  }
  static std::string Rect(QdStack *stack, int entry, const char *rect) {
    return Run(stack, "put xwindowrect(" + std::to_string(entry) +
                          ", the windowId of this stack, " + rect + ") into gOut");
  }
  // The window area waiting to be shown, in window pixels; "clean" when there is none.
  static std::string Dirty(QdStack *stack) {
    QdStackView *view = stack->view;
    if (view == nullptr || view->dirtyRegion == nullptr || QdGRegionIsEmpty(view->dirtyRegion))
      return "clean";
    const QdGIntegerRectangle r = QdGRegionGetBounds(view->dirtyRegion);
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
  }

  QdScreen *saved_screen_ = nullptr;
  QdUiHeadlessDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  QdGroup *group_ = nullptr;
};

TEST_F(ObjectCallbacksTest, WindowRectanglesMapThroughTheStackScaleAndThePixelScale) {
  QdStack *stack = OpenWindowed();
  EXPECT_EQ(Rect(stack, 26, "10, 20, 30, 40"), "0:10,20,30,40");
  device_->setPixelScale(2);
  EXPECT_EQ(Rect(stack, 26, "10, 20, 30, 40"), "0:20,40,60,80");
  EXPECT_EQ(Rect(stack, 27, "20, 40, 60, 80"), "0:10,20,30,40");
  device_->setPixelScale(1);
  // At a stack scale of 1.5 the bounds grow outwards to whole pixels, both ways.
  stack->setScaleFactor(1.5);
  EXPECT_EQ(Rect(stack, 26, "1, 1, 1, 1"), "0:1,1,2,2");
  EXPECT_EQ(Rect(stack, 27, "1, 1, 2, 2"), "0:0,0,2,2");
  stack->setScaleFactor(1);
  // The screen's 16-bit rectangles hold what the window gets.
  EXPECT_EQ(Rect(stack, 26, "100000, -100000, 70000, 0"), "0:32767,-32768,65535,0");
  // A window no stack has: status 1 and the rectangle as it was.
  EXPECT_EQ(Run(stack, "put xwindowrect(26, 4000000000, 1, 2, 3, 4) into gOut"), "1:1,2,3,4");
  EXPECT_EQ(Run(stack, "put xwindowrect(27, 0, 1, 2, 3, 4) into gOut"), "1:1,2,3,4");
  EXPECT_EQ(Run(stack, "put xwindowrect(26, 1099511627776, 1, 2, 3, 4) into gOut"), "1:1,2,3,4");
  // The display gives no native handle here.
  EXPECT_EQ(Run(stack, "put xdisplay() into gOut"), "1");
}

TEST_F(ObjectCallbacksTest, TheNamedInterfaceAsksThePixelScaleAndRedrawsControls) {
  QdStack *stack = OpenWindowed();
  EXPECT_EQ(Run(stack, "put xpixelscale() into gOut"), "1");
  device_->setPixelScale(2);
  EXPECT_EQ(Run(stack, "put xpixelscale() into gOut"), "0.5");
  device_->setPixelScale(1);

  stack->updateView();
  ASSERT_EQ(Dirty(stack), "clean");
  // The card is no control: left alone.
  EXPECT_EQ(Run(stack, "put xupdate(\"this card\", 0) into gOut"), "0");
  EXPECT_EQ(Dirty(stack), "clean");
  EXPECT_EQ(Run(stack, "put xupdate(\"group 1\", 0) into gOut"), "0");
  EXPECT_EQ(Dirty(stack), "20,30,100,50");
  stack->updateView();
  // With bit 0 only the rectangle, from the control's top-left corner.
  EXPECT_EQ(
      Run(stack, "put xupdate(\"group \" & quote & \"Box\" & quote, 1, 2, 3, 12, 13) into gOut"),
      "0");
  EXPECT_EQ(Dirty(stack), "22,33,10,10");
  stack->updateView();
  EXPECT_EQ(Run(stack, "put xupdate(\"group 2\", 0) into gOut"), "18");
  EXPECT_EQ(Run(stack, "put xupdate(\"group 1 and more\", 0) into gOut"), "27");
  EXPECT_EQ(Dirty(stack), "clean");
}

TEST_F(ObjectCallbacksTest, AnIdleCallbackTicksWithTheDefaultStack) {
  QdStack *stack = OpenWindowed();
  QdExternal *first = Loaded("First");
  ASSERT_NE(first, nullptr);
  auto ticks =
      reinterpret_cast<int (*)()>(QdLibraryLookupCSymbol(first->getLibrary(), "sampleIdleTicks"));
  ASSERT_NE(ticks, nullptr);
  const uint64_t pending = gScreen->getPendingMessageCount();
  Run(stack, "xidle");
  EXPECT_EQ(gScreen->getPendingMessageCount(), pending + 1) << "the first tick is scheduled";
  const int before = ticks();
  // Without the key focus or an idle handler the stack still ticks for the library.
  EXPECT_TRUE(stack->idleTimer());
  EXPECT_TRUE(stack->idleTimer());
  EXPECT_EQ(ticks(), before + 2);
  stack->idleCallback = nullptr;
}

TEST_F(ObjectCallbacksTest, FieldAndImageEntriesFindNoSuchObject) {
  QdStack *stack = OpenWindowed();
  struct Case {
    int entry;
    const char *operands;
  };
  // Fields and images by name, number and id, on the card, the background or by default;
  // image references as chunk expressions, one of them naming the group that does exist.
  const Case cases[] = {
      {8, "\"Box\", \"true\""},
      {9, "1, \"false\""},
      {10, "3, \"TRUE\""},
      {11, "\"Box\", \"true\", \"text\""},
      {12, "1, empty, \"text\""},
      {13, "3, \"false\", \"x\""},
      {14, "\"Box\""},
      {15, "1, \"true\""},
      {16, "3"},
      {16, "\"group 1\""},
      {16, "\"image 1\""},
      {16, "\"image 1 of\""},
      {32, "\"Box\""},
      {33, "1, \"false\""},
      {34, "3"},
      {35, "1, \"true\", \"y\""},
      {36, "1"},
      {37, "3, empty, \"x\""},
      {38, "\"Box\""},
      {39, "1"},
      {40, "\"group Box\""},
      {8, ""},
      {16, ""},
      {34, "\"x3\""},
  };
  for (const Case &c : cases) {
    const std::string call = "put xcallback(" + std::to_string(c.entry) +
                             (c.operands[0] != '\0' ? ", " : "") + c.operands + ") into gOut";
    EXPECT_EQ(Run(stack, call), "1:") << call;
  }
  EXPECT_EQ(ExecErrors(), "");
}

class GtkObjectCallbacksTest : public ObjectCallbacksTest {
 protected:
  std::unique_ptr<QdUiDisplayDevice> MakeDevice() override {
    if (!QdTestXvfb::Start()) return nullptr;
    return QdGtkScreenCreate();
  }
};

TEST_F(GtkObjectCallbacksTest, AGtkWindowMapsRectanglesAndRedrawsItsControls) {
  QdStack *stack = OpenWindowed();
  EXPECT_EQ(Rect(stack, 26, "10, 20, 30, 40"), "0:10,20,30,40");
  EXPECT_EQ(Rect(stack, 27, "10, 20, 30, 40"), "0:10,20,30,40");
  EXPECT_EQ(Run(stack, "put xpixelscale() into gOut"), "1");
  stack->updateView();
  EXPECT_EQ(Run(stack, "put xupdate(\"group 1\", 0) into gOut"), "0");
  EXPECT_EQ(Dirty(stack), "20,30,100,50");
}

}  // namespace
