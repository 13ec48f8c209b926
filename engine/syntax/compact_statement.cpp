// Parsing and running of compact (see compact_statement.h).
#include "engine/syntax/compact_statement.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"

namespace {

// Compact takes one object chunk, resolves it when the statement runs and passes it on only if it
// is a stack. Parse must have succeeded before exec, which uses the chunk without testing it.
enum : uint16_t {
  kParseErrorCompactObject = 53,
  kExecErrorCompactNoObject = 110,
  kExecErrorCompactNotStack = 111,
};

}  // namespace

QdParseStatus QdCompactStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  object_ = new QdChunk(false);
  if (object_->parse(point, false) != kQdParseStatusNormal) {
    // The error is placed where the script point stands after the failed chunk, not at the word
    // compact.
    gParseErrors->addAtPoint(kParseErrorCompactObject, point);
    return kQdParseStatusError;
  }
  return kQdParseStatusNormal;
}

void QdCompactStatement::exec(QdExecContext &ctx) {
  QdObjectPtr found;
  if (!object_->getObject(ctx, found)) {
    ctx.throwError(kExecErrorCompactNoObject);
    return;
  }
  // A chunk may name other kinds of object, so the type is known only at run time and is checked
  // here.
  if (found.object->getChunkType() != kQdChunkTypeStack) {
    ctx.throwError(kExecErrorCompactNotStack);
    return;
  }
  QdExecInterfaceCompact(ctx, found.object);
}

void QdSyntaxRegisterCompactStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdCompact,
                            [](QdCommandId) -> QdStatement * { return new QdCompactStatement; });
}
