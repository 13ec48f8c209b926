// What the object model's message path asks of the script language: compiling an object's
// script, finding a handler, running one for an object, running text as a temporary handler,
// and reporting an error that reached the sender.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

class QdHandler;
class QdHandlerList;
class QdObject;
class QdParameter;
class QdParentScriptUse;

bool QdScriptCompileObjectScript(QdObject *object, QdStringRef script, QdHandlerList *&x_list);
QdHandler *QdScriptFindHandler(QdHandlerList *list, QdHandlerType kind, QdNameRef name,
                               bool include_private);
uint8_t QdScriptGetHandlerFlags(QdHandlerList *list);
// With a behaviour use the handler is the behaviour's: its script locals are the object's copies.
QdExecStatus QdScriptRunHandler(QdObject *object, QdHandler *handler, QdParameter *parameters,
                                QdParentScriptUse *use);
QdExecStatus QdScriptDoScript(QdObject *object, QdStringRef text, QdParameter *parameters,
                              bool clear_errors);
// Adds error 1 with the object's long id and sends "scriptParsingError" with the parse errors;
// when no handler takes it, the first error is reported.
void QdScriptReportParseFailure(QdObject *object);
// Unless errors are locked or a try catches them: the report of script_error_report.h.
// An error a message ended with and no try caught: without a user interface on a display the
// one report line; with one (unless the sender keeps the result and reports itself)
// "errorDialog".
void QdScriptReportMessageError(QdObject *object, bool keep_result);
// Schedules "errorDialog" with the execution-error and parse-error texts to the object that
// locked the error dialogs, else to the failing object, and clears both lists.
void QdScriptSendErrorDialog(QdObject *object);
