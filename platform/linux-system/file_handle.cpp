// The QdOs* stream functions over any handle, and the byte-order-mark sniffers.
#include "platform/linux-system/file_handle.h"

#include "platform/linux-system/system_host.h"

// Puts a null check and a uniform result in front of a handle's virtual calls, so the outcome of a
// failed open can be passed in unchecked. Both reads also refuse to start while gSystemHost
// reports an interruption. For a null handle, position and size are 0 and the end is reached, so a
// loop that reads until the end stops. The sniffers compare a text's first bytes with a table of
// marks, the one for handles seeking to the start and back around the one for buffers.
QdOsStatus QdOsReadFixed(void *buffer, uint64_t count, QdFileHandle *handle) {
  if (handle == nullptr || gSystemHost->isInterrupted()) return kQdOsStatusError;
  if (count == 0) return kQdOsStatusNormal;
  if (buffer == nullptr) return kQdOsStatusError;
  uint64_t read = 0;
  // A short read is a failure here: with 3 bytes left and 4 wanted, the handle's Eof becomes an
  // error, yet those 3 bytes are consumed.
  if (handle->read(buffer, count, &read) == kQdOsStatusError || read != count)
    return kQdOsStatusError;
  return kQdOsStatusNormal;
}

QdOsStatus QdOsRead(void *buffer, uint64_t count, uint64_t *r_read, QdFileHandle *handle) {
  *r_read = 0;
  if (handle == nullptr || (buffer == nullptr && count > 0) || gSystemHost->isInterrupted())
    return kQdOsStatusError;
  QdOsStatus status = handle->read(buffer, count, r_read);
  // Eof can come with bytes: 10 wanted from a file with 4 left gives Eof and *r_read 4, so callers
  // must use the count before stopping.
  if (handle->isExhausted()) return kQdOsStatusEof;
  return status == kQdOsStatusError ? kQdOsStatusError : kQdOsStatusNormal;
}

QdOsStatus QdOsWrite(const void *bytes, uint64_t size, uint64_t count, QdFileHandle *handle) {
  if (handle == nullptr) return kQdOsStatusError;
  // Without this, size 8 and count 2^61 would wrap to 0 bytes and could pass for a complete write.
  if (size != 0 && count > UINT64_MAX / size) return kQdOsStatusError;
  return handle->write(bytes, size * count);
}

QdOsStatus QdOsWriteAt(uint64_t position, const void *bytes, uint64_t count, QdFileHandle *handle) {
  if (handle == nullptr) return kQdOsStatusError;
  return handle->writeAt(position, bytes, count);
}

namespace {

QdOsStatus StatusOf(bool ok) {
  return ok ? kQdOsStatusNormal : kQdOsStatusError;
}

}  // namespace

QdOsStatus QdOsPutBack(uint8_t byte, QdFileHandle *handle) {
  return StatusOf(handle != nullptr && handle->putBack(byte));
}

QdOsStatus QdOsTruncate(QdFileHandle *handle) {
  return StatusOf(handle != nullptr && handle->truncate());
}

QdOsStatus QdOsFlush(QdFileHandle *handle) {
  return StatusOf(handle != nullptr && handle->flush());
}

QdOsStatus QdOsSync(QdFileHandle *handle) {
  return StatusOf(handle != nullptr && handle->sync());
}

bool QdOsSeekSet(QdFileHandle *handle, uint64_t position) {
  return handle != nullptr && handle->seekSet(position);
}

bool QdOsSeekRelative(QdFileHandle *handle, int64_t offset) {
  return handle != nullptr && handle->seekRelative(offset);
}

bool QdOsSeekEnd(QdFileHandle *handle, int64_t offset) {
  return handle != nullptr && handle->seekEnd(offset);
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
  // A seek can leave the position past the end, where the unsigned difference would wrap to a huge
  // count.
  return position < size ? size - position : 0;
}

bool QdOsIsEof(QdFileHandle *handle) {
  return handle == nullptr || handle->isAtEnd();
}

uint32_t QdOsSniffTextEncoding(const uint8_t *bytes, uint64_t length, uint32_t *r_mark_length) {
  struct Mark {
    uint8_t bytes[4];
    uint32_t length;
    uint32_t encoding;
  };
  // In this order: a UTF-32 mark begins with the UTF-16 little-endian one.
  static const Mark kMarks[] = {{{0xFF, 0xFE, 0x00, 0x00}, 4, kQdOsTextUtf32LE},
                                {{0x00, 0x00, 0xFE, 0xFF}, 4, kQdOsTextUtf32BE},
                                {{0xFE, 0xFF}, 2, kQdOsTextUtf16BE},
                                {{0xFF, 0xFE}, 2, kQdOsTextUtf16LE},
                                {{0xEF, 0xBB, 0xBF}, 3, kQdOsTextUtf8}};
  for (const Mark &mark : kMarks) {
    // Keeps the comparison inside the buffer; a text of just FF FE passes over the 4-byte marks
    // and matches UTF-16.
    if (length < mark.length) continue;
    bool same = true;
    for (uint32_t i = 0; i < mark.length; ++i) same = same && bytes[i] == mark.bytes[i];
    if (same) {
      *r_mark_length = mark.length;
      return mark.encoding;
    }
  }
  *r_mark_length = 0;
  return kQdOsTextNative;
}

uint32_t QdOsSniffFileEncoding(QdFileHandle *handle, uint32_t *r_mark_length) {
  uint8_t bytes[4];
  uint64_t read = 0, position = QdOsTell(handle);
  // A null handle fails the seek, so it is never dereferenced; read then stays 0 and no mark
  // matches.
  if (QdOsSeekSet(handle, 0)) handle->read(bytes, 4, &read);
  QdOsSeekSet(handle, position);
  return QdOsSniffTextEncoding(bytes, read, r_mark_length);
}
