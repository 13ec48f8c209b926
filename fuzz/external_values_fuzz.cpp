// Feeds arbitrary text, as an external library hands it over, to the named interface's typed
// fetches under every options word the first byte picks: booleans, integers and reals parsed
// from it, and every text form written out. A fetch that succeeds must leave a string that
// ends where it says.
#include <stdlib.h>
#include <string.h>

#include "engine/externals/externals.h"
#include "engine/externals/include/quaverline/external.h"
#include "engine/externals/v2_values.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count < 1 || count > 4096) return 0;
  // The first byte picks the value type and the base, number format and case bits.
  const uint32_t options = (uint32_t(bytes[0] & 0x0f) + 1) | (uint32_t(bytes[0] >> 4) << 26);
  QdStringRef text = nullptr;
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes + 1), uint32_t(count - 1),
                                     &text))
    abort();
  union {
    uint8_t byte;
    uint32_t integer;
    double real;
    char *c_string;
    QdExternalString record;
  } output;
  memset(&output, 0, sizeof output);
  char *buffer = nullptr;
  const uint32_t type = options & kQdExternalTypeMask;
  const uint32_t status = QdExternalFetchValue(text, {options, nullptr}, &output, &buffer);
  if (status == kQdExternalErrorNone) {
    if (type == kQdExternalTypeNativeCString && strlen(output.c_string) > count) abort();
    if (type == kQdExternalTypeUTF8CString || type == kQdExternalTypeUTF16CString ||
        type == kQdExternalTypeUTF8String || type == kQdExternalTypeUTF16String)
      free(type == kQdExternalTypeUTF8CString || type == kQdExternalTypeUTF16CString
               ? static_cast<void *>(output.c_string)
               : const_cast<char *>(output.record.buffer));
  }
  free(buffer);
  QdStringRef appended = nullptr;
  const double real = double(count) / 7;
  if (QdExternalMakeText(
          {(options & ~uint32_t(kQdExternalTypeMask)) | kQdExternalTypeReal, nullptr}, &real,
          &appended) == kQdExternalErrorNone)
    QdValueRelease(appended);
  QdValueRelease(text);
  return 0;
}
