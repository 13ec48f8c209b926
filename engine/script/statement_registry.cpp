// The statements of the script language core, and the calls of script functions, joining the
// factories.
#include "engine/script/control_statements.h"
#include "engine/script/core_statements.h"
#include "engine/script/declaration_statements.h"
#include "engine/script/expression_parser.h"
#include "engine/script/handler_call.h"
#include "engine/script/syntax_factory.h"

namespace {

// MakeInclude compares against this id, and the registration below uses it too, so both follow a
// change here.
constexpr QdCommandId kRequire = 98;
constexpr QdCommandId kHandlerKeyword = 106;

// A handler keyword ("on", "function" ...) where a statement is expected: it accepts nothing,
// and the caller reports the line.
class QdHandlerKeywordStatement : public QdStatement {
 public:
  // Adds no error itself. QdParseStatementBlock sees the Error status, deletes the node and adds
  // the block's own statement error.
  QdParseStatus parse(QdScriptPoint &point) override {
    initPoint(point);
    return kQdParseStatusError;
  }
};

// Gives each default-constructible class a function of the QdStatementMaker type. The id is
// ignored, so a class that needs an argument, or serves two commands, has its own maker below.
template <class T>
QdStatement *Make(QdCommandId) {
  return new T;
}

// Constants and variables share QdLocalStatement; the flag is true here and false in MakeLocal.
QdStatement *MakeConstant(QdCommandId) {
  return new QdLocalStatement(true);
}

// The same class as the plain do command, which Make builds with the default constructor; only the
// argument differs.
QdStatement *MakeDebugDo(QdCommandId) {
  return new QdDoStatement(true);
}

// One maker serves two commands and tells them apart by the id the factory passes in: 98
// constructs the statement with true, any other id with false.
QdStatement *MakeInclude(QdCommandId id) {
  return new QdIncludeStatement(id == kRequire);
}

QdStatement *MakeLocal(QdCommandId) {
  return new QdLocalStatement(false);
}

QdExpression *MakeFunctionCall(QdNameRef name) {
  return new QdFunctionCall(name);
}

}  // namespace

// Has to run before a script is parsed, as QdNewStatement gives a statement that always fails for
// a command with no maker. Running it again stores the same makers, and a placeholder already in
// one of these slots is replaced.
void QdScriptRegisterStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdAssert, Make<QdAssertStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdBreak, Make<QdBreakStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdBreakpoint, Make<QdBreakpointStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdConstant, MakeConstant);
  QdSyntaxRegisterStatement(kQdCommandIdDebugdo, MakeDebugDo);
  QdSyntaxRegisterStatement(kQdCommandIdDo, Make<QdDoStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdEdit, Make<QdEditStatement>);
  // No keyword leads to this id; QdStatementStartAtToken asks for it when the token's class is
  // Text.
  QdSyntaxRegisterStatement(kQdCommandLiteralText, Make<QdLiteralTextStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdExit, Make<QdExitStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdGet, Make<QdGetStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdGlobal, Make<QdGlobalStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdIf, Make<QdIfStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdInclude, MakeInclude);
  QdSyntaxRegisterStatement(kQdCommandIdVariable, MakeLocal);
  QdSyntaxRegisterStatement(kQdCommandIdNext, Make<QdNextStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdPass, Make<QdPassStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdPut, Make<QdPutStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdRepeat, Make<QdRepeatStatement>);
  QdSyntaxRegisterStatement(kRequire, MakeInclude);
  QdSyntaxRegisterStatement(kQdCommandIdReturn, Make<QdReturnStatement>);
  // Without this entry the factory's unavailable statement would fail the parse in the same way,
  // but QdSyntaxHasStatementClass would answer false for the id.
  QdSyntaxRegisterStatement(kHandlerKeyword, Make<QdHandlerKeywordStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdSwitch, Make<QdSwitchStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdThrow, Make<QdThrowStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdTry, Make<QdTryStatement>);
  // Script functions are called by name and have no id, so their maker sits in a single pointer
  // outside the tables. QdSyntaxUnregisterAll does not clear it.
  gFunctionCallMaker = MakeFunctionCall;
}
