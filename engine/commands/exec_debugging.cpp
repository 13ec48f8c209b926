// Workers of the debugging global properties, installed into the global property table.
#include "engine/commands/exec_debugging.h"

#include <utility>

#include "engine/object/object.h"
#include "engine/properties/properties.h"

namespace {

// Implements the getters and setters of the debugging properties over the script core's state and
// installs them as rows of the global property table. Each worker gets an untyped pointer and
// reads or writes through it as the type its property carries: a string reference, a bool or a
// 32-bit number. String getters hand the caller a reference of its own, so shared strings are
// retained first. The contexts are the first gDebugContextCount entries of gDebugContexts, and
// gDebugContextIndex marks the selected one, counted from 0.
void StoreString(QdStringRef text, void *r_value) {
  *(QdStringRef *)r_value = text;
}

void StoreEmpty(void *r_value) {
  StoreString(static_cast<QdStringRef>(QdValueRetain(kQdEmptyString)), r_value);
}

void GetLogMessage(QdExecContext *, void *, void *r_value) {
  StoreString(static_cast<QdStringRef>(QdValueRetain(QdNameGetString(gLogMessage))), r_value);
}

// The new name is made and stored before the old one is released; when it cannot be made, the old
// message stays.
void SetLogMessage(QdExecContext *ctx, void *, const void *value) {
  QdNameRef name = nullptr;
  if (!QdNameCreate(*(const QdStringRef *)value, &name)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdValueRelease(std::exchange(gLogMessage, name));
}

// The flag's address is a template argument, so one body serves several properties and each
// instance is a plain function the table can point to.
template <bool *kFlag>
void GetFlag(QdExecContext *, void *, void *r_value) {
  *(bool *)r_value = *kFlag;
}
template <bool *kFlag>
void SetFlag(QdExecContext *, void *, const void *value) {
  *kFlag = *(const bool *)value;
}

void GetTraceDelay(QdExecContext *, void *, void *r_value) {
  *(uint32_t *)r_value = gTraceDelay;
}
void SetTraceDelay(QdExecContext *, void *, const void *value) {
  gTraceDelay = static_cast<uint16_t>(*(const uint32_t *)value);
}
void GetTraceUntil(QdExecContext *, void *, void *r_value) {
  *(uint32_t *)r_value = gTraceUntil;
}
void SetTraceUntil(QdExecContext *, void *, const void *value) {
  gTraceUntil = *(const uint32_t *)value;
}

// A value is written on every path, also on error, so the caller never reads an unset reference.
void GetTraceStack(QdExecContext *ctx, void *, void *r_value) {
  QdObject *stack = gTraceStack.get();
  QdAutoRef<QdStringRef> name;
  if (stack == nullptr) {
    StoreEmpty(r_value);
  } else if (stack->getShortName(&name)) {
    StoreString(name.take(), r_value);
  } else {
    ctx->setStatus(kQdExecStatusError);
    StoreEmpty(r_value);
  }
}

void SetTraceStack(QdExecContext *ctx, void *, const void *value) {
  QdStringRef name = *(const QdStringRef *)value;
  // Empty text means no trace stack, not a stack with an empty name.
  if (QdStringGetLength(name) == 0) {
    gTraceStack.reset();
    return;
  }
  QdObject *found = nullptr;
  QdAutoRef<QdNameRef> key;
  QdNameRef made;
  if (QdNameCreate(name, &made)) {
    key = QdAutoRef<QdNameRef>(made);
    QdChunkSelector selector;
    selector.kind = QdChunkSelector::kName;
    selector.name = key;
    QdObjectPtr from, stack;
    // The search starts from the default stack, on a copy of the context and with gErrorLock
    // raised; a miss is reported below, on the caller's context.
    QdExecContext copy(*ctx);
    ++gErrorLock;
    if (gChunkObjectLookup != nullptr && gChunkObjectLookup->findDefaultStack(copy, from) &&
        gChunkObjectLookup->findStack(copy, from, selector, false, stack))
      found = stack.object;
    --gErrorLock;
  }
  if (found == nullptr) {
    // The trace stack set before stays when the name finds nothing.
    ctx->throwError(kQdExecErrorNoTraceStack);
    return;
  }
  gTraceStack = found;
}

void GetBreakpoints(QdExecContext *, void *, void *r_value) {
  QdStringRef text = nullptr;
  if (QdDebugGetBreakpoints(&text)) {
    StoreString(text, r_value);
  } else {
    StoreEmpty(r_value);
  }
}
void SetBreakpoints(QdExecContext *ctx, void *, const void *value) {
  QdDebugSetBreakpoints(*ctx, *(const QdStringRef *)value);
}
void GetWatchedVariables(QdExecContext *, void *, void *r_value) {
  QdStringRef text = nullptr;
  if (QdDebugGetWatchedVariables(&text)) {
    StoreString(text, r_value);
  } else {
    StoreEmpty(r_value);
  }
}
void SetWatchedVariables(QdExecContext *ctx, void *, const void *value) {
  QdDebugSetWatchedVariables(*ctx, *(const QdStringRef *)value);
}

// "long id,handler,line", with ",behaviour long id" when asked for and the handler runs in
// one.
bool AppendContextLine(QdStringRef text, QdExecContext &ctx, bool with_behavior) {
  QdAutoRef<QdStringRef> id;
  // A missing object or handler does not fail the line: an empty text stands in for it, and both
  // commas are written all the same.
  if (ctx.getObject() != nullptr && !ctx.getObject()->getLongId(0, &id)) return false;
  QdNameRef handler = ctx.getHandler() != nullptr ? ctx.getHandler()->getName() : kQdEmptyName;
  if (!QdStringAppendFormat(text, "%@,%@,%d",
                            id.get() != nullptr ? static_cast<QdStringRef>(id) : kQdEmptyString,
                            QdNameGetString(handler), static_cast<int>(ctx.getLine())))
    return false;
  // A context without a parent script is complete without the behaviour part, which counts as
  // success.
  if (!with_behavior || ctx.getParentScript() == nullptr || gStackServices == nullptr)
    return true;
  QdObject *behavior = gStackServices->getBehaviorObject(ctx.getParentScript());
  QdAutoRef<QdStringRef> behavior_id;
  if (behavior == nullptr) return true;
  return behavior->getLongId(0, &behavior_id) && QdStringAppendChar(text, ',') &&
         QdStringAppend(text, behavior_id);
}

void GetDebugContext(QdExecContext *, void *, void *r_value) {
  QdAutoRef<QdStringRef> text;
  // The index must be checked before the table is read with it; when it lies past the listed
  // contexts, the value is empty.
  if (gDebugContextIndex >= gDebugContextCount || !QdStringCreateMutable(0, &text) ||
      !AppendContextLine(text, *gDebugContexts[gDebugContextIndex], false)) {
    StoreEmpty(r_value);
    return;
  }
  StoreString(text.take(), r_value);
}

// Takes either a number or an object with a line, told apart by the presence of a comma. "3"
// selects entry 2 of the table; "0", a number above the count or text without a number selects
// none.
void SetDebugContext(QdExecContext *ctx, void *, const void *value) {
  QdStringRef text = *(const QdStringRef *)value;
  uint32_t comma;
  if (!QdStringLastIndexOfChar(text, ',', QdStringGetLength(text), 0, &comma)) {
    int32_t n;
    bool read = QdStringToIntegerPrefix(text, &n);
    gDebugContextIndex = read && n >= 1 && n <= gDebugContextCount
                             ? static_cast<uint16_t>(n - 1)
                             : kQdDebugContextNone;
    return;
  }
  QdAutoRef<QdStringRef> reference, number;
  int32_t line;
  if (!QdStringCopySubstring(text, QdRangeMake(0, comma), &reference) ||
      !QdStringCopySubstring(text, QdRangeMake(comma + 1, QdStringGetLength(text) - comma - 1),
                             &number) ||
      !QdStringToIntegerPrefix(number, &line)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdObject *object = QdExecEvalObjectFromString(*ctx, reference);
  if (object == nullptr) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // The lowest matching entry wins; when none matches, the selection stays as it was.
  for (uint16_t i = 0; i < gDebugContextCount; ++i) {
    if (gDebugContexts[i]->getObject() == object && gDebugContexts[i]->getLine() == line) {
      gDebugContextIndex = i;
      return;
    }
  }
}

void GetExecutionContexts(QdExecContext *ctx, void *, void *r_value) {
  QdExecContextPushed pushed(*ctx);
  QdAutoRef<QdStringRef> text;
  bool built = QdStringCreateMutable(0, &text);
  // Line feeds separate the lines and do not end them, so two contexts give one feed. A failure
  // stops the loop and the partial list is dropped.
  for (uint16_t i = 0; built && i < gDebugContextCount; ++i)
    built = (i == 0 || QdStringAppendChar(text, '\n')) &&
            AppendContextLine(text, *gDebugContexts[i], true);
  if (!built) {
    StoreEmpty(r_value);
    return;
  }
  StoreString(text.take(), r_value);
}

}  // namespace

// Held for the engine's life; it starts as the interned "log".
QdNameRef gLogMessage = nullptr;

void QdExecDebuggingInitialize() {
  // The interned name is retained because gLogMessage owns a reference, which a later change
  // releases.
  QdValueRelease(std::exchange(gLogMessage, static_cast<QdNameRef>(QdValueRetain(QdNAME("log")))));
  const QdGlobalPropertyWorkers rows[] = {
      {kQdPropertyIdTraceabort, GetFlag<&gTraceAbort>, SetFlag<&gTraceAbort>},
      {kQdPropertyIdTracereturn, GetFlag<&gTraceReturn>, SetFlag<&gTraceReturn>},
      {kQdPropertyIdMessagemessages, GetFlag<&gMessageMessages>, SetFlag<&gMessageMessages>},
      {kQdPropertyIdTracedelay, GetTraceDelay, SetTraceDelay},
      {kQdPropertyIdTraceuntil, GetTraceUntil, SetTraceUntil},
      {kQdPropertyIdTracestack, GetTraceStack, SetTraceStack},
      {kQdPropertyIdBreakpoints, GetBreakpoints, SetBreakpoints},
      {kQdPropertyIdWatchedvariables, GetWatchedVariables, SetWatchedVariables},
      {kQdPropertyIdDebugcontext, GetDebugContext, SetDebugContext},
      {kQdPropertyIdExecutioncontexts, GetExecutionContexts, nullptr},
      {kQdPropertyIdLogmessage, GetLogMessage, SetLogMessage},
  };
  QdGlobalPropertyInstallWorkers(rows);
}
