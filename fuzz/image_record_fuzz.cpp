// Feeds arbitrary bytes to the image's stack-file record reader (tag 14: the object record with
// the image's extended block, then the picture's sizes, planes and mask). The first byte picks
// the file version the record is read at; a record that reads must write again.
#include <stddef.h>

#include "engine/image/image.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized =
      QdInitialize() && (QdStackLibraryInitialize(), QdImageLibraryInitialize(), true);
  if (!initialized || count == 0) return 0;
  static const uint32_t kVersions[] = {kQdStackFileVersion8100, kQdStackFileVersion7000,
                                       kQdStackFileVersion2700, kQdStackFileVersion2400, 1400};
  const uint32_t version = kVersions[bytes[0] % (sizeof kVersions / sizeof kVersions[0])];
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  QdStackFileReader reader(version);
  QdObject *image = nullptr;
  if (QdRecordLoadChild(kQdObjectTagImage, nullptr, in, reader, &image) == kQdIoStatusNormal &&
      image != nullptr) {
    QdFileHandle *out = QdMemoryFileHandleCreate();
    const uint32_t written = version < kQdStackFileVersion2400 ? kQdStackFileVersion2400 : version;
    if (QdRecordSave(image, out, 0, false, written) != kQdIoStatusNormal) __builtin_trap();
    QdOsCloseFile(out);
  }
  delete image;
  QdOsCloseFile(in);
  return 0;
}
