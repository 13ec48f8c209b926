// The read and write engine under the read and write commands of files, drivers, processes
// and the standard streams: reads for a count of units or up to a delimiter in a file
// encoding, waiting for data in the engine's wait loop until a time-out, the result and "it"
// that a read leaves, and writes of text and binary numbers. Bytes read from a handle ahead
// of what one read takes stay in the entry's read-ahead for the next read.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/script/script.h"
#include "platform/linux-system/linux_system.h"

// The encodings of open files and processes. Text is resolved when a file opens; native text
// is UTF-8 on this platform.
typedef uint32_t QdFileEncoding;
enum : QdFileEncoding {
  kQdFileEncodingText = 0,
  kQdFileEncodingNative = 1,
  kQdFileEncodingUTF8 = 2,
  kQdFileEncodingUTF16 = 3,
  kQdFileEncodingUTF16LE = 4,
  kQdFileEncodingUTF16BE = 5,
  kQdFileEncodingUTF32 = 6,
  kQdFileEncodingUTF32LE = 7,
  kQdFileEncodingUTF32BE = 8,
  kQdFileEncodingBinary = 9,
};

typedef int32_t QdReadStatus;
enum : QdReadStatus {
  kQdReadStatusNormal = 0,
  kQdReadStatusError = 2,
  kQdReadStatusEof = 3,
  kQdReadStatusTimedOut = 4,
};

// The unit words of read and write.
enum : uint32_t {
  kQdReadUnitByte = 1,
  kQdReadUnitCharacter = 2,
  kQdReadUnitCodepoint = 3,
  kQdReadUnitCodeunit = 4,
  kQdReadUnitInt1 = 5,
  kQdReadUnitInt2 = 6,
  kQdReadUnitInt4 = 7,
  kQdReadUnitInt8 = 8,
  kQdReadUnitItem = 9,
  kQdReadUnitLine = 10,
  kQdReadUnitParagraph = 11,
  kQdReadUnitReal4 = 12,
  kQdReadUnitReal8 = 13,
  kQdReadUnitToken = 14,
  kQdReadUnitSentence = 15,
  kQdReadUnitWord = 16,
  kQdReadUnitTrueword = 17,
  kQdReadUnitUint1 = 18,
  kQdReadUnitUint2 = 19,
  kQdReadUnitUint4 = 20,
  kQdReadUnitUint8 = 21,
};

// The entry of an open-file or process table under the name, null when there is none. `find`
// is the table's look-up by name.
template <typename Entry>
Entry *QdOpenEntryFind(std::vector<Entry> &table, bool (*find)(QdNameRef, uint16_t *),
                       QdNameRef name) {
  uint16_t index = 0;
  return find(name, &index) ? &table[index] : nullptr;
}

// The entry under the name when it is open for the direction and has its handle for it; null,
// with the refusal ("file is not open for read") in the result, when it is not.
template <typename Entry>
Entry *QdOpenEntryFindFor(std::vector<Entry> &table, bool (*find)(QdNameRef, uint16_t *),
                          QdNameRef name, bool for_write, const char *refusal) {
  Entry *entry = QdOpenEntryFind(table, find, name);
  bool usable = false;
  if (entry != nullptr && for_write)
    usable = (entry->mode == kQdOpenModeAppend || entry->mode == kQdOpenModeWrite ||
              entry->mode == kQdOpenModeUpdate) &&
             entry->write_handle != nullptr;
  else if (entry != nullptr)
    usable = (entry->mode == kQdOpenModeRead || entry->mode == kQdOpenModeUpdate) &&
             entry->read_handle != nullptr;
  if (!usable) QdResultSetCString(refusal);
  return usable ? entry : nullptr;
}

// Time units of the "in" clause: seconds, milliseconds, ticks.
double QdReadTimeoutSeconds(double timeout, uint16_t time_unit);

// Moves a seekable handle back over the unread bytes and empties the read-ahead, so that a
// seek, a write or a position query finds the handle where the reader is. False when the
// handle cannot move back (the bytes then stay for the next read).
bool QdReadAheadGiveBack(QdReadAhead &ahead, QdFileHandle *handle);

// Where a read takes its bytes from. The read asks again after every wait, since a handler that
// ran during the wait may have closed the entry.
class QdReadSource {
 public:
  virtual ~QdReadSource() = default;
  // The handle and its read-ahead; false when the entry has gone.
  virtual bool locate(QdFileHandle *&r_handle, QdReadAhead *&r_ahead) = 0;
  // After a read that reached the end of what has arrived: whether more may still come (a
  // process that runs on). Collects the state of the started processes first.
  virtual bool mayGrow() { return false; }
  // Bytes asked of the handle at once: a device's read waits for all it asks, so it reads one
  // byte at a time.
  virtual uint32_t blockSize() { return 64 * 1024; }
};

// A read of a count of units: bytes, characters, code points, code units, binary numbers
// (comma-separated decimal text), or items, lines and words. The value read is a new
// reference (data in binary encoding, else a string), null when nothing could be read.
QdReadStatus QdExecFilesReadFor(QdExecContext &ctx, QdReadSource &source, uint32_t count,
                                uint32_t unit, double timeout_seconds, QdFileEncoding encoding,
                                QdValueRef *r_value);
// A read up to and including the delimiter (bytes of it in binary encoding; an empty one reads
// to the end).
QdReadStatus QdExecFilesReadUntil(QdExecContext &ctx, QdReadSource &source,
                                  QdStringRef delimiter, double timeout_seconds,
                                  QdFileEncoding encoding, QdValueRef *r_value);
// Everything from the position to the end, at once.
QdReadStatus QdExecFilesReadToEnd(QdExecContext &ctx, QdReadSource &source,
                                  QdFileEncoding encoding, QdValueRef *r_value);

// One line that the read-ahead of UTF-8 or native text already holds whole, ended by a line
// feed with no carriage return before it, taken straight from there: the text a full read of
// one line gives (a new reference). False, with nothing taken, for anything else (another
// encoding, a line not yet read in, a carriage return to look past).
bool QdExecFilesTakeBufferedLine(QdReadAhead &ahead, QdFileEncoding encoding,
                                 QdStringRef *r_line);
// The same with the result cleared and "it" set as the full read of one line sets them.
bool QdExecFilesReadBufferedLine(QdExecContext &ctx, QdReadAhead &ahead, QdFileEncoding encoding);

// Puts the outcome into the result ("error reading file", "eof", "timed out" or empty) and the
// value into "it": data as it is, text with its line endings made line feeds.
void QdExecFilesFinishRead(QdExecContext &ctx, QdValueRef value, QdReadStatus status,
                           bool is_text);

// Writes the text in the encoding (character, item, line and word units) or as binary numbers
// (a comma-separated list; a word that is no number is script error 222). Status 2 for a unit
// or an encoding the writer does not serve and for a failed write.
QdReadStatus QdExecFilesWriteUnits(QdExecContext &ctx, QdFileHandle *handle, QdStringRef text,
                                   uint32_t unit, QdFileEncoding encoding);

// Text decoded from bytes in a file encoding, as the readers decode it (binary as native).
bool QdExecFilesDecodeText(const uint8_t *bytes, size_t length, QdFileEncoding encoding,
                           QdStringRef *r_text);
