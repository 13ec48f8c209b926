// The pointer's moves routed through the card and its groups: the tool read afresh on every
// move, a control deleted by another's move handling, the walk over the card started again
// when the mouse control lets go, and groups nested in groups passing the mouse between their
// children.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/stack/event_fixture.h"

namespace {

class PointerRouting : public EventFixture {
 protected:
  QdGroup *AddInnerGroup(const char *name) {
    QdGroup *inner = NewGroup(stack_, name);
    group_->appendControl(inner);
    inner->open();
    return inner;
  }
  // A control of one of the kinds below, open on top of G and laid out there.
  template <typename Control>
  Control *Place(const char *name, QdRectangle rect) {
    Control *control = new Control;
    control->id = stack_->allocateObjectId();
    control->setNameFromCString(name);
    control->rect = rect;
    group_->appendControl(control);
    control->open();
    control->setRectangle(control->rect);
    return control;
  }
};

// A control that, on the first move it is offered, deletes another control, as a move
// handler may. Like every control it hears nothing of a move that passes it by far off, so the
// test offers it moves while it is disabled: it hears them and takes none.
class Eraser : public PressButton {
 public:
  bool mouseMove(int32_t x, int32_t y) override {
    if (QdControl *doomed = victim) {
      victim = nullptr;
      doomed->getOwner()->removeControl(doomed);
      delete doomed;
    }
    return PressButton::mouseMove(x, y);
  }
  QdControl *victim = nullptr;
};

// A control that runs a step once as it loses the mouse, as a "mouseLeave" handler may.
class Leaver : public PressButton {
 public:
  void releaseMouseFocus() override {
    std::function<void()> step = std::move(onRelease);
    onRelease = nullptr;
    if (step) step();
    PressButton::releaseMouseFocus();
  }
  std::function<void()> onRelease;
};

// A control whose move handling, while it is pressed, switches the tool once and leaves the
// move to its group, as a handler that sets the tool may.
class ToolSwitcher : public PressButton {
 public:
  bool mouseMove(int32_t x, int32_t y) override {
    if ((state & kQdObjectStatePressed) == 0 || next == 0) return PressButton::mouseMove(x, y);
    gEngineSettings.tool = next;
    next = 0;
    return false;
  }
  uint32_t next = 0;
};

TEST_F(PointerRouting, TheToolIsReadAgainOnEveryMove) {
  // A disabled control takes the mouse under the help tool only; under the browse tool it
  // hears nothing, its leave included. The mouse control's own moves pass on to the card.
  b_->flags |= kQdObjectFlagDisabled;
  Logs(b_, "B", {"mouseEnter", "mouseLeave"});
  Logs(card_, "card", {"mouseMove"});
  Move(75, 25);
  EXPECT_EQ(Log(), "mouseMove card;");
  gEngineSettings.tool = kQdToolNumberHelp;
  Move(76, 25);
  EXPECT_EQ(Log(), "mouseEnter B;mouseMove card;");
  EXPECT_EQ(group_->getMouseChild(), b_);
  gEngineSettings.tool = kQdToolNumberBrowse;
  Move(77, 25);
  EXPECT_EQ(Log(), "mouseMove card;");
  EXPECT_EQ(group_->getMouseChild(), nullptr);
}

TEST_F(PointerRouting, AToolSetByThePressedChildHoldsForTheRestOfTheMove) {
  // The group is pressed through its child under the browse tool; the child's move switches to
  // the pointer tool, under which the group itself hears the move. Under the browse tool it
  // would not, the child being the mouse control. The group does not take the move, so the
  // card offers it once more.
  stack_->mode = kQdStackModeTopLevelEditable;
  ToolSwitcher *switcher = Place<ToolSwitcher>("S", {20, 45, 90, 10});
  Logs(group_, "G", {"mouseMove"});
  Logs(card_, "card", {"mouseMove"});
  Move(30, 50);
  Press();
  EXPECT_EQ(group_->getMouseChild(), switcher);
  Log();
  switcher->next = kQdToolNumberPointer;
  Move(31, 50);
  EXPECT_EQ(gEngineSettings.tool, kQdToolNumberPointer);
  EXPECT_EQ(Log(), "mouseMove G;mouseMove G;");
}

TEST_F(PointerRouting, AControlDeletedWhileTheMoveIsRoutedIsPassedOver) {
  Eraser *eraser = Place<Eraser>("E", {20, 45, 90, 10});
  eraser->flags |= kQdObjectFlagDisabled;
  // The eraser is topmost, so it is offered the move first and deletes B below it.
  eraser->victim = b_;
  b_ = nullptr;
  Logs(a_, "A", {"mouseEnter"});
  Logs(card_, "card", {"mouseMove"});
  Move(75, 25);
  EXPECT_EQ(Log(), "mouseMove card;");
  EXPECT_EQ(group_->getMouseChild(), nullptr);
  Move(25, 25);
  EXPECT_EQ(Log(), "mouseEnter A;mouseMove card;");
  EXPECT_EQ(group_->getMouseChild(), a_);
}

TEST_F(PointerRouting, AControlMovedUnderThePointerAsTheMouseControlLetsGoIsFoundOnTheNewWalk) {
  // H lies above G in the card's layers, its button C far from the pointer. The pointer leaves
  // M in G for a point over neither group: the walk passes H, G lets M go, and M moves C under
  // the pointer as it goes. The walk then starts again from the top and finds C.
  QdGroup *top = NewGroup(stack_, "H");
  stack_->appendControl(top);
  card_->appendEntry(top->id);
  top->open();
  PressButton *c = AddButton(top, "C", {300, 200, 20, 10});
  c->setRectangle(c->rect);
  Leaver *m = Place<Leaver>("M", {20, 50, 40, 20});
  Logs(m, "M", {"mouseEnter", "mouseLeave"});
  Logs(c, "C", {"mouseEnter", "mouseLeave"});
  Move(30, 55);
  EXPECT_EQ(Log(), "mouseEnter M;");
  EXPECT_EQ(card_->getMouseControl(), group_);
  m->onRelease = [c] { c->setRectangle({150, 150, 20, 10}); };
  Move(155, 155);
  EXPECT_EQ(Log(), "mouseLeave M;mouseEnter C;");
  EXPECT_EQ(card_->getMouseControl(), top);
  EXPECT_EQ(top->getMouseChild(), c);
  EXPECT_EQ(group_->getMouseChild(), nullptr);
}

TEST_F(PointerRouting, APressedChildHearsMovesFarOutsideItsGroup) {
  // Dragged off the group, the pressed button keeps the mouse; released out there, it lets
  // go, and the next move off the group reaches nobody.
  Logs(a_, "A", {"mouseMove", "mouseLeave", "mouseRelease"});
  Logs(card_, "card", {"mouseMove"});
  Move(30, 25);
  Press();
  Log();
  Move(300, 200);
  EXPECT_EQ(Log(), "mouseMove A;");
  EXPECT_EQ(group_->getMouseChild(), a_);
  Release();
  Log();
  Move(301, 200);
  EXPECT_EQ(Log(), "mouseMove card;");
  EXPECT_EQ(group_->getMouseChild(), nullptr);
}

TEST_F(PointerRouting, NestedGroupsPassTheMouseBetweenTheirChildren) {
  QdGroup *inner = AddInnerGroup("Inner");
  PressButton *c = AddButton(inner, "C", {40, 22, 20, 10});
  c->setRectangle(c->rect);
  Logs(a_, "A", {"mouseEnter", "mouseLeave"});
  Logs(c, "C", {"mouseEnter", "mouseLeave"});
  Logs(card_, "card", {"mouseMove"});
  // C lies over A and above it in the layers. The entered control's move passes on to the card.
  Move(45, 25);
  EXPECT_EQ(Log(), "mouseEnter C;mouseMove card;");
  EXPECT_EQ(card_->getMouseControl(), group_);
  EXPECT_EQ(group_->getMouseChild(), inner);
  EXPECT_EQ(inner->getMouseChild(), c);
  Move(25, 25);
  EXPECT_EQ(Log(), "mouseLeave C;mouseEnter A;mouseMove card;");
  EXPECT_EQ(group_->getMouseChild(), a_);
  EXPECT_EQ(inner->getMouseChild(), nullptr);
  Move(300, 200);
  EXPECT_EQ(Log(), "mouseLeave A;mouseMove card;");
  EXPECT_EQ(card_->getMouseControl(), nullptr);
}

}  // namespace
