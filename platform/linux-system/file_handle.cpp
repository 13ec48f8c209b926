// File handles over memory (read-only views and growable buffers) and over written files, and
// the path operations of saving: deleting, testing, permissions, new files beside a path and
// replacing one file by another.
#include "platform/linux-system/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A path as the system takes it, or empty when the string cannot be converted.
std::string NativePath(QdStringRef path) {
  char *utf8 = nullptr;
  if (path == nullptr || !QdStringConvertToUTF8String(path, &utf8)) return std::string();
  std::string result(utf8);
  QdMemoryDeallocate(utf8);
  return result;
}

// Reads from a block of bytes; a growable handle also writes into its own vector. A fixed block
// is read through the window the base class holds, whose next byte is the position.
class MemoryHandle final : public QdFileHandle {
 public:
  MemoryHandle(const uint8_t *bytes, uint64_t length) { setView(bytes, length); }
  MemoryHandle() : growable_(true) {}

  QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) override {
    uint64_t position = tell();
    uint64_t left = size() - position;
    if (left == 0 && count > 0) {
      *r_read = 0;
      return kQdOsStatusEof;
    }
    uint64_t n = count < left ? count : left;
    if (n > 0) memcpy(buffer, data() + position, n);
    moveTo(position + n);
    *r_read = n;
    return kQdOsStatusNormal;
  }
  QdOsStatus write(const void *bytes, uint64_t count) override {
    if (!growable_) return kQdOsStatusError;
    if (count > bytes_.max_size() - position_) return kQdOsStatusError;
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    if (count > 0) memcpy(bytes_.data() + position_, bytes, count);
    position_ += count;
    return kQdOsStatusNormal;
  }
  QdOsStatus writeAt(uint64_t position, const void *bytes, uint64_t count) override {
    if (!growable_ || position > bytes_.size() || count > bytes_.size() - position)
      return kQdOsStatusError;
    if (count > 0) memcpy(bytes_.data() + position, bytes, count);
    return kQdOsStatusNormal;
  }
  bool seekSet(uint64_t position) override {
    if (position > size()) return false;
    moveTo(position);
    return true;
  }
  bool seekRelative(int64_t offset) override {
    uint64_t position = tell();
    if (offset < 0 ? uint64_t(-offset) > position : uint64_t(offset) > size() - position)
      return false;
    moveTo(position + offset);
    return true;
  }
  uint64_t tell() const override {
    if (growable_) return position_;
    return window_next_ != nullptr ? uint64_t(window_next_ - view_) : 0;
  }
  uint64_t size() const override { return growable_ ? bytes_.size() : length_; }

  bool isGrowable() const { return growable_; }
  std::vector<uint8_t> &bytes() { return bytes_; }
  // Owns the bytes of a file read whole, as a data value that readers may keep.
  void adopt(QdDataRef image) {
    image_.reset(image);
    setView(QdDataGetBytePtr(image), QdDataGetLength(image));
  }
  QdDataRef image() const override { return image_.get(); }

 protected:
  // A growable handle's bytes move as it grows, so it lends views through the call.
  const uint8_t *readViewOther(uint64_t count) override {
    if (!growable_ || count > size() - position_) return nullptr;
    const uint8_t *view = data() + position_;
    position_ += count;
    return view;
  }

 private:
  const uint8_t *data() const { return growable_ ? bytes_.data() : view_; }
  void setView(const uint8_t *bytes, uint64_t length) {
    view_ = bytes;
    length_ = bytes != nullptr ? length : 0;
    window_next_ = bytes;
    window_end_ = bytes != nullptr ? bytes + length : nullptr;
  }
  void moveTo(uint64_t position) {
    if (growable_)
      position_ = position;
    else if (view_ != nullptr)
      window_next_ = view_ + position;
  }

  bool growable_ = false;
  const uint8_t *view_ = nullptr;  // a fixed block, read through the window
  uint64_t length_ = 0;
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;  // a growable handle's position
  QdAutoRef<QdDataRef> image_;
};

// Writes a file through a buffer. A failed write is remembered so that closing reports it.
class WrittenFileHandle final : public QdFileHandle {
 public:
  explicit WrittenFileHandle(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }
  ~WrittenFileHandle() override {
    if (fd_ >= 0) close(fd_);
  }

  QdOsStatus read(void *, uint64_t, uint64_t *r_read) override {
    *r_read = 0;
    return kQdOsStatusError;
  }
  QdOsStatus write(const void *bytes, uint64_t count) override {
    if (failed_) return kQdOsStatusError;
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    if (buffer_.size() + count > kBufferSize && !drain()) return kQdOsStatusError;
    if (count >= kBufferSize) {
      if (!writeAll(p, count)) return kQdOsStatusError;
    } else {
      buffer_.insert(buffer_.end(), p, p + count);
    }
    position_ += count;
    return kQdOsStatusNormal;
  }
  QdOsStatus writeAt(uint64_t position, const void *bytes, uint64_t count) override {
    if (failed_ || position > position_ || count > position_ - position || !drain())
      return kQdOsStatusError;
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    while (count > 0) {
      ssize_t n = pwrite(fd_, p, count, off_t(position));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return fail();
      p += n;
      count -= uint64_t(n);
      position += uint64_t(n);
    }
    return kQdOsStatusNormal;
  }
  bool seekSet(uint64_t) override { return false; }
  bool seekRelative(int64_t) override { return false; }
  uint64_t tell() const override { return position_; }
  uint64_t size() const override { return position_; }
  bool finish() override { return drain() && !failed_; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  QdOsStatus fail() {
    failed_ = true;
    return kQdOsStatusError;
  }
  bool writeAll(const uint8_t *p, uint64_t count) {
    while (count > 0) {
      ssize_t n = ::write(fd_, p, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fail();
        return false;
      }
      p += n;
      count -= uint64_t(n);
    }
    return true;
  }
  bool drain() {
    if (failed_) return false;
    bool ok = writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

  int fd_;
  std::vector<uint8_t> buffer_;
  uint64_t position_ = 0;
  bool failed_ = false;
};

QdFileHandle *OpenForReading(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  // The image is a data value, whose length is 32 bits.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) >= UINT32_MAX) {
    close(fd);
    return nullptr;
  }
  // Read straight into the block the image keeps: one read for a file whose size holds still,
  // a larger block when it grew meanwhile.
  uint64_t capacity = uint64_t(info.st_size) + 1, length = 0;
  void *block = nullptr;
  bool ok = QdMemoryAllocate(capacity, &block);
  while (ok) {
    if (length == capacity) {
      uint64_t larger = capacity * 2 < UINT32_MAX ? capacity * 2 : UINT32_MAX;
      ok = larger > capacity && QdMemoryReallocate(block, larger, &block);
      capacity = larger;
      if (!ok) break;
    }
    ssize_t n = ::read(fd, static_cast<uint8_t *>(block) + length, capacity - length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    length += uint64_t(n);
  }
  close(fd);
  QdDataRef image = nullptr;
  if (!ok || length >= UINT32_MAX ||
      !QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), uint32_t(length), &image)) {
    QdMemoryDeallocate(block);
    return nullptr;
  }
  MemoryHandle *handle = new MemoryHandle(nullptr, 0);
  handle->adopt(image);
  return handle;
}

}  // namespace

QdOsStatus QdOsReadFixed(void *buffer, uint64_t count, QdFileHandle *handle) {
  if (handle == nullptr) return kQdOsStatusError;
  if (count == 0) return kQdOsStatusNormal;
  uint64_t read = 0;
  if (handle->read(buffer, count, &read) != kQdOsStatusNormal || read != count)
    return kQdOsStatusError;
  return kQdOsStatusNormal;
}

QdOsStatus QdOsRead(void *buffer, uint64_t count, uint64_t *r_read, QdFileHandle *handle) {
  *r_read = 0;
  if (handle == nullptr) return kQdOsStatusError;
  return handle->read(buffer, count, r_read);
}

QdOsStatus QdOsWrite(const void *bytes, uint64_t size, uint64_t count, QdFileHandle *handle) {
  if (handle == nullptr) return kQdOsStatusError;
  if (size != 0 && count > UINT64_MAX / size) return kQdOsStatusError;
  return handle->write(bytes, size * count);
}

QdOsStatus QdOsWriteAt(uint64_t position, const void *bytes, uint64_t count, QdFileHandle *handle) {
  if (handle == nullptr) return kQdOsStatusError;
  return handle->writeAt(position, bytes, count);
}

bool QdOsSeekSet(QdFileHandle *handle, uint64_t position) {
  return handle != nullptr && handle->seekSet(position);
}

bool QdOsSeekRelative(QdFileHandle *handle, int64_t offset) {
  return handle != nullptr && handle->seekRelative(offset);
}

uint64_t QdOsTell(QdFileHandle *handle) {
  return handle != nullptr ? handle->tell() : 0;
}

uint64_t QdOsGetFileSize(QdFileHandle *handle) {
  return handle != nullptr ? handle->size() : 0;
}

uint64_t QdOsGetRemaining(QdFileHandle *handle) {
  if (handle == nullptr) return 0;
  uint64_t size = handle->size(), position = handle->tell();
  return position < size ? size - position : 0;
}

QdFileHandle *QdOsOpenFile(QdStringRef path, uint32_t mode) {
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  if (mode == kQdOsOpenRead) return OpenForReading(native);
  mode_t permissions = mode_t(0666);
  int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
  if (fd < 0) return nullptr;
  return new WrittenFileHandle(fd);
}

bool QdOsCloseFile(QdFileHandle *handle) {
  if (handle == nullptr) return false;
  bool ok = handle->finish();
  delete handle;
  return ok;
}

QdFileHandle *QdMemoryFileHandleCreate() {
  return new MemoryHandle();
}

QdFileHandle *QdMemoryFileHandleCreateWithBuffer(const void *bytes, uint64_t length) {
  return new MemoryHandle(static_cast<const uint8_t *>(bytes), length);
}

bool QdOsTakeFileBuffer(QdFileHandle *handle, void **r_bytes, uint64_t *r_size) {
  MemoryHandle *memory = dynamic_cast<MemoryHandle *>(handle);
  if (memory == nullptr || !memory->isGrowable()) return false;
  std::vector<uint8_t> &bytes = memory->bytes();
  void *block = nullptr;
  if (!QdMemoryAllocateCopy(bytes.data(), bytes.size(), &block)) return false;
  *r_bytes = block;
  *r_size = bytes.size();
  delete handle;
  return true;
}

bool QdOsDeleteFile(QdStringRef path) {
  std::string native = NativePath(path);
  return !native.empty() && unlink(native.c_str()) == 0;
}

bool QdOsFileExists(QdStringRef path, uint32_t flag) {
  std::string native = NativePath(path);
  // A trailing slash names the same entry, and the root keeps its one slash.
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat info;
  if (native.empty() || stat(native.c_str(), &info) != 0) return false;
  return flag == 1 ? !S_ISDIR(info.st_mode) : S_ISDIR(info.st_mode);
}

uint32_t QdOsGetUmask() {
  // The mask can only be read by setting it; it is put back at once.
  mode_t mask = umask(022);
  umask(mask);
  return uint32_t(mask);
}

bool QdOsIsHidden(QdStringRef path) {
  std::string native = NativePath(path);
  struct stat info;
  if (native.empty() || stat(native.c_str(), &info) != 0) return false;
  // A file without any write bit is read-only even to a user whom the system would let write.
  return S_ISDIR(info.st_mode) || (info.st_mode & 0222) == 0 || access(native.c_str(), W_OK) != 0;
}

bool QdOsSetHidden(QdStringRef path, uint32_t mode) {
  std::string native = NativePath(path);
  return !native.empty() && chmod(native.c_str(), mode_t(mode & 07777)) == 0;
}

QdFileHandle *QdOsCreateFileBeside(QdStringRef path, QdStringRef *r_temporary_path) {
  std::string native = NativePath(path);
  if (native.empty()) return nullptr;
  std::string pattern = native + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  QdStringRef temporary = nullptr;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(name.data()),
                               uint32_t(strlen(name.data())), kQdStringEncodingUTF8, false,
                               &temporary)) {
    close(fd);
    unlink(name.data());
    return nullptr;
  }
  *r_temporary_path = temporary;
  return new WrittenFileHandle(fd);
}

bool QdOsReplaceFile(QdStringRef from, QdStringRef to) {
  std::string source = NativePath(from), target = NativePath(to);
  return !source.empty() && !target.empty() && rename(source.c_str(), target.c_str()) == 0;
}
