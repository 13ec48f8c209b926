// The parse and evaluation of "there is" and "there is no": the word after "is" picks a file,
// folder, process or url test of a path (the right operand), or else the rest is an object
// reference.
#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/operators.h"

namespace {

enum : uint16_t {
  kParseErrorNoPath = 416,
  kParseErrorNoIs = 417,
  kParseErrorNoTarget = 418,
  kExecErrorPath = 591,
};

}  // namespace

QdThereOperator::~QdThereOperator() {
  delete object;
}

QdParseStatus QdThereOperator::parse(QdScriptPoint &point, bool) {
  initPoint(point);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal || !point.tokenIs("is"))
    return QdParseFail(point, kParseErrorNoIs);
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kParseErrorNoTarget);
  if (point.tokenIs("not") || point.tokenIs("no")) {
    form = 5;
    if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kParseErrorNoTarget);
  }
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableValueTypes, row) == kQdParseStatusNormal &&
      point.next(token_class) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorNoTarget);
  if (point.lookup(kQdKeywordTableFileTargets, row) == kQdParseStatusNormal) {
    target = row->which;
    if (point.parseExpression(true, false, right) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorNoPath);
    return kQdParseStatusOperatorComplete;
  }
  point.backup();
  object = new QdChunk(false);
  if (object->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorNoTarget);
  // The operand slot holds an empty expression, so the operator reads as complete in a group.
  right = new QdLiteral(kQdEmptyString);
  return kQdParseStatusOperatorComplete;
}

void QdThereOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  bool negated = form == 5;
  bool result = false;
  if (object != nullptr) {
    if (negated)
      QdExecInterfaceEvalThereIsNotAnObject(ctx, object, result);
    else
      QdExecInterfaceEvalThereIsAnObject(ctx, object, result);
  } else {
    QdAutoRef<QdStringRef> text;
    if (!ctx.evalExprAsString(right, kExecErrorPath, &text)) return;
    switch (target) {
      case kTargetFile:
        (negated ? QdExecFilesEvalThereIsNotAFile : QdExecFilesEvalThereIsAFile)(ctx, text, result);
        break;
      case kTargetProcess:
        (negated ? QdExecFilesEvalThereIsNotAProcess : QdExecFilesEvalThereIsAProcess)(ctx, text,
                                                                                       result);
        break;
      default:
        // A url names the folder it points at, as a folder path does.
        (negated ? QdExecFilesEvalThereIsNotAFolder : QdExecFilesEvalThereIsAFolder)(ctx, text,
                                                                                     result);
    }
  }
  if (ctx.hasError()) return;
  r_value.payload.bits = 0;
  r_value.payload.boolValue = result;
  r_value.type = kQdExecValueTypeBool;
}
