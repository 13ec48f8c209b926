// The display services over the headless device: the wait woken by another thread, a
// negative time, pending messages before input, the abort key, input reaching a stack's
// window, displays and the pixel scale, beeps, titles and scrolling, and GLib's sources served
// without a display.
#include "engine/app/ui_screen.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux-ui/key_codes.h"
#include "tests/engine/app/app_fixture.h"

namespace {

// Both recorders below write to this one list, so a test can check the order of input against
// messages. It points at the fixture's log_ only from the end of SetUp to the start of TearDown.
// While it is null the recorders skip the log, which matters because windowStack_ outlives
// TearDown.
std::vector<std::string> *gLog = nullptr;

// A stack that records the input that reaches it, in one log with the messages.
class LoggingStack : public QdStack {
 public:
  bool keyDown(QdStringRef key, uint32_t code) override {
    if (gLog != nullptr) gLog->push_back("keyDown " + std::to_string(code));
    return true;
  }
  bool mouseDown(uint16_t button) override {
    if (gLog != nullptr) gLog->push_back("mouseDown " + std::to_string(button));
    return true;
  }
  bool mouseUp(uint16_t button, bool) override {
    if (gLog != nullptr) gLog->push_back("mouseUp " + std::to_string(button));
    return true;
  }
};

class LoggingObject : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    // The name goes into the shared log before the base class records the message, and the status
    // returned is still the base's.
    if (gLog != nullptr) gLog->push_back(NameText(message));
    return RecordingObject::handleMessage(kind, message, parameters, passing);
  }
};

// Counts processor time of the calling thread alone: it stands still while the thread sleeps, and
// another thread's work does not add to it.
double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

class UiScreenTest : public EngineLoopTest {
 protected:
  // Puts a screen over a device the test can drive in place of the current gScreen. The screen
  // must be open before a test makes a window or posts input.
  void SetUp() override {
    EngineLoopTest::SetUp();
    delete gScreen;
    auto device = std::make_unique<QdUiHeadlessDevice>();
    // The plain pointer has to be taken before the move, which leaves the unique_ptr empty. The
    // screen then owns the device, so device_ is good only as long as screen_ is.
    device_ = device.get();
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
    gLog = &log_;
  }
  void TearDown() override {
    gLog = nullptr;
    EngineLoopTest::TearDown();
  }

  // The event is addressed to window_, which is 0 until MakeWindow has run, so a test that wants
  // the key to reach the stack calls MakeWindow first.
  QdUiEvent Key(uint32_t keyval, uint32_t character, uint16_t modifiers = 0) {
    QdUiEvent event;
    event.kind = kQdUiEventKeyPress;
    event.window = window_;
    event.keyval = keyval;
    event.character = character;
    event.modifiers = modifiers;
    return event;
  }

  // A window of a stack, so input to it reaches the stack.
  void MakeWindow() {
    // The rectangle and the view are settled before the window is realized from them. The id is
    // then kept twice: in the fixture for addressing events, and in the stack itself.
    windowStack_.rect = QdRectangle{10, 10, 200, 100};
    windowStack_.recomputeView(false);
    window_ = screen_->realizeWindow(&windowStack_);
    ASSERT_NE(window_, 0u);
    windowStack_.window = window_;
  }

  QdUiHeadlessDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  std::vector<std::string> log_;
  LoggingStack windowStack_;
  uint32_t window_ = 0;
};

TEST_F(UiScreenTest, AnotherThreadsMessageWakesTheWaitWithoutSpinning) {
  LoggingObject object(&ownerCard);
  QdNameRef ping = QdNAME("ping");
  const double start = QdOsGetCurrentTime();
  const double cpu_start = ThreadCpuSeconds();
  // The due time is absolute, 0.05 seconds after start. The thread uses object, ping and start by
  // reference, so it must be joined while they are alive.
  std::thread poster([&] { gScreen->addMessage(&object, ping, start + 0.05, nullptr); });
  while (object.received.empty() && QdOsGetCurrentTime() - start < 2) gScreen->wait(1, true, true);
  const double elapsed = QdOsGetCurrentTime() - start;
  // Joined ahead of the first ASSERT, which returns from the test when it fails: destroying a
  // thread that is still joinable ends the whole program.
  poster.join();
  ASSERT_EQ(Received(object), std::vector<std::string>{"ping"});
  // Woken by the message, not by the second's deadline, and asleep meanwhile.
  EXPECT_LT(elapsed, 0.5);
  EXPECT_LT(ThreadCpuSeconds() - cpu_start, 0.2);
}

// The media players' bus and timer are GLib sources, which the headless wait serves.
TEST_F(UiScreenTest, TheHeadlessWaitServesGlibSources) {
  int fired = 0;
  // The source fires after 20 milliseconds and returns G_SOURCE_REMOVE, so GLib drops it after one
  // call and the count cannot pass 1.
  const guint source = g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        ++*static_cast<int *>(data);
        return G_SOURCE_REMOVE;
      },
      &fired);
  const double start = QdOsGetCurrentTime();
  while (fired == 0 && QdOsGetCurrentTime() - start < 2) gScreen->wait(1, true, true);
  EXPECT_EQ(fired, 1);
  // A source that has fired is already gone and its id must not be removed again. One that never
  // fired has to go, as it holds the address of the local counter.
  if (fired == 0) g_source_remove(source);
}

TEST_F(UiScreenTest, NegativeTimeMakesOnePass) {
  int passes = 0;
  QdRunloopAction *action = nullptr;
  // The action runs once in each pass of the wait, so its counter tells how many passes were made.
  ASSERT_TRUE(
      gScreen->addRunloopAction([](void *data) { ++*static_cast<int *>(data); }, &passes, &action));
  const double start = QdOsGetCurrentTime();
  EXPECT_FALSE(gScreen->wait(-5, true, false));
  EXPECT_EQ(passes, 1);
  EXPECT_LT(QdOsGetCurrentTime() - start, 0.5);
  gScreen->removeRunloopAction(action);
}

TEST_F(UiScreenTest, DuePendingMessageGoesBeforeWaitingInput) {
  MakeWindow();
  LoggingObject object(&ownerCard);
  QdNameRef ping = QdNAME("ping");
  device_->postEvent(Key('a', 'a'));
  // The key is posted first and the message second, with a due time one second in the past. The
  // log's opposite order therefore comes from precedence, not from arrival.
  gScreen->addMessage(&object, ping, QdOsGetCurrentTime() - 1, nullptr);
  gScreen->wait(0.05, true, false);
  EXPECT_EQ(log_, (std::vector<std::string>{"ping", "keyDown 97"}));
}

TEST_F(UiScreenTest, AbortKeyTakesOnlyCtrlFullStop) {
  MakeWindow();
  device_->postEvent(Key('a', 'a'));
  device_->postEvent(Key('b', 'b'));
  // Two ordinary keys stand in the queue ahead of the abort key, so the look has to search past
  // them.
  device_->postEvent(Key('.', 0, kQdUiModifierControl));
  bool aborted = false;
  for (int i = 0; i < 3 && !aborted; ++i) {
    // The look is throttled, so each try waits out the throttle first.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    aborted = gScreen->getAbortKey();
  }
  EXPECT_TRUE(aborted);
  // Looking for the abort key must not dispatch the keys it passes. The wait below then delivers
  // both, in their order, and the Ctrl full stop is no longer among them.
  EXPECT_TRUE(log_.empty());
  gScreen->wait(0.05, true, false);
  EXPECT_EQ(log_, (std::vector<std::string>{"keyDown 97", "keyDown 98"}));
}

TEST_F(UiScreenTest, ClicksReachTheWindowsStackAndTheHeldBackQueue) {
  MakeWindow();
  QdUiEvent press;
  press.kind = kQdUiEventButtonPress;
  press.window = window_;
  press.button = 1;
  press.x = press.y = 5;
  // The release is a copy of the press, so window, button and position agree and only the kind
  // differs.
  QdUiEvent release = press;
  release.kind = kQdUiEventButtonRelease;
  device_->postEvent(press);
  device_->postEvent(release);
  gScreen->wait(0.05, true, false);
  EXPECT_EQ(log_, (std::vector<std::string>{"mouseDown 1", "mouseUp 1"}));

  // Taken without dispatching, a click waits in the queue for getMouseClick.
  log_.clear();
  press.time = release.time = 5000;
  device_->postEvent(press);
  device_->postEvent(release);
  int16_t x = 0, y = 0;
  // The second call runs only if the first finds no click. Either way x and y come from the call
  // that succeeded.
  EXPECT_TRUE(gScreen->getMouseClick(1, &x, &y) || gScreen->getMouseClick(1, &x, &y));
  EXPECT_EQ(x, 5);
  EXPECT_TRUE(log_.empty());
}

TEST_F(UiScreenTest, DisplaysPutThePrimaryFirstAndScaleRectangles) {
  // The primary display is given second on purpose: after the refresh it must be entry 0 with
  // index 0, and the one at x 1920 must follow it.
  device_->setDisplays({QdUiDisplay{false, 1920, 0, 1280, 1024, 1920, 0, 1280, 1000, 1},
                        QdUiDisplay{true, 0, 0, 1920, 1080, 0, 0, 1920, 1040, 1}});
  bool changed = false;
  gScreen->refreshDisplays(&changed);
  const std::vector<QdDisplayInfo> &displays = gScreen->getDisplays(true);
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0].index, 0u);
  EXPECT_EQ(displays[0].viewport.width, 1920);
  EXPECT_EQ(displays[0].working_area.height, 1040);
  EXPECT_EQ(displays[1].viewport.x, 1920);

  device_->setPixelScale(1.5f);
  const QdRectangle rect = {1, 1, 3, 3};
  // Three logical units at a scale of 1.5 are 4.5 pixels, and the answer is the whole number 4.
  // Converting back has to give x 1 and width 3 again.
  const QdRectangle screen = screen_->logicalToScreenRect(rect);
  EXPECT_EQ(screen.width, 4);
  const QdRectangle back = screen_->screenToLogicalRect(screen);
  EXPECT_EQ(back.x, 1);
  EXPECT_EQ(back.width, 3);
  // A scale of 0 from the device is answered as 1.
  device_->setPixelScale(0);
  EXPECT_EQ(screen_->getPixelScale(), 1.0f);
}

TEST_F(UiScreenTest, BeepPropertiesTitlesAndScrolls) {
  EXPECT_EQ(gScreen->getBeepProperty(38), 440);
  // Setting -1 does not bring back what was read before: property 38 goes from 440 to 1440.
  // Property 37 is not set here and reads 100.
  gScreen->setBeepProperty(38, -1);
  gScreen->setBeepProperty(39, -1);
  EXPECT_EQ(gScreen->getBeepProperty(38), 1440);
  EXPECT_EQ(gScreen->getBeepProperty(39), 1000);
  EXPECT_EQ(gScreen->getBeepProperty(37), 100);
  gScreen->beep();
  EXPECT_EQ(device_->getBeepCount(), 1u);

  MakeWindow();
  QdAutoRef<QdStringRef> hebrew;
  const char16_t shalom[] = {0x05E9, 0x05DC, 0x05D5, 0x05DD};
  ASSERT_TRUE(QdStringCreateWithChars(shalom, 4, &hebrew));
  screen_->setWindowTitle(window_, hebrew);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // title begins with these three bytes. The Latin title below must arrive with nothing added.
  EXPECT_EQ(device_->getWindowConfig(window_)->title.rfind("\xE2\x80\xAB", 0), 0u);
  QdAutoRef<QdStringRef> latin;
  ASSERT_TRUE(QdStringCreateWithCString("Setup", &latin));
  screen_->setWindowTitle(window_, latin);
  EXPECT_EQ(device_->getWindowConfig(window_)->title, "Setup");

  QdGRaster pixels;
  ASSERT_TRUE(device_->getWindowRaster(window_, &pixels));
  static_cast<uint32_t *>(pixels.pixels)[0] = 0xFF0000FF;
  // Source and destination are the same window and overlap. The pixel set at row 0, column 0 must
  // turn up at row 3, column 0, which is index 3 * width.
  screen_->copyArea(window_, window_, QdRectangle{0, 0, 10, 10}, 0, 3, 3);
  EXPECT_EQ(static_cast<uint32_t *>(pixels.pixels)[3 * pixels.width], 0xFF0000FFu);
}

}  // namespace
