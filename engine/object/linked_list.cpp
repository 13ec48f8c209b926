// Singly linked lists of nodes that begin with their next pointer.
#include "engine/object/linked_list.h"

// Edits lists in place through the address of the head pointer, without allocating or freeing a
// node.
void QdLinkedListAppend(QdLinkedListNode **x_head, QdLinkedListNode *node) {
  QdLinkedListNode **slot = x_head;
  while (*slot != nullptr) slot = &(*slot)->next;
  *slot = node;
}

void QdLinkedListPushFront(QdLinkedListNode **x_head, QdLinkedListNode *node) {
  // On an empty list the node's own next pointer stays, so it must be null or lead to further
  // nodes.
  if (*x_head != nullptr) node->next = *x_head;
  *x_head = node;
}

QdLinkedListNode *QdLinkedListPopFront(QdLinkedListNode **x_head) {
  QdLinkedListNode *head = *x_head;
  *x_head = head->next;
  // The node still points at the new head; clear that before appending it again, or the list
  // becomes a loop.
  return head;
}

QdLinkedListNode *QdLinkedListRemove(QdLinkedListNode **x_head, QdLinkedListNode *node) {
  QdLinkedListNode *previous = nullptr;
  for (QdLinkedListNode *at = *x_head; at != nullptr; previous = at, at = at->next) {
    if (at != node) continue;
    if (previous == nullptr) {
      *x_head = at->next;
      return *x_head;
    }
    previous->next = at->next;
    return previous;
  }
  return nullptr;
}
