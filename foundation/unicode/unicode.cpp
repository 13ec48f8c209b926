// Start-up of the Unicode services. ICU reads the system's own data package on its first use:
// nothing is asked of it here, so that a run which never needs it never loads it.
#include "foundation/api/unicode.h"

extern "C" {

bool QdUnicodeInitialize(void) {
  return true;
}

void QdUnicodeFinalize(void) {}

}  // extern "C"
