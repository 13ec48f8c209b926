// Handles and target references: they read null once their object removed its references or
// was destroyed, and share one counted proxy per object.
#include "engine/object/object_handle.h"

#include <vector>

#include "tests/engine/object/test_objects.h"

namespace {

using ObjectHandleTest = ObjectTest;

// Both handles watch the same object, so one removal has to show through the original and the copy
// alike. The later delete checks that destroying an object whose references are already gone
// leaves the handle reading null.
TEST_F(ObjectHandleTest, ReadsNullAfterRemoveReferencesAndDestruction) {
  TestButton *button = new TestButton;
  QdObjectHandle handle(button);
  QdObjectHandle copy = handle;
  EXPECT_EQ(handle.get(), button);
  EXPECT_TRUE(copy.isValid());

  button->removeReferences();
  EXPECT_EQ(handle.get(), nullptr);
  EXPECT_FALSE(copy.isValid());
  // A handle taken after the removal has no object either.
  QdObjectHandle late(button);
  EXPECT_EQ(late.getProxy(), nullptr);

  delete button;
  EXPECT_EQ(handle.get(), nullptr);
}

// The object lives in an inner scope so that its destructor runs while the handle still exists.
TEST_F(ObjectHandleTest, DestroyingObjectClearsItsProxy) {
  QdObjectHandle handle;
  {
    TestField field;
    handle = &field;
    EXPECT_EQ(handle.get(), &field);
    // One count belongs to the field itself and one to the handle.
    EXPECT_EQ(handle.getProxy()->refCount, 2);
  }
  EXPECT_EQ(handle.get(), nullptr);
  // The field gave up its count when it was destroyed. The proxy stays readable here because the
  // handle still holds the last one.
  EXPECT_EQ(handle.getProxy()->refCount, 1);
}

// Storing the object a handle already refers to must not add a count: after two assigns and a
// store of a, its proxy is still at 2, one for a and one for the handle.
TEST_F(ObjectHandleTest, AssigningSameObjectKeepsCount) {
  TestButton a, b;
  QdObjectHandle handle;
  QdObjectHandleAssign(&handle, &a);
  QdObjectHandleAssign(&handle, &a);
  QdObjectHandleStore(&handle, &a);
  EXPECT_EQ(a.getProxy()->refCount, 2);
  // Moving the handle to b gives back the count on a (2 to 1) and takes one on b (1 to 2).
  QdObjectHandleSetObject(&handle, &b);
  EXPECT_EQ(a.getProxy()->refCount, 1);
  EXPECT_EQ(b.getProxy()->refCount, 2);
  EXPECT_EQ(QdObjectHandleResolve(&handle), &b);
  QdObjectHandleAssign(&handle, nullptr);
  EXPECT_EQ(handle.getProxy(), nullptr);
  EXPECT_EQ(b.getProxy()->refCount, 1);
}

TEST_F(ObjectHandleTest, ProxyClearOnlyOnce) {
  TestButton button;
  QdObjectProxy *proxy = QdObjectProxyCreate(&button);
  QdObjectProxyRetain(proxy);
  EXPECT_EQ(QdObjectProxyGetObject(proxy), &button);
  // Clearing detaches the object and drops one count: creation gives 1, the retain makes 2, and
  // the clear brings it back to 1.
  QdObjectProxyClear(proxy);
  EXPECT_FALSE(QdObjectProxyIsValid(proxy));
  EXPECT_EQ(proxy->refCount, 1);
  // A second clear finds no object and leaves the count alone.
  QdObjectProxyClear(proxy);
  EXPECT_EQ(proxy->refCount, 1);
  // Gives back the count that the retain added, which is the last one left.
  QdObjectProxyRelease(proxy);
}

TEST_F(ObjectHandleTest, AHandleListKeepsItsOrderPastTheInlineSlotsAndReleasesAll) {
  // Long enough to leave the inline slots, with an empty entry and an object deleted later.
  std::vector<TestButton> buttons(QdObjectHandleList::kInline + 8);
  // Three lengths cover a list within the inline slots, one that fills them exactly and one eight
  // entries past them.
  for (size_t length : {size_t(3), QdObjectHandleList::kInline, buttons.size()}) {
    {
      QdObjectHandleList list;
      list.push(nullptr);
      for (size_t i = 1; i < length; ++i) {
        // Odd entries are pushed as plain object pointers and even ones as handles, so both ways
        // of pushing are mixed in one list.
        if (i % 2 != 0)
          list.push(&buttons[i]);
        else
          list.push(QdObjectHandle(&buttons[i]));
      }
      // The move hands the entries over and empties the source. The counts of 2 below, one for the
      // button and one for the list, show that no extra reference is left behind.
      QdObjectHandleList moved(std::move(list));
      EXPECT_TRUE(list.empty());
      ASSERT_EQ(moved.size(), length);
      EXPECT_FALSE(moved[0].isValid());
      for (size_t i = 1; i < length; ++i) {
        EXPECT_EQ(moved[i].get(), &buttons[i]) << length << " " << i;
        EXPECT_EQ(buttons[i].getProxy()->refCount, 2);
      }
    }
    // The list is gone by now, so each button is back to its own single count.
    for (size_t i = 1; i < length; ++i) EXPECT_EQ(buttons[i].getProxy()->refCount, 1);
  }
  QdObjectHandleList list;
  TestButton *doomed = new TestButton;
  list.push(doomed);
  delete doomed;
  EXPECT_FALSE(list[0].isValid());
}

TEST_F(ObjectHandleTest, TargetReference) {
  TestCard card;
  QdTargetRef target(&card, 1002);
  QdObjectPart read = target.read();
  EXPECT_EQ(read.object, &card);
  EXPECT_EQ(read.part, 1002u);

  // Swapping with an empty reference moves object and part together and leaves the source empty.
  QdTargetRef saved;
  saved.swap(target);
  EXPECT_EQ(target.read().object, nullptr);
  EXPECT_EQ(saved.read().part, 1002u);

  // Once the object is gone the part reads 0 as well, so a stale 1002 is never returned beside a
  // null object.
  card.removeReferences();
  read = saved.read();
  EXPECT_EQ(read.object, nullptr);
  EXPECT_EQ(read.part, 0u);

  TestButton button;
  saved.assign({&button, 7});
  EXPECT_EQ(saved.read().object, &button);
  saved.reset();
  EXPECT_EQ(saved.read().object, nullptr);
}

}  // namespace
