// Text dropped into a field through the dispatcher's drop with the field drop services: a drag
// over an unlocked field makes it show the drop position and choose copy or move, text from
// elsewhere lands at the pointer selected and undoes in one step, a drag inside the field moves
// its selection, and a locked field takes nothing.
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/text/card_field_fixture.h"
#include "tests/support/value_text.h"

namespace {

QdAutoRef<QdStringRef> Str(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return QdAutoRef<QdStringRef>(string);
}

class FieldDrop : public CardFieldTest {
 protected:
  void SetUp() override {
    // The drop goes through the dispatcher.
    QdDispatchCreate(Str("/opt/program"));
    CardFieldTest::SetUp();
    QdFieldInstallDropServices();
    ASSERT_TRUE(field_->setText(0, Str("one two three"), false));
    // The pointer stands at the start of the first line.
    gMouseX = field_->rect.x + field_->leftMargin - 2;
    gMouseY = field_->rect.y + field_->topMargin + 2;
  }
  void TearDown() override {
    gFieldDropServices = saved_;
    gDragBoard->clear();
    gDragSourceSnapshot.reset();
    gDragDestination.reset();
    gDropField.reset();
    gDragAction = 0;
    gAllowableDragActions = kQdDragActionCopy;
    gModifierState = 0;
    gDispatch->dragging = false;
    QdUndoListClear(&gUndoList);
    CardFieldTest::TearDown();
    QdDispatchDestroy();
  }
  std::string Text() {
    QdStringRef text = nullptr;
    EXPECT_TRUE(field_->copyText(0, INT32_MAX, &text));
    QdAutoRef<QdStringRef> held(text);
    return QdTestText(held.get());
  }
  std::string Selected() {
    QdAutoRef<QdStringRef> held(field_->getSelectedText());
    return QdTestText(held.get());
  }
  void Drop(QdObject *source, uint32_t action) {
    field_->state |= kQdFieldStateDropPosition;
    gDragSourceSnapshot = source;
    gDragDestination = field_;
    gDragAction = action;
    gDispatch->dropDone = false;
    gDispatch->completeDrop(false);
  }

  QdFieldDropServices *saved_ = gFieldDropServices;
};

TEST_F(FieldDrop, ADragOverTheFieldShowsTheDropAndChoosesTheAction) {
  ASSERT_TRUE(gDragBoard->addText(Str("dragged")));
  gDispatch->dragging = true;
  gDragDestination = field_;
  gAllowableDragActions = kQdDragActionCopy | kQdDragActionMove;
  field_->mouseMove(gMouseX, gMouseY);
  EXPECT_NE(field_->state & kQdFieldStateDropPosition, 0u);
  EXPECT_EQ(gDragAction, kQdDragActionCopy);
  gModifierState = kQdModifierOption;
  field_->mouseMove(gMouseX + 1, gMouseY);
  EXPECT_EQ(gDragAction, kQdDragActionMove) << "alt moves where moves are allowed";
  gAllowableDragActions = kQdDragActionCopy;
  field_->mouseMove(gMouseX, gMouseY);
  EXPECT_EQ(gDragAction, kQdDragActionCopy);
  // Leaving gives the drop up.
  field_->releaseMouseFocus();
  EXPECT_EQ(field_->state & kQdFieldStateDropPosition, 0u);
  EXPECT_EQ(gDragAction, 0u);
}

TEST_F(FieldDrop, ALockedFieldOrADragWithoutTextShowsNoDrop) {
  gDispatch->dragging = true;
  gDragDestination = field_;
  field_->mouseMove(gMouseX, gMouseY);
  EXPECT_EQ(field_->state & kQdFieldStateDropPosition, 0u) << "no text on the drag board";
  ASSERT_TRUE(gDragBoard->addText(Str("dragged")));
  field_->setFlag(true, kQdFieldFlagLockText);
  field_->mouseMove(gMouseX, gMouseY);
  EXPECT_EQ(field_->state & kQdFieldStateDropPosition, 0u);
  EXPECT_EQ(gDragAction, 0u);
}

TEST_F(FieldDrop, TextFromElsewhereLandsAtThePointerSelectedAndUndoesInOneStep) {
  ASSERT_TRUE(gDragBoard->addText(Str("big ")));
  Drop(nullptr, kQdDragActionCopy);
  EXPECT_EQ(Text(), "big one two three");
  EXPECT_EQ(Selected(), "big ");
  EXPECT_EQ(field_->state & kQdFieldStateDropPosition, 0u);
  QdUndoListUndo(&gUndoList);
  EXPECT_EQ(Text(), "one two three");
}

TEST_F(FieldDrop, ADragInsideTheFieldMovesItsSelection) {
  ASSERT_TRUE(field_->setSelection(4, 8, true, false));
  ASSERT_TRUE(gDragBoard->addText(Str("two ")));
  field_->state |= kQdFieldStateDragSource;
  Drop(field_, kQdDragActionMove);
  EXPECT_EQ(Text(), "two one three");
  EXPECT_EQ(Selected(), "two ");
  QdUndoListUndo(&gUndoList);
  EXPECT_EQ(Text(), "one two three");
}

TEST_F(FieldDrop, ALockedFieldTakesNoDrop) {
  field_->setFlag(true, kQdFieldFlagLockText);
  ASSERT_TRUE(gDragBoard->addText(Str("big ")));
  Drop(nullptr, kQdDragActionCopy);
  EXPECT_EQ(Text(), "one two three");
}

}  // namespace
