// The script language's process-wide state, made once at start-up on the engine's thread, and
// the script services it gives the object model.
#include "engine/script/script_state.h"

#include "engine/object/object.h"
#include "engine/script/chunk.h"
#include "engine/script/debugger.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler_list.h"
#include "engine/script/script_error_list.h"
#include "engine/script/script_messages.h"
#include "engine/script/variable.h"

namespace {

// What the object model asks of the script language: handler lists and the running of their
// handlers, and forgetting the breakpoints of an object that goes away. Inserted scripts keep
// the headless answers.
class ScriptServices : public QdScriptServices {
 public:
  void addExecError(uint16_t code, QdValueRef hint) override { gExecErrors->add(code, 0, 0, hint); }
  void freeHandlerList(QdHandlerList *handlers) override { delete handlers; }
  bool compileScript(QdObject *object, QdStringRef script, QdHandlerList *&x_list) override {
    return QdScriptCompileObjectScript(object, script, x_list);
  }
  QdHandler *findHandler(QdHandlerList *list, QdHandlerType kind, QdNameRef name,
                         bool includePrivate) override {
    return QdScriptFindHandler(list, kind, name, includePrivate);
  }
  uint8_t getHandlerFlags(QdHandlerList *list) override { return QdScriptGetHandlerFlags(list); }
  QdExecStatus runHandler(QdObject *object, QdHandler *handler, QdParameter *parameters,
                          QdParentScriptUse *use) override {
    return QdScriptRunHandler(object, handler, parameters, use);
  }
  QdExecStatus doScript(QdObject *object, QdStringRef text, QdParameter *parameters,
                        bool clearErrors) override {
    return QdScriptDoScript(object, text, parameters, clearErrors);
  }
  void reportMessageError(QdObject *object, bool keepResult) override {
    QdScriptReportMessageError(object, keepResult);
  }
  void sendErrorDialog(QdObject *object) override { QdScriptSendErrorDialog(object); }
  void clearResult() override { QdResultClear(); }
  void clearBreakpoints(QdObject *object) override { QdDebugClearBreakpoints(object); }
  void reportParseFailure(QdObject *object) override { QdScriptReportParseFailure(object); }
};

// The object model reaches this object through gScriptServices. It holds no state of its own, and
// every call goes on to the script functions and the process-wide lists.
ScriptServices gServices;
// The services that were installed before ours, kept so that QdScriptStateFinalize can put them
// back.
QdScriptServices *gPreviousServices = nullptr;

}  // namespace

// Each object is made only when its pointer is null, so after a failed name a later call picks up
// where this one stopped. A repeated call keeps the lists and results but sets gErrorLock and
// gReturnKind back to their starting values.
bool QdScriptStateInitialize() {
  if (gParseErrors == nullptr) gParseErrors = new QdScriptErrorList;
  if (gExecErrors == nullptr) gExecErrors = new QdScriptErrorList;
  gErrorLock = 0;
  if (gResult == nullptr) {
    QdNameRef name = QdNAME("Qdresult");
    // Returning here leaves the error lists in place but the services not yet installed, so the
    // object model keeps its previous ones.
    if (name == nullptr) return false;
    gResult = new QdVariable(name);
  }
  if (gUrlResult == nullptr) {
    QdNameRef name = QdNAME("Qdurlresult");
    if (name == nullptr) return false;
    gUrlResult = new QdVariable(name);
  }
  gReturnKind = kQdReturnKindPlain;
  QdChunkInstall();
  QdDebugInitialize();
  // Without this test a second call would save gServices as its own predecessor, and finalizing
  // would then restore the very object it means to remove.
  if (gScriptServices != &gServices) {
    gPreviousServices = gScriptServices;
    gScriptServices = &gServices;
  }
  return true;
}

// Takes things down from the users to the used: the debugger and the services go first, then the
// globals and results, and the error lists last, since addExecError writes to them.
void QdScriptStateFinalize() {
  QdDebugFinalize();
  // Restores the earlier services only while ours are still installed; a replacement made since
  // then stays.
  if (gScriptServices == &gServices) gScriptServices = gPreviousServices;
  QdVariableDestroyGlobals();
  delete gResult;
  // The pointers are cleared because QdScriptStateInitialize makes only what is null; a stale one
  // would be taken for a live object after a restart.
  gResult = nullptr;
  delete gUrlResult;
  gUrlResult = nullptr;
  delete gParseErrors;
  delete gExecErrors;
  gParseErrors = gExecErrors = nullptr;
}
