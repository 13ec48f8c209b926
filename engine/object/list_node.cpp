// Ring operations of list nodes. Every insertion is one splice: joining ring B (headed by b)
// in before node a exchanges the previous pointers of a and b after relinking their
// predecessors' next pointers.
#include "engine/object/list_node.h"

#include <utility>

QdListNode::~QdListNode() {
  unlink();
}

void QdListNode::unlink() {
  prev->next = next;
  next->prev = prev;
  next = prev = this;
}

void QdListNode::splice(QdListNode *other) {
  prev->next = other;
  other->prev->next = this;
  std::swap(prev, other->prev);
}

void QdListNode::appendTo(QdListNode **head) {
  if (*head == nullptr) {
    *head = this;
  } else {
    (*head)->splice(this);
  }
}

void QdListNode::insertAtFront(QdListNode **head) {
  appendTo(head);
  *head = this;
}

void QdListNode::moveToFront(QdListNode **head) {
  if (*head == this) return;
  removeFrom(head);
  insertAtFront(head);
}

void QdListNode::insertBefore(QdListNode *other) {
  other->splice(this);
}

QdListNode *QdListNode::removeFrom(QdListNode **head) {
  if (*head == this) *head = next == this ? nullptr : next;
  unlink();
  return this;
}
