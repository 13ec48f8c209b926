// A read-only handle over bytes the caller keeps, which offers no view of them in memory: a
// record read through it takes the field-by-field path that handles over files and pipes take.
#pragma once

#include <string.h>

#include <algorithm>

#include "platform/linux-system/linux_system.h"

class QdTestStepwiseHandle final : public QdFileHandle {
 public:
  QdTestStepwiseHandle(const uint8_t *bytes, size_t size) : bytes_(bytes), size_(size) {}
  QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) override {
    const uint64_t n = std::min<uint64_t>(count, size_ - at_);
    if (n > 0) memcpy(buffer, bytes_ + at_, n);
    at_ += n;
    *r_read = n;
    exhausted_ = n < count;
    return exhausted_ ? kQdOsStatusEof : kQdOsStatusNormal;
  }
  QdOsStatus write(const void *, uint64_t) override { return kQdOsStatusError; }
  QdOsStatus writeAt(uint64_t, const void *, uint64_t) override { return kQdOsStatusError; }
  bool seekSet(uint64_t position) override {
    if (position > size_) return false;
    at_ = position;
    return true;
  }
  bool seekRelative(int64_t offset) override {
    if (offset < 0 && uint64_t(-offset) > at_) return false;
    return seekSet(at_ + uint64_t(offset));
  }
  uint64_t tell() const override { return at_; }
  uint64_t size() const override { return size_; }

 private:
  const uint8_t *bytes_;
  size_t size_;
  uint64_t at_ = 0;
};
