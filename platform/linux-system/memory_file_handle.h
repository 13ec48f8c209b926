// The memory handle: a read-only view over bytes someone else keeps (a file read whole, a
// mapped file, a caller's buffer) or a growable buffer of its own. Private to the system
// services; others make them through file_handle.h.
#pragma once

#include "platform/linux-system/file_handle.h"

class QdMemoryHandle : public QdFileHandle {
 public:
  QdMemoryHandle(const uint8_t *bytes, uint64_t length) { setView(bytes, length); }
  QdMemoryHandle() : growable_(true) {}
  ~QdMemoryHandle() override;

  QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) override;
  QdOsStatus write(const void *bytes, uint64_t count) override;
  QdOsStatus writeAt(uint64_t position, const void *bytes, uint64_t count) override;
  bool seekSet(uint64_t position) override;
  bool seekRelative(int64_t offset) override;
  bool seekEnd(int64_t offset) override;
  uint64_t tell() const override;
  uint64_t size() const override { return length_; }
  bool truncate() override;
  bool putBack(uint8_t byte) override;
  uint8_t *writeView(uint64_t count) override;

  bool isGrowable() const { return growable_; }
  uint64_t capacity() const { return capacity_; }
  // Hands the bytes over as a block of exactly their length and leaves the handle empty.
  bool takeBuffer(void **r_bytes, uint64_t *r_length);
  // Owns the bytes of a file read whole, as a data value that readers may keep.
  void adopt(QdDataRef image);
  QdDataRef image() const override { return image_.get(); }

 protected:
  const uint8_t *readViewOther(uint64_t count) override;
  void setView(const uint8_t *bytes, uint64_t length);
  bool hasPutBack() const { return put_back_ >= 0; }

 private:
  // The position while no window is open (a growable handle being written, or a pushed-back
  // byte).
  uint64_t position() const { return tell(); }
  void moveTo(uint64_t position);
  // Writes move the position by position_ and may move the bytes: the window closes.
  void closeWindow() { window_next_ = window_end_ = nullptr; }
  bool grow(uint64_t needed);
  // Takes count bytes from the position on as written, growing to hold them, and moves the
  // position past them; where they start.
  bool takeWritten(uint64_t count, uint64_t *r_position);
  // The same for at least one byte, answering where they go (null when they cannot be taken),
  // without a call for a write on at the end within the room there is.
  uint8_t *takeRoom(uint64_t count);

  bool growable_ = false;
  uint8_t *bytes_ = nullptr;  // owned when growable
  uint64_t length_ = 0;
  uint64_t capacity_ = 0;
  uint64_t position_ = 0;
  int put_back_ = -1;  // a byte pushed back over the position, or -1
  QdAutoRef<QdDataRef> image_;
};
