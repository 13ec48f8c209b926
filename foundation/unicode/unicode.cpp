// Start-up of the Unicode services: ICU is initialised with the system's own data.
#include <unicode/uclean.h>

#include "foundation/api/unicode.h"

extern "C" {

bool QdUnicodeInitialize(void) {
  UErrorCode status = U_ZERO_ERROR;
  u_init(&status);
  return U_SUCCESS(status);
}

void QdUnicodeFinalize(void) {}

}  // extern "C"
