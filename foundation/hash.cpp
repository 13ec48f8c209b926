// The hash functions from which every value hash is built: multiplicative hashes of numbers
// and addresses, the ELF byte-stream hash and FNV-1a over native and UTF-16 text.
#include <math.h>

#include "foundation/api/memory.h"

namespace {

constexpr uint32_t kQdHashMultiplier = 0x9E3779B1u;
constexpr uint32_t kQdFnvOffsetBasis = 0x811C9DC5u;
constexpr uint32_t kQdFnvPrime = 16777619u;
constexpr uint32_t kQdFnvPrimeSquared = 0x26027A69u;

// The magnitude of a signed number, negated as unsigned so that the most negative value is
// well defined.
uint32_t QdHashMagnitude32(int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  return value < 0 ? 0u - bits : bits;
}

uint64_t QdHashMagnitude64(int64_t value) {
  uint64_t bits = static_cast<uint64_t>(value);
  return value < 0 ? 0u - bits : bits;
}

// Reals that do not fit a 64-bit integer (and NaN) have no integral part to convert.
int64_t QdHashTruncate(double value) {
  return isfinite(value) && fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

}  // namespace

extern "C" {

uint32_t QdHashBool(bool value) {
  return value ? 1 : 0;
}

uint32_t QdHashInteger(int32_t value) {
  return QdHashMagnitude32(value) * kQdHashMultiplier;
}

uint32_t QdHashUInteger(uint32_t value) {
  return value * kQdHashMultiplier;
}

uint32_t QdHashUSize(uint64_t value) {
  return static_cast<uint32_t>(value) * kQdHashMultiplier +
         static_cast<uint32_t>(value >> 32) * kQdHashMultiplier;
}

uint32_t QdHashSize(int64_t value) {
  return QdHashUSize(QdHashMagnitude64(value));
}

uint32_t QdHashInt64(int64_t value) {
  return QdHashSize(value);
}

uint32_t QdHashUInt64(uint64_t value) {
  return QdHashUSize(value);
}

uint32_t QdHashPointer(const void *pointer) {
  return QdHashUSize(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)));
}

// The rounding residue and the rounded magnitude are hashed separately, so an integral real
// hashes exactly like the equal 32-bit integer.
uint32_t QdHashDouble(double value) {
  double magnitude = fabs(value);
  double rounded = floor(magnitude + 0.5);
  double wrapped = fmod(rounded, 4294967295.0);
  uint32_t residue = static_cast<uint32_t>(QdHashTruncate((rounded - magnitude) * 4294967295.0));
  uint32_t whole = static_cast<uint32_t>(QdHashTruncate(wrapped));
  return residue + whole * kQdHashMultiplier;
}

uint32_t QdHashBytesStream(uint32_t previous, const void *bytes, size_t count) {
  if (count == 0) return previous;
  const uint8_t *cursor = static_cast<const uint8_t *>(bytes);
  // The ELF hash clears the high nibble after folding it in; the next step's shift drops it
  // anyway, so it is cleared once at the end, which leaves each byte four dependent operations
  // and no branch.
  uint32_t hash = previous;
  for (size_t i = 0; i < count; i++) {
    hash = hash * 16 + cursor[i];
    hash ^= (hash >> 24) & 0xF0u;
  }
  return hash & 0x0FFFFFFFu;
}

uint32_t QdHashBytes(const void *bytes, size_t count) {
  return QdHashBytesStream(0, bytes, count);
}

// One round per character with the squared prime equals two FNV-1a rounds over the
// character widened to a code unit whose high byte is zero.
uint32_t QdHashNativeChars(const char *chars, size_t count) {
  uint32_t hash = kQdFnvOffsetBasis;
  for (size_t i = 0; i < count; i++)
    hash = (hash ^ static_cast<uint8_t>(chars[i])) * kQdFnvPrimeSquared;
  return hash;
}

uint32_t QdHashChars(const char16_t *chars, size_t count) {
  uint32_t hash = kQdFnvOffsetBasis;
  for (size_t i = 0; i < count; i++) {
    uint16_t unit = chars[i];
    hash = (hash ^ (unit & 0xFFu)) * kQdFnvPrime;
    hash = (hash ^ (unit >> 8)) * kQdFnvPrime;
  }
  return hash;
}

}  // extern "C"
