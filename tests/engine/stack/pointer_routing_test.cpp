// The pointer's moves routed through the card and its groups: the tool read afresh on every
// move, a control deleted by another's move handling, and groups nested in groups passing the
// mouse between their children.
#include <gtest/gtest.h>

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
};

// A control that, on the first move it is offered, deletes another control, as a move
// handler may.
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
  ToolSwitcher *switcher = new ToolSwitcher;
  switcher->id = stack_->allocateObjectId();
  switcher->setNameFromCString("S");
  switcher->rect = {20, 45, 90, 10};
  group_->appendControl(switcher);
  switcher->open();
  switcher->setRectangle(switcher->rect);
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
  Eraser *eraser = new Eraser;
  eraser->id = stack_->allocateObjectId();
  eraser->rect = {20, 45, 90, 10};
  group_->appendControl(eraser);
  eraser->open();
  eraser->setRectangle(eraser->rect);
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
