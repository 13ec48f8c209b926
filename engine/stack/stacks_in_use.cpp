// Starting and stopping to use stacks as libraries, and the list scripts read back.
#include "engine/stack/stacks_in_use.h"

#include <algorithm>

#include "engine/properties/properties.h"
#include "engine/stack/dispatch.h"

namespace {

// Keeps gStacksInUse, the list of library stacks, ordered from the earliest started to the latest.
// Starting and stopping both go through Forget first, which clears the stack's old entry before a
// new one is added or the release message is sent. The by-name variants resolve the name and then
// hand over to the variants that take a stack. Reading the list walks it backwards, so scripts see
// the latest start first.
enum : uint16_t {
  kExecErrorNoSuchStack = 568,
  kExecErrorLibraryScript = 845,
};

// Entries whose stack is gone are dropped in the same pass, so the list sheds dead handles at
// every start and stop.
void Forget(QdStack *stack) {
  std::erase_if(gStacksInUse, [&](const QdObjectHandle &each) {
    return each.refersTo(stack) || !each.isValid();
  });
}

// The stack the name finds from the running object's stack; error 568 when there is none.
QdStack *FindByName(QdExecContext &ctx, QdStringRef name) {
  QdAutoRef<QdNameRef> stackName;
  QdStack *found = nullptr;
  if (gDispatch != nullptr && QdNameCreate(name, &stackName)) {
    QdObject *from = ctx.getObject();
    QdObject *stack = from != nullptr ? from->getStack().get() : nullptr;
    // Substacks of the running object's own stack win over a stack of the same name elsewhere; the
    // dispatcher's wider search runs only when this finds nothing.
    if (stack != nullptr && stack->getChunkType() == kQdChunkTypeStack)
      found = static_cast<QdStack *>(stack)->findSubstackByName(stackName);
    if (found == nullptr) found = gDispatch->findStackByName(stackName, from);
  }
  if (found == nullptr) ctx.throwError(kExecErrorNoSuchStack, name);
  return found;
}

void GetStacksInUse(QdExecContext *ctx, void *reference, void *r_value) {
  QdExecEngineGetStacksinuse(*ctx, *static_cast<QdStringRef *>(r_value));
}

}  // namespace

void QdExecEngineStartUsingStack(QdExecContext &ctx, QdStack *stack) {
  Forget(stack);
  // Listed before the message goes out, so the stack is already in use while its handler runs, and
  // stays listed when that handler fails.
  gStacksInUse.push_back(stack);
  if (stack->message(QdNAME("libraryStack"), nullptr) == kQdExecStatusError)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineStartUsingStackByName(QdExecContext &ctx, QdStringRef name) {
  QdStack *stack = FindByName(ctx, name);
  if (stack == nullptr) return;
  // Compiled before the list is touched: a script that fails leaves the list and its order as they
  // were.
  if (!stack->parseScript(true, false)) {
    ctx.throwError(kExecErrorLibraryScript, name);
    return;
  }
  QdExecEngineStartUsingStack(ctx, stack);
}

void QdExecEngineStopUsingStack(QdExecContext &ctx, QdStack *stack) {
  QdObjectHandle handle(stack);
  Forget(stack);
  if (handle.isValid() && stack->message(QdNAME("releaseStack"), nullptr) == kQdExecStatusError)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineStopUsingStackByName(QdExecContext &ctx, QdStringRef name) {
  if (QdStack *stack = FindByName(ctx, name)) QdExecEngineStopUsingStack(ctx, stack);
}

void QdExecEngineGetStacksinuse(QdExecContext &ctx, QdStringRef &r_names) {
  r_names = nullptr;
  QdListRef list = nullptr;
  if (!QdListCreateWithDelimiterChar('\n', &list)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // With A, B and C started in turn and then A again, the list holds B, C, A and this yields A, C,
  // B. Counting from size down to 1 keeps the unsigned index from wrapping on an empty list.
  for (size_t i = gStacksInUse.size(); i > 0; --i) {
    QdObject *stack = gStacksInUse[i - 1].get();
    if (stack == nullptr) continue;
    QdAutoRef<QdStringRef> name;
    if (!stack->getShortName(&name) || !QdListAppend(list, name)) {
      // Only this early exit releases the list by hand; the final copy consumes it.
      QdValueRelease(list);
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  if (!QdListCopyAsStringAndRelease(list, &r_names)) ctx.setStatus(kQdExecStatusError);
}

void QdStacksInUseInstallProperty() {
  QdGlobalPropertyInstall(kQdPropertyIdStacksinuse, false, false, GetStacksInUse, nullptr, nullptr);
}
