// Start-up of the syntax library: its classes join the script language's factories.
#include "engine/syntax/syntax.h"

#include "engine/syntax/engine_statements.h"

void QdSyntaxInitialize() {
  QdScriptRegisterStatements();
  QdSyntaxRegisterOperators();
  QdSyntaxRegisterTextFunctions();
  QdSyntaxRegisterMathFunctions();
  QdSyntaxRegisterConversionFunctions();
  QdSyntaxRegisterClockFunctions();
  QdSyntaxRegisterEngineFunctions();
  QdSyntaxRegisterVariableNameFunctions();
  QdSyntaxRegisterArrayCommands();
  QdSyntaxRegisterArrayFunctions();
  QdSyntaxRegisterInternalCommand();
  QdSyntaxRegisterSetStatement();
  QdSyntaxRegisterDeleteStatement();
  QdSyntaxRegisterCompactStatement();
  QdSyntaxRegisterFilterStatement();
  QdSyntaxRegisterImportStatement();
  QdSyntaxRegisterExportStatement();
  QdSyntaxRegisterAnswerAsk();
  QdSyntaxRegisterLibraryStatements();
  QdSyntaxRegisterNavigationStatements();
  QdSyntaxRegisterValueFunction();
  QdSyntaxRegisterConvertStatement();
  QdSyntaxRegisterSortStatement();
  QdSyntaxRegisterSendStatements();
  QdSyntaxRegisterStreamStatements();
  QdSyntaxRegisterNetworkStatements();
  QdSyntaxRegisterNetworkFunctions();
  QdSyntaxRegisterInsertStatement();
  QdSyntaxRegisterDispatchStatement();
  QdSyntaxRegisterLockStatements();
  QdSyntaxRegisterCardStatements();
  QdSyntaxRegisterCipherStatements();
  QdSyntaxRegisterSecurityFunctions();
  QdSyntaxRegisterObjectStatements();
  QdSyntaxRegisterEditingStatements();
  QdSyntaxRegisterReplaceStatement();
  QdSyntaxRegisterResetStatement();
  QdSyntaxRegisterPrintStatement();
  QdSyntaxRegisterScreenFunctions();
  QdSyntaxRegisterEngineStatements();
  QdSyntaxRegisterDisplayStatements();
  QdSyntaxRegisterWindowStatements();
  QdSyntaxRegisterEventStatements();
  QdSyntaxRegisterMediaStatements();
  QdSyntaxRegisterObjectFunctions();
  QdSyntaxRegisterInterfaceFunctions();
  QdSyntaxRegisterPointerFunctions();
  QdSyntaxRegisterFontFunctions();
  QdSyntaxRegisterSelectionFunctions();
  QdSyntaxRegisterFileStatements();
  QdSyntaxRegisterFileFunctions();
  QdSyntaxRegisterVisualStatement();
  QdSyntaxRegisterPasteboardFunctions();
  // Last, so that it fills only the ids no class of this build has.
  QdSyntaxRegisterUnbuiltWords();
}
