// Parse and execution of set.
#include "engine/syntax/set_statement.h"

#include "engine/script/script.h"

namespace {

// Parses a property reference and a value expression, then runs the statement by evaluating the
// value and storing it through the property. Storing goes through QdExecEngineSet, which empties
// the result first.
enum : uint16_t {
  kErrorSetValue = 372,
  kErrorSetProperty = 373,
  kErrorSetNothing = 374,
  kErrorSetNoTo = 375,
  kExecErrorSetValue = 534,
};

}  // namespace

QdParseStatus QdSetStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseAtLineEnd(point)) return QdParseFail(point, kErrorSetNothing);
  QdParseSkipWord(point, "the");
  property_ = new QdProperty();
  if (property_->parse(point, true) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorSetProperty);
  if (!QdParseSkipWord(point, "to")) return QdParseFail(point, kErrorSetNoTo);
  if (point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorSetValue);
  return kQdParseStatusNormal;
}

void QdSetStatement::exec(QdExecContext &ctx) {
  QdExecValue value;
  // The value is evaluated before the result is emptied, so an expression that reads the result
  // still sees the old one, and a failed evaluation leaves it untouched.
  if (!ctx.evalExprAsExecValue(value_, kExecErrorSetValue, value)) return;
  QdExecEngineSet(ctx, *property_, value);
  // The value belongs to this method; QdExecEngineSet borrows it by const reference.
  QdExecValueRelease(value);
}

void QdExecEngineSet(QdExecContext &ctx, QdProperty &property, const QdExecValue &value) {
  QdResultClear();
  property.set(ctx, value);
}

void QdSyntaxRegisterSetStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdSet,
                            [](QdCommandId) -> QdStatement * { return new QdSetStatement; });
}
