// Feeds arbitrary bytes to the button's stack-file record reader (tag 8, with its extended
// block and the tag-9 hilites of each card that follow it). The first byte picks the file
// version the record is read at; a record that reads must write again.
#include <stddef.h>

#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized =
      QdInitialize() && (QdStackLibraryInitialize(), QdControlsLibraryInitialize(), true);
  if (!initialized || count == 0) return 0;
  static const uint32_t kVersions[] = {kQdStackFileVersion8100,
                                       kQdStackFileVersion8000,
                                       kQdStackFileVersion7000,
                                       kQdStackFileVersion5500,
                                       kQdStackFileVersion2700,
                                       kQdStackFileVersion2400,
                                       2000};
  const uint32_t version = kVersions[bytes[0] % (sizeof kVersions / sizeof kVersions[0])];
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  QdStackFileReader reader(version);
  QdObject *button = nullptr;
  if (QdRecordLoadChild(kQdObjectTagButton, nullptr, in, reader, &button) == kQdIoStatusNormal &&
      button != nullptr) {
    QdFileHandle *out = QdMemoryFileHandleCreate();
    const uint32_t written = version < kQdStackFileVersion2400 ? kQdStackFileVersion2400 : version;
    if (QdRecordSave(button, out, 0, false, written) != kQdIoStatusNormal) __builtin_trap();
    QdOsCloseFile(out);
  }
  delete button;
  QdOsCloseFile(in);
  return 0;
}
