// Feeds arbitrary bytes to the bitmap-effects block reader of stack files. A block that reads
// must write again to the length it measures and read back to the same record.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "engine/stack/bitmap_effects_stream.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

namespace {

QdIoStatus Load(QdBitmapEffects **x_field, const void *bytes, size_t count) {
  QdFileHandle *handle = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  QdIoStatus status;
  {
    QdObjectInputStream in(handle, uint32_t(count));
    status = QdBitmapEffectsLoad(x_field, in);
  }
  QdOsCloseFile(handle);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized || count > 4096) return 0;
  QdBitmapEffects *effects = nullptr;
  if (Load(&effects, bytes, count) != kQdIoStatusNormal || effects == nullptr) {
    QdBitmapEffectsFree(effects);
    return 0;
  }
  QdFileHandle *out = QdMemoryFileHandleCreate();
  QdIoStatus status;
  {
    QdObjectOutputStream stream(out);
    status = QdBitmapEffectsSave(effects, stream);
    if (status == kQdIoStatusNormal) status = stream.flush();
  }
  void *written = nullptr;
  uint64_t size = 0;
  if (status != kQdIoStatusNormal || !QdOsTakeFileBuffer(out, &written, &size)) __builtin_trap();
  if (size != QdBitmapEffectsMeasure(effects)) __builtin_trap();
  QdBitmapEffects *again = nullptr;
  if (Load(&again, written, size_t(size)) != kQdIoStatusNormal || again == nullptr ||
      again->present != effects->present)
    __builtin_trap();
  QdBitmapEffectsFree(again);
  QdBitmapEffectsFree(effects);
  free(written);
  return 0;
}
