// Parse and execution of the insert statement.
#include "engine/syntax/insert_statement.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

namespace {

// Reads an insert statement into a target chunk and a front-or-back flag, and at run time resolves
// the chunk to an object and hands both to the engine. The words are checked in a fixed order, and
// the first required one missing stops the parse with an error code. The object is looked up on
// each run, not at parse time.
constexpr uint16_t kPrepositionInto = 7;  // "into" and "onto"

enum : uint16_t {
  kErrorObject = 198,
  kErrorPreposition = 199,
  kErrorFrontOrBack = 200,
  kErrorScriptOf = 201,
  kErrorNoObject = 265,
};

}  // namespace

QdParseStatus QdInsertStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // The result is ignored because "the" is optional.
  point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeThe, 0);
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeProperty, kQdPropertyIdScript) !=
          kQdParseStatusNormal ||
      point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeOf, 8) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorScriptOf);
  target_ = new QdChunk(false);
  if (target_->parse(point, false) != kQdParseStatusNormal) return QdParseFail(point, kErrorObject);
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, kPrepositionInto) !=
      kQdParseStatusNormal)
    return QdParseFail(point, kErrorPreposition);
  QdTokenClass token_class;
  const QdKeywordEntry *row = nullptr;
  if (point.next(token_class) != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableFrontBack, row) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorFrontOrBack);
  // A value of 1 in the matched row means front; any other value means back.
  front_ = row->which == 1;
  return kQdParseStatusNormal;
}

void QdInsertStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr found;
  if (!target_->getObject(ctx, found)) return;
  // A lookup that succeeds without an object raises error 265, so the engine is not handed null.
  if (found.object == nullptr) {
    ctx.throwError(kErrorNoObject);
    return;
  }
  QdExecEngineInsert(ctx, found.object, front_);
}

void QdSyntaxRegisterInsertStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdInsert,
                            [](QdCommandId) -> QdStatement * { return new QdInsertStatement; });
}
