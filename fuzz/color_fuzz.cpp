// Feeds arbitrary text to the colour parser. Whatever parses must parse again to the same
// colour, and a name it reports must be the text itself.
#include <stdlib.h>

#include "engine/script/color.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count > 4096) return 0;

  QdStringRef text;
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes),
                                     static_cast<uint32_t>(count), &text))
    abort();
  QdColor color, again;
  QdStringRef name = nullptr;
  if (QdColorParse(text, &color, &name)) {
    if (!QdColorParse(text, &again, nullptr) || !QdColorIsEqual(color, again)) abort();
    if (name != nullptr && !QdStringIsEqualTo(name, text, kQdStringOptionCompareExact)) abort();
  }
  QdValueRelease(name);
  QdValueRelease(text);
  QdErrorReset();
  return 0;
}
