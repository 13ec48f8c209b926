// Reading reference numbers: digits only, bounded before they can overflow.
#include "engine/stack/reference_number.h"

bool QdReferenceTextToNumber(QdStringRef text, uint64_t limit, uint32_t *r_number) {
  uint32_t length = text != nullptr ? QdStringGetLength(text) : 0;
  // Ten characters cover the largest 32-bit value, 4294967295, and keep the sum far inside 64
  // bits. Leading zeros count too, so 00000000007 is refused.
  if (length == 0 || length > 10) return false;
  uint64_t number = 0;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (c < '0' || c > '9') return false;
    number = number * 10 + uint64_t(c - '0');
  }
  if (number > limit) return false;
  *r_number = uint32_t(number);
  return true;
}
