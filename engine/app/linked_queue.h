// A first-in first-out list threaded through its elements' own `next` fields, with head and
// tail, for the event queue and the notification lists.
#pragma once

template <typename T>
struct QdLinkedQueue {
  T *head = nullptr;
  T *tail = nullptr;

  bool empty() const { return head == nullptr; }
  void append(T *element) {
    element->next = nullptr;
    if (tail == nullptr) {
      head = element;
    } else {
      tail->next = element;
    }
    tail = element;
  }
  void prepend(T *element) {
    element->next = head;
    head = element;
    if (tail == nullptr) tail = element;
  }
  // Unlinks every element the predicate holds for and hands each to `dispose`, in order.
  template <typename Predicate, typename Dispose>
  void removeIf(Predicate predicate, Dispose dispose) {
    T *previous = nullptr;
    for (T *element = head; element != nullptr;) {
      T *next = element->next;
      if (predicate(element)) {
        if (previous == nullptr) {
          head = next;
        } else {
          previous->next = next;
        }
        if (tail == element) tail = previous;
        element->next = nullptr;
        dispose(element);
      } else {
        previous = element;
      }
      element = next;
    }
  }
  T *popFront() {
    T *first = head;
    if (first == nullptr) return nullptr;
    head = first->next;
    if (head == nullptr) tail = nullptr;
    first->next = nullptr;
    return first;
  }
};
