// The statements of the script language core, and the calls of script functions, joining the
// factories.
#include "engine/script/control_statements.h"
#include "engine/script/core_statements.h"
#include "engine/script/declaration_statements.h"
#include "engine/script/expression_parser.h"
#include "engine/script/handler_call.h"
#include "engine/script/syntax_factory.h"

namespace {

constexpr QdCommandId kRequire = 98;
constexpr QdCommandId kHandlerKeyword = 106;

// A handler keyword ("on", "function" ...) where a statement is expected: it accepts nothing,
// and the caller reports the line.
class QdHandlerKeywordStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override {
    initPoint(point);
    return kQdParseStatusError;
  }
};

template <class T>
QdStatement *Make(QdCommandId) {
  return new T;
}

QdStatement *MakeConstant(QdCommandId) {
  return new QdLocalStatement(true);
}

QdStatement *MakeDebugDo(QdCommandId) {
  return new QdDoStatement(true);
}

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

void QdScriptRegisterStatements() {
  QdSyntaxRegisterStatement(5, Make<QdAssertStatement>);
  QdSyntaxRegisterStatement(7, Make<QdBreakStatement>);
  QdSyntaxRegisterStatement(8, Make<QdBreakpointStatement>);
  QdSyntaxRegisterStatement(17, MakeConstant);
  QdSyntaxRegisterStatement(23, MakeDebugDo);
  QdSyntaxRegisterStatement(31, Make<QdDoStatement>);
  QdSyntaxRegisterStatement(36, Make<QdEditStatement>);
  QdSyntaxRegisterStatement(kQdCommandLiteralText, Make<QdLiteralTextStatement>);
  QdSyntaxRegisterStatement(39, Make<QdExitStatement>);
  QdSyntaxRegisterStatement(45, Make<QdGetStatement>);
  QdSyntaxRegisterStatement(46, Make<QdGlobalStatement>);
  QdSyntaxRegisterStatement(52, Make<QdIfStatement>);
  QdSyntaxRegisterStatement(54, MakeInclude);
  QdSyntaxRegisterStatement(61, MakeLocal);
  QdSyntaxRegisterStatement(70, Make<QdNextStatement>);
  QdSyntaxRegisterStatement(74, Make<QdPassStatement>);
  QdSyntaxRegisterStatement(85, Make<QdPutStatement>);
  QdSyntaxRegisterStatement(94, Make<QdRepeatStatement>);
  QdSyntaxRegisterStatement(kRequire, MakeInclude);
  QdSyntaxRegisterStatement(101, Make<QdReturnStatement>);
  QdSyntaxRegisterStatement(kHandlerKeyword, Make<QdHandlerKeywordStatement>);
  QdSyntaxRegisterStatement(120, Make<QdSwitchStatement>);
  QdSyntaxRegisterStatement(121, Make<QdThrowStatement>);
  QdSyntaxRegisterStatement(124, Make<QdTryStatement>);
  gFunctionCallMaker = MakeFunctionCall;
}
