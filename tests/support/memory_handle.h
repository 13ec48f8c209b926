// A memory file handle that the test holds: a growable one to write into, or a read-only one
// over bytes the test keeps alive, closed when the holder goes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/linux-system/file_handle.h"

class QdTestMemoryHandle {
 public:
  QdTestMemoryHandle() : handle_(QdMemoryFileHandleCreate()) {}
  QdTestMemoryHandle(const void *bytes, uint64_t size)
      : handle_(QdMemoryFileHandleCreateWithBuffer(bytes, size)) {}
  ~QdTestMemoryHandle() { QdOsCloseFile(handle_); }
  QdTestMemoryHandle(const QdTestMemoryHandle &) = delete;
  QdTestMemoryHandle &operator=(const QdTestMemoryHandle &) = delete;

  QdFileHandle *get() const { return handle_; }
  operator QdFileHandle *() const { return handle_; }

  // Every byte the handle holds, whatever its position.
  std::vector<uint8_t> bytes() const {
    uint64_t position = QdOsTell(handle_), size = QdOsGetFileSize(handle_);
    std::vector<uint8_t> result(size);
    QdOsSeekSet(handle_, 0);
    if (size > 0) QdOsReadFixed(result.data(), size, handle_);
    QdOsSeekSet(handle_, position);
    return result;
  }
  uint64_t size() const { return QdOsGetFileSize(handle_); }
  uint64_t remaining() const { return QdOsGetRemaining(handle_); }

 private:
  QdFileHandle *handle_;
};
