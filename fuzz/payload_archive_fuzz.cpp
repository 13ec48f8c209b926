// Fuzzes the payload archive reader: the input is taken as a ZIP archive (its names flagged as
// UTF-8 or carried in Unicode path fields, its entries with Unix modes); every entry found is
// looked up by its name (exactly and apart from case) and extracted, through chunks and into
// memory, and a link entry's target is checked as extraction checks it.
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#include "engine/installer/payload_archive.h"
#include "engine/installer/payload_extract.h"
#include "foundation/foundation.h"

namespace {

bool Count(void *context, const uint8_t *bytes, uint32_t length, uint64_t offset, uint32_t size) {
  *static_cast<uint64_t *>(context) += length;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = QdInitialize();
  if (!started) return 0;
  QdPayloadArchive *archive = nullptr;
  if (QdPayloadArchiveOpen(data, size, &archive)) {
    const uint32_t count = QdPayloadArchiveGetEntryCount(archive);
    for (uint32_t i = 0; i < count && i < 64; ++i) {
      const QdPayloadEntry *entry = QdPayloadArchiveGetEntry(archive, i);
      QdStringRef name = entry->name;
      QdPayloadEntryInfo info;
      QdPayloadArchiveLookup(archive, name, &info);
      const QdPayloadEntry *found = nullptr;
      QdPayloadArchiveFindEntry(archive, name, &found);
      QdAutoRef<QdStringRef> upper;
      if (QdStringMutableCopy(name, &upper) && QdStringUppercase(upper, nullptr))
        QdPayloadArchiveFindEntry(archive, upper, &found);
      QdErrorReset();
      uint64_t total = 0;
      QdPayloadArchiveExtract(archive, name, Count, &total);
      uint8_t *block = nullptr;
      uint32_t block_size = 0;
      if (QdPayloadArchiveExtractToMemory(archive, name, &block, &block_size)) {
        if ((entry->unix_mode & S_IFMT) == S_IFLNK)
          QdPayloadLinkStaysInside("a/b/link", block, block_size);
        QdMemoryDeallocate(block);
      }
    }
    QdPayloadArchiveClose(archive);
  }
  QdErrorReset();
  return 0;
}
