// The categories of operations that scripts can be denied: one process-wide bit set that only
// grows while the engine runs.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kQdSecureDisk = 1,
  kQdSecureNetwork = 2,
  kQdSecureProcess = 4,
  kQdSecureRegistryRead = 8,
  kQdSecureRegistryWrite = 16,
  kQdSecurePrinting = 32,
  kQdSecurePrivacy = 64,
  kQdSecureAppleScript = 128,
  kQdSecureDoAlternate = 256,
  kQdSecureExternal = 512,
  kQdSecureExtension = 1024,
  kQdSecureAll = 2047,
};

// A set bit denies the category.
extern uint32_t gSecurityDenied;

inline bool QdSecureIsAllowed(uint32_t category) {
  return (gSecurityDenied & category) == 0;
}
