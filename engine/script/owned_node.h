// An owning pointer for the parts of a syntax node (a statement's expressions, a function's
// parameters): it deletes its node when the owner goes, so node classes need no destructor of
// their own, and it stands in for the raw pointer everywhere else, parse out-parameters
// (`T *&`) included.
#pragma once

template <typename T>
class QdOwnedNode {
 public:
  QdOwnedNode() = default;
  QdOwnedNode(const QdOwnedNode &) = delete;
  QdOwnedNode &operator=(const QdOwnedNode &) = delete;
  ~QdOwnedNode() {
    static_assert(sizeof(T) > 0, "the node's type must be complete where its owner goes");
    delete node_;
  }

  // Stores the node as a raw pointer member would; a node held before is not deleted, so a
  // part handed on elsewhere can be cleared by storing null.
  QdOwnedNode &operator=(T *node) {
    node_ = node;
    return *this;
  }
  operator T *&() { return node_; }
  operator T *() const { return node_; }
  T *operator->() const { return node_; }
  T &operator*() const { return *node_; }
  T *get() const { return node_; }

 private:
  T *node_ = nullptr;
};
