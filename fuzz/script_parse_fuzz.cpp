// Feeds arbitrary bytes, read as UTF-8 script text, to the tokenizer and the expression
// parser: every statement's expression is parsed inside a handler, its tree deleted, and the
// point moved on to the next statement until the script ends.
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
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdScriptPoint point(nullptr, nullptr, script);
    point.setHandler(&handler);
    for (int statements = 0; statements < 10000; ++statements) {
      QdExpression *root = nullptr;
      point.parseExpression(false, true, root);
      delete root;
      if (point.skipToEndOfLine() == kQdParseStatusEndOfFile) break;
    }
    gParseErrors->clear();
  }
  QdValueRelease(script);
  return 0;
}
