// Weak references to objects. Each object has one proxy, shared by every handle to it; the
// proxy's object turns null when the object removes its references or is destroyed, so a
// handle reads null from then on. A target reference pairs a handle with a part (a card id).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <utility>
#include <vector>

class QdObject;

struct QdObjectProxy {
  // The object itself (while it lives and keeps its references) plus every handle.
  int32_t refCount;
  QdObject *object;
};

// A new proxy with count 1 holding the object; null when memory runs out.
QdObjectProxy *QdObjectProxyCreate(QdObject *object);
void QdObjectProxyInit(QdObjectProxy *proxy, QdObject *object);
inline void QdObjectProxyRetain(QdObjectProxy *proxy) {
  proxy->refCount += 1;
}
// Frees the proxy when the count reaches 0.
// Every handle's end releases, so this is inline.
inline void QdObjectProxyRelease(QdObjectProxy *proxy) {
  if (--proxy->refCount == 0) delete proxy;
}
inline QdObject *QdObjectProxyGetObject(const QdObjectProxy *proxy) {
  return proxy->object;
}
inline bool QdObjectProxyIsValid(const QdObjectProxy *proxy) {
  return proxy->object != nullptr;
}
// Drops the object's own hold: when the proxy still refers to an object, the object becomes
// null and the count goes down by one (freeing the proxy at 0).
void QdObjectProxyClear(QdObjectProxy *proxy);

// The proxy of no object, shared by every empty handle, so that checking a handle is one load
// and one compare. It is never counted or freed.
extern QdObjectProxy gQdNullObjectProxy;

class QdObjectHandle {
 public:
  QdObjectHandle() = default;
  // Inline with the object's class (object_base.h): every message makes several.
  inline QdObjectHandle(QdObject *object);  // NOLINT: a handle stands in for an object pointer.
  QdObjectHandle(const QdObjectHandle &other) : proxy_(other.proxy_) { retain(); }
  QdObjectHandle(QdObjectHandle &&other) noexcept
      : proxy_(std::exchange(other.proxy_, &gQdNullObjectProxy)) {}
  QdObjectHandle &operator=(QdObjectHandle other) noexcept {
    std::swap(proxy_, other.proxy_);
    return *this;
  }
  QdObjectHandle &operator=(QdObject *object) {
    assign(object);
    return *this;
  }
  [[gnu::always_inline]] ~QdObjectHandle() { release(); }

  // The object, or null when there is none or it is gone.
  QdObject *get() const { return proxy_->object; }
  bool isValid() const { return proxy_->object != nullptr; }
  explicit operator bool() const { return isValid(); }
  QdObject *operator->() const { return get(); }
  // True when the handle refers to this live object.
  bool refersTo(const QdObject *object) const { return object != nullptr && get() == object; }

  // Takes the object's proxy; assigning the object the handle already has changes nothing.
  inline void assign(QdObject *object);
  void reset();
  void swap(QdObjectHandle &other) noexcept { std::swap(proxy_, other.proxy_); }
  // The proxy held, null for an empty handle.
  QdObjectProxy *getProxy() const { return proxy_ != &gQdNullObjectProxy ? proxy_ : nullptr; }

 private:
  void retain() {
    if (proxy_ != &gQdNullObjectProxy) QdObjectProxyRetain(proxy_);
  }
  // Always inline: a handle on the stack is made and dropped around every handler run.
  [[gnu::always_inline]] void release() {
    if (proxy_ != &gQdNullObjectProxy) QdObjectProxyRelease(proxy_);
  }

  QdObjectProxy *proxy_ = &gQdNullObjectProxy;
};

// The operations of the handle slots by the names the engine calls them; all three store.
inline void QdObjectHandleAssign(QdObjectHandle *slot, QdObject *object) {
  slot->assign(object);
}
inline void QdObjectHandleStore(QdObjectHandle *slot, QdObject *object) {
  slot->assign(object);
}
inline void QdObjectHandleSetObject(QdObjectHandle *slot, QdObject *object) {
  slot->assign(object);
}
inline QdObject *QdObjectHandleResolve(const QdObjectHandle *slot) {
  return slot->get();
}

// Handles collected for one walk over a card's or a group's controls. The first 32 live inside
// the list, so the walks that run on every mouse move and every message make no heap block
// for the usual card; past that the list moves to the heap. Only the slots in use hold a
// constructed handle, so a short walk pays for its own handles and no more.
class QdObjectHandleList {
 public:
  static constexpr size_t kInline = 32;

  QdObjectHandleList() = default;
  QdObjectHandleList(QdObjectHandleList &&other) noexcept {
    if (other.onHeap()) {
      heap_.swap(other.heap_);
    } else {
      for (size_t i = 0; i < other.count_; ++i)
        new (&slots()[i]) QdObjectHandle(std::move(other.slots()[i]));
      other.destroyInline();
    }
    count_ = std::exchange(other.count_, 0);
  }
  QdObjectHandleList(const QdObjectHandleList &) = delete;
  QdObjectHandleList &operator=(const QdObjectHandleList &) = delete;
  ~QdObjectHandleList() {
    if (!onHeap()) destroyInline();
  }

  // An object, or a handle already holding one, which saves finding the object's proxy.
  template <typename Object>
  void push(Object &&object) {
    if (count_ < kInline) {
      new (&slots()[count_++]) QdObjectHandle(std::forward<Object>(object));
      return;
    }
    moveToHeap();
    heap_.emplace_back(std::forward<Object>(object));
    ++count_;
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  QdObjectHandle *begin() { return onHeap() ? heap_.data() : slots(); }
  QdObjectHandle *end() { return begin() + count_; }
  QdObjectHandle &operator[](size_t index) { return begin()[index]; }

 private:
  // The handles stay in the inline slots until one more than they hold is pushed.
  bool onHeap() const { return count_ > kInline; }
  QdObjectHandle *slots() { return std::launder(reinterpret_cast<QdObjectHandle *>(inline_)); }
  void destroyInline() {
    for (size_t i = 0; i < count_; ++i) slots()[i].~QdObjectHandle();
  }
  // Before the push past the inline slots: their handles move into the heap's array.
  void moveToHeap() {
    if (count_ != kInline) return;
    heap_.reserve(kInline * 2);
    for (size_t i = 0; i < count_; ++i) heap_.push_back(std::move(slots()[i]));
    destroyInline();
  }

  alignas(QdObjectHandle) unsigned char inline_[kInline * sizeof(QdObjectHandle)];
  std::vector<QdObjectHandle> heap_;
  size_t count_ = 0;
};

// An object together with a part number (a card id for objects whose content differs per
// card).
struct QdObjectPart {
  QdObject *object;
  uint32_t part;
};

class QdTargetRef {
 public:
  QdTargetRef() = default;
  QdTargetRef(QdObject *object, uint32_t part) : object_(object), part_(part) {}
  explicit QdTargetRef(QdObjectPart plain) : object_(plain.object), part_(plain.part) {}

  void reset() {
    object_.reset();
    part_ = 0;
  }
  void assign(QdObjectPart plain) {
    object_.assign(plain.object);
    part_ = plain.part;
  }
  // Object null and part 0 when the object is gone.
  QdObjectPart read() const {
    QdObject *object = object_.get();
    return object != nullptr ? QdObjectPart{object, part_} : QdObjectPart{nullptr, 0};
  }
  const QdObjectHandle &getHandle() const { return object_; }
  void swap(QdTargetRef &other) noexcept {
    object_.swap(other.object_);
    std::swap(part_, other.part_);
  }

 private:
  QdObjectHandle object_;
  uint32_t part_ = 0;
};
