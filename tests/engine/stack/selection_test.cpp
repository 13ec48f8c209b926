// The selection and the undo list: what clears the selection, notifications, order by layer,
// drags recorded as undo, and undo that redoes when repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/rectangle.h"
#include "tests/engine/stack/stack_tree_support.h"

namespace {

// Watches the selection and the undo list through groups that write down what they are told.
// Recorder appends messages and undo requests to gMessages as "name:event", so tests compare the
// calls and their order; SetUp empties the list, and some tests clear it again before the step
// they check. Two stacks of the same shape, with controls a and b on one card, let a test cross
// from one stack to the other. gSelection and gUndoList are global, so TearDown empties both
// before it deletes the stacks they may point into.
std::vector<std::string> gMessages;

// A group that notes the messages it is sent and the undo it is asked for.
class Recorder : public QdGroup {
 public:
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  // Reports the message as not handled, so listening does not count as having dealt with it.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    gMessages.push_back(Utf8(QdNameGetString(name)) + ":" + Utf8(QdNameGetString(message)));
    return kQdExecStatusNotHandled;
  }
  // Notes the request and moves nothing back, so the undo tests see the order of calls and not
  // positions.
  void undo(QdUndoRecord *record) override {
    gMessages.push_back(Utf8(QdNameGetString(name)) + ":undo" + std::to_string(record->kind));
  }
};

class Selection : public testing::Test {
 protected:
  void SetUp() override {
    QdStackLibraryInitialize();
    gMessages.clear();
    for (QdStack **stack : {&one_, &two_}) {
      *stack = new QdStack;
      QdCard *card = NewCard(*stack, "card");
      for (const char *name : {"a", "b"}) {
        Recorder *control = new Recorder;
        control->id = (*stack)->allocateObjectId();
        control->setNameFromCString(name);
        control->flags |= kQdGroupFlagNotBackground;
        (*stack)->appendControl(control);
        // The card is given just the id; the control itself is in the stack's list, appended
        // above.
        card->appendEntry(control->id);
      }
    }
  }
  void TearDown() override {
    gSelection.free();
    QdUndoListClear(&gUndoList);
    delete one_;
    delete two_;
  }
  QdObject *Control(QdStack *stack, uint32_t index) {
    // Any index but 0 gives the second control, which is enough for two: a is 0 and b is 1.
    return index == 0 ? stack->controls : static_cast<QdObject *>(stack->controls->getNext());
  }

  QdStack *one_ = nullptr;
  QdStack *two_ = nullptr;
};

TEST_F(Selection, WhatClearsTheSelection) {
  QdObject *a = Control(one_, 0), *b = Control(one_, 1);
  gSelection.add(b, true);
  gSelection.add(a, false);
  EXPECT_EQ(gSelection.count(), 2u);
  EXPECT_TRUE(b->getStateFlag(kQdObjectStateSelected));
  // Adding a passed false, so of the two additions b's alone sent a message.
  EXPECT_EQ(gMessages, std::vector<std::string>{"b:selectedObjectChanged"});
  gSelection.sortByLayer();
  EXPECT_EQ(gSelection.getFirst(), a) << "a lies below b";
  gSelection.makePrimary(b);
  EXPECT_EQ(gSelection.getFirst(), b);

  // Adding a card of the same stack keeps the controls...
  gSelection.add(one_->cards, false);
  EXPECT_EQ(gSelection.count(), 3u);
  EXPECT_TRUE(b->getStateFlag(kQdObjectStateSelected));
  QdAutoRef<QdStringRef> ids;
  ASSERT_TRUE(gSelection.getLongIds(&ids));
  std::string lines = Utf8(ids);
  // Three objects with two line breaks: the break stands between lines and not after the last.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << "one line each";
  // ... anything of another stack clears them ...
  gSelection.add(Control(two_, 0), false);
  EXPECT_EQ(gSelection.getFirst(), Control(two_, 0));
  EXPECT_EQ(gSelection.count(), 1u);
  EXPECT_FALSE(b->getStateFlag(kQdObjectStateSelected));
  // ... and so does a control added while a card is the primary object.
  gSelection.selectOnly(two_->cards);
  gSelection.add(Control(two_, 1), false);
  EXPECT_EQ(gSelection.count(), 1u);
  gMessages.clear();
  gSelection.clear(true);
  EXPECT_EQ(gMessages, std::vector<std::string>{"b:selectedObjectChanged"});
  EXPECT_FALSE(gSelection.canDeleteAll()) << "nothing selected";
}

TEST_F(Selection, DeletedObjectsLeaveTheSelection) {
  QdObject *a = Control(one_, 0);
  gSelection.add(a, false);
  // Taken off the stack's list first, or the stack would still hold the deleted object in
  // TearDown. The selection is not told; it must drop the object through the deletion itself.
  a->removeFrom(reinterpret_cast<QdListNode **>(&one_->controls));
  delete a;
  EXPECT_EQ(gSelection.count(), 0u);
  EXPECT_EQ(gSelection.getFirst(), nullptr);
}

TEST_F(Selection, DragsBecomeUndoThatRedoes) {
  // Without the grid the objects follow the pointer pixel by pixel.
  const bool grid = std::exchange(gGrid, false);
  QdObject *a = Control(one_, 0), *b = Control(one_, 1);
  // b stays put yet gets an undo entry like a, as the messages after undo show.
  b->flags |= kQdObjectFlagLockLocation;
  gSelection.add(a, false);
  gSelection.add(b, false);
  gSelection.startDrag(10, 10, false);
  EXPECT_FALSE(gSelection.endDrag()) << "nothing moved";
  gSelection.dragTo(13, 15);
  EXPECT_EQ(a->rect.x, 3);
  EXPECT_EQ(a->rect.y, 5);
  EXPECT_EQ(b->rect.x, 0) << "a locked object stays";
  ASSERT_TRUE(gSelection.endDrag());
  ASSERT_EQ(QdUndoListGetFirstObject(&gUndoList), a);
  EXPECT_EQ(QdUndoListGetFirstRecord(&gUndoList)->first, 3);
  EXPECT_EQ(QdUndoListGetFirstRecord(&gUndoList)->second, 5);

  gMessages.clear();
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(gMessages, (std::vector<std::string>{"a:undo0", "b:undo0"}));
  gMessages.clear();
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(gMessages, (std::vector<std::string>{"b:undo0", "a:undo0"})) << "redo runs backwards";

  QdUndoListRemoveObject(&gUndoList, b);
  EXPECT_EQ(QdUndoListGetFirstObject(&gUndoList), a);
  QdUndoListClear(&gUndoList);
  EXPECT_FALSE(QdUndoListUndo(&gUndoList));
  gGrid = grid;
}

TEST_F(Selection, DeletedObjectsKeptForUndoGoWithTheirEntry) {
  auto *kept = new Recorder;
  kept->setNameFromCString("kept");
  QdUndoRecord *record = new QdUndoRecord;
  record->kind = 2;
  record->first = 1;
  // The undo list is the one holder of this object, which is in no stack, so clearing the list
  // must free it; the handle tells without touching freed memory.
  QdUndoListAdd(&gUndoList, kept, record);
  QdObjectHandle handle(kept);
  QdUndoListClear(&gUndoList);
  EXPECT_FALSE(handle.isValid()) << "the deleted object went with its undo entry";
}

}  // namespace
