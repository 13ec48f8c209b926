// The payload archive: end-record search, the central directory read into an entry table with a
// caseless hash index (names in UTF-8 where the entry says so), and extraction. Whole deflated
// entries are inflated with libdeflate straight from the mapped bytes and handed out in 64 KB
// chunks; entries too large for one block stream through zlib and a 64 KB buffer.
#include "engine/installer/payload_archive.h"

#include <libdeflate.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/api/byte_order.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDirectorySignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kDirectoryEntrySize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kMethodDeflated = 8;
// Deflate cannot expand its input by more than this factor, so a larger promised size marks a
// broken directory before anything is allocated for it.
constexpr uint64_t kDeflateMaximumRatio = 1032;
// Deflated entries up to this size are inflated as one block.
constexpr uint32_t kWholeInflateLimit = 64u << 20;

struct EndRecord {
  uint64_t position;
  uint32_t entries;
  uint64_t directory_offset;
};

// The end record nearest the archive's end that is consistent with the archive's length.
bool FindEndRecord(const uint8_t *bytes, uint64_t length, EndRecord *r_end) {
  if (length < kEndRecordSize) return false;
  for (uint64_t p = length - kEndRecordSize + 1; p-- > 0;) {
    const uint8_t *record = bytes + p;
    if (QdReadLE32(record) != kEndSignature) continue;
    const uint64_t disk_entries = QdReadLE16(record + 8), total_entries = QdReadLE16(record + 10);
    const uint64_t size = QdReadLE32(record + 12), offset = QdReadLE32(record + 16);
    const uint64_t comment = QdReadLE16(record + 20);
    if (p + kEndRecordSize + comment > length || offset + size > p ||
        disk_entries > total_entries || disk_entries * kDirectoryEntrySize > size)
      continue;
    *r_end = {p, static_cast<uint32_t>(disk_entries), offset};
    return true;
  }
  return false;
}

uint32_t NameHash(QdStringRef name) {
  return QdStringHash(name, kQdStringOptionCompareCaselessNormalized);
}

// General-purpose flag bit 11: the name and comment are UTF-8.
constexpr uint32_t kFlagUtf8Names = 1u << 11;
// Info-ZIP's Unicode path extra field: version 1, the CRC-32 of the header's name, then the
// name in UTF-8.
constexpr uint32_t kUnicodePathField = 0x7075;
constexpr uint32_t kUnicodePathHeaderSize = 5;

bool CreateUtf8Name(const uint8_t *bytes, uint32_t length, QdStringRef *r_name) {
  if (QdStringCreateWithBytes(bytes, length, kQdStringEncodingUTF8, false, r_name)) return true;
  QdErrorReset();
  return false;
}

// The UTF-8 name of a Unicode path field that still belongs to the header's name (its CRC
// matches), if the extra fields hold one.
bool CreateUnicodePathName(const uint8_t *extra, uint32_t extra_length, const uint8_t *name,
                           uint32_t name_length, QdStringRef *r_name) {
  for (uint32_t at = 0; at + 4 <= extra_length;) {
    const uint32_t id = QdReadLE16(extra + at), size = QdReadLE16(extra + at + 2);
    const uint8_t *field = extra + at + 4;
    if (at + 4 + uint64_t{size} > extra_length) return false;
    if (id == kUnicodePathField && size >= kUnicodePathHeaderSize && field[0] == 1 &&
        QdReadLE32(field + 1) == crc32(0, name, name_length))
      return CreateUtf8Name(field + kUnicodePathHeaderSize, size - kUnicodePathHeaderSize, r_name);
    at += 4 + size;
  }
  return false;
}

// An entry's name: UTF-8 when the entry says so, else native 8-bit text.
bool CreateEntryName(const uint8_t *record, uint32_t name_length, uint32_t extra_length,
                     QdStringRef *r_name) {
  const uint8_t *name = record + kDirectoryEntrySize;
  if ((QdReadLE16(record + 8) & kFlagUtf8Names) != 0 && CreateUtf8Name(name, name_length, r_name))
    return true;
  if (CreateUnicodePathName(name + name_length, extra_length, name, name_length, r_name))
    return true;
  return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(name), name_length, r_name);
}

// The host byte of "version made by" that says the external attributes hold a Unix mode in
// their high 16 bits.
constexpr uint32_t kHostUnix = 3;

uint32_t UnixMode(const uint8_t *record) {
  if ((QdReadLE16(record + 4) >> 8) != kHostUnix) return 0;
  return QdReadLE32(record + 38) >> 16;
}

}  // namespace

struct QdPayloadArchive {
  const uint8_t *bytes = nullptr;
  uint64_t length = 0;
  std::vector<QdPayloadEntry> entries;
  // (caseless hash of the name, directory position), sorted: equal hashes keep directory order.
  std::vector<std::pair<uint32_t, uint32_t>> index;
  libdeflate_decompressor *decompressor = nullptr;
  // The block whole entries are inflated into, kept between extractions so that its pages are
  // not faulted in afresh for every entry; it only grows, up to the whole-inflate limit.
  mutable std::vector<uint8_t> block;

  ~QdPayloadArchive() {
    for (QdPayloadEntry &entry : entries) QdValueRelease(entry.name);
    if (decompressor != nullptr) libdeflate_free_decompressor(decompressor);
  }
};

bool QdPayloadArchiveOpen(const uint8_t *bytes, uint64_t length, QdPayloadArchive **r_archive) {
  EndRecord end;
  if (length == 0 || !FindEndRecord(bytes, length, &end)) return false;
  auto *archive = new QdPayloadArchive;
  archive->bytes = bytes;
  archive->length = length;
  archive->decompressor = libdeflate_alloc_decompressor();
  bool ok = archive->decompressor != nullptr;
  if (ok) archive->entries.reserve(end.entries);
  uint64_t position = end.directory_offset;
  for (uint32_t i = 0; ok && i < end.entries; ++i) {
    if (position + kDirectoryEntrySize > end.position ||
        QdReadLE32(bytes + position) != kDirectorySignature) {
      ok = false;
      break;
    }
    const uint8_t *record = bytes + position;
    const uint32_t name_length = QdReadLE16(record + 28);
    const uint64_t variable =
        uint64_t{name_length} + QdReadLE16(record + 30) + QdReadLE16(record + 32);
    QdPayloadEntry entry = {nullptr,
                            QdReadLE16(record + 10),
                            QdReadLE32(record + 16),
                            QdReadLE32(record + 20),
                            QdReadLE32(record + 24),
                            QdReadLE32(record + 42),
                            UnixMode(record)};
    if (position + kDirectoryEntrySize + variable > end.position ||
        uint64_t{entry.local_header_offset} + kLocalHeaderSize > end.directory_offset ||
        entry.compressed_size > end.directory_offset ||
        !CreateEntryName(record, name_length, QdReadLE16(record + 30), &entry.name)) {
      ok = false;
      break;
    }
    archive->entries.push_back(entry);
    archive->index.emplace_back(NameHash(entry.name), i);
    position += kDirectoryEntrySize + variable;
  }
  if (!ok) {
    delete archive;
    return false;
  }
  std::sort(archive->index.begin(), archive->index.end());
  *r_archive = archive;
  return true;
}

void QdPayloadArchiveClose(QdPayloadArchive *archive) {
  delete archive;
}

uint32_t QdPayloadArchiveGetEntryCount(const QdPayloadArchive *archive) {
  return static_cast<uint32_t>(archive->entries.size());
}

const QdPayloadEntry *QdPayloadArchiveGetEntry(const QdPayloadArchive *archive, uint32_t index) {
  return index < archive->entries.size() ? &archive->entries[index] : nullptr;
}

bool QdPayloadArchiveForEachEntry(const QdPayloadArchive *archive, QdPayloadEntryCallback callback,
                                  void *context) {
  for (const QdPayloadEntry &entry : archive->entries)
    if (!callback(context, entry.name)) return false;
  return true;
}

QdPayloadFindStatus QdPayloadArchiveFindEntry(const QdPayloadArchive *archive, QdStringRef name,
                                              const QdPayloadEntry **r_entry) {
  const uint32_t hash = NameHash(name);
  auto it = std::lower_bound(archive->index.begin(), archive->index.end(),
                             std::make_pair(hash, uint32_t{0}));
  const QdPayloadEntry *caseless = nullptr;
  uint32_t caseless_count = 0;
  for (; it != archive->index.end() && it->first == hash; ++it) {
    const QdPayloadEntry &entry = archive->entries[it->second];
    if (QdStringIsEqualTo(entry.name, name, kQdStringOptionCompareExact)) {
      *r_entry = &entry;
      return kQdPayloadFindFound;
    }
    if (QdStringIsEqualTo(entry.name, name, kQdStringOptionCompareCaselessNormalized)) {
      if (caseless == nullptr) caseless = &entry;
      ++caseless_count;
    }
  }
  if (caseless_count > 1) return kQdPayloadFindAmbiguous;
  if (caseless == nullptr) return kQdPayloadFindNone;
  *r_entry = caseless;
  return kQdPayloadFindFound;
}

const QdPayloadEntry *QdPayloadArchiveFind(const QdPayloadArchive *archive, QdStringRef name) {
  const QdPayloadEntry *entry = nullptr;
  return QdPayloadArchiveFindEntry(archive, name, &entry) == kQdPayloadFindFound ? entry : nullptr;
}

bool QdPayloadArchiveLookup(const QdPayloadArchive *archive, QdStringRef name,
                            QdPayloadEntryInfo *r_info) {
  const QdPayloadEntry *entry = QdPayloadArchiveFind(archive, name);
  if (entry == nullptr) return false;
  *r_info = {entry->crc, entry->compressed_size, entry->uncompressed_size};
  return true;
}

namespace {

// Hands a block to the callback in chunks, then checks the CRC-32 of the whole.
bool DeliverBlock(const QdPayloadEntry *entry, const uint8_t *block, uint32_t length,
                  uint32_t chunk, QdPayloadChunkCallback callback, void *context) {
  for (uint32_t offset = 0; offset < length; offset += chunk) {
    const uint32_t count = std::min(chunk, length - offset);
    if (!callback(context, block + offset, count, offset, entry->uncompressed_size)) return false;
  }
  return libdeflate_crc32(0, block, length) == entry->crc;
}

bool InflateWhole(const QdPayloadArchive *archive, const QdPayloadEntry *entry, const uint8_t *data,
                  QdPayloadChunkCallback callback, void *context) {
  const uint32_t size = entry->uncompressed_size;
  std::vector<uint8_t> &block = archive->block;
  if (block.size() < size)
    block.resize(std::max<size_t>(size, std::min<size_t>(block.size() * 2, kWholeInflateLimit)));
  size_t produced = 0;
  uint8_t spare;
  uint8_t *out = size > 0 ? block.data() : &spare;
  return libdeflate_deflate_decompress(archive->decompressor, data, entry->compressed_size, out,
                                       size, &produced) == LIBDEFLATE_SUCCESS &&
         produced == size && DeliverBlock(entry, out, size, kQdPayloadChunkSize, callback, context);
}

bool InflateStreaming(const QdPayloadEntry *entry, const uint8_t *data,
                      QdPayloadChunkCallback callback, void *context) {
  std::vector<uint8_t> buffer(kQdPayloadChunkSize);
  z_stream stream = {};
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  stream.next_in = const_cast<uint8_t *>(data);
  stream.avail_in = entry->compressed_size;
  uint64_t offset = 0;
  uint32_t crc = 0;
  bool ok = false;
  for (;;) {
    stream.next_out = buffer.data();
    stream.avail_out = kQdPayloadChunkSize;
    const int status = inflate(&stream, Z_SYNC_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const uint32_t produced = kQdPayloadChunkSize - stream.avail_out;
    if (offset + produced > entry->uncompressed_size) break;
    if (produced > 0) {
      if (!callback(context, buffer.data(), produced, offset, entry->uncompressed_size)) break;
      crc = libdeflate_crc32(crc, buffer.data(), produced);
      offset += produced;
    }
    if (status == Z_STREAM_END) {
      ok = offset == entry->uncompressed_size && crc == entry->crc;
      break;
    }
    // No output and no input left: the stream is cut short.
    if (produced == 0 && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  return ok;
}

}  // namespace

bool QdPayloadArchiveExtractEntry(const QdPayloadArchive *archive, const QdPayloadEntry *entry,
                                  QdPayloadChunkCallback callback, void *context) {
  const uint64_t header = entry->local_header_offset;
  if (header + kLocalHeaderSize > archive->length) return false;
  const uint8_t *local = archive->bytes + header;
  if (QdReadLE32(local) != kLocalSignature) return false;
  const uint64_t data_start =
      header + kLocalHeaderSize + QdReadLE16(local + 26) + QdReadLE16(local + 28);
  if (data_start + entry->compressed_size > archive->length) return false;
  const uint8_t *data = archive->bytes + data_start;
  switch (entry->method) {
    case kMethodStored:
      if (entry->compressed_size != entry->uncompressed_size) return false;
      return DeliverBlock(entry, data, entry->uncompressed_size, UINT32_MAX, callback, context);
    case kMethodDeflated:
      if (entry->uncompressed_size >
          uint64_t{entry->compressed_size} * kDeflateMaximumRatio + kQdPayloadChunkSize)
        return false;
      if (entry->uncompressed_size <= kWholeInflateLimit)
        return InflateWhole(archive, entry, data, callback, context);
      return InflateStreaming(entry, data, callback, context);
    default:
      return false;
  }
}

bool QdPayloadArchiveExtract(const QdPayloadArchive *archive, QdStringRef name,
                             QdPayloadChunkCallback callback, void *context) {
  const QdPayloadEntry *entry = QdPayloadArchiveFind(archive, name);
  return entry != nullptr && QdPayloadArchiveExtractEntry(archive, entry, callback, context);
}

namespace {

struct MemoryTarget {
  uint8_t *block;
  uint32_t size;
};

bool CopyChunk(void *context, const uint8_t *bytes, uint32_t length, uint64_t offset,
               uint32_t size) {
  auto *target = static_cast<MemoryTarget *>(context);
  if (offset > target->size || length > target->size - offset) return false;
  memcpy(target->block + offset, bytes, length);
  return true;
}

}  // namespace

bool QdPayloadArchiveExtractToMemory(const QdPayloadArchive *archive, QdStringRef name,
                                     uint8_t **r_block, uint32_t *r_size) {
  const QdPayloadEntry *entry = QdPayloadArchiveFind(archive, name);
  if (entry == nullptr) return false;
  // A size no stored or deflated entry of this archive can have is refused before allocating.
  const uint64_t limit =
      entry->method == kMethodStored
          ? entry->compressed_size
          : uint64_t{entry->compressed_size} * kDeflateMaximumRatio + kQdPayloadChunkSize;
  if (entry->uncompressed_size > limit) return false;
  MemoryTarget target = {nullptr, entry->uncompressed_size};
  if (target.size > 0 && !QdMemoryAllocate(target.size, reinterpret_cast<void **>(&target.block)))
    return false;
  if (!QdPayloadArchiveExtractEntry(archive, entry, CopyChunk, &target)) {
    QdMemoryDeallocate(target.block);
    return false;
  }
  *r_block = target.block;
  *r_size = target.size;
  return true;
}
