// Start-up of the syntax library: its classes join the script language's factories.
#include "engine/syntax/answer_ask.h"
#include "engine/syntax/array_commands.h"
#include "engine/syntax/array_functions.h"
#include "engine/syntax/card_statements.h"
#include "engine/syntax/cipher_statement.h"
#include "engine/syntax/compact_statement.h"
#include "engine/syntax/conversion_functions.h"
#include "engine/syntax/convert_statement.h"
#include "engine/syntax/delete_statement.h"
#include "engine/syntax/domenu_statement.h"
#include "engine/syntax/dispatch_statement.h"
#include "engine/syntax/display_statements.h"
#include "engine/syntax/editing_statements.h"
#include "engine/syntax/engine_functions.h"
#include "engine/syntax/event_statements.h"
#include "engine/syntax/export_statement.h"
#include "engine/syntax/file_functions.h"
#include "engine/syntax/file_statements.h"
#include "engine/syntax/filter_statement.h"
#include "engine/syntax/font_functions.h"
#include "engine/syntax/import_statement.h"
#include "engine/syntax/insert_statement.h"
#include "engine/syntax/interface_functions.h"
#include "engine/syntax/library_statement.h"
#include "engine/syntax/lock_statement.h"
#include "engine/syntax/media_statements.h"
#include "engine/syntax/navigation_statements.h"
#include "engine/syntax/network_functions.h"
#include "engine/syntax/network_statements.h"
#include "engine/syntax/object_functions.h"
#include "engine/syntax/object_statements.h"
#include "engine/syntax/operators.h"
#include "engine/syntax/pasteboard_functions.h"
#include "engine/syntax/pointer_functions.h"
#include "engine/syntax/print_statement.h"
#include "engine/syntax/replace_statement.h"
#include "engine/syntax/reset_statement.h"
#include "engine/syntax/screen_functions.h"
#include "engine/syntax/security_functions.h"
#include "engine/syntax/selection_functions.h"
#include "engine/syntax/send_statement.h"
#include "engine/syntax/set_statement.h"
#include "engine/syntax/sort_statement.h"
#include "engine/syntax/stream_statements.h"
#include "engine/syntax/syntax.h"

#include "engine/syntax/engine_statements.h"
#include "engine/syntax/text_functions.h"
#include "engine/syntax/unbuilt_words.h"
#include "engine/syntax/value_function.h"
#include "engine/syntax/variable_name_functions.h"
#include "engine/syntax/visual_statement.h"
#include "engine/syntax/window_statements.h"

// Start-up runs one register function for each group of classes, straight through in a fixed
// order, and ends with a fill for whatever ids are still free. The calls share no variable here,
// take no argument and hand nothing back, so this function can't tell whether one of them failed.
// Nothing records an earlier run, so each call goes through the whole list again. A new group
// needs its header included above and its call added here; with the header alone the file still
// compiles, but this function never registers the group.
void QdSyntaxInitialize() {
  // The one call here without the library's QdSyntax prefix. It runs first, so whatever it
  // registers is in place before any group below.
  QdScriptRegisterStatements();
  QdSyntaxRegisterOperators();
  QdSyntaxRegisterTextFunctions();
  // This header, like those of the clock functions and the internal command, comes in through
  // syntax.h, so removing an include there can break this file.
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
  QdSyntaxRegisterDomenuStatement();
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
  // A stream target whose routines are not built still belongs to these classes: its syntax parses
  // and the statement answers "not supported" when it runs. The fill at the end is for ids with no
  // class, not for such targets.
  QdSyntaxRegisterStreamStatements();
  // Statements and functions on one subject are separate groups with separate headers, so adding
  // one does not bring in the other. They need not be neighbours: the object statements and object
  // functions are several calls apart.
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
  // New groups go no lower than here. Registered after the fill below, a class would come to ids
  // that the fill had already found empty and taken.
  QdSyntaxRegisterPasteboardFunctions();
  // Last, so that it fills only the ids no class of this build has.
  QdSyntaxRegisterUnbuiltWords();
}
