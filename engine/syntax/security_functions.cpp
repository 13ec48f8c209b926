// Parse and evaluation of cipherNames and randomBytes (see security_functions.h).
#include "engine/syntax/security_functions.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"
#include "engine/syntax/function_parse.h"

namespace {

// Evaluates a byte count, has the security routine produce that many bytes, and stores them as
// data in the result. The node owns its count expression. cipherNames needs no class here, because
// a shared template wraps its routine.
class QdRandombytesFunction : public QdExpression {
 public:
  ~QdRandombytesFunction() override { delete count_; }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    constexpr uint16_t kParseErrorCount = 497;
    return QdFunctionParseOneParameter(*this, point, the_form, kParseErrorCount, count_);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    constexpr uint16_t kErrorCount = 717;
    uint32_t count = 0;
    if (!ctx.evalExprAsUInt(count_, kErrorCount, &count)) return;
    QdDataRef bytes = nullptr;
    QdExecSecurityEvalRandombytes(ctx, count, bytes);
    // The routine may have left data behind along with the error, so it is released before
    // leaving; r_value is not touched.
    if (ctx.hasError()) {
      if (bytes != nullptr) QdValueRelease(bytes);
      return;
    }
    // The reference passes to r_value without a retain, so there is no release on this path.
    r_value.payload.valueRef = bytes;
    r_value.type = kQdExecValueTypeDataRef;
  }

 private:
  QdExpression *count_ = nullptr;
};

}  // namespace

void QdSyntaxRegisterSecurityFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdCiphernames, [](QdFunctionId) -> QdExpression * {
    return new QdTextRoutineFunction<QdExecSecurityEvalCiphernames>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdRandombytes, [](QdFunctionId) -> QdExpression * {
    return new QdRandombytesFunction;
  });
}
