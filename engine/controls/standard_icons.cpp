// The lookup of the engine's standard icons, whose PNG bytes the build embeds.
#include "engine/controls/standard_icons.h"

const QdStandardIcon *QdStandardIconFind(uint32_t id) {
  for (size_t i = 0; i < kQdStandardIconCount; i++)
    if (kQdStandardIcons[i].id == id) return &kQdStandardIcons[i];
  return nullptr;
}
