// Start-up of the syntax library: its classes join the script language's factories.
#include "engine/syntax/syntax.h"

void QdSyntaxInitialize() {
  QdSyntaxRegisterOperators();
  QdSyntaxRegisterTextFunctions();
  QdSyntaxRegisterMathFunctions();
  QdSyntaxRegisterArrayCommands();
}
