// Helpers of the stack-file tests: bytes written through a memory handle, and a read handle
// over given bytes that the holder closes.
#pragma once

#include <string.h>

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

// A read handle over bytes that shows no view of them, so that readers take every byte
// through calls, as from a file read piece by piece.
class StreamedHandle : public QdFileHandle {
 public:
  explicit StreamedHandle(Bytes bytes) : bytes_(std::move(bytes)) {}
  QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) override {
    uint64_t left = bytes_.size() - position_;
    uint64_t taken = count < left ? count : left;
    if (taken > 0) memcpy(buffer, bytes_.data() + position_, taken);
    position_ += taken;
    *r_read = taken;
    if (taken == count) return kQdOsStatusNormal;
    exhausted_ = true;
    return kQdOsStatusEof;
  }
  QdOsStatus write(const void *, uint64_t) override { return kQdOsStatusError; }
  QdOsStatus writeAt(uint64_t, const void *, uint64_t) override { return kQdOsStatusError; }
  bool seekSet(uint64_t position) override {
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
  }
  bool seekRelative(int64_t offset) override {
    if (offset < 0 && uint64_t(-offset) > position_) return false;
    return seekSet(position_ + uint64_t(offset));
  }
  uint64_t tell() const override { return position_; }
  uint64_t size() const override { return bytes_.size(); }

 private:
  Bytes bytes_;
  uint64_t position_ = 0;
};

inline std::string Utf8(QdStringRef string) {
  char *text = nullptr;
  if (!QdStringConvertToUTF8String(string, &text)) return "<unconvertible>";
  std::string result(text);
  QdMemoryDeallocate(text);
  return result;
}

// An object's record through its class, as a stack file holds it: with its tag, and the end
// tag after it.
inline Bytes WrittenRecord(QdObject *object, uint32_t version = kQdStackFileVersionNewest) {
  return Written([&](QdFileHandle *h) {
    QdIoStatus status = QdRecordSave(object, h, 0, false, version);
    return status == kQdIoStatusNormal ? QdIoWriteUInt8(kQdObjectTagEnd, h) : status;
  });
}

// The object such a record reads back as, of the class of its tag (owned by the caller); null
// when the record does not read.
template <class T>
T *ReadRecord(const Bytes &bytes, uint32_t version = kQdStackFileVersionNewest) {
  Reader in(bytes);
  uint8_t tag = 0;
  if (QdIoReadUInt8(&tag, in.get()) != kQdIoStatusNormal) return nullptr;
  QdStackFileReader reader(version);
  QdObject *child = nullptr;
  if (QdRecordLoadChild(tag, nullptr, in.get(), reader, &child) != kQdIoStatusNormal)
    return nullptr;
  return static_cast<T *>(child);
}
