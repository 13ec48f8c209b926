// The element base of every circular doubly linked list in the engine (the children of a card
// or group, the cards of a stack, the waiting objects of a deleted-object pool, ...). A list is
// a pointer to its head node, null when empty; the nodes form a ring, so head->prev is the tail.
#pragma once

class QdObject;

class QdListNode {
 public:
  // A new node is a ring of one.
  QdListNode() : next(this), prev(this) {}
  QdListNode(const QdListNode &) = delete;
  QdListNode &operator=(const QdListNode &) = delete;
  // Joins the neighbours; a node that is a head must be removed with removeFrom first, because
  // no head pointer is changed here.
  virtual ~QdListNode();

  // Told that an object goes away, so any reference to it must be dropped.
  virtual void forgetReferenceTo(QdObject *object) {}

  QdListNode *getNext() const { return next; }
  QdListNode *getPrev() const { return prev; }

  // Splices this node (or the ring it heads) in at the tail; an empty list gets it as head.
  void appendTo(QdListNode **head);
  // The same splice, then the node becomes the head.
  void insertAtFront(QdListNode **head);
  // Unlinks the node from its place and makes it the head (nothing when it already is).
  void moveToFront(QdListNode **head);
  // Inserts this node (a ring of one) immediately before other, in other's ring.
  void insertBefore(QdListNode *other);
  // Joins other's whole ring into this node's ring, immediately before this node.
  void splice(QdListNode *other);
  // Unlinks the node; when it was the head, the head moves on (null when it was alone).
  // Returns the node, now a ring of one.
  QdListNode *removeFrom(QdListNode **head);

 protected:
  QdListNode *next;
  QdListNode *prev;

 private:
  void unlink();
};

// Walks the ring of a list from its head: `for (T *n : QdListRange<T>(head))`. The body must
// not unlink the node it is on.
template <typename T>
class QdListRange {
 public:
  explicit QdListRange(QdListNode *head) : head_(head) {}
  class Iterator {
   public:
    Iterator(QdListNode *node, QdListNode *head) : node_(node), head_(head) {}
    T *operator*() const { return static_cast<T *>(node_); }
    Iterator &operator++() {
      node_ = node_->getNext();
      if (node_ == head_) node_ = nullptr;
      return *this;
    }
    bool operator!=(const Iterator &other) const { return node_ != other.node_; }

   private:
    QdListNode *node_;
    QdListNode *head_;
  };
  Iterator begin() const { return Iterator(head_, head_); }
  Iterator end() const { return Iterator(nullptr, head_); }

 private:
  QdListNode *head_;
};
