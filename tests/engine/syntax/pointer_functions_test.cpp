// The pointer, screen and find functions run from a card of a stack built in memory: what lies
// under a screen point, the screen of a display device, flushEvents, the location conversions,
// selectedButton and the functions that answer empty without fields.
#include "engine/app/app.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// One 1366 by 768 display of 24 bits.
class OneDisplayScreen : public QdScreen {
 public:
  uint32_t getDepth() override { return 24; }
  bool listDisplays(bool, std::vector<QdDisplayInfo> *r_displays) override {
    r_displays->push_back({0, {0, 0, 1366, 768}, {0, 0, 1366, 740}, 1});
    return true;
  }
};

class PointerFunctionsTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    saved_ = gScreen;
    gScreen = &screen_;
    stack_->openWindow(stack_->rect, kQdStackModeTopLevel, nullptr, 0, 0);
    stack_->controls->setFlag(true, kQdObjectFlagVisible | kQdObjectFlagOpaque);
  }
  void TearDown() override {
    stack_->close();
    gScreen = saved_;
    CardScriptTest::TearDown();
  }

  OneDisplayScreen screen_;
  QdScreen *saved_ = nullptr;
};

TEST_F(PointerFunctionsTest, AScreenPointNamesTheControlOrTheCardUnderIt) {
  // The stack's window stands at 10,20: screen point 20,30 is its point 10,10.
  EXPECT_EQ(Run("put controlAtLoc(\"500,300\") & \"|\" & controlAtLoc(\"10,10\") into gOut"),
            "|control 1");
  EXPECT_EQ(Run("put (controlAtScreenLoc(\"510,320\") is the long id of this card) && "
                "(controlAtScreenLoc(\"20,30\") is the long id of control 1) into gOut"),
            "true true");
  EXPECT_EQ(Run("put controlAtScreenLoc(\"5,5\") into gOut"), "");
}

TEST_F(PointerFunctionsTest, IntersectThresholdsNameAlphaLevels) {
  EXPECT_EQ(Run("put intersect(control 1, control 1, \"OPAQUE PIXELS\") && "
                "intersect(control 1, control 1, 255) && intersect(control 1, control 1, 300) "
                "into gOut"),
            "true true false");
  EXPECT_NE(Run("get intersect(control 1, control 1, \"edges\")").find("error 748,"),
            std::string::npos);
}

TEST_F(PointerFunctionsTest, TheScreenAnswersFromItsDisplays) {
  EXPECT_EQ(Run("put the screenLoc && the screenDepth && the screenColors into gOut"),
            "683,384 24 16777216");
  EXPECT_EQ(Run("put the colorNames into tNames\nput line 1 of tNames && the mouseColor into gOut"),
            "AliceBlue 0,0,0");
}

TEST_F(PointerFunctionsTest, FlushEventsAnswersEmptyForAnyKind) {
  EXPECT_EQ(Run("put flushEvents(\"all\") & flushEvents(\"nonsense\") & \"|\" into gOut"), "|");
}

TEST_F(PointerFunctionsTest, LocationsConvertAndTheUnbuiltFieldsAnswerEmpty) {
  EXPECT_EQ(Run("put globalLoc(\"3,4\") & \"|\" & localLoc(\"5,6\") into gOut"), "3,4|5,6");
  EXPECT_EQ(Run("put the mouseText & the clickField & the foundText & the foundField & "
                "the selectedButton of family 1 & the mouseControl & \"|\" into gOut"),
            "|");
  EXPECT_EQ(Run("put the focusedObject is the long id of this card into gOut"), "true");
  EXPECT_NE(Run("get the selectedButton of bg family 2 of group 99").find("\n527,"),
            std::string::npos);
  EXPECT_EQ(Run("get the selectedButton of 1").rfind("parse 367", 0), 0u);
}

}  // namespace
