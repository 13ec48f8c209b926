// Byte-stream handles: every stream the engine reads or writes (stack files, script files,
// serial ports, the standard streams, process pipes, memory buffers) is a QdFileHandle. The
// QdOs* stream functions below give callers three-valued results over them, and two sniffers
// tell a text's encoding from its byte-order mark.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/foundation.h"

// The result of a transfer: normal, an error, or the end of the data.
typedef uint32_t QdOsStatus;
enum : QdOsStatus {
  kQdOsStatusNormal = 0,
  kQdOsStatusError = 2,
  kQdOsStatusEof = 3,
};

// Open modes: read, write (created or emptied), update (read and write, created when missing),
// append, and read and write of an emptied file.
enum : uint32_t {
  kQdOsOpenRead = 0,
  kQdOsOpenWrite = 1,
  kQdOsOpenUpdate = 2,
  kQdOsOpenAppend = 3,
  kQdOsOpenReadWriteEmptied = 4,
};

// The text encodings the sniffers answer.
enum : uint32_t {
  kQdOsTextNative = 1,
  kQdOsTextUtf8 = 2,
  kQdOsTextUtf16LE = 4,
  kQdOsTextUtf16BE = 5,
  kQdOsTextUtf32LE = 7,
  kQdOsTextUtf32BE = 8,
};

class QdFileHandle {
 public:
  virtual ~QdFileHandle() = default;
  // Reads up to count bytes. Fewer than count marks the handle exhausted; Eof when the read
  // reached the end, Normal when all count bytes came.
  virtual QdOsStatus read(void *buffer, uint64_t count, uint64_t *r_read) = 0;
  virtual QdOsStatus write(const void *bytes, uint64_t count) = 0;
  // Overwrites bytes already written, without moving the position.
  virtual QdOsStatus writeAt(uint64_t position, const void *bytes, uint64_t count) = 0;
  virtual bool seekSet(uint64_t position) = 0;
  virtual bool seekRelative(int64_t offset) = 0;
  virtual bool seekEnd(int64_t offset) { return false; }
  virtual uint64_t tell() const = 0;
  virtual uint64_t size() const = 0;
  // The end of the data moves to the position.
  virtual bool truncate() { return false; }
  virtual bool flush() { return true; }
  virtual bool sync() { return true; }
  // The next read returns this byte first.
  virtual bool putBack(uint8_t byte) { return false; }
  // Whether the last read reached the end of the data.
  virtual bool isExhausted() const { return exhausted_; }
  // Whether every byte has been read: the position is at the size, or a pipe's writer has gone.
  virtual bool isAtEnd() const { return size() == tell(); }
  // The descriptor of a handle over one; -1 for memory.
  virtual int descriptor() const { return -1; }
  // Hands every buffered byte to the system; false when any write failed.
  virtual bool finish() { return true; }
  // Lets a handle over a regular file keep small writes in memory until something could look
  // at the file (see QdOsFlushWrittenFiles); false when the handle writes straight through.
  virtual bool bufferWrites() { return false; }
  // For a file read whole: the data value holding all its bytes (not retained), whose first
  // byte is position 0. What a reader keeps of it outlives the handle; null for other handles.
  virtual QdDataRef image() const { return nullptr; }
  // For handles over memory: the next count bytes in place, consumed; null when the handle
  // holds no such view or fewer bytes remain. A memory handle keeps its window here while it
  // is read, so that the primitives every record is read through take their bytes without a
  // call.
  const uint8_t *readView(uint64_t count) {
    if (window_next_ == nullptr) return readViewOther(count);
    if (count > uint64_t(window_end_ - window_next_)) return nullptr;
    const uint8_t *view = window_next_;
    window_next_ += count;
    return view;
  }
  // How many bytes lie after the position: those of the window, without a call, while the
  // handle keeps one.
  uint64_t getRemainingInView() const {
    if (window_next_ != nullptr) return uint64_t(window_end_ - window_next_);
    const uint64_t end = size(), position = tell();
    return position < end ? end - position : 0;
  }
  // For handles over growable memory: room for the next count bytes in place, which count as
  // written (the caller fills every one of them before the handle is used again); null when
  // the handle holds no such room or cannot grow to it. A writer that knows a record's size
  // puts it straight into the handle's bytes this way.
  virtual uint8_t *writeView(uint64_t count) { return nullptr; }

 protected:
  virtual const uint8_t *readViewOther(uint64_t count) { return nullptr; }

  // The unread bytes of a fixed view in memory; both null when there is none.
  const uint8_t *window_next_ = nullptr;
  const uint8_t *window_end_ = nullptr;
  bool exhausted_ = false;
};

// Bytes a reader took from a handle beyond what one read used; the handle's own position is
// past them, and the next read of the same entry takes them first.
struct QdReadAhead {
  std::string bytes;
  size_t next = 0;
  size_t remaining() const { return bytes.size() - next; }
  void clear() {
    bytes.clear();
    next = 0;
  }
};

// Transfers. A fixed read fails unless all count bytes were read; both reads fail while the
// engine is stopping a script.
QdOsStatus QdOsReadFixed(void *buffer, uint64_t count, QdFileHandle *handle);
QdOsStatus QdOsRead(void *buffer, uint64_t count, uint64_t *r_read, QdFileHandle *handle);
QdOsStatus QdOsWrite(const void *bytes, uint64_t size, uint64_t count, QdFileHandle *handle);
QdOsStatus QdOsWriteAt(uint64_t position, const void *bytes, uint64_t count, QdFileHandle *handle);
QdOsStatus QdOsPutBack(uint8_t byte, QdFileHandle *handle);
QdOsStatus QdOsTruncate(QdFileHandle *handle);
QdOsStatus QdOsFlush(QdFileHandle *handle);
QdOsStatus QdOsSync(QdFileHandle *handle);
bool QdOsSeekSet(QdFileHandle *handle, uint64_t position);
bool QdOsSeekRelative(QdFileHandle *handle, int64_t offset);
bool QdOsSeekEnd(QdFileHandle *handle, int64_t offset);
uint64_t QdOsTell(QdFileHandle *handle);
uint64_t QdOsGetFileSize(QdFileHandle *handle);
// The bytes between the position and the end.
uint64_t QdOsGetRemaining(QdFileHandle *handle);
bool QdOsIsEof(QdFileHandle *handle);

// The byte-order-mark test on a buffer, and on a handle's first bytes (its position kept).
uint32_t QdOsSniffTextEncoding(const uint8_t *bytes, uint64_t length, uint32_t *r_mark_length);
uint32_t QdOsSniffFileEncoding(QdFileHandle *handle, uint32_t *r_mark_length);

// Opening and closing by path. Read mode takes the file whole into memory; write mode writes
// through a buffer. Closing a written file is where a late write failure shows: false then.
QdFileHandle *QdOsOpenFile(QdStringRef path, uint32_t mode);
// The general opener: any mode; a read-only file is mapped when mapping is allowed (or forced)
// and the engine's mapping switch is on. Append mode starts at the end; otherwise a nonzero
// start offset is applied from the start.
QdFileHandle *QdOsOpenFileEx(QdStringRef path, uint32_t mode, bool map_if_allowed,
                             bool force_mapping, uint64_t start_offset);
bool QdOsCloseFile(QdFileHandle *handle);

// Writes of files that scripts opened are buffered, and every buffered byte goes to the system
// before anything could look at the file: before a read, seek, size or position query of that
// handle and on its close; before any file is opened or a folder listed, before a read or seek
// of any open file, before a child process starts (shell, open process, launch), before
// bytes go to a process, a socket or a standard stream, whenever the engine waits or sleeps
// (the wait command, idle time, the end of an event's handling), and at exit. A failure of
// buffered bytes is reported by the next write to that file or by its close.
void QdOsFlushWrittenFiles();

// The engine's memory-mapping switch (on unless the command line turned it off).
extern bool gQdOsMappingEnabled;

// Handles over descriptors the caller hands over (closed with the handle). A pipe reads only
// what has arrived and never waits; its end is when the writer has gone.
QdFileHandle *QdFdFileHandleCreate(int fd, bool is_pipe);
// The handle of a standard stream (0, 1 or 2), shared for the process: writes to the input
// stream are dropped, and closing it does nothing.
QdFileHandle *QdOsGetStdFile(int which);

// Memory handles: a growable one to write into, and a read-only one over bytes the caller keeps
// alive while the handle lives. Growth doubles, so long runs of small writes stay linear.
QdFileHandle *QdMemoryFileHandleCreate();
QdFileHandle *QdMemoryFileHandleCreateWithBuffer(const void *bytes, uint64_t length);
// The bytes a growable handle has room for without growing.
uint64_t QdMemoryFileHandleGetCapacity(QdFileHandle *handle);
// Takes a growable handle's bytes (freed with QdMemoryDeallocate); the handle is closed
// either way.
bool QdOsTakeFileBuffer(QdFileHandle *handle, void **r_bytes, uint64_t *r_size);
// The same, refusing 4 GiB or more (the bytes are freed and the handle closed then).
bool QdOsTakeFileBufferLimited(QdFileHandle *handle, void **r_bytes, uint32_t *r_size);

// A read-only stream over the caller's callbacks.
struct QdFileCallbacks {
  // 0 ok, 3 the end of the data, anything else an error.
  uint32_t (*read)(void *context, void *buffer, uint64_t count, uint64_t *r_read);
  uint64_t (*tell)(void *context);
  // 0 on success.
  int (*seekSet)(void *context, uint64_t offset);
  int (*seekCur)(void *context, int64_t offset);
};
QdFileHandle *QdCallbackFileHandleCreate(const QdFileCallbacks *callbacks, void *context);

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
// A replacement of the file at path: a handle whose bytes go to a new file beside it (through
// the foundation's replacing writer), which QdOsCommitReplacement puts in place of the old one
// once every byte is on the disk, keeping the old file's permissions. Closing the handle
// instead (QdOsCloseFile) abandons the replacement and leaves the old file as it was. Links on
// the path are followed and the file they lead to is replaced; a file with other names gets
// the new bytes copied into it at the commit, and a device or pipe takes them as they come
// (see replacement_target.h). Null, with errno set, when the target cannot be written.
QdFileHandle *QdOsOpenReplacement(QdStringRef path);
// The same for a native path, as it stands (relative to the process's folder).
QdFileHandle *QdOsOpenNativeReplacement(const std::string &native);
typedef uint32_t QdOsReplaceStatus;
enum : QdOsReplaceStatus {
  kQdOsReplaced = 0,
  kQdOsReplaceWriteFailed = 1,   // a byte could not be written or reach the disk
  kQdOsReplaceRenameFailed = 2,  // the new file could not take the old one's place
};
// Commits and frees the handle; on failure the old file stays, the new one is removed and
// errno holds the system's reason.
QdOsReplaceStatus QdOsCommitReplacement(QdFileHandle *handle);
