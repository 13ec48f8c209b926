// The open payload: the archive and the mapping its bytes live in.
#include "engine/installer/payload.h"

#include "engine/installer/elf_section.h"
#include "foundation/api/byte_order.h"

namespace {

constexpr uint32_t kMinimumSectionLength = 16;

QdPayloadArchive *gPayloadArchive = nullptr;
QdMappedRegion gPayloadMapping;

bool Fail(const char *message, const char **r_failure) {
  QdMappedRegionDestroy(&gPayloadMapping);
  *r_failure = message;
  return false;
}

}  // namespace

bool QdPayloadOpen(const char *file_path, const char *program_path, const char **r_failure) {
  *r_failure = nullptr;
  if (gPayloadArchive != nullptr) return true;
  const uint8_t *bytes;
  uint64_t length;
  if (file_path != nullptr) {
    if (!QdMappedRegionCreateWithPath(file_path, &gPayloadMapping) || gPayloadMapping.size == 0)
      return Fail("could not load paylod from file", r_failure);
    bytes = gPayloadMapping.bytes;
    length = gPayloadMapping.size;
  } else {
    if (!QdMappedRegionCreateWithSection(program_path, ".payload", &gPayloadMapping) ||
        gPayloadMapping.size < 4)
      return Fail("could not find payload", r_failure);
    // The length counts its own 4 bytes, so that many spare bytes follow the archive.
    length = QdReadLE32(gPayloadMapping.bytes);
    if (length <= kMinimumSectionLength || length + 4 > gPayloadMapping.size)
      return Fail("could not find payload", r_failure);
    bytes = gPayloadMapping.bytes + 4;
  }
  if (!QdPayloadArchiveOpen(bytes, length, &gPayloadArchive))
    return Fail("could not open payload", r_failure);
  return true;
}

void QdPayloadClose() {
  if (gPayloadArchive != nullptr) QdPayloadArchiveClose(gPayloadArchive);
  gPayloadArchive = nullptr;
  QdMappedRegionDestroy(&gPayloadMapping);
}

QdPayloadArchive *QdPayloadGetArchive() {
  return gPayloadArchive;
}
