// Reading the capsule's stacks, running its start-up script and opening its main stack (see
// project_stacks.h). The stacks stay loaded for the life of the engine.
#include "engine/app/project_stacks.h"

#include <vector>

#include "engine/app/engine.h"
#include "engine/app/globals.h"
#include "engine/app/message.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/file_handle.h"

namespace {

// The main stack first, then the auxiliary stacks in capsule order.
std::vector<QdStack *> gProjectStacks;
// The owner of the loaded stacks, where their messages end.
QdObject *gProjectRoot = nullptr;

// Keeps a stack read from the capsule in the engine.
void AddLoadedStack(QdStack *stack) {
  if (gProjectRoot == nullptr) gProjectRoot = new QdObject;
  stack->parent = gProjectRoot;
  gProjectStacks.push_back(stack);
}

// A stack from a stack file image held in memory, named after the program as the capsule's
// stacks have no file of their own. Binary images bind the behaviours their own stacks hold.
QdStack *ReadStackImage(const uint8_t *bytes, uint64_t count, bool script_only) {
  QdStack *stack = nullptr;
  if (script_only) {
    stack = QdParseScriptOnlyStack(bytes, count);
    if (stack == nullptr) return nullptr;
    stack->flags &= ~kQdObjectFlagVisible;
  } else {
    QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes, count);
    if (stream == nullptr) return nullptr;
    QdAutoRef<QdStringRef> message;
    const QdIoStatus status = QdStackFileReadStack(gEnginePath, stream, nullptr, &stack, &message);
    QdOsCloseFile(stream);
    if (status != kQdIoStatusNormal || stack == nullptr) {
      delete stack;
      return nullptr;
    }
    stack->resolveBehaviors();
  }
  stack->fileName = QdAutoRef<QdStringRef>::Retained(gEnginePath);
  return stack;
}

bool ReadMainStack(const uint8_t *bytes, uint64_t count, bool script_only) {
  if (!gProjectStacks.empty()) return false;
  QdStack *stack = ReadStackImage(bytes, count, script_only);
  if (stack == nullptr) return false;
  AddLoadedStack(stack);
  // The start-up script and everything after it run with the main stack as default stack.
  gDefaultStack = stack;
  gSavedDefaultStack = stack;
  return true;
}

bool ReadAuxiliaryStack(const uint8_t *bytes, uint64_t count, bool script_only) {
  QdStack *stack = ReadStackImage(bytes, count, script_only);
  if (stack == nullptr) return false;
  AddLoadedStack(stack);
  return true;
}

bool RunStartupScript(QdStringRef script) {
  QdStack *stack = QdProjectGetMainStack();
  if (stack == nullptr) return false;
  const QdExecStatus status = stack->doScript(script, nullptr, true);
  return status != kQdExecStatusError;
}

QdCard *CurrentCard(QdStack *stack) {
  return stack->currentCard != nullptr ? stack->currentCard : stack->cards;
}

bool OpenMainStack() {
  QdStack *stack = QdProjectGetMainStack();
  if (stack == nullptr) return false;
  for (QdStack *loaded : gProjectStacks) loaded->resolveBehaviors();
  gSavedDefaultStack = stack;
  gDefaultStack = stack;
  // The start-up step: "startUp" to the default stack's current card.
  if (QdCard *card = CurrentCard(stack)) card->message(QdNAME("startUp"), nullptr);
  // The stack opens in its own mode; without a display that opens no window.
  if (!gQuitRequested) stack->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeDefault, nullptr, 0, 0);
  return true;
}

}  // namespace

const QdProjectServices kQdProjectStackServices = {ReadMainStack, ReadAuxiliaryStack,
                                                   RunStartupScript, OpenMainStack};

QdStack *QdProjectGetMainStack() {
  return gProjectStacks.empty() ? nullptr : gProjectStacks.front();
}

void QdProjectReleaseStacks() {
  if (gDefaultStack.get() != nullptr) gDefaultStack = static_cast<QdObject *>(nullptr);
  gSavedDefaultStack = static_cast<QdObject *>(nullptr);
  for (auto it = gProjectStacks.rbegin(); it != gProjectStacks.rend(); ++it) delete *it;
  gProjectStacks.clear();
  delete gProjectRoot;
  gProjectRoot = nullptr;
}
