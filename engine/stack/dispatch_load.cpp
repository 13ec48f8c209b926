// The dispatcher's reading of stack files: binary and script-only stacks from an open stream,
// the project's main stack, registering a loaded stack among the main stacks (or keeping the
// loaded one of the same name), pending behaviours, deleting a stack that was never opened,
// and the start-up message.
#include <stdio.h>

#include <string>
#include <utility>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/hypercard/hypercard_import.h"
#include "engine/stack/object_record.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/script_only_stack.h"
#include "engine/stack/stack_file.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stack_mode.h"

namespace {

void SetMessage(const char *text, QdStringRef *r_message) {
  QdStringRef message = nullptr;
  if (r_message != nullptr && QdStringCreateWithCString(text, &message))
    QdValueRelease(std::exchange(*r_message, message));
}

// The owner a stack read without one gets: the first main stack, else the dispatcher.
QdObject *DefaultParent(QdDispatch *dispatch, QdObject *parent) {
  if (parent != nullptr) return parent;
  return dispatch->getStacks() != nullptr ? static_cast<QdObject *>(dispatch->getStacks())
                                          : dispatch;
}

// Messages stay locked while a stack that never opened goes away.
class LockMessagesScope {
 public:
  LockMessagesScope() : saved_(gEngineSettings.lockMessages) {
    gEngineSettings.lockMessages = true;
  }
  ~LockMessagesScope() { gEngineSettings.lockMessages = saved_; }
  LockMessagesScope(const LockMessagesScope &) = delete;
  LockMessagesScope &operator=(const LockMessagesScope &) = delete;

 private:
  bool saved_;
};

std::string Utf8(QdStringRef text) {
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(text, &chars)) {
    QdErrorReset();
    return std::string();
  }
  std::string result(chars);
  QdMemoryDeallocate(chars);
  return result;
}

// The whole file as 8-bit text, with a line feed added, becomes the script of a new stack, the
// only main stack and the default stack, and the engine runs without a user interface. Normal
// when the script parsed with at least one handler; what went wrong goes to standard error.
QdIoStatus LoadScriptFile(QdDispatch *dispatch, QdFileHandle *stream) {
  gNoUserInterface = true;
  QdStack *stack = QdModeCreateStack();
  if (stack == nullptr) return kQdIoStatusError;
  stack->setNameFromCString("quvScript");
  stack->parent = dispatch;
  dispatch->addStack(stack);
  gDefaultStack = stack;
  const std::string program =
      dispatch->getProgramPath() != nullptr ? Utf8(dispatch->getProgramPath()) : std::string();
  QdAutoRef<QdDataRef> data;
  QdAutoRef<QdStringRef> text, script;
  if (!QdOsSeekSet(stream, 0) || QdIoReadRemainingData(&data, stream) != kQdIoStatusNormal ||
      !QdStringCreateWithNativeChars(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                                     QdDataGetLength(data), &text) ||
      !QdStringFormat(&script, "%@\n", text.get())) {
    QdErrorReset();
    return kQdIoStatusError;
  }
  stack->setScriptRef(script);
  gParseErrors->clear();
  if (!stack->parseScript(false, true)) {
    // The first error's line and column: its record is "code,line,column,...".
    unsigned code = 0, line = 0, column = 0;
    QdAutoRef<QdStringRef> errors;
    if (gParseErrors->copyText(&errors))
      sscanf(Utf8(errors).c_str(), "%u,%u,%u", &code, &line, &column);
    fprintf(stderr, "%s: Script parsing error at line %u, column %u\n", program.c_str(), line,
            column);
    return kQdIoStatusError;
  }
  uint32_t handlers = 0;
  for (QdHandlerType kind : {kQdHandlerTypeMessage, kQdHandlerTypeFunction, kQdHandlerTypeGetprop,
                             kQdHandlerTypeSetprop, kQdHandlerTypeBefore, kQdHandlerTypeAfter})
    if (stack->handlers != nullptr) handlers += stack->handlers->getHandlerCount(kind);
  if (handlers == 0) {
    fprintf(stderr, "%s: Script has no handlers\n", program.c_str());
    return kQdIoStatusError;
  }
  return kQdIoStatusNormal;
}

}  // namespace

QdIoStatus QdDispatch::readStack(QdStringRef fileName, QdFileHandle *stream, QdObject *parent,
                                 QdStack **r_stack, QdStringRef *r_message) {
  return QdStackFileReadStack(fileName, stream, DefaultParent(this, parent), r_stack, r_message);
}

QdIoStatus QdDispatch::readScriptOnlyStack(QdStringRef fileName, QdFileHandle *stream,
                                           QdObject *parent, QdStack **r_stack) {
  return QdStackFileReadScriptOnlyStack(fileName, stream, DefaultParent(this, parent), r_stack);
}

void QdDispatch::replaceStacks(QdStack *stack) {
  while (stacks_ != nullptr) destroyStack(stacks_, true);
  stack->parent = this;
  addStack(stack);
}

bool QdDispatch::readMainStack(QdFileHandle *stream, QdStack **r_stack, QdStringRef *r_message) {
  *r_stack = nullptr;
  QdStack *stack = nullptr;
  if (readStack(programPath_, stream, this, &stack, r_message) != kQdIoStatusNormal) return false;
  if (stack == nullptr) {
    SetMessage("file is not a stack", r_message);
    return false;
  }
  // The project comes from the program itself, as deliberately as a stack can be opened.
  stack->origin = kQdStackOriginOpened;
  replaceStacks(stack);
  *r_stack = stack;
  return true;
}

bool QdDispatch::readMainScriptOnlyStack(QdFileHandle *stream, QdStack **r_stack,
                                         QdStringRef *r_message) {
  *r_stack = nullptr;
  QdStack *stack = nullptr;
  if (readScriptOnlyStack(programPath_, stream, this, &stack) != kQdIoStatusNormal ||
      stack == nullptr) {
    SetMessage("failed to load script only stack", r_message);
    return false;
  }
  // The project comes from the program itself, as deliberately as a stack can be opened.
  stack->origin = kQdStackOriginOpened;
  replaceStacks(stack);
  *r_stack = stack;
  return true;
}

QdIoStatus QdDispatch::loadStackFromFile(QdStringRef path, QdFileHandle *stream, QdStack **r_stack,
                                         QdStringRef *r_message, QdStackOrigin origin) {
  *r_stack = nullptr;
  QdStack *stack = nullptr;
  if (readStack(path, stream, nullptr, &stack, r_message) != kQdIoStatusNormal)
    return kQdIoStatusError;
  if (stack == nullptr) {
    if (readScriptOnlyStack(path, stream, nullptr, &stack) != kQdIoStatusNormal) {
      SetMessage("failed to load script only stack", r_message);
      return kQdIoStatusError;
    }
  }
  if (stack == nullptr) {
    // The program was started on a file that is neither kind of stack: it runs as a script.
    if (stacks_ == nullptr) return LoadScriptFile(this, stream);
    if (QdHyperCardImportStack(path, stream, &stack) != kQdIoStatusNormal || stack == nullptr) {
      SetMessage("file is not a stack", r_message);
      return kQdIoStatusError;
    }
    // The imported stack joins the main stacks like any loaded one, so that it is found by
    // name and deleted with the others. It keeps no file name: a save must not write over the
    // HyperCard file.
  }
  // A stack of a name already loaded gives way, and the loaded one keeps its own origin.
  stack->origin = origin;
  addLoadedStack(path, &stack);
  *r_stack = stack;
  return stack != nullptr ? kQdIoStatusNormal : kQdIoStatusError;
}

void QdDispatch::addLoadedStack(QdStringRef path, QdStack **x_stack) {
  QdStack *stack = *x_stack;
  QdAutoRef<QdNameRef> name = QdAutoRef<QdNameRef>::Retained(stack->getName());
  QdStack *loaded = nullptr;
  for (QdStack *each : QdListRange<QdStack>(stacks_))
    if (QdObjectHasName(each, name)) loaded = each;
  if (loaded == nullptr) {
    stack->parent = DefaultParent(this, nullptr);
    addStack(stack);
    stack->openForSubstack(false);
    // A stack read with behaviour references binds them now; its flag keeps them pending
    // for the stacks loaded later.
    if ((stack->stackFlags & kQdStackStateBehaviorsPending) != 0) stack->resolveBehaviors();
    return;
  }
  destroyStack(stack);
  *x_stack = nullptr;
  QdStringRef loadedPath = loaded->fileName.get();
  bool samePath = path == nullptr || QdStringIsEmpty(path)
                      ? loadedPath == nullptr || QdStringIsEmpty(loadedPath)
                      : loadedPath != nullptr &&
                            QdStringIsEqualTo(loadedPath, path, kQdStringOptionCompareCaseless);
  if (!samePath) {
    // The stack of that name came from another file: scripts may choose which to keep.
    QdObject *card = gDefaultStack.isValid() ? gDefaultStack->getCard(0) : nullptr;
    if (card != nullptr) {
      QdParameter first, second;
      first.setValue(QdNameGetString(name));
      second.setValue(path != nullptr ? path : kQdEmptyString);
      first.next = &second;
      card->message(QdNAME("reloadStack"), &first);
    }
    loaded = nullptr;
    for (QdStack *each : QdListRange<QdStack>(stacks_))
      if (QdObjectHasName(each, name)) loaded = each;
  }
  *x_stack = loaded;
}

QdIoStatus QdDispatch::saveStackAs(QdStack *stack, QdStringRef path, uint32_t version,
                                   QdStringRef *r_message) {
  if ((stack->menuFlags & kQdStackMenuFlagScriptOnly) != 0)
    return QdStackFileSaveScriptOnlyStack(stack, path, r_message);
  if (version == 0xFFFFFFFF) version = kQdStackFileVersionNewest;
  // A version below what some object needs would drop that object (a widget) or cut what it
  // holds (a block past the 16-bit offsets), so the file is written at the version it needs.
  const uint32_t needed = stack->computeMinimumFileVersion();
  if (version > kQdStackFileVersion7000 && needed <= kQdStackFileVersion7000)
    version = kQdStackFileVersion7000;
  else if (version < needed)
    version = needed;
  return QdStackFileSave(stack, path, version, r_message);
}

void QdDispatch::resolvePendingBehaviors() {
  for (QdStack *stack : QdListRange<QdStack>(stacks_)) {
    if ((stack->stackFlags & kQdStackStateBehaviorsPending) == 0) continue;
    stack->stackFlags &= ~kQdStackStateBehaviorsPending;
    stack->resolveBehaviors();
  }
}

void QdDispatch::destroyStack(QdStack *stack, bool withSubstacks) {
  LockMessagesScope locked;
  if (withSubstacks) {
    while (QdStack *substack = stack->substacks) {
      substack->close();
      delete substack->removeFrom(reinterpret_cast<QdListNode **>(&stack->substacks));
    }
    // Held open only for its substacks, the stack closes with the last of them.
    if ((stack->stackFlags & kQdStackStateHeldForSubstacks) != 0) stack->closeForSubstack(true);
    stack->close();
  }
  removeStack(stack);
  // The destructor hands the top, last top-level and default stacks on: the default stack
  // becomes the last top-level stack, which took the top stack.
  delete stack;
}

QdObject *QdDispatch::startUp() {
  QdObject *stack = gDefaultStack.get();
  if (stack == nullptr || stack->getChunkType() != kQdChunkTypeStack) return stack;
  QdObjectHandle handle(stack);
  static_cast<QdStack *>(stack)->stackFlags |= kQdStackStateStartingUp;
  if (QdObject *card = stack->getCard(0)) card->message(QdNAME("startUp"), nullptr);
  if (handle.isValid()) static_cast<QdStack *>(stack)->stackFlags &= ~kQdStackStateStartingUp;
  return handle.get();
}
