// Feeds arbitrary bytes, read as UTF-8 script text, to the expression parser and evaluates
// every expression that parses inside a running handler, so operators and functions meet any
// operand the language can write: each statement's tree is evaluated, its value released and
// the tree deleted before the point moves on.
#include "engine/script/handler.h"
#include "fuzz/script_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QdStringRef script = QdFuzzCreateScript(data, size, (1 << 16));
  if (script == nullptr) return 0;
  {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdExecContext ctx(nullptr, nullptr, &handler);
    QdScriptPoint point(nullptr, nullptr, script);
    point.setHandler(&handler);
    for (int statements = 0; statements < 1000; ++statements) {
      QdExpression *root = nullptr;
      if (point.parseExpression(false, true, root) == kQdParseStatusNormal && root != nullptr &&
          handler.beginActivation(ctx, nullptr)) {
        ctx.setStatus(kQdExecStatusNormal);
        QdExecValue value;
        root->eval(ctx, value);
        QdExecValueRelease(value);
        handler.endActivation();
      }
      delete root;
      if (point.skipToEndOfLine() == kQdParseStatusEndOfFile) break;
    }
    gParseErrors->clear();
    gExecErrors->clear();
  }
  QdValueRelease(script);
  QdErrorReset();
  return 0;
}
