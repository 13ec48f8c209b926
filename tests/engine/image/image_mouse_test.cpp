// The image's mouse and timers: button 2 sends "2" under any tool, the pencil with the control
// key opens and closes the magnifier (over a stand-in for the "Magnify" stack), and the
// animation timer steps frames only while something shows the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/stack/stack.h"

namespace {

// Drives a QdImage directly with button presses and timer messages, and checks the messages sent,
// the magnifier globals and the current frame. The fixture swaps three engine globals for test
// doubles: the message sender, which appends to gSent, the stack services, which name the tool,
// and the lookup of the magnifier stack. Both gSent and the globals outlive a test, so SetUp
// clears the first and TearDown puts the others back.
struct Sent {
  std::string message, parameter;
};
std::vector<Sent> gSent;

// Keeps only the first value, and only when it is a string; otherwise the parameter stays empty.
// The normal status reports the message as handled without error.
QdExecStatus RecordMessage(QdObject *, QdNameRef message, const QdValueRef *values,
                           uint32_t count) {
  std::string parameter;
  // The order matters: the count guards the read of values[0], and the null test guards the type
  // query.
  if (count > 0 && values[0] != nullptr && QdValueGetTypeCode(values[0]) == kQdValueTypeCodeString)
    parameter = QdStringGetCString(QdStringRef(values[0]));
  gSent.push_back({QdStringGetCString(QdNameGetString(message)), parameter});
  return kQdExecStatusNormal;
}

// The tool every object is under.
class ToolServices : public QdStackServices {
 public:
  uint32_t tool = 1;
  uint32_t getObjectTool(QdObject *) override { return tool; }
};

QdObject gMagnifyStack;
QdObject *FindFakeMagnify(QdObject *) {
  return &gMagnifyStack;
}

// Three frames of one pixel each, 100 ms apiece.
class ThreeFrames : public QdResidentImageRep {
 public:
  uint32_t getFrameCount() override { return 3; }
  bool getFrameDuration(uint32_t index, uint32_t &r_duration) override {
    // Written even for an index past the end, so only the return value tells whether the frame
    // exists.
    r_duration = 100;
    return index < 3;
  }
};

class ImageMouseTest : public testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs for each test, but a static initialiser runs once per process, so the predefined
    // names are made only once.
    static bool names = (QdPredefinedNamesCreate(), true);
    (void)names;
    QdStackLibraryInitialize();
    QdImageLibraryInitialize();
    saved_sender_ = gObjectMessageSender;
    gObjectMessageSender = RecordMessage;
    saved_services_ = gStackServices;
    // Points a global at a member of this fixture, which is why TearDown must restore it before
    // the fixture is destroyed.
    gStackServices = &tools_;
    saved_find_ = gImageFindMagnifyStack;
    gImageFindMagnifyStack = FindFakeMagnify;
    gSent.clear();
    image_.rect = {0, 0, 64, 64};
  }
  void TearDown() override {
    gObjectMessageSender = saved_sender_;
    gStackServices = saved_services_;
    gImageFindMagnifyStack = saved_find_;
    gModifierState = 0;
  }
  void Click(uint16_t button) {
    image_.mouseDown(button);
    image_.mouseUp(button, false);
  }

  ToolServices tools_;
  QdImage image_;
  QdObjectMessageSender saved_sender_ = nullptr;
  QdStackServices *saved_services_ = nullptr;
  QdObject *(*saved_find_)(QdObject *) = nullptr;
};

TEST_F(ImageMouseTest, ButtonTwoSendsTheTextTwoUnderEveryTool) {
  for (uint32_t tool : {1u, 15u, 16u}) {
    tools_.tool = tool;
    gSent.clear();
    image_.mouseDown(2);
    // Fatal on purpose, since the next lines index gSent[0].
    ASSERT_FALSE(gSent.empty()) << tool;
    EXPECT_EQ(gSent[0].message, "mouseDown");
    EXPECT_EQ(gSent[0].parameter, "2");
    image_.mouseUp(2, false);
  }
}

TEST_F(ImageMouseTest, ThePencilWithControlTogglesTheMagnifier) {
  tools_.tool = 15;
  gModifierState = kQdModifierCommand;
  image_.lastMouseX = 30, image_.lastMouseY = 20;
  Click(1);
  EXPECT_TRUE(image_.getStateFlag(kQdImageStateMagnifying));
  EXPECT_EQ(gMagnifiedImage.get(), &image_);
  EXPECT_EQ(gMagnifyRect.width, 32);
  // The 32-wide rectangle is centred on the pointer: 30 - 32 / 2 = 14.
  EXPECT_EQ(gMagnifyRect.x, 14);
  Click(1);
  EXPECT_FALSE(image_.getStateFlag(kQdImageStateMagnifying));
  EXPECT_EQ(gMagnifiedImage.get(), nullptr);

  // Without a "Magnify" stack nothing opens.
  gImageFindMagnifyStack = [](QdObject *) -> QdObject * { return nullptr; };
  // Tool and modifier are still those that opened the magnifier above, so the failed lookup alone
  // keeps it shut.
  Click(1);
  EXPECT_FALSE(image_.getStateFlag(kQdImageStateMagnifying));
}

TEST_F(ImageMouseTest, AHiddenUnshownImageStopsAnimatingUntilItIsDrawn) {
  auto *rep = new ThreeFrames;
  QdImageRepCacheAdd(rep);
  image_.setRep(rep);
  // Drops the test's own reference once the image has been given the representation.
  QdImageRepRelease(rep);
  image_.repeatsLeft = -1;
  QdAutoRef<QdProperListRef> none;
  EXPECT_TRUE(image_.takeTimerMessage(gNameInternal, none));
  EXPECT_EQ(image_.currentFrame, 1);
  image_.setFlag(false, kQdObjectFlagVisible);
  // The hidden image still accepts the message, but the frame stays at 1 and the armed flag is
  // set.
  EXPECT_TRUE(image_.takeTimerMessage(gNameInternal, none));
  EXPECT_EQ(image_.currentFrame, 1);
  EXPECT_TRUE(image_.getStateFlag(kQdImageStateArmed));
  // Shown elsewhere (a button's icon), it goes on.
  QdObject icon;
  image_.registerReferrer(&icon);
  // The image is still invisible; the registered referrer alone lets the frame go from 1 to 2.
  EXPECT_TRUE(image_.takeTimerMessage(gNameInternal, none));
  EXPECT_EQ(image_.currentFrame, 2);
}

}  // namespace
