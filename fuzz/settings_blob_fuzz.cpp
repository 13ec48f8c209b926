// Feeds arbitrary bytes to the printer settings blob reader and writes back what it accepted.
#include <stddef.h>
#include <stdint.h>

#include "foundation/api/memory.h"
#include "platform/linux-system/settings_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QdSettingsChunkList list = nullptr;
  if (QdSettingsBlobRead(&list, data, size)) {
    uint8_t *bytes = nullptr;
    uint32_t length = 0;
    if (QdSettingsBlobWrite(&list, &bytes, &length)) {
      QdSettingsChunkList again = nullptr;
      if (!QdSettingsBlobRead(&again, bytes, length)) __builtin_trap();
      QdSettingsChunkListFree(&again);
      QdMemoryDeallocate(bytes);
    }
  }
  QdSettingsChunkListFree(&list);
  return 0;
}
