// The read-only ZIP reader behind the installer's payload commands: reads the central directory
// of an archive held in memory (usually a mapped file or section) into an entry table, finds
// entries by name through a hash index, and extracts an entry in chunks with its CRC-32
// checked. The archive's bytes are never copied; every read is bounded by their length.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

struct QdPayloadEntry {
  QdStringRef name;  // native text, owned
  uint32_t method;
  uint32_t crc;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint32_t local_header_offset;
  // The Unix mode of the external attributes (file type and permission bits) when the entry
  // was made on a Unix host and records one; 0 when it records none.
  uint32_t unix_mode;
};

struct QdPayloadArchive;

// What a look-up reports of an entry.
struct QdPayloadEntryInfo {
  uint32_t crc;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
};

// Receives an entry's bytes in order: the chunk, its offset in the entry and the entry's
// uncompressed size. False stops the extraction, which then fails.
typedef bool (*QdPayloadChunkCallback)(void *context, const uint8_t *bytes, uint32_t length,
                                       uint64_t offset, uint32_t size);
typedef bool (*QdPayloadEntryCallback)(void *context, QdStringRef name);

// Deflated entries reach the callback in chunks of at most this many bytes.
constexpr uint32_t kQdPayloadChunkSize = 65536;

// Reads the directory of the archive in bytes[0, length); the bytes must outlive the archive.
bool QdPayloadArchiveOpen(const uint8_t *bytes, uint64_t length, QdPayloadArchive **r_archive);
void QdPayloadArchiveClose(QdPayloadArchive *archive);

uint32_t QdPayloadArchiveGetEntryCount(const QdPayloadArchive *archive);
// The entry at a directory position (borrowed), null past the end.
const QdPayloadEntry *QdPayloadArchiveGetEntry(const QdPayloadArchive *archive, uint32_t index);
// Calls back with each name in directory order; false when the callback stopped it.
bool QdPayloadArchiveForEachEntry(const QdPayloadArchive *archive, QdPayloadEntryCallback callback,
                                  void *context);
enum QdPayloadFindStatus {
  kQdPayloadFindFound,
  kQdPayloadFindNone,
  kQdPayloadFindAmbiguous,  // no exact match, and several that differ only in case or form
};
// The entry whose name is exactly `name`; when none is, the one entry whose name equals it
// ignoring case and form, as long as only one does.
QdPayloadFindStatus QdPayloadArchiveFindEntry(const QdPayloadArchive *archive, QdStringRef name,
                                              const QdPayloadEntry **r_entry);
// As QdPayloadArchiveFindEntry; null when there is no such entry or the name is ambiguous.
const QdPayloadEntry *QdPayloadArchiveFind(const QdPayloadArchive *archive, QdStringRef name);
bool QdPayloadArchiveLookup(const QdPayloadArchive *archive, QdStringRef name,
                            QdPayloadEntryInfo *r_info);

// Extracts an entry (stored or deflated). Fails on a bad local header, data past the archive's
// end, a stored entry whose sizes differ, an inflate error, a byte count other than the
// directory's, a CRC-32 mismatch (after the bytes were delivered) or a callback's false.
bool QdPayloadArchiveExtractEntry(const QdPayloadArchive *archive, const QdPayloadEntry *entry,
                                  QdPayloadChunkCallback callback, void *context);
bool QdPayloadArchiveExtract(const QdPayloadArchive *archive, QdStringRef name,
                             QdPayloadChunkCallback callback, void *context);
// Extracts an entry into a new block of its uncompressed size (freed with
// QdMemoryDeallocate); an empty entry gives a null block and size 0.
bool QdPayloadArchiveExtractToMemory(const QdPayloadArchive *archive, QdStringRef name,
                                     uint8_t **r_block, uint32_t *r_size);
