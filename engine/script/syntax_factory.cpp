// The factory tables, filled by the syntax classes' registration.
#include "engine/script/syntax_factory.h"

namespace {

// The highest valid ids. The tables have one entry more, so an id is used directly as the index:
// 136 needs 137 entries, and entry 0 is never used to make a node.
constexpr QdCommandId kLastCommandId = 136;
constexpr QdFunctionId kLastFunctionId = 280;
constexpr uint16_t kLastOperatorId = 29;

// Static storage starts as null and false, so before any registration each id counts as
// unregistered and as no placeholder.
QdStatementMaker gStatementMakers[kLastCommandId + 1];
QdFunctionMaker gFunctionMakers[kLastFunctionId + 1];
QdOperatorMaker gOperatorMakers[kLastOperatorId + 1];
bool gStatementPlaceholders[kLastCommandId + 1];
bool gFunctionPlaceholders[kLastFunctionId + 1];

// Command ids that no class ever has.
bool IsCommandWithoutClass(QdCommandId id) {
  // These ids get a plain QdStatement even if a maker was registered for them, because
  // QdNewStatement asks here before it looks at the table.
  return id == 0 || id > kLastCommandId || id == 91 || id == 103 || id == 123;
}

// A command of the language whose class this build does not have: its parse fails, so the
// line is reported as a statement that failed to parse.
class QdUnavailableStatement : public QdStatement {
 public:
  // Fails without adding an error, so the code that asked for the statement must report it.
  QdParseStatus parse(QdScriptPoint &point) override {
    initPoint(point);
    return kQdParseStatusError;
  }
};

}  // namespace

// The latest registration wins. Clearing the flag matters when a real class takes over a
// placeholder's slot; otherwise the id would still be reported as a placeholder. An id past the
// table is ignored silently.
void QdSyntaxRegisterStatement(QdCommandId id, QdStatementMaker make) {
  if (id > kLastCommandId) return;
  gStatementMakers[id] = make;
  gStatementPlaceholders[id] = false;
}

void QdSyntaxRegisterFunction(QdFunctionId id, QdFunctionMaker make) {
  if (id > kLastFunctionId) return;
  gFunctionMakers[id] = make;
  gFunctionPlaceholders[id] = false;
}

void QdSyntaxRegisterPlaceholderStatement(QdCommandId id, QdStatementMaker make) {
  // A slot that is already filled is left alone, so the order in which placeholders and real
  // classes register does not change the outcome: the real class ends up in the slot.
  if (id > kLastCommandId || gStatementMakers[id] != nullptr) return;
  gStatementMakers[id] = make;
  gStatementPlaceholders[id] = true;
}

void QdSyntaxRegisterPlaceholderFunction(QdFunctionId id, QdFunctionMaker make) {
  if (id > kLastFunctionId || gFunctionMakers[id] != nullptr) return;
  gFunctionMakers[id] = make;
  gFunctionPlaceholders[id] = true;
}

void QdSyntaxRegisterOperator(uint16_t id, QdOperatorMaker make) {
  if (id <= kLastOperatorId) gOperatorMakers[id] = make;
}

// The flags are cleared along with the makers; a flag left set would report a placeholder for an
// id that has no maker.
void QdSyntaxUnregisterAll() {
  for (QdStatementMaker &make : gStatementMakers) make = nullptr;
  for (QdFunctionMaker &make : gFunctionMakers) make = nullptr;
  for (QdOperatorMaker &make : gOperatorMakers) make = nullptr;
  for (bool &placeholder : gStatementPlaceholders) placeholder = false;
  for (bool &placeholder : gFunctionPlaceholders) placeholder = false;
}

bool QdSyntaxHasStatementClass(QdCommandId id) {
  // The range test must come before the index. A placeholder also counts as a class here;
  // QdSyntaxIsPlaceholderStatement tells the two apart.
  return id <= kLastCommandId && gStatementMakers[id] != nullptr;
}

bool QdSyntaxHasFunctionClass(QdFunctionId id) {
  return id <= kLastFunctionId && gFunctionMakers[id] != nullptr;
}

bool QdSyntaxIsPlaceholderStatement(QdCommandId id) {
  return id <= kLastCommandId && gStatementPlaceholders[id];
}

bool QdSyntaxIsPlaceholderFunction(QdFunctionId id) {
  return id <= kLastFunctionId && gFunctionPlaceholders[id];
}

// Id 91 or 137 gives a plain QdStatement; id 35 gives what its maker builds, or a
// QdUnavailableStatement while none is registered. The check also keeps the index within the
// table, as it turns away ids above 136.
QdStatement *QdNewStatement(QdCommandId id) {
  if (!IsCommandWithoutClass(id)) {
    if (gStatementMakers[id] != nullptr) return gStatementMakers[id](id);
    return new QdUnavailableStatement;
  }
  return new QdStatement;
}

QdExpression *QdNewFunction(QdFunctionId id) {
  // Id 0 gives null even though registration accepts it.
  if (id >= 1 && id <= kLastFunctionId && gFunctionMakers[id] != nullptr)
    return gFunctionMakers[id](id);
  return nullptr;
}

QdExpression *QdNewOperator(uint16_t id) {
  // Ids 0 and 30 give a plain QdExpression, while an id from 1 to 29 without a maker gives null,
  // so callers must test for null.
  if (id < 1 || id > kLastOperatorId) return new QdExpression;
  return gOperatorMakers[id] != nullptr ? gOperatorMakers[id](id) : nullptr;
}
