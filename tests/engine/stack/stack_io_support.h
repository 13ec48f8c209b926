// Helpers of the stack-file tests: bytes written through a memory handle, and a read handle
// over given bytes that the holder closes.
#pragma once

#include <memory>
#include <vector>

#include "engine/stack/stack.h"

using Bytes = std::vector<uint8_t>;

inline bool operator==(const QdColor &a, const QdColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

struct HandleCloser {
  void operator()(QdFileHandle *handle) const { QdOsCloseFile(handle); }
};
using HandlePtr = std::unique_ptr<QdFileHandle, HandleCloser>;

// What the writer puts on a fresh memory handle; the status goes to *r_status when asked.
template <typename Writer>
Bytes Written(Writer writer, QdIoStatus *r_status = nullptr) {
  QdFileHandle *handle = QdMemoryFileHandleCreate();
  QdIoStatus status = writer(handle);
  if (r_status != nullptr) *r_status = status;
  void *bytes = nullptr;
  uint64_t size = 0;
  QdOsTakeFileBuffer(handle, &bytes, &size);
  Bytes result(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
  QdMemoryDeallocate(bytes);
  return result;
}

// A read handle over its own copy of the bytes.
class Reader {
 public:
  explicit Reader(Bytes bytes)
      : bytes_(std::make_shared<Bytes>(std::move(bytes))),
        handle_(QdMemoryFileHandleCreateWithBuffer(bytes_->data(), bytes_->size())) {}
  QdFileHandle *get() const { return handle_.get(); }

 private:
  std::shared_ptr<Bytes> bytes_;
  HandlePtr handle_;
};

inline std::string Utf8(QdStringRef string) {
  char *text = nullptr;
  if (!QdStringConvertToUTF8String(string, &text)) return "<unconvertible>";
  std::string result(text);
  QdMemoryDeallocate(text);
  return result;
}
