// Memory handles, the callback handle and the operations on them. A memory handle reads
// through the base class's window, whose next byte is the position, so the stack reader's
// primitives take their bytes without a call; a pushed-back byte closes the window until it
// has been read again, and a write until the next seek or read opens it.
#include "platform/linux-system/memory_file_handle.h"

#include <cstdlib>
#include <cstring>

namespace {

// Serves file reads and writes from memory or from a caller's callbacks. A memory handle keeps its
// position in the window's next pointer while the window is open and in position_ while it is
// closed, and tell() picks the right one. Seeking and reading reopen the window through moveTo;
// writing goes through takeWritten, or the short path in takeRoom, and leaves it closed. The free
// functions at the end create handles and take a finished buffer out of one.
const uint64_t kGrowthStep = 4096;

}  // namespace

QdMemoryHandle::~QdMemoryHandle() {
  // A view's bytes belong to someone else, so only a growable handle frees them.
  if (growable_) free(bytes_);
}

void QdMemoryHandle::setView(const uint8_t *bytes, uint64_t length) {
  // The const is cast away only to share the field with growable handles; every write path checks
  // growable_ first.
  bytes_ = const_cast<uint8_t *>(bytes);
  length_ = bytes != nullptr ? length : 0;
  position_ = 0;
  window_next_ = bytes;
  window_end_ = bytes != nullptr ? bytes + length : nullptr;
}

void QdMemoryHandle::adopt(QdDataRef image) {
  image_.reset(image);
  setView(QdDataGetBytePtr(image), QdDataGetLength(image));
}

uint64_t QdMemoryHandle::tell() const {
  if (window_next_ != nullptr) return uint64_t(window_next_ - bytes_);
  return position_;
}

void QdMemoryHandle::moveTo(uint64_t position) {
  // Any move drops a pushed-back byte, which belonged to the old position.
  put_back_ = -1;
  position_ = position;
  if (bytes_ != nullptr) {
    window_next_ = bytes_ + position;
    window_end_ = bytes_ + length_;
  }
}

QdOsStatus QdMemoryHandle::read(void *buffer, uint64_t count, uint64_t *r_read) {
  uint64_t position = tell(), done = 0;
  uint8_t *out = static_cast<uint8_t *>(buffer);
  // The pushed-back byte comes first and stands for the stored byte at this position, so the copy
  // below starts one further on.
  if (put_back_ >= 0 && count > 0) {
    out[done++] = uint8_t(put_back_);
    ++position;
  }
  uint64_t left = length_ - position, n = count - done < left ? count - done : left;
  if (n > 0) memcpy(out + done, bytes_ + position, n);
  done += n;
  // A read of no bytes must leave a pushed-back byte pending, and moveTo would discard it.
  if (count > 0 || put_back_ < 0) moveTo(position + n);
  // Only a read that falls short meets the end: with 10 bytes, reading 10 is normal and the next
  // read of 1 reports the end.
  exhausted_ = done < count;
  *r_read = done;
  return exhausted_ ? kQdOsStatusEof : kQdOsStatusNormal;
}

bool QdMemoryHandle::grow(uint64_t needed) {
  // The smallest 4096 multiple above what is needed (the first block is 4096 bytes), but at
  // least double, so that a run of small writes stays linear.
  uint64_t capacity = (needed + kGrowthStep) & ~(kGrowthStep - 1);
  // The sum wrapped round past the 64-bit range.
  if (capacity < needed) return false;
  // With 8192 bytes held and 8193 needed, the rounding gives 12288 and doubling raises it to
  // 16384. The first test keeps the doubling from overflowing.
  if (capacity_ <= UINT64_MAX / 2 && capacity < capacity_ * 2) capacity = capacity_ * 2;
  void *block = realloc(bytes_, capacity);
  // A failed realloc leaves the old block alive, and bytes_ still points to it, so the contents
  // survive.
  if (block == nullptr) return false;
  bytes_ = static_cast<uint8_t *>(block);
  capacity_ = capacity;
  return true;
}

bool QdMemoryHandle::takeWritten(uint64_t count, uint64_t *r_position) {
  if (!growable_) return false;
  // Taken before the window closes, since an open window holds the only current position.
  uint64_t position = tell();
  if (count > UINT64_MAX - position) return false;
  if (position + count > capacity_ && !grow(position + count)) return false;
  closeWindow();
  put_back_ = -1;
  position_ = position + count;
  exhausted_ = false;
  // Writing over earlier bytes leaves the length alone; only a write past the end extends it.
  if (position_ > length_) length_ = position_;
  *r_position = position;
  return true;
}

// The bytes count as written as soon as the room is given, so the caller must fill all of it. A
// later growth may move the block and leave the pointer stale.
uint8_t *QdMemoryHandle::takeRoom(uint64_t count) {
  // Writing on at the end, within the room there is (most writes): the position moves.
  if (growable_ && window_next_ == nullptr && put_back_ < 0 && position_ == length_ && count != 0 &&
      count <= capacity_ - position_) {
    uint8_t *room = bytes_ + position_;
    position_ += count;
    length_ = position_;
    exhausted_ = false;
    return room;
  }
  uint64_t position = 0;
  if (!takeWritten(count, &position)) return nullptr;
  return bytes_ + position;
}

QdOsStatus QdMemoryHandle::write(const void *bytes, uint64_t count) {
  uint64_t position = 0;
  // Writing nothing still fails on a read-only view, and on a growable handle still closes the
  // window and drops a pushed-back byte.
  if (count == 0) return takeWritten(0, &position) ? kQdOsStatusNormal : kQdOsStatusError;
  uint8_t *room = takeRoom(count);
  if (room == nullptr) return kQdOsStatusError;
  memcpy(room, bytes, count);
  return kQdOsStatusNormal;
}

uint8_t *QdMemoryHandle::writeView(uint64_t count) {
  return count != 0 ? takeRoom(count) : nullptr;
}

QdOsStatus QdMemoryHandle::writeAt(uint64_t position, const void *bytes, uint64_t count) {
  // Patches bytes already written and never extends them; the position stays where it was. Testing
  // position first keeps the subtraction from wrapping.
  if (!growable_ || position > length_ || count > length_ - position) return kQdOsStatusError;
  if (count > 0) memcpy(bytes_ + position, bytes, count);
  return kQdOsStatusNormal;
}

bool QdMemoryHandle::seekSet(uint64_t position) {
  // The end itself is a valid position; anything beyond is refused and changes nothing.
  if (position > length_) return false;
  moveTo(position);
  exhausted_ = false;
  return true;
}

bool QdMemoryHandle::seekRelative(int64_t offset) {
  uint64_t position = tell();
  if (offset < 0) {
    // Negating as unsigned gives the right distance even for INT64_MIN, which has no positive
    // int64_t counterpart.
    uint64_t back = uint64_t(0) - uint64_t(offset);
    return back <= position && seekSet(position - back);
  }
  return uint64_t(offset) <= length_ - position && seekSet(position + uint64_t(offset));
}

bool QdMemoryHandle::seekEnd(int64_t offset) {
  if (offset > 0) return false;
  // An offset of -3 in 10 bytes seeks to 7, and 0 seeks to the end.
  uint64_t back = uint64_t(0) - uint64_t(offset);
  return back <= length_ && seekSet(length_ - back);
}

bool QdMemoryHandle::truncate() {
  if (!growable_) return false;
  length_ = tell();
  // The window's end must come down with the length, or reads through it would still reach the
  // bytes cut off.
  if (window_next_ != nullptr) window_end_ = window_next_;
  return true;
}

bool QdMemoryHandle::putBack(uint8_t byte) {
  uint64_t position = tell();
  // There is room for one byte only, and nothing lies before position 0 to step back to.
  if (position == 0 || put_back_ >= 0) return false;
  // Kept beside the buffer instead of stored in it, so a read-only view stays untouched even when
  // the byte differs from the one there.
  put_back_ = byte;
  position_ = position - 1;
  window_next_ = window_end_ = nullptr;
  return true;
}

const uint8_t *QdMemoryHandle::readViewOther(uint64_t count) {
  // Works from position_ and not tell(), so it depends on the window being closed.
  if (!growable_ || put_back_ >= 0 || count > length_ - position_) return nullptr;
  const uint8_t *view = bytes_ + position_;
  position_ += count;
  return view;
}

bool QdMemoryHandle::takeBuffer(void **r_bytes, uint64_t *r_length) {
  if (!growable_) return false;
  void *block = nullptr;
  // The copy is made before anything is released, so a failure leaves the handle as it was.
  if (!QdMemoryAllocateCopy(bytes_, length_, &block)) return false;
  *r_bytes = block;
  *r_length = length_;
  free(bytes_);
  bytes_ = nullptr;
  closeWindow();
  // Back to the state of a new growable handle, which can be written again.
  length_ = capacity_ = position_ = 0;
  put_back_ = -1;
  exhausted_ = false;
  return true;
}

namespace {

// Reads through the caller's callbacks; nothing else.
class CallbackHandle final : public QdFileHandle {
 public:
  // The callback table is kept by pointer, so it must outlive the handle.
  CallbackHandle(const QdFileCallbacks *callbacks, void *context)
      : callbacks_(callbacks), context_(context) {}

  QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) override {
    *r_read = 0;
    if (callbacks_ == nullptr || callbacks_->read == nullptr) return kQdOsStatusError;
    uint32_t result = callbacks_->read(context_, buffer, count, r_read);
    // At the end, the count the callback stored in r_read still stands, so a last short read can
    // deliver bytes.
    exhausted_ = result == kQdOsStatusEof;
    if (exhausted_) return kQdOsStatusEof;
    return result == 0 ? kQdOsStatusNormal : kQdOsStatusError;
  }
  QdOsStatus write(const void *, uint64_t) override { return kQdOsStatusError; }
  QdOsStatus writeAt(uint64_t, const void *, uint64_t) override { return kQdOsStatusError; }
  bool seekSet(uint64_t position) override {
    return callbacks_->seekSet != nullptr && callbacks_->seekSet(context_, position) == 0;
  }
  bool seekRelative(int64_t offset) override {
    return callbacks_->seekCur != nullptr && callbacks_->seekCur(context_, offset) == 0;
  }
  uint64_t tell() const override {
    return callbacks_->tell != nullptr ? callbacks_->tell(context_) : 0;
  }
  uint64_t size() const override { return 0; }
  bool isAtEnd() const override { return exhausted_; }

 private:
  const QdFileCallbacks *callbacks_;
  void *context_;
};

}  // namespace

QdFileHandle *QdMemoryFileHandleCreate() {
  return new QdMemoryHandle();
}

QdFileHandle *QdMemoryFileHandleCreateWithBuffer(const void *bytes, uint64_t length) {
  // The bytes are not copied; the caller must keep them for as long as the handle reads them.
  return new QdMemoryHandle(static_cast<const uint8_t *>(bytes), length);
}

QdFileHandle *QdCallbackFileHandleCreate(const QdFileCallbacks *callbacks, void *context) {
  return new CallbackHandle(callbacks, context);
}

uint64_t QdMemoryFileHandleGetCapacity(QdFileHandle *handle) {
  QdMemoryHandle *memory = dynamic_cast<QdMemoryHandle *>(handle);
  // A read-only view answers 0 too, since only growing sets a capacity.
  return memory != nullptr ? memory->capacity() : 0;
}

bool QdOsTakeFileBuffer(QdFileHandle *handle, void **r_bytes, uint64_t *r_size) {
  QdMemoryHandle *memory = dynamic_cast<QdMemoryHandle *>(handle);
  bool ok = memory != nullptr && memory->takeBuffer(r_bytes, r_size);
  // The handle is closed whether or not the bytes could be taken, so the caller must not use it
  // again.
  QdOsCloseFile(handle);
  return ok;
}

bool QdOsTakeFileBufferLimited(QdFileHandle *handle, void **r_bytes, uint32_t *r_size) {
  void *bytes = nullptr;
  uint64_t size = 0;
  if (!QdOsTakeFileBuffer(handle, &bytes, &size)) return false;
  // A size of 4294967295 still fits the 32-bit result; one more byte and the block is freed here,
  // leaving both results unset.
  if (size >= (uint64_t(1) << 32)) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  *r_bytes = bytes;
  *r_size = uint32_t(size);
  return true;
}
