// Reading the capsule's stacks into the dispatcher, running its start-up script and opening its
// main stack (see project_stacks.h). The dispatcher owns the stacks for the life of the engine.
#include "engine/installer/project_stacks.h"

#include "engine/app/app.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"

namespace {

// Reads a stack file image held in memory with `read`, which gets a stream over the bytes.
template <typename Read>
bool ReadImage(const uint8_t *bytes, uint64_t count, Read read) {
  if (gDispatch == nullptr) return false;
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  if (stream == nullptr) return false;
  const bool ok = read(stream);
  QdOsCloseFile(stream);
  return ok;
}

bool ReadMainStack(const uint8_t *bytes, uint64_t count, bool script_only) {
  return ReadImage(bytes, count, [script_only](QdFileHandle *stream) {
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message;
    const bool ok = script_only ? gDispatch->readMainScriptOnlyStack(stream, &stack, &message)
                                : gDispatch->readMainStack(stream, &stack, &message);
    if (!ok || stack == nullptr) return false;
    // The start-up script and everything after it run with the main stack as default stack.
    gDefaultStack = stack;
    gSavedDefaultStack = stack;
    return true;
  });
}

bool ReadAuxiliaryStack(const uint8_t *bytes, uint64_t count, bool script_only) {
  return ReadImage(bytes, count, [script_only](QdFileHandle *stream) {
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message;
    const QdIoStatus status =
        script_only ? gDispatch->readScriptOnlyStack(kQdEmptyString, stream, nullptr, &stack)
                    : gDispatch->readStack(kQdEmptyString, stream, nullptr, &stack, &message);
    if (status != kQdIoStatusNormal || stack == nullptr) {
      if (stack != nullptr) gDispatch->destroyStack(stack);
      return false;
    }
    gDispatch->addLoadedStack(kQdEmptyString, &stack);
    return stack != nullptr;
  });
}

bool RunStartupScript(QdStringRef script) {
  QdStack *stack = QdProjectGetMainStack();
  if (stack == nullptr) return false;
  return stack->doScript(script, nullptr, true) != kQdExecStatusError;
}

bool OpenMainStack() {
  QdStack *stack = QdProjectGetMainStack();
  if (stack == nullptr) return false;
  gSavedDefaultStack = stack;
  gDefaultStack = stack;
  // A startUp handler may delete the stack; the handle tells.
  QdObjectHandle main(stack);
  gDispatch->resolvePendingBehaviors();
  // A copy already running this stack takes this start's command line, and this one ends
  // before any of its handlers run.
  if (QdEngineHandOverToRunningCopy()) {
    gExitCode = 0;
    gQuitRequested = 1;
    return true;
  }
  gDispatch->startUp();
  // The stack opens in its own mode; without a display that opens no window.
  if (!gQuitRequested && main.isValid())
    stack->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeDefault, nullptr, 0, 0);
  return true;
}

}  // namespace

const QdProjectServices kQdProjectStackServices = {ReadMainStack, ReadAuxiliaryStack,
                                                   RunStartupScript, OpenMainStack};

QdStack *QdProjectGetMainStack() {
  return gDispatch != nullptr ? gDispatch->getStacks() : nullptr;
}
