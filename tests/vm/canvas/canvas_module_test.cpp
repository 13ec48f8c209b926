// The canvas module through the machine: a module assembled with the builder imports the canvas
// handlers, which bind to the program's exported functions by name, and calls them as compiled
// code does.
#include "tests/vm/canvas/canvas_fixture.h"

namespace {

// In each invoke the name after the handler receives the call's result, which is not used here,
// and the rest are the arguments in order. The canvas handlers give their values back through
// those arguments, so rect, x, edge and t are filled by the calls. In "run" and "left" the
// rectangle is held in a local of the Rectangle type, in "edges" in an optional any.
const char kModule[] = R"(module canvas.test
dependency __builtin__
dependency com.zortavel.canvas
import make from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithList
import setright from com.zortavel.canvas foreign-handler QdCanvasRectangleSetRight
import getleft from com.zortavel.canvas foreign-handler QdCanvasRectangleGetLeft
import rotation from com.zortavel.canvas foreign-handler QdCanvasTransformMakeRotation
import ltrb from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithLTRB
import getright from com.zortavel.canvas foreign-handler QdCanvasRectangleGetRight
import translate from com.zortavel.canvas foreign-handler QdCanvasTransformTranslate
import identity from com.zortavel.canvas foreign-handler QdCanvasTransformMakeIdentity
import Rectangle from com.zortavel.canvas type Rectangle
type any.t foreign "0"
type oany.t optional any.t
type rectangle.t defined Rectangle
type run.type handler (in pList as oany.t, in pRight as oany.t) returns oany.t
type left.type handler (in pList as oany.t) returns oany.t
handler run run.type
  local rect as rectangle.t
  local ignored as oany.t
  invoke make ignored pList rect
  invoke setright ignored pRight rect
  return rect
end
handler left left.type
  local rect as rectangle.t
  local x as oany.t
  local ignored as oany.t
  invoke make ignored pList rect
  invoke getleft ignored rect x
  return x
end
handler edges run.type
  local rect as oany.t
  local edge as oany.t
  local ignored as oany.t
  invoke ltrb ignored pList pRight pRight pRight rect
  invoke getright ignored rect edge
  return edge
end
handler moved run.type
  local t as oany.t
  local ignored as oany.t
  invoke identity ignored t
  invoke translate ignored t pList pRight
  return t
end
export run
export left
export edges
export moved
)";

class CanvasModuleTest : public VmRunTest {};

// Every foreign handler of the module binds to the program's function of its own name.
TEST_F(CanvasModuleTest, EveryHandlerBindsToItsNamesake) {
  // The count is exact, so adding or removing a foreign handler in the canvas module means
  // changing this number too.
  EXPECT_EQ(QdTestBindEveryForeignHandler("com.zortavel.canvas"), 259u);
  QdScriptModule *module = nullptr;
  ASSERT_TRUE(QdScriptLookupModule(QdNAME("com.zortavel.canvas"), &module));
  QdAutoRef<QdProperListRef> methods;
  ASSERT_TRUE(QdScriptQuerySyntaxOfModule(module, QdNAME("GradientOperationAddStop"), &methods));
  // Each method is a list of its own, with the name of the handler as its first element.
  auto method = static_cast<QdProperListRef>(QdProperListFetchElementAtIndex(methods, 0));
  EXPECT_EQ(QdTestText(QdNameGetString(
                static_cast<QdNameRef>(QdProperListFetchElementAtIndex(method, 0)))),
            "QdCanvasGradientAddStop");
  // A phrase with two forms lists both handlers.
  QdAutoRef<QdProperListRef> fills;
  ASSERT_TRUE(QdScriptQuerySyntaxOfModule(module, QdNAME("CanvasOperationFill"), &fills));
  ASSERT_EQ(QdProperListGetLength(fills), 2u);
  auto second = static_cast<QdProperListRef>(QdProperListFetchElementAtIndex(fills, 1));
  EXPECT_EQ(QdTestText(QdNameGetString(
                static_cast<QdNameRef>(QdProperListFetchElementAtIndex(second, 0)))),
            "QdCanvasFillPath");
}

TEST_F(CanvasModuleTest, HandlersRunThroughTheMachine) {
  Load(kModule);
  // The failure message is streamed only when the call fails, so it names the error that stopped
  // the handler.
  ASSERT_TRUE(Call("run", {QdTestNumbers({10, 10, 30, 30}).take(), QdTestNumber(50)}))
      << QdTestCaughtMessage();
  ASSERT_EQ(QdValueGetTypeInfo(result_), kQdCanvasRectangleTypeInfo);
  // The same value the direct calls make.
  QdTestSlot direct;
  // Builds the expected value by the same two steps without the machine. Equal rectangles are one
  // value, so comparing the references is enough.
  QdCanvasRectangleMakeWithLTRB(10, 10, 30, 30, direct.inout());
  QdCanvasRectangleSetRight(50, direct.inout());
  EXPECT_EQ(result_.get(), direct.get());
  // Setting the right edge moves the rectangle and keeps its width: 10 to 30 is 20 wide, so a
  // right edge of 50 puts the left one at 30. The top and bottom stay at 10 and 30.
  EXPECT_EQ(QdTestDescription(result_), "<rectangle (30, 10) - (50, 30)>");

  // 1.5 has an exact float form, so it survives the trip through a float result and can be
  // compared exactly; 7.5 and 0.5 below are chosen alike.
  ASSERT_TRUE(Call("left", {QdTestNumbers({1.5, 0, 2, 2}).take()})) << QdTestCaughtMessage();
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(result_.get())), 1.5);
}

// An invoke's first call takes the general foreign call and later ones the direct way: plain
// numbers reach float parameters alike, and a value that is no number fails alike.
TEST_F(CanvasModuleTest, CallsGiveTheSameOutcomeEveryTime) {
  // Loaded once, before the loop, so that the rounds reach the same invokes again. Loading inside
  // the loop would make every round start with first calls.
  Load(kModule);
  std::vector<std::string> failures;
  for (int round = 0; round < 3; round++) {
    // The handler passes 1 as the left edge and 7.5 as the other three, then reads the right edge
    // back, so 7.5 has gone through a float parameter and a float result.
    ASSERT_TRUE(Call("edges", {QdTestNumber(1), QdTestNumber(7.5)})) << QdTestCaughtMessage();
    EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(result_.get())), 7.5) << round;
    ASSERT_TRUE(Call("moved", {QdTestNumber(2), QdTestNumber(0.5)})) << QdTestCaughtMessage();
    QdTestSlot direct;
    QdCanvasTransformMakeIdentity(direct.inout());
    QdCanvasTransformTranslate(direct.inout(), 2, 0.5);
    EXPECT_EQ(result_.get(), direct.get()) << round;
    // A string stands where the left edge should be a number, so the conversion to float has to
    // refuse it.
    QdStringRef word = nullptr;
    ASSERT_TRUE(QdStringCreateWithCString("wide", &word));
    EXPECT_FALSE(Call("edges", {word, QdTestNumber(1)}));
    failures.push_back(QdTestCaughtMessage());
  }
  // Without this check, three empty messages would also pass as equal.
  EXPECT_FALSE(failures[0].empty());
  EXPECT_EQ(failures[1], failures[0]);
  EXPECT_EQ(failures[2], failures[0]);
}

TEST_F(CanvasModuleTest, AMalformedListFailsTheCall) {
  Load(kModule);
  // Two numbers where four are needed make the first invoke fail, and the failure has to come out
  // of the call as a whole.
  EXPECT_FALSE(Call("run", {QdTestNumbers({1, 2}).take(), QdTestNumber(50)}));
  QdAutoRef<QdErrorRef> error;
  // The error itself is caught here, since both its type and its message are compared.
  ASSERT_TRUE(QdErrorCatch(&error));
  EXPECT_EQ(QdValueGetTypeInfo(error), kQdCanvasRectangleListFormatErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)),
            "Rectangle parameter must be a list of 4 numbers.");
}

}  // namespace
