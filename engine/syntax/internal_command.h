// "_internal": the command that reaches statements without a keyword of their own. The words
// after "_internal" select a row of a command table (the added ones first), and the row's
// factory makes the statement that parses the rest of the line and runs it.
#pragma once

#include "engine/script/script.h"

// One row: the verb, the second word (null when the verb stands alone) and the factory. A
// table ends with a row whose verb is null. Words match exactly, case included.
struct QdInternalCommandRow {
  const char *verb;
  const char *second;
  QdStatement *(*make)();
};

class QdInternalStatement : public QdStatement {
 public:
  QdInternalStatement() = default;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdStatement> statement_;
};

void QdSyntaxRegisterInternalCommand();

// Adds a table consulted before the engine's own rows, in the order added; a library above this
// one (the installer) adds its commands at start-up. Adding a table twice keeps one copy.
void QdInternalCommandsAddTable(const QdInternalCommandRow *table);
