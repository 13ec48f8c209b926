// Singly linked lists whose nodes begin with their next pointer; a list is its head pointer
// (null when empty).
#pragma once

struct QdLinkedListNode {
  QdLinkedListNode *next;
};

// Links the node after the last one; the node's own next pointer is left as it is.
void QdLinkedListAppend(QdLinkedListNode **x_head, QdLinkedListNode *node);
void QdLinkedListPushFront(QdLinkedListNode **x_head, QdLinkedListNode *node);
// The list must not be empty.
QdLinkedListNode *QdLinkedListPopFront(QdLinkedListNode **x_head);
// The node before the removed one (the new head when it was first), or null when the node is not
// in the list.
QdLinkedListNode *QdLinkedListRemove(QdLinkedListNode **x_head, QdLinkedListNode *node);
