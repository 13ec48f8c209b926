// Feeds arbitrary bytes to the record readers of the controls that carry their own values: the
// scroll bar (tag 15), the magnify control (tag 16), the colour palette (tag 17), the graphic
// (tag 18), the EPS control (tag 19) and the widget control with its state (tag 28, no module
// loaded, so every kind keeps its state as a placeholder), to the EPS header parser and to the
// gradient ramp parser. A record that reads must
// write again, and what it writes must read back; every page the parser finds must lie inside
// the text it keeps; a ramp gives at most 255 stops in offset order.
#include <stddef.h>

#include <vector>

#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

namespace {

const uint32_t kVersions[] = {2400, 2700, 5500, 7000, 8000, 8100};

// The written record of an object, empty when it cannot be written.
std::vector<uint8_t> Written(QdObject *object) {
  QdFileHandle *out = QdMemoryFileHandleCreate();
  QdIoStatus status = QdRecordSave(object, out, 0, false, kQdStackFileVersionNewest);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(kQdObjectTagEnd, out);
  void *bytes = nullptr;
  uint64_t size = 0;
  std::vector<uint8_t> result;
  if (QdOsTakeFileBuffer(out, &bytes, &size) && status == kQdIoStatusNormal)
    result.assign(static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
  QdMemoryDeallocate(bytes);
  return result;
}

QdObject *Read(const uint8_t *bytes, size_t count, uint8_t tag, uint32_t version) {
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  QdStackFileReader reader(version);
  QdObject *object = nullptr;
  if (QdRecordLoadChild(tag, nullptr, in, reader, &object) != kQdIoStatusNormal) {
    delete object;
    object = nullptr;
  }
  QdOsCloseFile(in);
  return object;
}

void Check(const uint8_t *bytes, size_t count, uint8_t tag, uint32_t version) {
  QdObject *object = Read(bytes, count, tag, version);
  if (object == nullptr) return;
  const std::vector<uint8_t> written = Written(object);
  delete object;
  if (written.empty()) __builtin_trap();
  QdObject *again = Read(written.data() + 1, written.size() - 1, tag, kQdStackFileVersionNewest);
  if (again == nullptr) __builtin_trap();
  delete again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized =
      QdInitialize() && (QdStackLibraryInitialize(), QdControlsLibraryInitialize(), true);
  if (!initialized || count == 0) return 0;
  const uint32_t version = kVersions[bytes[0] % (sizeof kVersions / sizeof kVersions[0])];
  Check(bytes + 1, count - 1, kQdObjectTagScrollbar, version);
  Check(bytes + 1, count - 1, kQdObjectTagEps, version);
  Check(bytes + 1, count - 1, kQdObjectTagMagnify, version);
  Check(bytes + 1, count - 1, kQdObjectTagColorPalette, version);
  Check(bytes + 1, count - 1, kQdObjectTagGraphic, version);
  Check(bytes + 1, count - 1, kQdObjectTagWidget, version);
  QdStringRef ramp = nullptr;
  if (QdStringCreateWithBytes(bytes, uint32_t(count), kQdStringEncodingUTF8, false, &ramp)) {
    std::vector<QdGradientStop> stops;
    QdGradientFillParseRamp(ramp, &stops);
    if (stops.size() > 255) __builtin_trap();
    for (size_t i = 1; i < stops.size(); ++i)
      if (stops[i].offset < stops[i - 1].offset || stops[i].offset > 65535) __builtin_trap();
    QdValueRelease(ramp);
  }
  QdEpsHeader header;
  QdEpsParseHeader(bytes, count, &header);
  for (uint32_t page : header.pages)
    if (page == 0 || page >= header.text.size() || header.text[page - 1] != '\n') __builtin_trap();
  QdLogicalFontTableClear();
  return 0;
}
