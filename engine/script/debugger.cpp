// The debugger state and hooks: suspending a context while a debugger message runs, the trace
// and breakpoint checks before statements, error reports, watched variables, and the text
// forms of both tables.
#include "engine/script/debugger.h"

#include "engine/object/object.h"
#include "engine/script/chunk.h"
#include "engine/script/eval_calls.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler.h"
#include "engine/script/run_time_text.h"
#include "engine/script/script_error_list.h"
#include "engine/script/variable.h"

// Sends debugger messages to the object of a script context and holds the run until the debugger
// answers. Break, trace and error reports go through QdDebugInterrupt, which builds the
// parameters, and runDebuggerMessage, which sends them and waits on gDebugWaitHook. The globals
// below carry the answer: gTraceReturn ends the wait, then gTraceAbort and gTraceStack decide
// whether the run aborts, traces on or just continues. Watches depend on gVariableObserver, so
// QdDebugInitialize has to run before a watch has any effect, and QdDebugFinalize hands the
// observer back.
bool gTraceMode = false;
QdObjectHandle gTraceStack;
bool gTraceReturn = true;
bool gTraceAbort = false;
// A context count at which tracing speaks again: with 2 here, statements met while
// gDebugContextCount is 3 send no trace message, and the first one met at 2 does and resets this
// to kQdTraceUntilNone.
uint32_t gTraceUntil = kQdTraceUntilNone;
uint16_t gTraceDelay = 500;
bool gMessageMessages = false;
bool gTraceErrorActive = false;
QdObjectHandle gTraceDoneObject;
uint16_t gDebugContextIndex = kQdDebugContextNone;
std::vector<QdBreakpoint> gBreakpoints;
// The size of gBreakpoints, counting entries blanked by QdDebugClearBreakpoints for a single
// object.
uint16_t gBreakpointCount = 0;
std::vector<QdWatchedVariable> gWatchedVariables;
// Called repeatedly while a debugger message waits; true keeps waiting. When null, the run goes on
// as soon as the message returns.
bool (*gDebugWaitHook)() = nullptr;

namespace {

constexpr uint16_t kErrorObjectHint = 353;
// The largest table size that still fits the uint16_t gBreakpointCount.
constexpr size_t kTableLimit = 65535;

// The observer found at initialization. ObserveVariable passes stores on to it, and it is put back
// when no watch is left.
QdVariableObserver sPreviousObserver = nullptr;
// Whether the debugger is set up to watch variables; it observes stores only while a watch
// exists, so a script without watches pays no call per store.
bool sObserving = false;

void ObserveVariable(QdExecContext &ctx, QdVariable *variable, bool watches);

// Has to follow a change between an empty and a filled watch table. Before QdDebugInitialize it
// does nothing, so watches may be set earlier and take effect then.
void UpdateObserver() {
  if (sObserving) gVariableObserver = gWatchedVariables.empty() ? sPreviousObserver : ObserveVariable;
}
// Set while "updateVariable" runs, so a debugger that changes a watched variable is not told
// again from inside its own handler.
bool sUpdating = false;
// Set once a failure was offered and not run again, so the blocks it unwinds through do not
// offer it a second time; the next statement clears it.
bool sErrorOffered = false;

QdNameRef HandlerNameOf(const QdExecContext &ctx) {
  return ctx.getHandler() != nullptr ? ctx.getHandler()->getName() : kQdEmptyName;
}

// The object whose script holds the running handler: the behaviour when it runs through one.
QdObject *ScriptObjectOf(const QdExecContext &ctx) {
  if (ctx.getParentScript() != nullptr && gStackServices != nullptr) {
    QdObject *behavior = gStackServices->getBehaviorObject(ctx.getParentScript());
    if (behavior != nullptr) return behavior;
  }
  return ctx.getObject();
}

// x_tail addresses the null link at the end of the list, so the same code serves an empty list and
// a filled one. The caller owns the list and frees it with QdParameterListDelete.
void Append(QdParameter **&x_tail, QdValueRef value) {
  *x_tail = new QdParameter;
  (*x_tail)->setValue(value);
  x_tail = &(*x_tail)->next;
}

void AppendNumber(QdParameter **&x_tail, uint32_t number) {
  *x_tail = new QdParameter;
  (*x_tail)->setNumber(number);
  x_tail = &(*x_tail)->next;
}

// Keeps the result variable aside and puts a fresh one named "Qddebugresult" in its place.
class DebugResult {
 public:
  DebugResult() : saved_(gResult), savedKind_(gReturnKind) {
    QdNameRef name = QdNAME("Qddebugresult");
    // Without a name there is no fresh variable, and the message then runs on the current gResult.
    if (name != nullptr) {
      fresh_ = new QdVariable(name);
      gResult = fresh_;
    }
  }
  ~DebugResult() {
    // gResult is pointed back before the fresh variable is deleted, so it never refers to freed
    // memory.
    gResult = saved_;
    gReturnKind = savedKind_;
    delete fresh_;
  }
  DebugResult(const DebugResult &) = delete;
  DebugResult &operator=(const DebugResult &) = delete;

 private:
  QdVariable *saved_;
  QdVariable *fresh_ = nullptr;
  int32_t savedKind_;
};

// Splits at the first comma; with `quotes` a double quote toggles quoting first. False when
// there is no comma.
bool SplitAtComma(QdStringRef text, bool quotes, QdStringRef *r_head, QdStringRef *r_rest) {
  // With quotes, the text `button "a,b",12,x` splits into `button "a,b"` and `12,x`; without them
  // the head would end at `button "a`. A comma at the very end gives an empty rest, not a failure.
  uint32_t length = QdStringGetLength(text);
  bool quoted = false;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (quotes && c == '"') quoted = !quoted;
    if (c != ',' || quoted) continue;
    return QdStringCopySubstring(text, QdRangeMake(0, i), r_head) &&
           QdStringCopySubstring(text, QdRangeMake(i + 1, length - i - 1), r_rest);
  }
  return false;
}

// The lines of the text split at line feeds.
bool ForEachLine(QdStringRef text, bool (*each)(QdExecContext &, QdStringRef),
                 QdExecContext &ctx) {
  // Empty lines are skipped: "a\n\nb" calls `each` for "a" and "b" only. A false from `each` stops
  // the reading, and the lines already handled keep their effect.
  uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  while (start <= length) {
    uint32_t end = start;
    while (end < length && QdStringGetCharAtIndex(text, end) != '\n') ++end;
    if (end > start) {
      QdAutoRef<QdStringRef> line;
      if (!QdStringCopySubstring(text, QdRangeMake(start, end - start), &line)) return false;
      if (!each(ctx, line)) return false;
    }
    start = end + 1;
  }
  return true;
}

// One breakpoint line; false stops reading (the table cannot grow).
bool AddBreakpointLine(QdExecContext &ctx, QdStringRef line) {
  // The form is object,line[,info]. A line that is malformed or names no object is passed over
  // with true, so the lines after it are still read.
  QdAutoRef<QdStringRef> reference, rest, number, info;
  if (!SplitAtComma(line, true, &reference, &rest)) return true;
  // Only the first comma of the rest splits, so the info may hold commas itself. With no second
  // comma the whole rest is the line number.
  if (!SplitAtComma(rest, false, &number, &info)) {
    number = QdAutoRef<QdStringRef>::Retained(rest);
    info = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  }
  QdObject *object = QdExecEvalObjectFromString(ctx, reference);
  // Zero and negative numbers are refused; a line of 0 marks a blanked entry.
  int32_t line_number = 0;
  if (object == nullptr || !QdStringToIntegerPrefix(number, &line_number) || line_number <= 0)
    return true;
  if (gBreakpoints.size() >= kTableLimit) return false;
  QdBreakpoint entry;
  entry.object = object;
  entry.line = static_cast<uint32_t>(line_number);
  entry.info = QdAutoRef<QdStringRef>::Retained(info);
  gBreakpoints.push_back(std::move(entry));
  gBreakpointCount = static_cast<uint16_t>(gBreakpoints.size());
  return true;
}

bool MakeName(QdStringRef text, QdAutoRef<QdNameRef> &r_name) {
  QdNameRef name;
  if (!QdNameCreate(text, &name)) return false;
  r_name = QdAutoRef<QdNameRef>(name);
  return true;
}

bool AddWatchLine(QdExecContext &ctx, QdStringRef line) {
  // The form is object,handler,variable,condition and all three commas are required, though the
  // condition may be empty. Commas after the third belong to the condition.
  QdAutoRef<QdStringRef> reference, rest, handler, rest2, variable, condition;
  if (!SplitAtComma(line, false, &reference, &rest) ||
      !SplitAtComma(rest, false, &handler, &rest2) ||
      !SplitAtComma(rest2, false, &variable, &condition))
    return true;
  QdObject *object = nullptr;
  // An empty object is allowed only with an empty handler: ",,total," watches the global variable
  // total, while ",mouseUp,total," is passed over.
  if (QdStringGetLength(reference) != 0) {
    object = QdExecEvalObjectFromString(ctx, reference);
    if (object == nullptr) return true;
  } else if (QdStringGetLength(handler) != 0) {
    return true;
  }
  if (gWatchedVariables.size() >= kTableLimit) return false;
  QdWatchedVariable entry;
  entry.object = object;
  if (!MakeName(handler, entry.handlerName) || !MakeName(variable, entry.variableName))
    return false;
  entry.condition = QdAutoRef<QdStringRef>::Retained(condition);
  gWatchedVariables.push_back(std::move(entry));
  UpdateObserver();
  return true;
}

bool AppendLongId(QdStringRef text, QdObject *object) {
  QdAutoRef<QdStringRef> id;
  return object->getLongId(0, &id) && QdStringAppend(text, id);
}

// The first watch that applies to the changed variable, or null.
const QdWatchedVariable *WatchOf(QdExecContext &ctx, QdVariable *variable) {
  for (const QdWatchedVariable &watch : gWatchedVariables) {
    QdObject *object = watch.object.get();
    // A watch without an object or without a handler name is not limited by that part; names are
    // compared without regard to case.
    if (object != nullptr && object != ctx.getObject()) continue;
    bool names_handler = !QdNameIsEmpty(watch.handlerName);
    if (names_handler && (ctx.getHandler() == nullptr ||
                          !QdNameIsEqualToCaseless(watch.handlerName, ctx.getHandler()->getName())))
      continue;
    if (!QdNameIsEqualToCaseless(watch.variableName, variable->getName())) continue;
    // A watch limited by neither object nor handler applies to globals only, so a local of the
    // same name does not trigger it.
    if (object != nullptr || names_handler || variable->isGlobal) return &watch;
  }
  return nullptr;
}

void ObserveVariable(QdExecContext &ctx, QdVariable *variable, bool watches) {
  // The earlier observer hears of every store first, including those that no watch concerns.
  if (sPreviousObserver != nullptr) sPreviousObserver(ctx, variable, watches);
  if (!watches || sUpdating || gWatchedVariables.empty()) return;
  // Only the first matching watch counts: if its condition does not hold, later watches on the
  // same variable are not tried.
  const QdWatchedVariable *watch = WatchOf(ctx, variable);
  if (watch == nullptr) return;
  // The condition is evaluated in a copy of the context with the error lock raised, so a failure
  // does not mark the running script as failed. A condition that fails, or is no boolean, counts
  // as false and sends nothing.
  if (QdStringGetLength(watch->condition) != 0) {
    QdExecContext test(ctx);
    QdAutoRef<QdValueRef> value;
    ++gErrorLock;
    QdExecEvalStringAsValue(test, watch->condition, &value);
    --gErrorLock;
    bool truth = false;
    if (test.hasError() || !QdExecConvertToBool(test, value, &truth) || !truth) return;
  }
  // The name and value are retained because the handler of the message can change the variable
  // while they are still in use.
  QdAutoRef<QdNameRef> name = QdAutoRef<QdNameRef>::Retained(variable->getName());
  QdAutoRef<QdValueRef> value = QdAutoRef<QdValueRef>::Retained(variable->getValueRef());
  sUpdating = true;
  ctx.sendUpdateVariableExecValue(value, name);
  sUpdating = false;
}

}  // namespace

bool QdDebugOfferError(QdExecContext &ctx, uint16_t line, uint16_t column, uint16_t code) {
  // Errors inside a try, or with error dialogs locked, are not offered to the debugger. False
  // means that the failure stands; true asks the caller to run the failed step again.
  if (!QdDebugModeActive() || gTryDepth > 0 || gLockErrorDialogs || sErrorOffered) return false;
  // The failed step runs again when the debugger left tracing on, as stepping does.
  if (ctx.debugError(line, column, code) && gTraceMode) return true;
  sErrorOffered = true;
  return false;
}

void QdExecContext::runDebuggerMessage(QdNameRef message, QdParameter *parameters) {
  QdObject *object = object_;
  if (object == nullptr) return;
  // Put back at the end, so an abort raised while the debugger's own scripts ran does not stop the
  // suspended script. Only gTraceAbort turns it on.
  bool saved_abort = QdExecAbortPending();
  // Tracing is off before the message is sent; otherwise the statements of the debugger's own
  // handlers would be traced too.
  gTraceMode = false;
  DebugResult result;
  bool saved_checking = gEngineSettings.recursionChecking;
  gEngineSettings.recursionChecking = false;
  gTraceReturn = false;
  gTraceAbort = false;
  // A handle, since the message or the wait may delete the object; the raw pointer is used
  // afterwards only once this is known to be valid.
  QdObjectHandle held(object);
  // Noted before the message so that only the loss of a trace stack ends the wait, not the lack of
  // one from the start.
  const bool had_trace_stack = gTraceStack.isValid();
  QdExecStatus status = object->message(message, parameters);
  gEngineSettings.recursionChecking = saved_checking;
  if (status == kQdExecStatusNormal) {
    // The wait also ends when the engine quits (the hook answers false) or when the object the
    // debugger was given, or the trace stack it named, has died: nothing could let it go on.
    while (!gTraceReturn && held.isValid() && (!had_trace_stack || gTraceStack.isValid()) &&
           gDebugWaitHook != nullptr && gDebugWaitHook()) {
    }
    // An object already noted is kept, so after several interruptions the first still living one
    // is told when control returns.
    if (!gTraceDoneObject.isValid() && held.isValid()) gTraceDoneObject = object;
    // Abort wins over tracing: with both requested, trace mode stays off.
    if (gTraceAbort) {
      gTraceAbort = false;
      saved_abort = true;
    } else if (gTraceStack.isValid()) {
      gTraceMode = true;
    }
  }
  QdExecSetAbortPending(saved_abort);
}

void QdDebugControlReturned() {
  // The handle is emptied before the message goes out, so a nested call from its handler finds
  // nothing to send.
  QdObject *object = gTraceDoneObject.get();
  gTraceDoneObject.reset();
  if (object == nullptr) return;
  QdExecContext ctx(object, nullptr, nullptr);
  ctx.sendTraceDone();
}

void QdDebugInterrupt(QdExecContext &ctx, QdNameRef message, uint16_t line, uint16_t column,
                      uint16_t code, QdStringRef info) {
  ctx.setLineAndColumn(line, column);
  QdExecContextPushed pushed(ctx);
  QdParameter *first = nullptr;
  QdParameter **tail = &first;
  // The parameters are the handler name, line and column, then the error text when there is a
  // code, or else the info when it is not empty.
  Append(tail, QdNameGetString(HandlerNameOf(ctx)));
  AppendNumber(tail, line);
  AppendNumber(tail, column);
  if (code != 0) {
    // The error and a hint with the object's long id are added before the list is copied, so the
    // text tells where the error arose. The list is cleared after the message, once its text has
    // been delivered.
    gExecErrors->addAt(code, line, column);
    QdAutoRef<QdStringRef> id;
    if (ctx.getObject() != nullptr && ctx.getObject()->getLongId(0, &id))
      gExecErrors->add(kErrorObjectHint, line, column, id);
    QdAutoRef<QdStringRef> errors;
    if (gExecErrors->copyText(&errors)) Append(tail, errors);
  } else if (info != nullptr && QdStringGetLength(info) != 0) {
    Append(tail, info);
  }
  ctx.runDebuggerMessage(message, first);
  QdParameterListDelete(first);
  if (code != 0) gExecErrors->clear();
}

void QdExecContext::debugBreak(uint16_t line, uint16_t column) {
  QdDebugInterrupt(*this, gNameTraceBreak, line, column, 0, nullptr);
}

void QdExecContext::debugTrace(uint16_t line, uint16_t column) {
  sErrorOffered = false;
  // A handler with the name in gNameMessage sends neither trace nor breakpoint messages.
  if (handler_ != nullptr && QdNameIsEqualToCaseless(handler_->getName(), gNameMessage)) return;
  // A traced statement returns before the breakpoints are checked, so one that is also a
  // breakpoint stops the run once, not twice.
  if (gTraceMode && (gTraceUntil == kQdTraceUntilNone || gTraceUntil == gDebugContextCount)) {
    gTraceUntil = kQdTraceUntilNone;
    QdDebugInterrupt(*this, gNameTrace, line, column, 0, nullptr);
    return;
  }
  QdObject *owner = ScriptObjectOf(*this);
  // By index and with copies: the debugger may replace the table while a message runs.
  for (size_t i = 0; i < gBreakpoints.size(); ++i) {
    if (gBreakpoints[i].line != line || !gBreakpoints[i].object.refersTo(owner)) continue;
    QdAutoRef<QdStringRef> info = gBreakpoints[i].info;
    QdDebugInterrupt(*this, gNameTraceBreak, line, column, 0, info);
  }
}

// An error raised while another is being reported returns false at once, which keeps a failing
// debugger handler from reporting itself without end.
bool QdExecContext::debugError(uint16_t line, uint16_t column, uint16_t code) {
  if (gTraceErrorActive) return false;
  gTraceErrorActive = true;
  // The error lock is not left raised after the report: later errors of the run must still
  // reach the error lists.
  QdDebugInterrupt(*this, gNameTraceError, line, column, code, nullptr);
  gTraceErrorActive = false;
  return true;
}

void QdExecContext::sendTraceDone() {
  if (object_ == nullptr) return;
  object_->message(gNameTraceDone, nullptr);
}

void QdExecContext::sendUpdateVariableExecValue(QdValueRef value, QdNameRef name) {
  QdExecContextPushed pushed(*this);
  QdParameter *first = nullptr;
  QdParameter **tail = &first;
  // The order is line, variable name, new value; a null value is sent as empty text.
  AppendNumber(tail, line_);
  Append(tail, QdNameGetString(name));
  Append(tail, value != nullptr ? value : kQdEmptyString);
  if (object_ != nullptr) object_->message(QdNAME("updateVariable"), first);
  QdParameterListDelete(first);
}

void QdDebugSetBreakpoints(QdExecContext &ctx, QdStringRef text) {
  // The old table goes first, so the text replaces all breakpoints and an empty text removes them.
  QdDebugClearBreakpoints(nullptr);
  ForEachLine(text, AddBreakpointLine, ctx);
}

bool QdDebugGetBreakpoints(QdStringRef *r_text) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateMutable(0, &text)) return false;
  bool first = true;
  for (const QdBreakpoint &entry : gBreakpoints) {
    QdObject *object = entry.object.get();
    // Blanked entries and those whose object has died are left out. `first` is cleared only after
    // an entry is written, so skipped ones leave no blank line.
    if (object == nullptr || entry.line == 0) continue;
    if ((!first && !QdStringAppendChar(text, '\n')) || !AppendLongId(text, object) ||
        !QdStringAppendFormat(text, ",%d", static_cast<int>(entry.line)))
      return false;
    if (entry.info.get() != nullptr && QdStringGetLength(entry.info) != 0 &&
        (!QdStringAppendChar(text, ',') || !QdStringAppend(text, entry.info)))
      return false;
    first = false;
  }
  *r_text = text.take();
  return true;
}

void QdDebugClearBreakpoints(QdObject *object) {
  if (object == nullptr) {
    gBreakpoints.clear();
    gBreakpoints.shrink_to_fit();
    gBreakpointCount = 0;
    return;
  }
  // Entries are blanked in place, not erased, so the indexes debugTrace may be looping over stay
  // valid. Entries whose object has died are blanked along with those of the given object.
  for (QdBreakpoint &entry : gBreakpoints) {
    if (entry.object.isValid() && !entry.object.refersTo(object)) continue;
    entry.object.reset();
    entry.line = 0;
    entry.info = QdAutoRef<QdStringRef>();
  }
}

void QdDebugSetWatchedVariables(QdExecContext &ctx, QdStringRef text) {
  QdDebugClearWatchedVariables();
  ForEachLine(text, AddWatchLine, ctx);
}

bool QdDebugGetWatchedVariables(QdStringRef *r_text) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateMutable(0, &text)) return false;
  bool first = true;
  for (const QdWatchedVariable &entry : gWatchedVariables) {
    QdObject *object = entry.object.get();
    // An entry without an object starts with its comma, as in ",,total,", which AddWatchLine reads
    // back as an empty object.
    if ((!first && !QdStringAppendChar(text, '\n')) ||
        (object != nullptr && !AppendLongId(text, object)) ||
        !QdStringAppendFormat(text, ",%@,%@,%@", QdNameGetString(entry.handlerName),
                              QdNameGetString(entry.variableName),
                              static_cast<QdStringRef>(entry.condition)))
      return false;
    first = false;
  }
  *r_text = text.take();
  return true;
}

void QdDebugClearWatchedVariables() {
  gWatchedVariables.clear();
  gWatchedVariables.shrink_to_fit();
  // With the table empty, this puts the earlier observer back, so stores no longer pass through
  // ObserveVariable.
  UpdateObserver();
}

// `evaluated` tells whether the condition gave a value, `truth` what it was. Kind 2 passes on
// false, kind 3 on any value, and kind 4 only when evaluation failed.
void QdExecDebuggingAssert(QdExecContext &ctx, uint32_t kind, bool evaluated, bool truth) {
  bool passed = false;
  switch (kind) {
    case 0:
    case 1:
    case 2:
      // These kinds need a value, so a failed evaluation is a script error here and sends no
      // assertError.
      if (!evaluated) {
        ctx.setStatus(kQdExecStatusError);
        return;
      }
      passed = kind == 2 ? !truth : truth;
      break;
    case 3:
      passed = evaluated;
      break;
    case 4:
      passed = !evaluated;
      break;
    default:
      break;
  }
  if (passed) return;
  // A failed evaluation may have left errors in the list; the failed assertion is reported by
  // message instead.
  gExecErrors->clear();
  QdObject *object = ctx.getObject();
  if (object == nullptr) return;
  QdAutoRef<QdStringRef> id;
  if (!object->getLongId(0, &id)) id = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  QdParameter *first = new QdParameter;
  first->setValue(QdNameGetString(ctx.getHandler() != nullptr ? ctx.getHandler()->getName()
                                                              : kQdEmptyName));
  first->next = new QdParameter;
  first->next->setNumber(ctx.getLine());
  first->next->next = new QdParameter;
  first->next->next->setNumber(ctx.getColumn());
  first->next->next->next = new QdParameter;
  first->next->next->next->setValue(id);
  object->message(QdNAME("assertError"), first);
  QdParameterListDelete(first);
  // The script goes on after a failed assertion, whatever the handler of assertError did to the
  // status.
  ctx.setStatus(kQdExecStatusNormal);
}

void QdExecDebuggingBreakpoint(QdExecContext &ctx, uint16_t line, uint16_t column) {
  ctx.debugBreak(line, column);
}

void QdExecDebuggingDebugDo(QdExecContext &ctx, QdStringRef script, uint16_t line,
                            uint16_t column) {
  ctx.setLineAndColumn(line, column);
  QdExecContextPushed pushed(ctx);
  // An index past the end selects the last context: with 3 contexts, index 7 becomes 2. The change
  // is stored and holds for later calls.
  if (gDebugContextIndex >= gDebugContextCount)
    gDebugContextIndex = static_cast<uint16_t>(gDebugContextCount - 1);
  QdExecContext &selected = *gDebugContexts[gDebugContextIndex];
  QdExecDoScript(selected, script, line, column);
  // A failure or early exit of the debug script is dropped here, so it does not alter how the
  // selected context goes on.
  selected.setStatus(kQdExecStatusNormal);
}

QdObject *QdExecEvalObjectFromString(QdExecContext &ctx, QdStringRef text) {
  QdScriptPoint point;
  point.initFromContextAndString(ctx, text);
  point.setHandler(ctx.getHandler());
  // The lookup runs in a copy of the context, so its failures leave the caller's status alone. The
  // result is null when the text does not parse, names no object or finds none; the caller does
  // not own it.
  QdChunk chunk(false);
  QdExecContext copy(ctx);
  QdObjectPtr found;
  // The text is data: its parse and lookup failures only mean it names no object.
  ++gErrorLock;
  bool named = chunk.parse(point, false) == kQdParseStatusNormal && chunk.namesObject() &&
               chunk.getObject(copy, found);
  --gErrorLock;
  return named ? found.object : nullptr;
}

void QdDebugInitialize() {
  // A second call must not save the observer again: it could then store ObserveVariable as its own
  // predecessor, and each store would recurse without end.
  if (!sObserving) {
    sPreviousObserver = gVariableObserver;
    sObserving = true;
  }
  UpdateObserver();
}

void QdDebugFinalize() {
  QdDebugClearBreakpoints(nullptr);
  QdDebugClearWatchedVariables();
  gTraceStack.reset();
  gTraceDoneObject.reset();
  gTraceMode = false;
  gTraceReturn = true;
  gTraceAbort = false;
  gTraceUntil = kQdTraceUntilNone;
  gTraceDelay = 500;
  gMessageMessages = false;
  gTraceErrorActive = false;
  gDebugContextIndex = kQdDebugContextNone;
  // The observer is restored before sObserving is cleared, and a later QdDebugInitialize saves
  // whichever observer is set at that time.
  if (sObserving) gVariableObserver = sPreviousObserver;
  sObserving = false;
  sPreviousObserver = nullptr;
}
