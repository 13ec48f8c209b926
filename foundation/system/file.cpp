// Whole-file reads and writes, deletion, directories, file types and the current directory.
// A file's new contents are written to a temporary file beside it and renamed over it, so the
// file is either unchanged or wholly replaced; links on the path are followed, and a file with
// other names, a device or a pipe takes the bytes in place.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "foundation/api/data.h"
#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/replacement_target.h"
#include "foundation/api/replacing_file.h"
#include "foundation/api/string.h"
#include "foundation/api/system.h"
#include "foundation/api/value.h"
#include "foundation/system/file_error.h"
#include "foundation/system/path.h"

namespace {

// A descriptor closed when the holder goes out of scope.
class QdSFileDescriptor {
 public:
  explicit QdSFileDescriptor(int fd) : fd_(fd) {}
  QdSFileDescriptor(const QdSFileDescriptor &) = delete;
  QdSFileDescriptor &operator=(const QdSFileDescriptor &) = delete;
  ~QdSFileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, answering the system's result.
  int closeNow() {
    int result = close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Replaces the target through the one replacing writer; the pending error names the step
// that failed, and the temporary file is gone again on every failure.
bool QdSReplaceFileContents(QdStringRef path, const char *target, const uint8_t *bytes,
                            size_t count) {
  QdReplacingFile file;
  if (!file.openPath(target))
    return QdSThrowFileError("Failed to create temporary file; mkstemp() failed: %{description}",
                             path, file.error());
  if (!file.write(bytes, count) || !file.commit(true)) {
    if (!file.renameFailed())
      return QdSThrowStreamError("Failed to write to stream: %{description}", file.error());
    QdStringRef temp_path;
    const std::string &temporary = file.temporaryPath();
    if (!QdSPathCreateFromNative(temporary.data(), temporary.size(), &temp_path)) return false;
    QdSThrowFileErrorWithTempPath(
        "Failed to rename file '%{temp_path}' to '%{path}': %{description}", path, temp_path,
        file.error());
    QdValueRelease(temp_path);
    return false;
  }
  return true;
}

// Writes the bytes into a file that keeps its place (a file with other names, a device or a
// pipe); a plain file's bytes are on the disk before this answers.
bool QdSWriteFileInPlace(QdStringRef path, const QdReplacementTarget &target, const uint8_t *bytes,
                         size_t count) {
  QdSFileDescriptor fd(QdOsOpenReplacementInPlace(target));
  if (fd.get() < 0)
    return QdSThrowFileError("Failed to open file '%{path}': %{description}", path, errno);
  while (count > 0) {
    ssize_t written = write(fd.get(), bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0)
      return QdSThrowStreamError("Failed to write to stream: %{description}",
                                 written < 0 ? errno : ENOSPC);
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  if ((target.kind == kQdWriteIntoFile && fsync(fd.get()) != 0) || fd.closeNow() != 0)
    return QdSThrowStreamError("Failed to write to stream: %{description}", errno);
  return true;
}

// Reads what a file whose size says nothing gives (a pipe, a file of /proc) until it ends; a
// data value holds at most 2^32 - 1 bytes.
bool QdSReadUntilEnd(QdStringRef path, int fd, std::string *r_bytes) {
  char chunk[16384];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      return QdSThrowFileError("Failed to read from file '%{path}': %{description}", path, errno);
    if (got == 0) return true;
    if (r_bytes->size() + static_cast<size_t>(got) > UINT32_MAX)
      return QdSThrowFileError("File '%{path}' is too large", path, 0);
    r_bytes->append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace

extern "C" {

bool QdSFileGetCurrentDirectory(QdStringRef *r_path) {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (SIZE_MAX >> 2))
      return QdSThrowFileError("Failed to get current working directory: %{description}",
                               kQdEmptyString, errno);
    buffer.resize(buffer.size() * 2);
  }
  return QdSPathCreateFromNative(buffer.data(), buffer.size(), r_path);
}

bool QdSFilePathIsAbsolute(QdStringRef path) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  return native.get()[0] == '/';
}

bool QdSFileGetContents(QdStringRef path, QdDataRef *r_data) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  QdSFileDescriptor fd(open(native.get(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    return QdSThrowFileError("Failed to open file '%{path}': %{description}", path, errno);

  struct stat status;
  if (fstat(fd.get(), &status) != 0)
    return QdSThrowFileError("Failed to read from '%{path}'; fstat() failed: %{description}", path,
                             errno);
  // A data value holds at most 2^32 - 1 bytes.
  if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > UINT32_MAX)
    return QdSThrowFileError("File '%{path}' is too large", path, 0);
  size_t size = static_cast<size_t>(status.st_size);
  // A device may never end (/dev/zero), so only files and pipes are read to their end.
  if (size == 0 && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) {
    std::string bytes;
    if (!QdSReadUntilEnd(path, fd.get(), &bytes)) return false;
    fd.closeNow();
    return QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                                 static_cast<uint32_t>(bytes.size()), r_data);
  }

  void *block;
  if (!QdMemoryAllocate(size, &block)) return false;
  uint8_t *bytes = static_cast<uint8_t *>(block);
  size_t total = 0;
  while (total < size) {
    ssize_t got = read(fd.get(), bytes + total, size - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error_code = errno;
      QdMemoryDeallocate(bytes);
      return QdSThrowFileError("Failed to read from file '%{path}': %{description}", path,
                               error_code);
    }
    if (got == 0) break;  // the file shrank while it was read
    total += static_cast<size_t>(got);
  }
  fd.closeNow();
  if (!QdDataCreateWithBytesAndRelease(bytes, static_cast<uint32_t>(total), r_data)) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  return true;
}

bool QdSFileSetContents(QdStringRef path, QdDataRef data) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  const uint8_t *bytes = QdDataGetBytePtr(data);
  size_t count = QdDataGetLength(data);
  // Links are followed to the file they lead to, and a file that another may not take the
  // place of takes the bytes itself. A folder at the path itself fails at the rename.
  QdReplacementTarget target;
  if (!QdOsFindReplacementTarget(native.get(), &target)) {
    const int error = errno;
    struct stat status;
    if (error != EISDIR || lstat(native.get(), &status) != 0 || !S_ISDIR(status.st_mode))
      return QdSThrowFileError("Failed to open file '%{path}': %{description}", path, error);
    target = {native.get(), kQdReplaceWithNewFile};
  }
  if (target.kind != kQdReplaceWithNewFile) return QdSWriteFileInPlace(path, target, bytes, count);
  return QdSReplaceFileContents(path, target.path.c_str(), bytes, count);
}

bool QdSFileDelete(QdStringRef path) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  if (unlink(native.get()) != 0)
    return QdSThrowFileError("Failed to delete file %{path}: %{description}", path, errno);
  return true;
}

bool QdSFileCreateDirectory(QdStringRef path) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  if (mkdir(native.get(), 0777) != 0)
    return QdSThrowFileError("Failed to create directory %{path}: %{description}", path, errno);
  return true;
}

bool QdSFileDeleteDirectory(QdStringRef path) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  if (rmdir(native.get()) != 0)
    return QdSThrowFileError("Failed to delete directory %{path}: %{description}", path, errno);
  return true;
}

bool QdSFileGetType(QdStringRef path, bool follow_links, QdSFileType *r_type) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  struct stat status;
  int result = follow_links ? stat(native.get(), &status) : lstat(native.get(), &status);
  if (result != 0)
    return QdSThrowFileError("Failed to get attributes from file '%{path}': %{description}", path,
                             errno);
  if (S_ISLNK(status.st_mode))
    *r_type = kQdSFileTypeSymbolicLink;
  else if (S_ISDIR(status.st_mode))
    *r_type = kQdSFileTypeDirectory;
  else
    *r_type = kQdSFileTypeRegular;
  return true;
}

}  // extern "C"
