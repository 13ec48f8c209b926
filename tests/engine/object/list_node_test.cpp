// Rings of list nodes: appending, inserting, moving to the front, splicing and removing keep
// the walking order and the head pointer right.
#include "engine/object/list_node.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Node : QdListNode {
  explicit Node(char tag) : tag(tag) {}
  char tag;
};

// The tags in walking order from the head; checks the previous links agree.
std::string Walk(QdListNode *head) {
  std::string tags;
  for (Node *node : QdListRange<Node>(head)) {
    EXPECT_EQ(node->getNext()->getPrev(), node);
    tags += node->tag;
  }
  return tags;
}

TEST(ListNode, NewNodeIsRingOfOne) {
  Node a('a');
  EXPECT_EQ(a.getNext(), &a);
  EXPECT_EQ(a.getPrev(), &a);
}

TEST(ListNode, AppendBuildsListInOrder) {
  Node a('a'), b('b'), c('c');
  QdListNode *head = nullptr;
  a.appendTo(&head);
  EXPECT_EQ(head, &a);
  b.appendTo(&head);
  c.appendTo(&head);
  EXPECT_EQ(Walk(head), "abc");
  EXPECT_EQ(head->getPrev(), &c);
  while (head != nullptr) head->removeFrom(&head);
}

TEST(ListNode, InsertAtFrontAndBefore) {
  Node a('a'), b('b'), c('c');
  QdListNode *head = nullptr;
  a.insertAtFront(&head);
  b.insertAtFront(&head);
  EXPECT_EQ(Walk(head), "ba");
  c.insertBefore(&a);
  EXPECT_EQ(Walk(head), "bca");
  while (head != nullptr) head->removeFrom(&head);
}

TEST(ListNode, RemoveFrom) {
  Node a('a'), b('b'), c('c');
  QdListNode *head = nullptr;
  a.appendTo(&head);
  EXPECT_EQ(a.removeFrom(&head), &a);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(a.getNext(), &a);

  a.appendTo(&head);
  b.appendTo(&head);
  c.appendTo(&head);
  a.removeFrom(&head);
  EXPECT_EQ(head, &b);
  EXPECT_EQ(Walk(head), "bc");
  c.removeFrom(&head);
  EXPECT_EQ(Walk(head), "b");
  b.removeFrom(&head);
  EXPECT_EQ(head, nullptr);
}

TEST(ListNode, MoveToFront) {
  Node a('a'), b('b'), c('c'), d('d');
  QdListNode *head = nullptr;
  for (Node *n : {&a, &b, &c, &d}) n->appendTo(&head);
  a.moveToFront(&head);
  EXPECT_EQ(Walk(head), "abcd");
  d.moveToFront(&head);
  EXPECT_EQ(Walk(head), "dabc");
  b.moveToFront(&head);
  EXPECT_EQ(Walk(head), "bdac");
  while (head != nullptr) head->removeFrom(&head);
}

TEST(ListNode, SpliceJoinsWholeRings) {
  Node a('a'), b('b'), x('x'), y('y');
  QdListNode *first = nullptr, *second = nullptr;
  a.appendTo(&first);
  b.appendTo(&first);
  x.appendTo(&second);
  y.appendTo(&second);
  // The whole ring of x lands before a: after b, the tail.
  a.splice(&x);
  EXPECT_EQ(Walk(first), "abxy");
  // Appending a ring appends all of it.
  Node c('c'), d('d');
  QdListNode *third = nullptr;
  c.appendTo(&third);
  d.appendTo(&third);
  c.appendTo(&first);
  EXPECT_EQ(Walk(first), "abxycd");
  while (first != nullptr) first->removeFrom(&first);
}

TEST(ListNode, DestroyingInnerNodeKeepsRing) {
  Node a('a'), c('c');
  QdListNode *head = nullptr;
  a.appendTo(&head);
  {
    Node b('b');
    b.appendTo(&head);
    c.appendTo(&head);
    EXPECT_EQ(Walk(head), "abc");
  }
  EXPECT_EQ(Walk(head), "ac");
  while (head != nullptr) head->removeFrom(&head);
}

}  // namespace
