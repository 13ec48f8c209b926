// The whole numbers that object references give as text: card, background, clip and substack
// numbers, and ids.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"

// The text as a number of decimal digits only, no sign or space, up to the limit; false for
// any other text (so "2" is a number and "2.5", " 2" or "70000" under a limit of 65535 are
// names).
bool QdReferenceTextToNumber(QdStringRef text, uint64_t limit, uint32_t *r_number);

inline bool QdReferenceTextToUInt16(QdStringRef text, uint32_t *r_number) {
  return QdReferenceTextToNumber(text, 0xFFFF, r_number);
}
inline bool QdReferenceTextToId(QdStringRef text, uint32_t *r_id) {
  return QdReferenceTextToNumber(text, UINT32_MAX, r_id);
}
