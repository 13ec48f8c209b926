// Start-up of the syntax library: its classes join the script language's factories.
#include "engine/syntax/syntax.h"

void QdSyntaxInitialize() {
  QdScriptRegisterStatements();
  QdSyntaxRegisterOperators();
  QdSyntaxRegisterTextFunctions();
  QdSyntaxRegisterMathFunctions();
  QdSyntaxRegisterConversionFunctions();
  QdSyntaxRegisterClockFunctions();
  QdSyntaxRegisterArrayCommands();
  QdSyntaxRegisterArrayFunctions();
  QdSyntaxRegisterInternalCommand();
  QdSyntaxRegisterSetStatement();
  QdSyntaxRegisterDeleteStatement();
  QdSyntaxRegisterCompactStatement();
  QdSyntaxRegisterFilterStatement();
  QdSyntaxRegisterValueFunction();
  QdSyntaxRegisterSortStatement();
}
