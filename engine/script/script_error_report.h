// The report of a script error that no handler took: one line on the standard error stream
// naming the program, the line and column in the file the script came from, the object and
// the error. One error travelling out through several messages is reported once, where it
// first reached a sender.
#pragma once

#include <stdint.h>

#include <string>

#include "foundation/foundation.h"

class QdObject;
class QdScriptErrorList;

// The program's name for the reports, set by the engine at start-up (borrowed; may be null).
extern const QdStringRef *gScriptReportProgramName;
// Set once an error has been reported; the engine's exit code tells it unless a quit set one.
extern bool gScriptErrorReported;

// The entry at a list's first position, kept while the list is cleared.
struct QdScriptErrorEntry {
  uint16_t line = 0;
  uint16_t column = 0;
  uint32_t code = 0;
  QdAutoRef<QdStringRef> hint;
};
QdScriptErrorEntry QdScriptErrorListGetFirstEntry(const QdScriptErrorList &list);

// The first error of the execution list, raised in `object`'s script (the failing object the
// list names takes its place when it still exists). Clears both lists.
void QdScriptReportExecError(QdObject *object);
// A parse error found compiling `object`'s script; `line_shift` is added to the compiled
// text's line numbers to give the script's (-1 for text wrapped in a handler line).
void QdScriptReportParseError(QdObject *object, const QdScriptErrorEntry &entry,
                              int32_t line_shift);
// The program's name as the reports give it (UTF-8; empty when unknown).
std::string QdScriptReportProgramText();
// The report of the first entry of an error list's text ("code,line,column,hint" lines) raised
// in the object's script, as the report line words it, without the program's name.
std::string QdScriptFormatErrorText(QdObject *object, QdStringRef errors);
// The error being reported has ended its travel: the next error is a new one.
void QdScriptErrorReportsReset();
