// A small owner of one value reference for C++ callers: it retains on copy and releases on
// destruction, so an early return cannot leak. Out-parameters of the foundation's functions
// take `&holder` (which first releases what the holder had).
#pragma once

#ifdef __cplusplus

#include <utility>

#include "foundation/api/value.h"

template <typename T>
class QdAutoRef {
 public:
  QdAutoRef() = default;
  // Takes over a reference the caller owns.
  explicit QdAutoRef(T value) : value_(value) {}
  QdAutoRef(const QdAutoRef &other) : value_(other.value_) {
    if (value_ != nullptr) QdValueRetain(value_);
  }
  QdAutoRef(QdAutoRef &&other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  QdAutoRef &operator=(QdAutoRef other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  ~QdAutoRef() { QdValueRelease(value_); }

  // A holder that retains a borrowed reference.
  static QdAutoRef Retained(T value) {
    if (value != nullptr) QdValueRetain(value);
    return QdAutoRef(value);
  }

  T get() const { return value_; }
  operator T() const { return value_; }
  T operator->() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

  // Hands the reference to the caller and empties the holder.
  T take() { return std::exchange(value_, nullptr); }

  // Takes over a reference the caller owns, releasing the one held before.
  void reset(T value = nullptr) { QdValueRelease(std::exchange(value_, value)); }

  // For out-parameters: releases the current value and gives the slot to fill.
  T *operator&() {
    QdValueRelease(std::exchange(value_, nullptr));
    return &value_;
  }

 private:
  T value_ = nullptr;
};

#endif
