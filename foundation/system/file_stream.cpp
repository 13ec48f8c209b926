// Streams over C runtime files. File streams own their file and close it when destroyed; the
// standard streams wrap stdin, stdout and stderr, which outlive them and are only flushed.
#include "foundation/system/file_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/stream.h"
#include "foundation/api/system.h"
#include "foundation/api/value.h"
#include "foundation/system/file_error.h"
#include "foundation/system/path.h"

namespace {

FILE *QdSStreamGetFile(QdStreamRef stream) {
  return *static_cast<FILE **>(QdStreamGetState(stream));
}

// The C runtime needs a positioning call between reads and writes of one file; on a pipe or a
// terminal it fails harmlessly.
void QdSStreamReposition(FILE *file) {
  // A move by zero keeps the position. Where it succeeds it also clears the end-of-file mark, so a
  // later read tries again and finds bytes added to the file since.
  fseeko(file, 0, SEEK_CUR);
}

void QdSFileStreamDestroy(QdStreamRef stream) {
  FILE *file = QdSStreamGetFile(stream);
  if (file != nullptr) fclose(file);
}

void QdSStandardStreamDestroy(QdStreamRef stream) {
  FILE *file = QdSStreamGetFile(stream);
  if (file != nullptr) fflush(file);
}

// True only after a read has run into the end: an empty file just opened, or a position right
// after the last byte, still answers false until then.
bool QdSStreamIsFinished(QdStreamRef stream, bool *r_finished) {
  *r_finished = feof(QdSStreamGetFile(stream)) != 0;
  return true;
}

// Only a complete read reaches the caller's buffer.
bool QdSStreamRead(QdStreamRef stream, void *buffer, uint64_t count) {
  if (count == 0) return true;
  if (count > SIZE_MAX) return QdErrorThrowOutOfMemory();
  FILE *file = QdSStreamGetFile(stream);
  QdSStreamReposition(file);
  void *block;
  if (!QdMemoryAllocate(static_cast<size_t>(count), &block)) return false;
  uint8_t *scratch = static_cast<uint8_t *>(block);
  size_t total = 0;
  while (total < count) {
    // fread reports failure only by a short count, so an older EINTR left in errno must not be
    // taken for this call's.
    errno = 0;
    total += fread(scratch + total, 1, static_cast<size_t>(count) - total, file);
    if (total == count) break;
    // With 10 bytes asked for and 4 left, total is 4: those 4 are thrown away with the scratch
    // block and the caller's buffer stays as it was, though the file position has moved past them.
    if (feof(file)) {
      QdMemoryDeallocate(scratch);
      return QdSThrowStreamEndOfFile();
    }
    // Taken before clearerr and the deallocation, which may change errno. After an interruption
    // the loop goes on from total, so bytes already read are kept.
    int error_code = errno;
    clearerr(file);
    if (error_code == EINTR) continue;
    QdMemoryDeallocate(scratch);
    return QdSThrowStreamError("Failed to read from stream: %{description}", error_code);
  }
  memcpy(buffer, scratch, static_cast<size_t>(count));
  QdMemoryDeallocate(scratch);
  return true;
}

bool QdSStreamWrite(QdStreamRef stream, const void *buffer, uint64_t count) {
  FILE *file = QdSStreamGetFile(stream);
  QdSStreamReposition(file);
  const uint8_t *bytes = static_cast<const uint8_t *>(buffer);
  uint64_t total = 0;
  // Unlike a read, a failed write may have passed on part of the bytes. If 6 of 10 go through
  // before an interruption, the next turn starts at byte 6 and asks for 4.
  while (total < count) {
    errno = 0;
    total += fwrite(bytes + total, 1, static_cast<size_t>(count - total), file);
    if (total == count) break;
    int error_code = errno;
    clearerr(file);
    if (error_code == EINTR) continue;
    return QdSThrowStreamError("Failed to write to stream: %{description}", error_code);
  }
  return true;
}

bool QdSStreamTell(QdStreamRef stream, uint64_t *r_position) {
  off_t position = ftello(QdSStreamGetFile(stream));
  if (position < 0)
    return QdSThrowStreamError("Failed to get position in stream: %{description}", errno);
  *r_position = static_cast<uint64_t>(position);
  return true;
}

bool QdSStreamSeek(QdStreamRef stream, uint64_t position) {
  // A larger value would turn negative in the signed cast below.
  if (position > static_cast<uint64_t>(INT64_MAX))
    return QdSThrowStreamError("Failed to seek in stream: %{description}", EOVERFLOW);
  if (fseeko(QdSStreamGetFile(stream), static_cast<off_t>(position), SEEK_SET) != 0)
    return QdSThrowStreamError("Failed to seek in stream: %{description}", errno);
  return true;
}

// File and standard streams differ only in what destroying the stream does to its file.
constexpr QdStreamCallbacks QdSFileCallbacks(void (*destroy)(QdStreamRef stream)) {
  QdStreamCallbacks callbacks = {};
  callbacks.destroy = destroy;
  callbacks.is_finished = QdSStreamIsFinished;
  callbacks.read = QdSStreamRead;
  callbacks.write = QdSStreamWrite;
  callbacks.tell = QdSStreamTell;
  callbacks.seek = QdSStreamSeek;
  return callbacks;
}

constexpr QdStreamCallbacks kQdSFileStreamCallbacks = QdSFileCallbacks(QdSFileStreamDestroy);
constexpr QdStreamCallbacks kQdSStandardStreamCallbacks =
    QdSFileCallbacks(QdSStandardStreamDestroy);

// The stream takes the file; when it cannot be made the file is closed.
bool QdSCreateStreamOverFile(const QdStreamCallbacks *callbacks, FILE *file, bool owns_file,
                             QdStreamRef *r_stream) {
  QdStreamRef stream;
  if (!QdStreamCreate(callbacks, sizeof(FILE *), &stream)) {
    // Standard files are left open here, since the stream never owned them.
    if (owns_file) fclose(file);
    return false;
  }
  *static_cast<FILE **>(QdStreamGetState(stream)) = file;
  *r_stream = stream;
  return true;
}

struct QdSStandardStream {
  QdStreamRef stream;
  FILE *file;  // the standard file the stream wraps
};

QdSStandardStream gQdSStandardStreams[3] = {};

void QdSStandardStreamClear(QdSStandardStream &cached) {
  // The slot is emptied before the release, which may run the destroy callback; callers with their
  // own reference keep the stream alive past this.
  QdStreamRef stream = cached.stream;
  cached.stream = nullptr;
  cached.file = nullptr;
  if (stream != nullptr) QdValueRelease(stream);
}

bool QdSGetStandardStream(QdSStandardStream &cached, FILE *current, QdStreamRef *r_stream) {
  // A program may point stdin, stdout or stderr at another FILE; comparing the pointers replaces a
  // stream that wraps the old one.
  if (cached.stream == nullptr || cached.file != current) {
    // Bytes still buffered go out before setvbuf turns buffering off; from then on writes reach
    // the descriptor without waiting for a flush.
    fflush(current);
    setvbuf(current, nullptr, _IONBF, 0);
    // If making the new stream fails, the slot stays empty and the next call tries again.
    QdSStandardStreamClear(cached);
    QdStreamRef stream;
    if (!QdSCreateStreamOverFile(&kQdSStandardStreamCallbacks, current, false, &stream))
      return false;
    cached.stream = stream;
    cached.file = current;
  }
  *r_stream = static_cast<QdStreamRef>(QdValueRetain(cached.stream));
  return true;
}

}  // namespace

bool QdSStandardStreamsInitialize(void) {
  for (QdSStandardStream &cached : gQdSStandardStreams) QdSStandardStreamClear(cached);
  return QdSStreamErrorTypesCreate();
}

void QdSStandardStreamsFinalize(void) {
  for (QdSStandardStream &cached : gQdSStandardStreams) QdSStandardStreamClear(cached);
  QdSStreamErrorTypesRelease();
}

extern "C" {

bool QdSFileCreateStream(QdStringRef path, QdSFileOpenMode mode, QdStreamRef *r_stream) {
  QdSNativePath native;
  if (!native.set(path)) return false;
  bool read = (mode & kQdSFileOpenModeRead) != 0;
  bool write = (mode & kQdSFileOpenModeWrite) != 0;
  bool append = (mode & kQdSFileOpenModeAppend) != 0;
  bool create_new = (mode & kQdSFileOpenModeCreate) != 0;
  if (!read && !write) return false;

  int flags = O_CLOEXEC;
  const char *runtime_mode;
  if (read && !write) {
    flags |= O_RDONLY;
    runtime_mode = "rb";
  } else {
    // Writing makes a missing file. Only a plain write empties an existing one: read with write
    // keeps its bytes, append adds at the end, and create fails if the path exists.
    flags |= (read ? O_RDWR : O_WRONLY) | O_CREAT;
    if (create_new)
      flags |= O_EXCL;
    else if (!read && !append)
      flags |= O_TRUNC;
    if (append) flags |= O_APPEND;
    // fdopen does not truncate, even for "wb"; the flags given to open decide that. Write with
    // append, for example, gives O_WRONLY, O_CREAT and O_APPEND with "ab".
    runtime_mode = read ? (append ? "ab+" : "rb+") : (append ? "ab" : "wb");
  }

  int fd = open(native.get(), flags, 0666);
  if (fd < 0)
    return QdSThrowFileError("Failed to open file '%{path}': %{description}", path, errno);
  FILE *file = fdopen(fd, runtime_mode);
  // Until fdopen succeeds the descriptor belongs to this function; afterwards closing the FILE
  // closes it.
  if (file == nullptr) {
    int error_code = errno;
    close(fd);
    return QdSThrowFileError("Failed to open file '%{path}': %{description}", path, error_code);
  }
  return QdSCreateStreamOverFile(&kQdSFileStreamCallbacks, file, true, r_stream);
}

bool QdSStreamGetStandardInput(QdStreamRef *r_stream) {
  return QdSGetStandardStream(gQdSStandardStreams[0], stdin, r_stream);
}

bool QdSStreamGetStandardOutput(QdStreamRef *r_stream) {
  return QdSGetStandardStream(gQdSStandardStreams[1], stdout, r_stream);
}

bool QdSStreamGetStandardError(QdStreamRef *r_stream) {
  return QdSGetStandardStream(gQdSStandardStreams[2], stderr, r_stream);
}

}  // extern "C"
