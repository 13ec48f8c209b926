// The object visitor's walk through stacks, cards and groups: shallow and deep, for one card,
// stopped early (the stack still answers true), and the minimum file version it reaches
// anywhere in a stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/stack/stack_tree_support.h"

namespace {

using Strings = std::vector<std::string>;

// Notes the name of each object the walk reaches. The name is stored before it is compared, so the
// object called stopAt is itself the last one seen before the answer false asks the walk to end.
class Recorder : public QdObjectVisitor {
 public:
  bool onObject(QdObject *object) override {
    std::string name = object->name ? Utf8(QdNameGetString(object->name)) : "?";
    seen.push_back(name);
    return name != stopAt;
  }
  Strings seen;
  std::string stopAt;
};

// Needs file version 8000 where the sample stack alone needs 2400, so one such control anywhere
// must raise the answer for the whole stack.
class NewerControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeWidget; }
  uint32_t getMinimumFileVersion() const override { return 8000; }
};

TEST(ChildVisits, ShallowDeepAndForOneCard) {
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdCard *two = static_cast<QdCard *>(stack->cards->getNext());
  QdGroup *loose = NewGroup(stack.get(), "Loose");  // on no card
  stack->appendControl(loose);
  // Without the deep option each object comes once, the cards before the groups. Deep visits the
  // groups under each card that shows them, so Background and Inner come twice, for One and Two,
  // and then goes on into the substack. Given the id of card Two, the walk leaves out the other
  // cards and Local, which is on Three, but still reaches Loose, which is on no card.
  struct Case {
    uint32_t options, part;
    Strings seen;
  } cases[] = {
      {0, 0, {"Main"}},
      {kQdVisitRecurse,
       0,
       {"Main", "One", "Two", "Three", "Background", "Inner", "Local", "Loose"}},
      {kQdVisitRecurse | kQdVisitDeep,
       0,
       {"Main", "One", "Background", "Inner", "Two", "Background", "Inner", "Three", "Local",
        "Loose", "Palette", "Tools"}},
      {kQdVisitRecurse | kQdVisitDeep,
       two->id,
       {"Main", "Two", "Background", "Inner", "Loose", "Palette", "Tools"}},
      {kQdVisitRecurse | kQdVisitChildrenFirst,
       0,
       {"One", "Two", "Three", "Inner", "Background", "Local", "Loose", "Main"}},
  };
  for (const Case &c : cases) {
    Recorder recorder;
    EXPECT_TRUE(stack->visit(c.options, c.part, &recorder));
    EXPECT_EQ(recorder.seen, c.seen) << c.options << " part " << c.part;
  }
  // A stop ends the walk through the stack, which still answers true; visiting children
  // first, the stack itself comes after the stop.
  struct Stop {
    uint32_t options;
    const char *at;
    Strings seen;
  } stops[] = {
      {kQdVisitRecurse, "Background", {"Main", "One", "Two", "Three", "Background"}},
      {kQdVisitRecurse | kQdVisitDeep,
       "Palette",
       {"Main", "One", "Background", "Inner", "Two", "Background", "Inner", "Three", "Local",
        "Loose", "Palette"}},
      {kQdVisitRecurse | kQdVisitChildrenFirst, "Two", {"One", "Two", "Main"}},
  };
  for (const Stop &s : stops) {
    Recorder stopper;
    stopper.stopAt = s.at;
    EXPECT_TRUE(stack->visit(s.options, 0, &stopper)) << s.at;
    EXPECT_EQ(stopper.seen, s.seen) << s.at;
  }
}

TEST(ChildVisits, MinimumFileVersionReachesEveryControlAndSubstack) {
  // Each round builds a new sample stack, so the control added in one place can't affect the
  // answer for the other.
  for (bool in_substack : {false, true}) {
    std::unique_ptr<QdStack> stack(MakeSampleStack());
    EXPECT_EQ(stack->computeMinimumFileVersion(), 2400u);
    NewerControl *newer = new NewerControl;
    if (in_substack) {
      stack->substacks->appendControl(newer);
    } else {
      // The first control of the sample stack is Background and its first child is Inner, so the
      // new control sits two groups deep. Both casts rely on that order in the sample.
      QdGroup *background = static_cast<QdGroup *>(stack->controls);
      static_cast<QdGroup *>(background->children)->appendChild(newer);
    }
    EXPECT_EQ(stack->computeMinimumFileVersion(), 8000u) << in_substack;
  }
}

}  // namespace
