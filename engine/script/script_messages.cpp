// The script language's side of messages: compiling and looking up handlers for objects,
// running a handler in a new execution context, text run as the temporary handler "message",
// and the report of an error that no try caught.
#include "engine/script/script_messages.h"

#include <stdio.h>

#include "engine/object/object.h"
#include "engine/script/exec_context.h"
#include "engine/script/container.h"
#include "engine/script/exec_result.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_error_list.h"

void (*gScriptErrorReporter)(QdObject *object, uint16_t line, uint16_t column,
                             bool keep_result) = nullptr;

namespace {

// The special handlers that give an object its handler flags.
struct SpecialHandler {
  const char *name;
  uint8_t flag;
};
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
  if (x_list == nullptr) x_list = new QdHandlerList;
  return x_list->parse(object, script);
}

QdHandler *QdScriptFindHandler(QdHandlerList *list, QdHandlerType kind, QdNameRef name,
                               bool include_private) {
  QdHandler *handler = nullptr;
  if (list == nullptr || list->findHandler(kind, name, handler) != kQdExecStatusNormal)
    return nullptr;
  return include_private || !handler->isPrivate() ? handler : nullptr;
}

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
  QdExecContext ctx(object, handler->getHandlerList(), handler);
  ctx.setParentScript(use);
  return handler->exec(ctx, parameters);
}

QdExecStatus QdScriptDoScript(QdObject *object, QdStringRef text, QdParameter *parameters,
                              bool clear_errors) {
  QdAutoRef<QdStringRef> wrapped;
  if (!QdStringFormat(&wrapped, "on message\n%@\nend message\n", text)) return kQdExecStatusError;
  QdHandlerList list;
  ++gErrorLock;
  bool compiled = list.parse(object, wrapped);
  --gErrorLock;
  QdHandler *handler = nullptr;
  if (!compiled ||
      list.findHandler(kQdHandlerTypeMessage, QdNAME("message"), handler) != kQdExecStatusNormal)
    return kQdExecStatusError;
  QdTargetRef saved_target = gTarget;
  gTarget = QdTargetRef(object, 0);
  bool saved_lock = gLockErrorDialogs;
  gLockErrorDialogs = true;
  QdExecContext ctx(object, &list, handler);
  QdExecStatus status = handler->exec(ctx, parameters);
  gLockErrorDialogs = saved_lock;
  gTarget.swap(saved_target);
  if (status != kQdExecStatusNormal) {
    if (clear_errors) gExecErrors->clear();
    return kQdExecStatusError;
  }
  return kQdExecStatusNormal;
}

void QdScriptReportParseFailure(QdObject *object) {
  constexpr uint16_t kParseErrorScript = 1;
  QdAutoRef<QdStringRef> id;
  if (object->formatName(kQdPropertyLongId, &id)) gParseErrors->add(kParseErrorScript, 0, 0, id);
  QdAutoRef<QdStringRef> text;
  if (gParseErrors->copyText(&text) && text.get() != nullptr) {
    QdParameter parameter;
    parameter.setValue(text);
    gParseErrors->clear();
    object->message(QdNAME("scriptParsingError"), &parameter);
  }
  gParseErrors->clear();
}

void QdScriptReportMessageError(QdObject *object, bool keep_result) {
  if (gErrorLock > 0 || gTryDepth > 0) return;
  uint16_t line = 0;
  uint16_t column = 0;
  gExecErrors->getFirstPosition(&line, &column);
  if (gScriptErrorReporter != nullptr) {
    gScriptErrorReporter(object, line, column, keep_result);
    return;
  }
  QdAutoRef<QdStringRef> name;
  char *chars = nullptr;
  uint32_t count = 0;
  if (object != nullptr && object->formatName(kQdPropertyName, &name))
    QdStringConvertToUTF8(name, &chars, &count);
  fprintf(stderr, "%s: Script execution error at line %d, column %d in %.*s\n", "", line, column,
          static_cast<int>(count), chars != nullptr ? chars : "");
  QdMemoryDeallocate(chars);
}
