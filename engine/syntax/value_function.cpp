// Parsing and evaluation of the value function (see value_function.h).
#include "engine/syntax/value_function.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"

namespace {

enum : uint16_t {
  kParseErrorNoOpenParen = 124,
  kParseErrorNoCloseParen = 125,
  kParseErrorValueExpression = 440,
  kParseErrorValueObject = 441,
  kExecErrorValueText = 617,
  kExecErrorValueObject = 619,
};

QdParseStatus Fail(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

bool SkipGroupMark(QdScriptPoint &point, QdSymbolType type) {
  return point.skipToken(kQdKeywordTableFactors, type, 0) == kQdParseStatusNormal;
}

bool SkipComma(QdScriptPoint &point) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  if (token_class == kQdTokenClassComma) return true;
  point.backup();
  return false;
}

}  // namespace

QdParseStatus QdValueFunction::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  if (the_form) {
    if (parseOneParameter(point, true, expression_) != kQdParseStatusNormal)
      return Fail(point, kParseErrorValueExpression);
    return kQdParseStatusNormal;
  }
  if (!SkipGroupMark(point, kQdSymbolTypeBeginGroup)) return Fail(point, kParseErrorNoOpenParen);
  if (point.parseExpression(false, false, expression_) != kQdParseStatusNormal)
    return Fail(point, kParseErrorValueExpression);
  if (SkipGroupMark(point, kQdSymbolTypeEndGroup)) return kQdParseStatusNormal;
  if (!SkipComma(point)) return Fail(point, kParseErrorNoCloseParen);
  object_ = new QdChunk(false);
  if (object_->parse(point, false) != kQdParseStatusNormal)
    return Fail(point, kParseErrorValueObject);
  if (SkipGroupMark(point, kQdSymbolTypeEndGroup) || SkipComma(point)) return kQdParseStatusNormal;
  return Fail(point, kParseErrorNoCloseParen);
}

void QdValueFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalOptionalExprAsStringOrNull(expression_, kExecErrorValueText, &text)) return;
  QdValueRef source = text.get() != nullptr ? static_cast<QdValueRef>(text.get()) : kQdEmptyString;
  QdValueRef result = nullptr;
  if (object_ != nullptr && text.get() != nullptr) {
    QdObjectPtr found;
    if (!object_->getObject(ctx, found)) {
      ctx.throwError(kExecErrorValueObject);
      return;
    }
    QdExecEngineEvalValueWithObject(ctx, source, found.object, &result);
  } else {
    QdExecEngineEvalValue(ctx, source, &result);
  }
  if (result != nullptr) QdExecValueSetValueRef(r_value, result);
}

void QdSyntaxRegisterValueFunction() {
  QdSyntaxRegisterFunction(kQdFunctionIdValue,
                           [](QdFunctionId) -> QdExpression * { return new QdValueFunction; });
}
