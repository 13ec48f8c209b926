// The object visitor: the order of the walk, stopping early, and the minimum stack-file
// version, which a widget anywhere inside raises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "tests/engine/object/test_objects.h"
#include "tests/support/value_text.h"

namespace {

// A container that visits its children in list order.
template <typename Base>
class Container : public Base {
 public:
  using Base::Base;
  // A child that returns false ends the loop, and the false is passed up so that the walks further
  // out stop too.
  bool visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) override {
    for (QdObject *child : children)
      if (!child->visit(options, part, visitor)) return false;
    return true;
  }
  std::vector<QdObject *> children;
};

using VisitCard = Container<TestCard>;
using VisitStack = Container<TestStack>;

// Asks for file version 8000, well above the 2400 that the stacks and cards of these tests come
// to.
class TestWidget : public TestObject<kQdChunkTypeWidget> {
 public:
  using TestObject::TestObject;
  uint32_t getMinimumFileVersion() const override { return 8000; }
};

// Records each visit by name; returns false from onButton when asked.
class Recorder : public QdObjectVisitor {
 public:
  bool onObject(QdObject *object) override {
    seen.push_back(object->getName() != nullptr ? QdTestText(QdNameGetString(object->getName()))
                                                 : "?");
    return true;
  }
  // Logs the button before answering, so a button that stops the walk still appears in the list.
  bool onButton(QdObject *button) override {
    onObject(button);
    return !stopAtButton;
  }
  std::vector<std::string> seen;
  bool stopAtButton = false;
};

// Stands in for the lookup of substacks. The owner check keeps the walk of one stack from entering
// substacks that belong to another.
class StackSubstacks : public TestStackServices {
 public:
  bool visitSubstacks(QdObject *stack, uint32_t options, QdObjectVisitor *visitor) override {
    for (QdObject *sub : substacks)
      if (sub->getOwner() == stack && !sub->visit(options, 0, visitor)) return false;
    return true;
  }
  std::vector<QdObject *> substacks;
};

class VisitorTest : public ObjectTest {
 protected:
  // Routes substack visits to this fixture's services and fills the card's child list, whose order
  // is the order the tests expect.
  void SetUp() override {
    ObjectTest::SetUp();
    gStackServices = &substackServices;
    card.children = {&first, &second, &field};
  }
  StackSubstacks substackServices;
  VisitCard card{nullptr, "card"};
  TestButton first{&card, "b1"};
  TestButton second{&card, "b2"};
  TestField field{&card, "f"};
};

// Without options the card alone is visited. Recursing adds its children in list order, and the
// children-first option moves the card to the end.
TEST_F(VisitorTest, OrderOfTheWalk) {
  struct Case {
    uint32_t options;
    std::vector<std::string> seen;
  } cases[] = {
      {0, {"card"}},
      {kQdVisitRecurse, {"card", "b1", "b2", "f"}},
      {kQdVisitRecurse | kQdVisitChildrenFirst, {"b1", "b2", "f", "card"}},
  };
  for (const Case &c : cases) {
    Recorder recorder;
    EXPECT_TRUE(card.visit(c.options, 0, &recorder));
    EXPECT_EQ(recorder.seen, c.seen) << c.options;
  }
  // Stopping at b1 leaves b2 and the field unvisited and makes the whole visit return false.
  Recorder stopper;
  stopper.stopAtButton = true;
  EXPECT_FALSE(card.visit(kQdVisitRecurse, 0, &stopper));
  EXPECT_EQ(stopper.seen, (std::vector<std::string>{"card", "b1"}));
}

// The widget sits in a card of a substack, so the walk must go from the main stack through the
// stack services to the substack, its card and the widget. The main stack then needs 8000, while
// its own card, which holds no widget, stays at 2400.
TEST_F(VisitorTest, MinimumFileVersion) {
  VisitStack stack(nullptr, "main");
  VisitStack substack(&stack, "sub");
  VisitCard subCard(&substack, "subcard");
  // The fixture builds the card without an owner, so it is linked to the stack here in both
  // directions.
  card.parent = &stack;
  stack.children = {&card};
  substack.children = {&subCard};
  substackServices.substacks = {&substack};
  EXPECT_EQ(stack.computeMinimumFileVersion(), 2400u);
  TestWidget widget(&subCard, "w");
  subCard.children = {&widget};
  EXPECT_EQ(stack.computeMinimumFileVersion(), 8000u);
  EXPECT_EQ(card.computeMinimumFileVersion(), 2400u);
  // The walk ends once the newest version is reached.
  QdMinimumVersionVisitor visitor;
  // note returns true to go on and false to stop: 8000 could still be exceeded, 8100 could not.
  EXPECT_TRUE(visitor.note(8000));
  EXPECT_FALSE(visitor.note(8100));
}

}  // namespace
