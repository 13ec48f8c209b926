// The block functions of SHA-1 and SHA-256, which use the processor's SHA extensions where it
// has them (x86 SHA-NI, found through CPUID) and the portable code elsewhere.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace qd_digest {

// The SHA-224/256 round constants, aligned for vector loads.
alignas(16) extern const uint32_t kSha256K[64];

// Compress count whole 64-byte blocks into the state.
void Sha1Blocks(uint32_t state[5], const uint8_t *blocks, size_t count);
void Sha256Blocks(uint32_t state[8], const uint8_t *blocks, size_t count);

// The versions with the SHA extensions; only called while ShaExtensionsInUse() is true.
void Sha1BlocksWithShaExtensions(uint32_t state[5], const uint8_t *blocks, size_t count);
void Sha256BlocksWithShaExtensions(uint32_t state[8], const uint8_t *blocks, size_t count);

extern bool gShaExtensionsInUse;
inline bool ShaExtensionsInUse() {
  return gShaExtensionsInUse;
}

// Turns the extensions on (where the processor has them) or off, so the tests can check both
// versions against the same vectors. Gives whether they are in use afterwards.
bool UseShaExtensions(bool enabled);

}  // namespace qd_digest
