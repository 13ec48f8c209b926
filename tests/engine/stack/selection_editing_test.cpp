// Editing through the selection with groups as the controls: deleting with undo and redo,
// drags snapped to the grid and duplicating drags, grouping and its refusals, copy and cut to
// the clipboard, and the card layers these rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/rectangle.h"
#include "engine/script/script_error_list.h"
#include "platform/linux-ui/clipboard.h"
#include "tests/engine/stack/editing_fixture.h"

namespace {

// Drives the global selection and undo list against one open card holding three 10 by 10 groups,
// a, b and c, at x 0, 20 and 40. Tests look controls up by name, select them, run an operation,
// and read the result from the card's layer order, the stack's control list, the rectangles or the
// execution errors. Undo works as a toggle: undoing a second time redoes. The selection, undo
// list, grid settings, clipboard and error list are globals shared by the tests, so TearDown calls
// ClearEditing before it deletes the stack and turns the grid off after.
class SelectionEditing : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    stack_ = new QdStack;
    card_ = NewCard(stack_, "card");
    card_->open();
    int16_t x = 0;
    for (const char *name : {"a", "b", "c"}) {
      QdGroup *group = NewGroup(stack_, name);
      group->flags |= kQdGroupFlagNotBackground;
      group->rect = {x, 0, 10, 10};
      x = int16_t(x + 20);
      // The stack's list holds the control, and the card's entry then shows it by id; appending in
      // this order makes a, b and c layers 1, 2 and 3.
      stack_->appendControl(group);
      card_->appendControl(group);
    }
  }
  void TearDown() override {
    ClearEditing();
    delete stack_;
    gGrid = false;
    TearDownEngine();
  }

  // Looks at the stack's own list and not inside groups, so a child or a deleted control gives
  // null; of two controls with one name the first in the list is returned.
  QdObject *Named(const char *name) {
    for (QdObject *control : QdListRange<QdObject>(stack_->controls))
      if (Utf8(QdNameGetString(control->name)) == name) return control;
    return nullptr;
  }
  // The names of the card's controls from the bottom layer up.
  std::string Layers() {
    std::string names;
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card_->objects)) {
      QdObject *control = card_->resolveEntry(entry);
      names += control != nullptr ? Utf8(QdNameGetString(control->name)) : "?";
    }
    return names;
  }
  uint32_t CountControls() {
    uint32_t count = 0;
    for (QdObject *control : QdListRange<QdObject>(stack_->controls)) count += control != nullptr;
    return count;
  }
  std::string ExecErrors() {
    QdAutoRef<QdStringRef> text;
    if (!gExecErrors->copyText(&text) || !text) return "";
    return Utf8(text);
  }

  QdStack *stack_ = nullptr;
  QdCard *card_ = nullptr;
};

TEST_F(SelectionEditing, DeletingTwoGroupsUndoesAndRedoes) {
  QdObject *a = Named("a"), *c = Named("c");
  gSelection.add(c, false);
  gSelection.add(a, false);
  ASSERT_TRUE(gSelection.deleteObjects());
  EXPECT_EQ(Layers(), "b");
  EXPECT_EQ(CountControls(), 1u);
  EXPECT_EQ(gSelection.count(), 0u);
  // The undo entry must hold c's layer from before the deletion: once a is gone, c counts as layer
  // 2 instead of 3.
  ASSERT_EQ(QdUndoListGetFirstObject(&gUndoList), c);
  EXPECT_EQ(QdUndoListGetFirstRecord(&gUndoList)->kind, kQdUndoDelete);
  EXPECT_EQ(QdUndoListGetFirstRecord(&gUndoList)->first, 3) << "the layer c had";

  // Undo brings both back at their layers, selected; undoing again deletes them again.
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(Layers(), "abc");
  EXPECT_EQ(CountControls(), 3u);
  EXPECT_EQ(gSelection.count(), 2u);
  EXPECT_EQ(a->getOwner(), card_);
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(Layers(), "b");
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(Layers(), "abc");
}

TEST_F(SelectionEditing, AControlWhoseCardWentStaysDeletedOnUndo) {
  QdObject *a = Named("a");
  gSelection.add(a, false);
  ASSERT_TRUE(gSelection.deleteObjects());
  // Without a parent there is no card to put a back on, so its record stays a deletion and the
  // layers stay bc.
  a->parent.reset();
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(QdUndoListGetFirstRecord(&gUndoList)->kind, kQdUndoDelete) << "still owned by undo";
  EXPECT_EQ(Layers(), "bc");
}

TEST_F(SelectionEditing, UndoOnAClosedCardShowsTheControlOnce) {
  card_->close();
  stack_->currentCard = card_;
  QdObject *b = Named("b");
  for (QdObject *control : QdListRange<QdObject>(stack_->controls)) control->parent = stack_;
  gSelection.add(b, false);
  ASSERT_TRUE(gSelection.deleteObjects());
  EXPECT_EQ(CountControls(), 2u);
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(CountControls(), 3u);
  // Counting ids in the card's entries shows a doubled entry that CountControls, which walks the
  // stack's list, would miss.
  uint32_t shown = 0;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card_->objects))
    shown += entry->controlId == b->id;
  EXPECT_EQ(shown, 1u) << "the entry the closed card kept is not doubled";
}

TEST_F(SelectionEditing, ARefusedDeletionDeletesNothing) {
  Named("c")->flags |= kQdGroupFlagCantDelete;
  gSelection.add(Named("a"), false);
  gSelection.add(Named("c"), false);
  // One control that may not be deleted stops the whole deletion: a stays too, and nothing goes on
  // the undo list.
  EXPECT_FALSE(gSelection.deleteObjects());
  EXPECT_EQ(Layers(), "abc");
  EXPECT_EQ(QdUndoListGetFirstObject(&gUndoList), nullptr);
  EXPECT_NE(ExecErrors().find("347"), std::string::npos);
  // Cleared first, or the error of the call above would still be there and hide whether the quiet
  // call adds one.
  gExecErrors->clear();
  EXPECT_FALSE(gSelection.deleteQuietly());
  EXPECT_EQ(ExecErrors(), "") << "quiet";
}

TEST_F(SelectionEditing, DeletingAGroupTakesItsChildrenAlongAndUndoGivesThemBack) {
  QdGroup *a = static_cast<QdGroup *>(Named("a"));
  QdGroup *inner = NewGroup(stack_, "inner");
  inner->rect = {2, 2, 4, 4};
  a->appendControl(inner);
  gSelection.add(a, false);
  ASSERT_TRUE(gSelection.deleteObjects());
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(inner->getOwner(), a) << "the child's owner handle works again";
  EXPECT_EQ(stack_->findObjectById(kQdChunkTypeControl, inner->id, true), inner);
}

TEST_F(SelectionEditing, ADragFollowsThePrimaryObjectsSnappedStep) {
  gGrid = true;
  gGridSize = 8;
  QdObject *a = Named("a"), *b = Named("b"), *c = Named("c");
  // a starts off the grid, which shows that its position is snapped and not the distance dragged:
  // 3 pixels snapped alone would give a step of 0.
  a->rect.x = 2;
  c->flags |= kQdObjectFlagLockLocation;
  QdGroup *inside = NewGroup(stack_, "inside");
  inside->rect = {22, 2, 4, 4};
  static_cast<QdGroup *>(b)->appendControl(inside);
  b->rect.x = 20;
  gSelection.add(a, false);
  gSelection.add(b, false);
  gSelection.add(c, false);
  gSelection.startDrag(10, 10, false);
  // Three pixels take a from 2 to 5, which snaps to 8: everything moves by 6.
  gSelection.dragTo(13, 10);
  EXPECT_EQ(a->rect.x, 8);
  // The step of 6 taken from a is added as it is, so b lands at 26, which is no multiple of 8.
  EXPECT_EQ(b->rect.x, 26);
  EXPECT_EQ(inside->rect.x, 28) << "a group's children move with it";
  EXPECT_EQ(c->rect.x, 40) << "locked";
  ASSERT_TRUE(gSelection.endDrag());
  EXPECT_EQ(QdUndoListGetFirstRecord(&gUndoList)->first, 6);
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(a->rect.x, 2);
  EXPECT_EQ(b->rect.x, 20);
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(b->rect.x, 26) << "redo";
}

TEST_F(SelectionEditing, ADuplicatingDragCopiesOncePastAGridStep) {
  gGrid = true;
  gGridSize = 8;
  QdObject *a = Named("a"), *b = Named("b");
  gSelection.add(a, false);
  gSelection.add(b, false);
  gSelection.startDrag(10, 10, true);
  // The step comes from a at 0: 2 pixels snap back to 0, while the 5 pixels of the next call snap
  // to 8 and cause the copying.
  gSelection.dragTo(12, 10);
  EXPECT_EQ(CountControls(), 3u) << "a does not reach the next step: no copies";
  EXPECT_EQ(a->rect.x, 0);

  gSelection.dragTo(15, 10);
  ASSERT_EQ(CountControls(), 5u);
  EXPECT_EQ(Layers(), "abcab");
  EXPECT_EQ(a->rect.x, 0) << "the sources stay";
  EXPECT_EQ(b->rect.x, 20);
  QdObject *copy = gSelection.getFirst();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(copy->rect.x, 8);
  EXPECT_GT(copy->id, Named("c")->id) << "a new id";
  EXPECT_EQ(gSelection.count(), 2u);
  EXPECT_FALSE(a->getStateFlag(kQdObjectStateSelected));
  // The drag goes on with the copies, without copying again.
  gSelection.dragTo(23, 10);
  EXPECT_EQ(CountControls(), 5u);
  EXPECT_EQ(copy->rect.x, 16);
}

TEST_F(SelectionEditing, GroupingMakesOneGroupAtTheLowestLayer) {
  // This test's variable a holds control b; control a is left out and stays below the new group.
  QdObject *a = Named("b"), *c = Named("c");
  gSelection.add(c, false);
  gSelection.add(a, false);
  QdGroup *group = nullptr;
  ASSERT_TRUE(gSelection.group(1, 1, &group));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Layers(), "a" + Utf8(QdNameGetString(group->name)));
  EXPECT_EQ(group->getOwner(), card_);
  EXPECT_EQ(a->getOwner(), group);
  // c was selected before b, so this order comes from the layers and not from the selection.
  EXPECT_EQ(group->children, a) << "children in layer order";
  EXPECT_EQ(CountControls(), 2u);
  EXPECT_EQ(gSelection.count(), 1u);
  EXPECT_EQ(gSelection.getFirst(), group);
  // b starts at 20 and the margin takes 4: 20 - 4 = 16.
  EXPECT_EQ(group->rect.x, 16) << "around b and c, grown by the margins";
  EXPECT_NE(group->id, 0u);
}

TEST_F(SelectionEditing, GroupingReusesAnUngroupedGroupBeforeCopyingTheTemplate) {
  QdGroup *template_group = new QdGroup;
  template_group->setNameFromCString("template");
  gTemplateGroup = template_group;
  QdGroup *left_over = new QdGroup;
  left_over->setNameFromCString("left over");
  // Grouping takes left_over off this list, so the list is empty by the second case and the
  // template is used.
  left_over->appendTo(reinterpret_cast<QdListNode **>(&gUngroupedGroups));
  struct Case {
    const char *control;
    const char *expected;
  } cases[] = {{"b", "left over"}, {"c", "template"}};
  for (const auto &[control, expected] : cases) {
    gSelection.selectOnly(Named(control));
    QdGroup *group = nullptr;
    ASSERT_TRUE(gSelection.group(1, 1, &group));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Utf8(QdNameGetString(group->name)), expected);
    EXPECT_EQ(group->getStack().get(), stack_);
    if (group != left_over) {
      EXPECT_NE(group, template_group);
    }
  }
  EXPECT_EQ(gUngroupedGroups, nullptr);
  // The group made is a copy, so the template is still the test's to free; the global is nulled
  // first so that it does not point to freed memory.
  gTemplateGroup = nullptr;
  delete template_group;
}

TEST_F(SelectionEditing, GroupingRefusalsLeaveTheSelectionAlone) {
  QdGroup *a = static_cast<QdGroup *>(Named("a"));
  QdGroup *inner = NewGroup(stack_, "inner");
  a->appendControl(inner);
  // b and inner have different owners, which gives 782; the null case instead marks b as shared,
  // which gives 723.
  struct Case {
    QdObject *second;
    const char *error;
  } cases[] = {{inner, "782"}, {nullptr, "723"}};
  for (const Case &test : cases) {
    gExecErrors->clear();
    gSelection.clear(false);
    QdObject *b = Named("b");
    gSelection.add(b, false);
    if (test.second != nullptr) {
      gSelection.add(test.second, false);
    } else {
      b->flags |= kQdGroupFlagShared;
      gSelection.add(Named("c"), false);
    }
    // A non-null value, to show that a refusal sets the result to null instead of leaving it
    // untouched.
    QdGroup *group = reinterpret_cast<QdGroup *>(1);
    EXPECT_FALSE(gSelection.group(4, 7, &group)) << test.error;
    EXPECT_EQ(group, nullptr);
    // rfind from position 0 is a prefix test: the text must start with the error number and the 4
    // and 7 passed in, as in "782,4,7".
    EXPECT_EQ(ExecErrors().rfind(std::string(test.error) + ",4,7", 0), 0u) << ExecErrors();
    EXPECT_EQ(gSelection.count(), 2u);
    EXPECT_EQ(gSelection.getFirst(), b);
    EXPECT_EQ(Layers(), "abc");
    b->flags &= ~kQdGroupFlagShared;
  }
  // Nothing selected: no group, and no failure.
  gSelection.clear(false);
  QdGroup *none = nullptr;
  EXPECT_TRUE(gSelection.group(1, 1, &none));
  EXPECT_EQ(none, nullptr);
}

TEST_F(SelectionEditing, CopyPutsObjectsOnTheClipboardAndCutDeletesThem) {
  QdObject *b = Named("b");
  gSelection.add(b, false);
  ASSERT_TRUE(gSelection.copy());
  QdAutoRef<QdDataRef> data;
  // Reading the data makes new objects that belong to the test, which is why it can delete them
  // while the card still shows abc.
  ASSERT_TRUE(gClipboard->copyObjects(&data));
  std::vector<QdObject *> objects;
  ASSERT_TRUE(QdObjectBlobReadObjects(data, stack_, &objects));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(Utf8(QdNameGetString(objects[0]->name)), "b");
  for (QdObject *object : objects) delete object;
  EXPECT_EQ(Layers(), "abc");

  // Copying left b selected, so adding c makes the cut take both.
  gSelection.add(Named("c"), false);
  ASSERT_TRUE(gSelection.cut());
  EXPECT_EQ(Layers(), "a");
  EXPECT_EQ(CountControls(), 1u);
  data.reset();
  ASSERT_TRUE(gClipboard->copyObjects(&data));
  // The vector still holds the pointer deleted above; a size of 2 after this call shows that
  // reading replaces the contents instead of adding to them.
  ASSERT_TRUE(QdObjectBlobReadObjects(data, stack_, &objects));
  EXPECT_EQ(objects.size(), 2u);
  for (QdObject *object : objects) delete object;

  gSelection.clear(false);
  EXPECT_FALSE(gSelection.copyQuietly()) << "nothing selected";
}

TEST_F(SelectionEditing, SettingALayerMovesTheControl) {
  QdObject *a = Named("a"), *c = Named("c");
  // The cases build on each other. Layers count from 1 at the bottom, and a layer past the top
  // means the top: c sent to 9 among three controls ends at 3.
  struct Case {
    QdObject *control;
    uint32_t layer;
    const char *layers;
  } cases[] = {{c, 1, "cab"}, {c, 9, "abc"}, {a, 2, "bac"}, {a, 3, "bca"}};
  for (const Case &test : cases) {
    ASSERT_TRUE(card_->setControlLayer(test.control, test.layer));
    EXPECT_EQ(Layers(), test.layers) << test.layer;
  }
  EXPECT_EQ(card_->getControlByLayer(3), a);
  EXPECT_EQ(card_->getLayerOfControl(a), 3u);
  card_->close();
  EXPECT_FALSE(card_->setControlLayer(a, 1)) << "a closed card";
}

TEST_F(SelectionEditing, APointFindsTheTopmostControlOrTheCard) {
  QdObject *a = Named("a"), *b = Named("b");
  a->flags |= kQdObjectFlagOpaque;
  b->flags |= kQdObjectFlagOpaque;
  b->rect.x = 5;
  // a covers x 0 to 10 and b now 5 to 15, so 7 lies in both, 2 in a alone and 200 in neither.
  EXPECT_EQ(card_->findControlAtPoint(7, 5), b) << "b lies above a";
  EXPECT_EQ(card_->findControlAtPoint(2, 5), a);
  EXPECT_EQ(card_->findControlAtPoint(200, 5), card_);
}

TEST_F(SelectionEditing, ControlsAreAddedAndMovedBelowTheControlNamed) {
  QdObject *a = Named("a"), *b = Named("b"), *c = Named("c");
  // The second argument is the control to end up just below; null means the top.
  card_->relayerControl(c, a);
  EXPECT_EQ(Layers(), "cab");
  card_->relayerControl(c, nullptr);
  EXPECT_EQ(Layers(), "abc");
  QdGroup *d = NewGroup(stack_, "d");
  card_->addControl(d, b);
  EXPECT_EQ(Layers(), "adbc");
  EXPECT_EQ(d->getOwner(), card_);
  card_->removeControl(d);
  EXPECT_EQ(Layers(), "abc");
  delete d;

  // The same inside a group, which follows its children.
  QdGroup *outer = static_cast<QdGroup *>(a);
  QdGroup *first = NewGroup(stack_, "first"), *second = NewGroup(stack_, "second");
  first->rect = {0, 0, 10, 10};
  second->rect = {50, 0, 10, 10};
  outer->addControl(second, nullptr);
  outer->addControl(first, second);
  EXPECT_EQ(outer->children, first);
  // The children span 0 to 60, and 4 on each side makes 68; with second alone, further down, it is
  // 10 + 8 = 18.
  EXPECT_EQ(outer->rect.width, 68) << "around both children and the margins";
  outer->relayerControl(first, nullptr);
  EXPECT_EQ(outer->children, second);
  outer->removeControl(first);
  EXPECT_EQ(outer->rect.width, 18);
  delete first;
}

TEST_F(SelectionEditing, DuplicatingAGroupKeepsOrRenewsChildIds) {
  QdGroup *a = static_cast<QdGroup *>(Named("a"));
  QdGroup *inner = NewGroup(stack_, "inner");
  a->appendControl(inner);
  QdGroup *deepest = NewGroup(stack_, "deepest");
  inner->appendControl(deepest);

  // This duplicate keeps the ids of the children at both levels and belongs to the test, which
  // frees it.
  QdGroup *kept = a->duplicate(false, 0, true, false);
  QdGroup *kept_inner = static_cast<QdGroup *>(kept->children);
  ASSERT_NE(kept_inner, nullptr);
  EXPECT_EQ(kept_inner->id, inner->id);
  EXPECT_EQ(kept_inner->children->id, deepest->id);
  EXPECT_EQ(kept_inner->getOwner(), kept);
  delete kept;

  // A placed duplicate lands offset with everything inside it, and takes new ids.
  QdControl *placed = a->clone(true, 11, false);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->rect.x, a->rect.x + int32_t(gDuplicateOffset));
  EXPECT_EQ(Layers(), "abca");
  QdGroup *placed_inner = static_cast<QdGroup *>(static_cast<QdGroup *>(placed)->children);
  // The offset applies two levels down too, since children's rectangles are in the card's
  // coordinates and not relative to their group.
  EXPECT_EQ(placed_inner->children->rect.x, deepest->rect.x + int32_t(gDuplicateOffset));
  EXPECT_NE(placed_inner->id, inner->id);
  EXPECT_NE(placed_inner->children->id, 0u);
}

}  // namespace
