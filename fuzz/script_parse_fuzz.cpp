// Feeds arbitrary bytes, read as UTF-8 script text, to the tokenizer and the expression
// parser: every statement's expression is parsed inside a handler, its tree deleted, and the
// point moved on to the next statement until the script ends.
#include "fuzz/script_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QdStringRef script = QdFuzzCreateScript(data, size, (1 << 20));
  if (script == nullptr) return 0;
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
