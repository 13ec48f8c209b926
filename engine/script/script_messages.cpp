// The script language's side of messages: compiling and looking up handlers for objects,
// running a handler in a new execution context, text run as the temporary handler "message",
// and the report of an error that no try caught.
#include "engine/script/script_messages.h"

#include <stdio.h>

#include "engine/object/object.h"
#include "engine/script/container.h"
#include "engine/script/eval_context.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_error_report.h"
#include "engine/script/script_error_list.h"

namespace {

// The special handlers that give an object its handler flags.
struct SpecialHandler {
  const char *name;
  uint8_t flag;
};
// QdScriptGetHandlerFlags walks this table and ORs the flags of the rows it finds, so a message
// that should set a flag needs a row here.
constexpr SpecialHandler kSpecialHandlers[] = {
    {"idle", kQdHandlerFlagIdle},
    {"mouseWithin", kQdHandlerFlagMouseWithin},
    {"mouseStillDown", kQdHandlerFlagMouseStillDown},
    {"openControl", kQdHandlerFlagOpenControl},
    {"preOpenControl", kQdHandlerFlagPreOpenControl},
    {"resizeControl", kQdHandlerFlagResizeControl},
    {"closeControl", kQdHandlerFlagCloseControl},
};

}  // namespace

bool QdScriptCompileObjectScript(QdObject *object, QdStringRef script, QdHandlerList *&x_list) {
  // The list is created on first use and handed back through x_list before parsing, so the caller
  // holds it even when the parse fails and false is returned.
  if (x_list == nullptr) x_list = new QdHandlerList;
  return x_list->parse(object, script);
}

QdHandler *QdScriptFindHandler(QdHandlerList *list, QdHandlerType kind, QdNameRef name,
                               bool include_private) {
  QdHandler *handler = nullptr;
  if (list == nullptr || list->findHandler(kind, name, handler) != kQdExecStatusNormal)
    return nullptr;
  // A private handler is treated as absent unless the caller asks for private ones. A null list
  // also ends in null, so callers need not test for it first.
  return include_private || !handler->isPrivate() ? handler : nullptr;
}

// A before or after handler earns the flag just as a plain message handler does. Private handlers
// do not count, and a null list gives 0 because no lookup in it succeeds.
uint8_t QdScriptGetHandlerFlags(QdHandlerList *list) {
  uint8_t flags = 0;
  for (const SpecialHandler &special : kSpecialHandlers) {
    QdNameRef name = QdNAME(special.name);
    if (QdScriptFindHandler(list, kQdHandlerTypeMessage, name, false) != nullptr ||
        QdScriptFindHandler(list, kQdHandlerTypeBefore, name, false) != nullptr ||
        QdScriptFindHandler(list, kQdHandlerTypeAfter, name, false) != nullptr)
      flags |= special.flag;
  }
  return flags;
}

QdExecStatus QdScriptRunHandler(QdObject *object, QdHandler *handler, QdParameter *parameters,
                                QdParentScriptUse *use) {
  // When the handler says that running it would amount to clearing the result, the result is
  // cleared directly and no execution context is built.
  if (handler->runsAsResultClear(parameters != nullptr)) {
    QdResultClear();
    return kQdExecStatusNormal;
  }
  QdExecContext ctx(object, handler->getHandlerList(), handler);
  ctx.setParentScript(use);
  return handler->exec(ctx, parameters);
}

QdExecStatus QdScriptDoScript(QdObject *object, QdStringRef text, QdParameter *parameters,
                              bool clear_errors) {
  QdAutoRef<QdStringRef> wrapped;
  if (!QdStringFormat(&wrapped, "on message\n%@\nend message\n", text)) return kQdExecStatusError;
  QdHandlerList list;
  // The text's parse errors are reported, not kept: the lists stay as the sender left them.
  const bool reported = gErrorLock == 0;
  bool compiled = list.parse(object, wrapped);
  if (!compiled && reported) {
    // The wrapper's first line stands before the text.
    QdScriptReportParseError(object, QdScriptErrorListGetFirstEntry(*gParseErrors), -1);
  }
  gParseErrors->clear();
  QdHandler *handler = nullptr;
  // The name looked up must match the one in the wrapper. The handler belongs to the local list,
  // so it must not be kept past this function.
  if (!compiled ||
      list.findHandler(kQdHandlerTypeMessage, QdNAME("message"), handler) != kQdExecStatusNormal)
    return kQdExecStatusError;
  // The target and the dialog lock are saved here and put back right after exec, whatever its
  // status. No return may be added in between, or the sender would go on with this object as its
  // target and with dialogs locked.
  QdTargetRef saved_target = gTarget;
  gTarget = QdTargetRef(object, 0);
  bool saved_lock = gLockErrorDialogs;
  gLockErrorDialogs = true;
  QdExecContext ctx(object, &list, handler);
  QdExecStatus status = handler->exec(ctx, parameters);
  gLockErrorDialogs = saved_lock;
  gTarget.swap(saved_target);
  // Statuses other than normal, a pass included, reach the caller as a plain error. With
  // clear_errors false the execution errors stay listed for the caller to use.
  if (status != kQdExecStatusNormal) {
    if (clear_errors) gExecErrors->clear();
    return kQdExecStatusError;
  }
  return kQdExecStatusNormal;
}

void QdScriptReportParseFailure(QdObject *object) {
  constexpr uint16_t kParseErrorScript = 1;
  const bool reported = gErrorLock == 0;
  // The first entry is taken before the script error is added and before the list is cleared,
  // since the report at the end needs the position and hint of the original error.
  QdScriptErrorEntry first = QdScriptErrorListGetFirstEntry(*gParseErrors);
  QdAutoRef<QdStringRef> id;
  if (object->formatName(kQdPropertyLongId, &id)) gParseErrors->add(kParseErrorScript, 0, 0, id);
  QdAutoRef<QdStringRef> text;
  // Starting as not handled means that when no error text can be made, and so no message is sent,
  // the error still reaches the report.
  QdExecStatus status = kQdExecStatusNotHandled;
  // The message below runs script, which may delete the object. The handle tells afterwards
  // whether the pointer can still be used.
  QdObjectHandle self(object);
  if (gParseErrors->copyText(&text) && text.get() != nullptr) {
    QdParameter parameter;
    parameter.setValue(text);
    // The list is emptied once its text is in the parameter, so the handler does not start with
    // the old errors still listed. It is emptied again after the message.
    gParseErrors->clear();
    status = object->message(QdNAME("scriptParsingError"), &parameter);
  }
  gParseErrors->clear();
  // A handler of "scriptParsingError" takes the error; otherwise it is reported.
  if (reported && status != kQdExecStatusNormal && status != kQdExecStatusError)
    QdScriptReportParseError(self.isValid() ? object : nullptr, first, 0);
}

void QdScriptReportMessageError(QdObject *object, bool keep_result) {
  // Inside a try or under an error lock nothing is reported and the lists are left untouched for
  // the code that catches the error.
  if (gErrorLock > 0 || gTryDepth > 0) return;
  if (gNoUserInterface || !gScreenServices->showsDialogs())
    QdScriptReportExecError(object);
  else if (!keep_result && object != nullptr)
    QdScriptSendErrorDialog(object);
}

void QdScriptSendErrorDialog(QdObject *object) {
  constexpr uint16_t kParseErrorScript = 1;
  QdAutoRef<QdStringRef> parse_text, exec_text;
  if (gParseErrors->getCount() != 0) {
    QdAutoRef<QdStringRef> id;
    QdObject *failing = gErrorObject.isValid() ? gErrorObject.get() : object;
    if (failing->formatName(kQdPropertyLongId, &id)) gParseErrors->add(kParseErrorScript, 0, 0, id);
    gParseErrors->copyText(&parse_text);
    gParseErrors->clear();
  }
  // The failing object is filled in before the receiver is chosen, because the choice falls back
  // on it when no object has locked the dialogs.
  if (!gErrorObject.isValid()) gErrorObject = object;
  gExecErrors->copyText(&exec_text);
  QdObject *hearer = gErrorDialogObject.isValid() ? gErrorDialogObject.get() : gErrorObject.get();
  gScreenServices->delayMessage(hearer, gNameErrorDialog,
                                exec_text.get() != nullptr ? exec_text.get() : kQdEmptyString,
                                parse_text.get() != nullptr ? parse_text.get() : kQdEmptyString);
  // Both lists are cleared only after their texts have been copied, and the failing object is
  // forgotten, so the next error names its own.
  gExecErrors->clear();
  gErrorObject.reset();
}
