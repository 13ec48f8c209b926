// Automation strings laid out as a 32-bit byte count, the units and a NUL unit.
#include "foundation/bstr.h"

#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"

namespace {

// Allocates, measures and frees strings whose byte count sits just before the first unit. Callers
// hold a pointer past that count, so Prefix steps back over it to read the length and to find the
// address to free.
constexpr uint32_t kMaxLength = 0x7FFFFFFE;

inline uint32_t *Prefix(QdBSTR bstr) {
  return reinterpret_cast<uint32_t *>(bstr) - 1;
}

}  // namespace

extern "C" {

QdBSTR QdSysAllocStringLen(const char16_t *units, uint32_t length) {
  if (length > kMaxLength / sizeof(char16_t)) {
    QdErrorThrowOutOfMemory();
    return nullptr;
  }
  void *block;
  // Four bytes of prefix plus one extra unit: 3 units take 4 + 8 = 12 bytes. No line here writes
  // the NUL, so the block has to arrive cleared.
  if (!QdMemoryNew(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(char16_t), &block))
    return nullptr;
  uint32_t *prefix = static_cast<uint32_t *>(block);
  *prefix = length * uint32_t(sizeof(char16_t));
  QdBSTR bstr = reinterpret_cast<QdBSTR>(prefix + 1);
  if (units != nullptr) memcpy(bstr, units, size_t(length) * sizeof(char16_t));
  return bstr;
}

QdBSTR QdSysAllocString(const char16_t *units) {
  if (units == nullptr) return nullptr;
  uint32_t length = 0;
  while (units[length] != 0) ++length;
  return QdSysAllocStringLen(units, length);
}

uint32_t QdSysStringLen(QdBSTR bstr) {
  return bstr == nullptr ? 0 : *Prefix(bstr) / uint32_t(sizeof(char16_t));
}

void QdSysFreeString(QdBSTR bstr) {
  if (bstr != nullptr) QdMemoryDelete(Prefix(bstr));
}

}  // extern "C"
