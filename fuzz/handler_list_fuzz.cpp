// Feeds arbitrary bytes, read as UTF-8 script text, to the compile of a whole object script:
// handlers, their statements and block statements, and script-level declarations. Every
// compile, failed or not, must leave a list that can be reset and freed.
#include "fuzz/script_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QdStringRef script = QdFuzzCreateScript(data, size, (1 << 20));
  if (script == nullptr) return 0;
  {
    QdHandlerList list;
    list.parse(nullptr, script);
    gParseErrors->clear();
  }
  QdValueRelease(script);
  return 0;
}
