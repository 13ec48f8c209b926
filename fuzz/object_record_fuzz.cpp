// Feeds arbitrary bytes to the base object record reader: the first byte picks the file
// version, the rest is the record, read into a control and into a card. A record that reads
// into the control must write again at the newest version and read back.
#include <stddef.h>

#include "engine/stack/stack.h"
#include "foundation/foundation.h"

namespace {

class Button : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
};

const uint32_t kVersions[] = {1300, 2400, 2700, 5500, 7000, 8000, 8100};

QdIoStatus Load(QdObject *object, const uint8_t *bytes, size_t count, uint32_t version) {
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  QdObjectRecordClassPart part;
  QdStackFileReader reader(version);
  QdIoStatus status = QdObjectRecordLoad(object, in, reader, &part);
  QdOsCloseFile(in);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && (QdStackLibraryInitialize(), true);
  if (!initialized || count == 0) return 0;
  uint32_t version = kVersions[bytes[0] % (sizeof kVersions / sizeof kVersions[0])];
  {
    QdCard card;
    Load(&card, bytes + 1, count - 1, version);
  }
  Button button;
  if (Load(&button, bytes + 1, count - 1, version) != kQdIoStatusNormal) return 0;
  QdFileHandle *out = QdMemoryFileHandleCreate();
  QdIoStatus status =
      QdObjectRecordSave(&button, out, 0, false, kQdStackFileVersionNewest, QdObjectRecordClassPart{0});
  void *written = nullptr;
  uint64_t size = 0;
  if (status != kQdIoStatusNormal) {
    QdOsCloseFile(out);
  } else if (QdOsTakeFileBuffer(out, &written, &size)) {
    Button again;
    if (Load(&again, static_cast<const uint8_t *>(written), size_t(size),
             kQdStackFileVersionNewest) != kQdIoStatusNormal)
      __builtin_trap();
  }
  QdMemoryDeallocate(written);
  QdLogicalFontTableClear();
  return 0;
}
