// The engine's standard icons, the pictures behind the icon ids that imported HyperCard buttons
// map to: small PNG images embedded by the build, made into image controls on demand.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct QdStandardIcon {
  uint32_t id;
  const uint8_t *png;
  size_t size;
};
extern const QdStandardIcon kQdStandardIcons[];
extern const size_t kQdStandardIconCount;

// The Macintosh look's radio marks (ids 0): off, off pressed, on, on pressed.
extern const QdStandardIcon kQdRadioImages[4];

// The icon of that id, null when the engine has none.
const QdStandardIcon *QdStandardIconFind(uint32_t id);
