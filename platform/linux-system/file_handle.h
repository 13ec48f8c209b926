// Byte-stream handles over files and memory, and the file operations around them that the stack
// file reader and writer use. A handle reads files whole into memory, so reads and seeks cost
// no system call; written files go through a buffer and report a failed write at the latest
// when they are closed.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"

// The result of a transfer: normal, an error, or (reads of up to a count only) the end.
typedef uint32_t QdOsStatus;
enum : QdOsStatus {
  kQdOsStatusNormal = 0,
  kQdOsStatusError = 2,
  kQdOsStatusEof = 3,
};

// The open modes of QdOsOpenFile.
enum : uint32_t {
  kQdOsOpenRead = 0,
  kQdOsOpenWrite = 1,
};

class QdFileHandle {
 public:
  virtual ~QdFileHandle() = default;
  // Reads up to count bytes; Eof when nothing was left to read.
  virtual QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) = 0;
  virtual QdOsStatus write(const void *bytes, uint64_t count) = 0;
  // Overwrites bytes already written, without moving the position.
  virtual QdOsStatus writeAt(uint64_t position, const void *bytes, uint64_t count) = 0;
  virtual bool seekSet(uint64_t position) = 0;
  virtual bool seekRelative(int64_t offset) = 0;
  virtual uint64_t tell() const = 0;
  virtual uint64_t size() const = 0;
  // Hands every buffered byte to the system; false when any write failed.
  virtual bool finish() { return true; }
  // For a file read whole: the data value holding all its bytes (not retained), whose first
  // byte is position 0. What a reader keeps of it outlives the handle; null for other handles.
  virtual QdDataRef image() const { return nullptr; }
  // For handles over memory: the next count bytes in place, consumed; null when the handle
  // holds no such view or fewer bytes remain. A read-only memory handle keeps its window here,
  // so that the primitives every record is read through take their bytes without a call.
  const uint8_t *readView(uint64_t count) {
    if (window_next_ == nullptr) return readViewOther(count);
    if (count > uint64_t(window_end_ - window_next_)) return nullptr;
    const uint8_t *view = window_next_;
    window_next_ += count;
    return view;
  }

 protected:
  virtual const uint8_t *readViewOther(uint64_t count) { return nullptr; }

  // The unread bytes of a fixed view in memory; both null when there is none.
  const uint8_t *window_next_ = nullptr;
  const uint8_t *window_end_ = nullptr;
};

// Transfers. A fixed read fails unless all count bytes were read.
QdOsStatus QdOsReadFixed(void *buffer, uint64_t count, QdFileHandle *handle);
QdOsStatus QdOsRead(void *buffer, uint64_t count, uint64_t *r_read, QdFileHandle *handle);
QdOsStatus QdOsWrite(const void *bytes, uint64_t size, uint64_t count, QdFileHandle *handle);
QdOsStatus QdOsWriteAt(uint64_t position, const void *bytes, uint64_t count, QdFileHandle *handle);
bool QdOsSeekSet(QdFileHandle *handle, uint64_t position);
bool QdOsSeekRelative(QdFileHandle *handle, int64_t offset);
uint64_t QdOsTell(QdFileHandle *handle);
uint64_t QdOsGetFileSize(QdFileHandle *handle);
// The bytes between the position and the end.
uint64_t QdOsGetRemaining(QdFileHandle *handle);

// Opening and closing. Closing a written file is where a late write failure shows: false then.
QdFileHandle *QdOsOpenFile(QdStringRef path, uint32_t mode);
bool QdOsCloseFile(QdFileHandle *handle);

// Memory handles: a growable one to write into, and a read-only one over bytes the caller keeps
// alive while the handle lives.
QdFileHandle *QdMemoryFileHandleCreate();
QdFileHandle *QdMemoryFileHandleCreateWithBuffer(const void *bytes, uint64_t length);
// Takes a growable handle's bytes (freed with QdMemoryDeallocate) and closes the handle.
bool QdOsTakeFileBuffer(QdFileHandle *handle, void **r_bytes, uint64_t *r_size);

// Files by path.
bool QdOsDeleteFile(QdStringRef path);
// With flag 1, whether a file that is not a folder has the path; with flag 0, whether a folder
// has it. An empty path is false; a trailing slash is ignored.
bool QdOsFileExists(QdStringRef path, uint32_t flag);
uint32_t QdOsGetUmask();
// True when the path names a folder or a file that cannot be written.
bool QdOsIsHidden(QdStringRef path);
// Sets the file's permission bits.
bool QdOsSetHidden(QdStringRef path, uint32_t mode);
// Creates a new, empty file in the folder of path (its name begins with path's) and opens it for
// writing; the new file's path goes to r_temporary_path.
QdFileHandle *QdOsCreateFileBeside(QdStringRef path, QdStringRef *r_temporary_path);
// Moves the file at from over the file at to in one step.
bool QdOsReplaceFile(QdStringRef from, QdStringRef to);
