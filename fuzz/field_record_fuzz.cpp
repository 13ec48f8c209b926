// Feeds arbitrary bytes to the field's stack-file record reader (tag 10, with its extension
// entry, the card-data records of its texts and its scroll bar records) as the stack-file
// loader reads a child of a card, then opens, lays out and draws what was read. The first
// byte picks the file version; a field that reads must write again.
#include <stddef.h>

#include <vector>

#include "engine/controls/controls.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized =
      QdInitialize() && QdGPlatformInitialize() &&
      (QdStackLibraryInitialize(), QdTextLibraryInitialize(), QdControlsLibraryInitialize(), true);
  if (!initialized || count == 0) return 0;
  static const uint32_t kVersions[] = {kQdStackFileVersion8100, kQdStackFileVersion7000,
                                       kQdStackFileVersion5500, kQdStackFileVersion2700,
                                       kQdStackFileVersion2400, 2000};
  const uint32_t version = kVersions[bytes[0] % (sizeof kVersions / sizeof kVersions[0])];
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  QdStackFileReader reader(version);
  QdObject *object = nullptr;
  if (QdRecordLoadChild(kQdObjectTagField, nullptr, in, reader, &object) == kQdIoStatusNormal &&
      object != nullptr) {
    auto *field = static_cast<QdField *>(object);
    // Keep the drawing small whatever the record says.
    field->rect.width = uint16_t(field->rect.width % 400);
    field->rect.height = uint16_t(field->rect.height % 400);
    field->rect.x = int16_t(field->rect.x % 100);
    field->rect.y = int16_t(field->rect.y % 100);
    field->open();
    std::vector<uint32_t> pixels(200 * 200, 0xFFFFFFFFu);
    {
      QdGraphicsContext context(200, 200, 200 * 4, pixels.data(), true);
      field->draw(&context, {0, 0, 200, 200}, false, false);
    }
    field->scrollVertically(1000, false);
    field->scrollHorizontally(1000, false);
    QdFileHandle *out = QdMemoryFileHandleCreate();
    const uint32_t written = version < kQdStackFileVersion2400 ? kQdStackFileVersion2400 : version;
    if (QdRecordSave(field, out, 0, false, written) != kQdIoStatusNormal) __builtin_trap();
    QdOsCloseFile(out);
    field->close();
  }
  delete object;
  QdOsCloseFile(in);
  return 0;
}
