// The statements of the script language core, and the calls of script functions, joining the
// factories.
#include "engine/script/control_statements.h"
#include "engine/script/core_statements.h"
#include "engine/script/declaration_statements.h"
#include "engine/script/expression_parser.h"
#include "engine/script/handler_call.h"
#include "engine/script/syntax_factory.h"

namespace {

template <class T>
QdStatement *Make(QdCommandId) {
  return new T;
}

QdStatement *MakeConstant(QdCommandId) {
  return new QdLocalStatement(true);
}

QdStatement *MakeLocal(QdCommandId) {
  return new QdLocalStatement(false);
}

QdExpression *MakeFunctionCall(QdNameRef name) {
  return new QdFunctionCall(name);
}

}  // namespace

void QdScriptRegisterStatements() {
  QdSyntaxRegisterStatement(7, Make<QdBreakStatement>);
  QdSyntaxRegisterStatement(17, MakeConstant);
  QdSyntaxRegisterStatement(31, Make<QdDoStatement>);
  QdSyntaxRegisterStatement(39, Make<QdExitStatement>);
  QdSyntaxRegisterStatement(45, Make<QdGetStatement>);
  QdSyntaxRegisterStatement(46, Make<QdGlobalStatement>);
  QdSyntaxRegisterStatement(52, Make<QdIfStatement>);
  QdSyntaxRegisterStatement(61, MakeLocal);
  QdSyntaxRegisterStatement(70, Make<QdNextStatement>);
  QdSyntaxRegisterStatement(74, Make<QdPassStatement>);
  QdSyntaxRegisterStatement(85, Make<QdPutStatement>);
  QdSyntaxRegisterStatement(94, Make<QdRepeatStatement>);
  QdSyntaxRegisterStatement(101, Make<QdReturnStatement>);
  QdSyntaxRegisterStatement(120, Make<QdSwitchStatement>);
  QdSyntaxRegisterStatement(121, Make<QdThrowStatement>);
  QdSyntaxRegisterStatement(124, Make<QdTryStatement>);
  gFunctionCallMaker = MakeFunctionCall;
}
