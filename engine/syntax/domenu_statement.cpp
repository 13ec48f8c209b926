// Parsing and running of doMenu (see domenu_statement.h).
#include "engine/syntax/domenu_statement.h"

#include "engine/commands/commands.h"

namespace {

enum : uint16_t {
  // Both codes are 85 but take different ways out: this one goes through QdParseFail with the
  // script point, the other through the execution context.
  kParseErrorDomenuItem = 85,
  kExecErrorDomenuItem = 85,
};

}  // namespace

QdParseStatus QdDomenuStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, item_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorDomenuItem);
  return kQdParseStatusNormal;
}

void QdDomenuStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> item;
  // A failed evaluation reports 85 and ends here, before the position is set, so the menu script
  // is run only with a string in hand.
  if (!ctx.evalExprAsString(item_, kExecErrorDomenuItem, &item)) return;
  ctx.setLineAndColumn(line, column);
  QdExecInterfaceDomenu(ctx, item);
}

void QdSyntaxRegisterDomenuStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdDomenu,
                            [](QdCommandId) -> QdStatement * { return new QdDomenuStatement; });
}
