// Handles over descriptors: files, devices, serial ports, pipes and the standard streams, the
// buffered writer of saved files, the mapped read-only file, and the openers by path.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/api/replacement_target.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/memory_file_handle.h"
#include "platform/linux-system/serial_port.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_paths.h"

bool gQdOsMappingEnabled = true;

namespace {

class FdHandle;

// The handles holding written bytes not yet handed to the system.
std::vector<FdHandle *> &PendingWriters() {
  static std::vector<FdHandle *> writers;
  return writers;
}

// A descriptor read and written as it is. A pipe reads only what has arrived and is at its
// end once its writer has gone; a file reads until count bytes came or the data ended.
class FdHandle : public QdFileHandle {
 public:
  FdHandle(int fd, bool is_pipe, bool drops_writes = false, bool owned = true)
      : fd_(fd), is_pipe_(is_pipe), drops_writes_(drops_writes), owned_(owned) {}
  ~FdHandle() override {
    drain();
    if (owned_ && fd_ >= 0) close(fd_);
  }

  // Writes then fail when the other end has not taken every byte within ms milliseconds.
  void setWriteTimeout(int ms) { write_timeout_ms_ = ms; }

  QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) override {
    *r_read = 0;
    if (fd_ < 0) return kQdOsStatusError;
    drain();
    uint8_t *out = static_cast<uint8_t *>(buffer);
    uint64_t done = 0;
    if (put_back_ >= 0 && count > 0) {
      out[done++] = uint8_t(put_back_);
      put_back_ = -1;
    }
    if (is_pipe_) return readPipe(out, count, done, r_read);
    while (done < count) {
      ssize_t n = ::read(fd_, out + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *r_read = done;
        return kQdOsStatusError;
      }
      if (n == 0) break;
      done += uint64_t(n);
    }
    *r_read = done;
    exhausted_ = done < count;
    return exhausted_ ? kQdOsStatusEof : kQdOsStatusNormal;
  }
  QdOsStatus write(const void *bytes, uint64_t count) override {
    if (drops_writes_) return kQdOsStatusNormal;
    if (fd_ < 0) return kQdOsStatusError;
    if (!buffered_) return writeAll(static_cast<const uint8_t *>(bytes), count);
    // A failure of bytes buffered earlier is this write's.
    if (failed_) {
      failed_ = false;
      return kQdOsStatusError;
    }
    if (pending_.size() + count > kBufferBytes && !drain()) {
      failed_ = false;
      return kQdOsStatusError;
    }
    if (count >= kBufferBytes) return writeAll(static_cast<const uint8_t *>(bytes), count);
    if (pending_.empty()) PendingWriters().push_back(this);
    pending_.append(static_cast<const char *>(bytes), size_t(count));
    return kQdOsStatusNormal;
  }
  QdOsStatus writeAt(uint64_t position, const void *bytes, uint64_t count) override {
    drain();
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    while (count > 0) {
      ssize_t n = pwrite(fd_, p, count, off_t(position));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kQdOsStatusError;
      p += n;
      count -= uint64_t(n);
      position += uint64_t(n);
    }
    return kQdOsStatusNormal;
  }
  bool seekSet(uint64_t position) override { return seek(off_t(position), SEEK_SET); }
  bool seekRelative(int64_t offset) override {
    // A pushed-back byte stands before the descriptor's position.
    return seek(off_t(offset) - (put_back_ >= 0 ? 1 : 0), SEEK_CUR);
  }
  bool seekEnd(int64_t offset) override { return seek(off_t(offset), SEEK_END); }
  uint64_t tell() const override {
    off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return 0;
    return uint64_t(at) + pending_.size() - (put_back_ >= 0 && at > 0 ? 1 : 0);
  }
  uint64_t size() const override {
    struct stat info;
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    // Buffered bytes may reach past what the system holds.
    const uint64_t end = pending_.empty() ? 0 : tell();
    return uint64_t(info.st_size) > end ? uint64_t(info.st_size) : end;
  }
  bool isAtEnd() const override { return is_pipe_ ? exhausted_ : size() == tell(); }
  bool truncate() override {
    drain();
    off_t at = lseek(fd_, 0, SEEK_CUR);
    return at >= 0 && ftruncate(fd_, at) == 0;
  }
  bool flush() override {
    const bool drained = drain();
    return drained && (is_pipe_ || fsync(fd_) == 0 || errno == EINVAL);
  }
  bool finish() override {
    const bool ok = drain() && !failed_;
    failed_ = false;
    return ok;
  }
  bool bufferWrites() override {
    struct stat info;
    buffered_ = !is_pipe_ && !drops_writes_ && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    // A program that ends without closing its files still writes what they hold.
    if (buffered_) {
      // The list is made first, so that it outlives the flush at exit.
      PendingWriters();
      static const bool sFlushAtExit = atexit(QdOsFlushWrittenFiles) == 0;
      (void)sFlushAtExit;
    }
    return buffered_;
  }
  // Hands the buffered bytes to the system; false (remembered for the next write or the
  // close) when that failed.
  bool drain() {
    if (pending_.empty()) return !failed_;
    auto &writers = PendingWriters();
    for (size_t i = 0; i < writers.size(); ++i) {
      if (writers[i] != this) continue;
      writers[i] = writers.back();
      writers.pop_back();
      break;
    }
    const bool ok = writeAll(reinterpret_cast<const uint8_t *>(pending_.data()), pending_.size()) ==
                    kQdOsStatusNormal;
    pending_.clear();
    if (!ok) failed_ = true;
    return ok;
  }
  bool putBack(uint8_t byte) override {
    if (put_back_ >= 0) return false;
    put_back_ = byte;
    return true;
  }
  int descriptor() const override { return fd_; }

 private:
  QdOsStatus readPipe(uint8_t *out, uint64_t count, uint64_t done, uint64_t *r_read) {
    int available = 0;
    pollfd ready = {fd_, POLLIN, 0};
    if (poll(&ready, 1, 0) < 0 || ioctl(fd_, FIONREAD, &available) != 0) available = 0;
    if (available == 0 && done == 0) {
      // Nothing waits: the writer has gone when the descriptor hangs up or reads its end.
      bool gone = (ready.revents & (POLLHUP | POLLERR)) != 0 && (ready.revents & POLLIN) == 0;
      if (!gone && (ready.revents & POLLIN) != 0) {
        int flags = fcntl(fd_, F_GETFL);
        fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
        uint8_t probe;
        ssize_t n = ::read(fd_, &probe, 1);
        fcntl(fd_, F_SETFL, flags);
        if (n == 1 && count > 0) {
          out[0] = probe;
          *r_read = 1;
          exhausted_ = false;
          return kQdOsStatusNormal;
        }
        if (n == 1) put_back_ = probe;
        gone = n == 0;
      }
      exhausted_ = gone;
      return gone ? kQdOsStatusEof : kQdOsStatusNormal;
    }
    uint64_t want = count - done < uint64_t(available) ? count - done : uint64_t(available);
    while (want > 0) {
      ssize_t n = ::read(fd_, out + done, want);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += uint64_t(n);
      want -= uint64_t(n);
    }
    *r_read = done;
    exhausted_ = false;
    return kQdOsStatusNormal;
  }
  QdOsStatus writeAll(const uint8_t *p, uint64_t count) {
    if (write_timeout_ms_ >= 0) return writeWithin(p, count);
    while (count > 0) {
      ssize_t n = ::write(fd_, p, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kQdOsStatusError;
      p += n;
      count -= uint64_t(n);
    }
    return kQdOsStatusNormal;
  }
  // A write that must end within the time-out, however slowly the other end takes the bytes:
  // the descriptor does not block for the call, and each wait is for what time is left.
  QdOsStatus writeWithin(const uint8_t *p, uint64_t count) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return kQdOsStatusError;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(write_timeout_ms_);
    QdOsStatus status = kQdOsStatusNormal;
    while (count > 0) {
      ssize_t n = ::write(fd_, p, count);
      if (n > 0) {
        p += n;
        count -= uint64_t(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && left.count() > 0) {
        pollfd waiting{fd_, POLLOUT, 0};
        if (poll(&waiting, 1, int(left.count())) >= 0 || errno == EINTR) continue;
      }
      status = kQdOsStatusError;
      break;
    }
    fcntl(fd_, F_SETFL, flags);
    return status;
  }
  bool seek(off_t offset, int whence) {
    drain();
    if (lseek(fd_, offset, whence) < 0) return false;
    put_back_ = -1;
    exhausted_ = false;
    return true;
  }

  static constexpr size_t kBufferBytes = 64 * 1024;

  int fd_;
  bool is_pipe_;
  bool drops_writes_;
  // How long one write may take, in milliseconds; negative for as long as it needs.
  int write_timeout_ms_ = -1;
  bool owned_;
  int put_back_ = -1;
  // Written bytes not yet handed to the system, when the handle buffers its writes.
  std::string pending_;
  bool buffered_ = false;
  bool failed_ = false;
};

// Writes a file through a buffer, straight into the file or into the replacing writer of one
// being replaced. A failed write is remembered so that closing reports it; a replacement's
// close without a commit abandons it, leaving the old file. A replacement of a file with other
// names is copied into that file when committed, so that every name sees the new bytes.
class WrittenFileHandle final : public QdFileHandle {
 public:
  explicit WrittenFileHandle(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }
  WrittenFileHandle(QdReplacingFile *replacement, std::string copy_into)
      : replacement_(replacement), copy_into_(std::move(copy_into)) {
    buffer_.reserve(kBufferSize);
  }
  ~WrittenFileHandle() override {
    if (fd_ >= 0) close(fd_);
    delete replacement_;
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
    if (replacement_ != nullptr)
      return replacement_->writeAt(position, bytes, count) ? kQdOsStatusNormal : fail();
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
  bool flush() override { return drain(); }
  bool finish() override { return drain() && !failed_; }
  int descriptor() const override { return fd_; }

  // Puts a replacement in place of its target once every byte is on the disk; a target written
  // in place has its last bytes handed to it.
  QdOsReplaceStatus commit() {
    if (replacement_ == nullptr) return finishInPlace();
    if (!drain() || failed_) {
      errno = replacement_->error() != 0 ? replacement_->error() : EIO;
      return kQdOsReplaceWriteFailed;
    }
    if (!copy_into_.empty()) return copyInto();
    if (replacement_->commit(true)) return kQdOsReplaced;
    errno = replacement_->error();
    return replacement_->renameFailed() ? kQdOsReplaceRenameFailed : kQdOsReplaceWriteFailed;
  }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  QdOsStatus fail() {
    failed_ = true;
    return kQdOsStatusError;
  }
  QdOsReplaceStatus finishInPlace() {
    const bool written = drain() && !failed_;
    const int error = written ? 0 : errno != 0 ? errno : EIO;
    const bool closed = fd_ >= 0 && close(fd_) == 0;
    fd_ = -1;
    if (written && closed) return kQdOsReplaced;
    if (!written) errno = error;
    return kQdOsReplaceWriteFailed;
  }
  // The new bytes, whole in the replacement's file, go into the target, which is emptied
  // first; the replacement's file is removed either way.
  QdOsReplaceStatus copyInto() {
    const int from = open(replacement_->temporaryPath().c_str(), O_RDONLY | O_CLOEXEC);
    const int to = from < 0 ? -1 : QdOsOpenReplacementInPlace({copy_into_, kQdWriteIntoFile});
    bool ok = to >= 0;
    std::vector<uint8_t> chunk(ok ? kBufferSize : 0);
    while (ok) {
      const ssize_t n = ::read(from, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      for (ssize_t done = 0; ok && done < n;) {
        const ssize_t m = ::write(to, chunk.data() + done, size_t(n - done));
        if (m < 0 && errno == EINTR) continue;
        ok = m > 0;
        if (m == 0) errno = ENOSPC;
        if (ok) done += m;
      }
    }
    if (ok) ok = fsync(to) == 0;
    int error = errno;
    if (to >= 0 && close(to) != 0 && ok) {
      ok = false;
      error = errno;
    }
    if (from >= 0) close(from);
    replacement_->abandon();
    if (ok) return kQdOsReplaced;
    errno = error != 0 ? error : EIO;
    return kQdOsReplaceWriteFailed;
  }
  bool writeAll(const uint8_t *p, uint64_t count) {
    if (replacement_ != nullptr) return replacement_->write(p, count) || (fail(), false);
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

  int fd_ = -1;
  QdReplacingFile *replacement_ = nullptr;
  std::string copy_into_;
  std::vector<uint8_t> buffer_;
  uint64_t position_ = 0;
  bool failed_ = false;
};

// A read-only file mapped whole. Views read the mapping; large reads are copied by the kernel
// straight from the page cache (pread), so pages that are only read once cost no page-table
// entries on the way in and no unmapping on the way out.
class MappedHandle final : public QdMemoryHandle {
 public:
  MappedHandle(int fd, void *view, uint64_t length)
      : QdMemoryHandle(static_cast<const uint8_t *>(view), length),
        fd_(fd),
        view_(view),
        length_(length) {}
  ~MappedHandle() override {
    munmap(view_, length_);
    close(fd_);
  }

  QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) override {
    if (count < kDirectReadBytes || hasPutBack())
      return QdMemoryHandle::read(buffer, count, r_read);
    uint64_t position = tell(), wanted = count < length_ - position ? count : length_ - position;
    uint64_t done = 0;
    while (done < wanted) {
      ssize_t n =
          pread(fd_, static_cast<uint8_t *>(buffer) + done, wanted - done, off_t(position + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += uint64_t(n);
    }
    seekSet(position + done);
    exhausted_ = done < count;
    *r_read = done;
    return exhausted_ ? kQdOsStatusEof : kQdOsStatusNormal;
  }

 private:
  static constexpr uint64_t kDirectReadBytes = 16384;
  int fd_;
  void *view_;
  uint64_t length_;
};

QdFileHandle *OpenForReadingWhole(const std::string &path) {
  QdOsFlushWrittenFiles();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  // The image is a data value, whose length is 32 bits.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) >= UINT32_MAX) {
    close(fd);
    return nullptr;
  }
  // Read straight into the block the image keeps: one read for a file whose size holds still,
  // a larger block when it grew meanwhile. The read fills the block, so it is not cleared
  // first; what the read leaves is, below.
  uint64_t capacity = uint64_t(info.st_size) + 1, length = 0;
  void *block = nullptr;
  bool ok = QdMemoryAllocateUncleared(capacity, &block);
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
  if (ok) memset(static_cast<uint8_t *>(block) + length, 0, capacity - length);
  QdDataRef image = nullptr;
  if (!ok || length >= UINT32_MAX ||
      !QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), uint32_t(length), &image)) {
    QdMemoryDeallocate(block);
    return nullptr;
  }
  QdMemoryHandle *handle = new QdMemoryHandle(nullptr, 0);
  handle->adopt(image);
  return handle;
}

// A mapping of the whole file (64-bit sizes), or null when it cannot be mapped (an empty file
// or a device).
// or a device); the handle takes the descriptor.
QdFileHandle *MapReadOnly(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return nullptr;
  void *view = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (view == MAP_FAILED) return nullptr;
  madvise(view, size_t(info.st_size), MADV_SEQUENTIAL);
  return new MappedHandle(fd, view, uint64_t(info.st_size));
}

int OpenFlags(uint32_t mode) {
  switch (mode) {
    case kQdOsOpenRead:
      return O_RDONLY;
    case kQdOsOpenWrite:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case kQdOsOpenUpdate:
      return O_RDWR | O_CREAT;
    case kQdOsOpenAppend:
      return O_WRONLY | O_CREAT;
    case kQdOsOpenReadWriteEmptied:
      return O_RDWR | O_CREAT | O_TRUNC;
    default:
      return -1;
  }
}

bool IsDevicePath(const std::string &path) {
  return path.compare(0, 5, "/dev/") == 0;
}

}  // namespace

QdFileHandle *QdOsOpenNative(const std::string &path, uint32_t mode, bool allow_mapping) {
  int flags = OpenFlags(mode);
  if (flags < 0 || path.empty()) return nullptr;
  QdOsFlushWrittenFiles();
  int fd = open(path.c_str(), flags | O_CLOEXEC | (IsDevicePath(path) ? O_NOCTTY : 0), 0666);
  if (fd < 0) return nullptr;
  // A folder opens for reading but is no stream of bytes: it fails as it does for writing.
  struct stat info;
  if (flags == O_RDONLY && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return nullptr;
  }
  if (IsDevicePath(path) && isatty(fd)) {
    char *text = nullptr;
    QdStringRef control = gSystemHost->serialControlString();
    bool ok = control != nullptr && QdStringConvertToUTF8String(control, &text) &&
              QdSerialPortConfigure(fd, text);
    if (text != nullptr) QdMemoryDeallocate(text);
    if (!ok) {
      QdErrorReset();
      close(fd);
      errno = EINVAL;
      return nullptr;
    }
    // A port whose other end stops taking bytes fails the write instead of holding the engine.
    constexpr int kSerialWriteTimeoutMs = 2000;
    FdHandle *port = new FdHandle(fd, false);
    port->setWriteTimeout(kSerialWriteTimeoutMs);
    return port;
  }
  if (allow_mapping && mode == kQdOsOpenRead) {
    QdFileHandle *mapped = MapReadOnly(fd);
    if (mapped != nullptr) return mapped;
  }
  return new FdHandle(fd, false);
}

QdFileHandle *QdOsOpenFile(QdStringRef path, uint32_t mode) {
  std::string native = QdOsNativePathOf(path);
  if (native.empty()) return nullptr;
  if (mode == kQdOsOpenRead) return OpenForReadingWhole(native);
  if (mode != kQdOsOpenWrite) return QdOsOpenNative(native, mode, false);
  QdOsFlushWrittenFiles();
  int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return new WrittenFileHandle(fd);
}

QdFileHandle *QdOsOpenFileEx(QdStringRef path, uint32_t mode, bool map_if_allowed,
                             bool force_mapping, uint64_t start_offset) {
  QdAutoRef<QdStringRef> resolved;
  if (!QdOsResolvePath(path, &resolved)) return nullptr;
  std::string native = QdOsNativePathOf(resolved.get());
  QdFileHandle *handle =
      QdOsOpenNative(native, mode, force_mapping || (map_if_allowed && gQdOsMappingEnabled));
  if (handle == nullptr) return nullptr;
  if (mode == kQdOsOpenAppend)
    handle->seekEnd(0);
  else if (start_offset != 0)
    handle->seekSet(start_offset);
  return handle;
}

void QdOsFlushWrittenFiles() {
  std::vector<FdHandle *> &writers = PendingWriters();
  while (!writers.empty()) writers.back()->drain();
}

QdFileHandle *QdOsOpenReplacement(QdStringRef path) {
  return QdOsOpenNativeReplacement(QdOsNativePathOf(path));
}

QdFileHandle *QdOsOpenNativeReplacement(const std::string &native) {
  QdReplacementTarget target;
  if (!QdOsFindReplacementTarget(native, &target)) return nullptr;
  QdOsFlushWrittenFiles();
  if (target.kind != kQdWriteIntoDevice) {
    QdReplacingFile *replacement = new QdReplacingFile;
    if (replacement->openPath(target.path.c_str()))
      return new WrittenFileHandle(replacement,
                                   target.kind == kQdWriteIntoFile ? target.path : std::string());
    errno = replacement->error();
    delete replacement;
    // A file with other names can still be written where no new file can be made beside it.
    if (target.kind != kQdWriteIntoFile) return nullptr;
  }
  const int fd = QdOsOpenReplacementInPlace(target);
  return fd < 0 ? nullptr : new WrittenFileHandle(fd);
}

QdOsReplaceStatus QdOsCommitReplacement(QdFileHandle *handle) {
  auto *written = dynamic_cast<WrittenFileHandle *>(handle);
  QdOsReplaceStatus status = written != nullptr ? written->commit() : kQdOsReplaceWriteFailed;
  const int error = errno;
  delete handle;
  errno = error;
  return status;
}

QdFileHandle *QdFdFileHandleCreate(int fd, bool is_pipe) {
  return new FdHandle(fd, is_pipe);
}

QdFileHandle *QdOsGetStdFile(int which) {
  static FdHandle *streams[3] = {new FdHandle(0, true, true, false), new FdHandle(1, true),
                                 new FdHandle(2, true)};
  return which >= 0 && which < 3 ? streams[which] : nullptr;
}

bool QdOsCloseFile(QdFileHandle *handle) {
  if (handle == nullptr) return false;
  bool ok = handle->finish();
  // The standard streams live for the process.
  for (int which = 0; which < 3; ++which)
    if (handle == QdOsGetStdFile(which)) return ok;
  delete handle;
  return ok;
}
