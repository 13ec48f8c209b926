// Feeds arbitrary bytes, read as UTF-8 script text, to the compile of a whole object script:
// handlers, their statements and block statements, and script-level declarations. Every
// compile, failed or not, must leave a list that can be reset and freed.
#include <stddef.h>
#include <stdlib.h>

#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = [] {
    if (!QdInitialize() || !QdScriptInitialize()) return false;
    QdSyntaxInitialize();
    return true;
  }();
  if (!started) abort();
  if (size > (1 << 20)) return 0;
  QdStringRef script = nullptr;
  if (!QdStringCreateWithBytes(data, static_cast<uint32_t>(size), kQdStringEncodingUTF8, false,
                               &script)) {
    QdErrorReset();
    return 0;
  }
  {
    QdHandlerList list;
    list.parse(nullptr, script);
    gParseErrors->clear();
  }
  QdValueRelease(script);
  return 0;
}
