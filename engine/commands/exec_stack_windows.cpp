// Stack window routines: opening in a window mode, close, save and revert (see
// exec_stack_windows.h).
#include "engine/commands/exec_stack_windows.h"

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/commands/exec_navigation.h"
#include "engine/commands/exec_value_types.h"
#include "engine/controls/controls.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

// The largest 32-bit value, passed to the save in place of a version parsed from a format.
constexpr uint32_t kNewestFormat = 0xFFFFFFFF;

// Null when neither the running object nor any of its owners is a stack; callers choose their own
// fallback.
QdStack *StackOfRunningObject(QdExecContext &ctx) {
  return QdExecInterfaceStackOf(ctx.getObject());
}

// The stack a by-name form means, looked up from the running object's stack; none leaves
// "can't find stack" in an empty result.
QdStack *FindNamedStack(QdExecContext &ctx, QdStringRef name) {
  // Null is returned both for a failed name and for a stack not found. The first sets the error
  // status and the second only fills the result, so callers just stop on null without reporting
  // again.
  QdAutoRef<QdNameRef> key;
  if (!QdNameCreate(name, &key)) {
    ctx.setStatus(kQdExecStatusError);
    return nullptr;
  }
  // The search starts from the running object's stack, then from the default stack, and only when
  // neither exists goes straight to the dispatcher.
  QdStack *from = StackOfRunningObject(ctx);
  if (from == nullptr) from = QdStackGetDefault();
  QdStack *found = nullptr;
  if (from != nullptr) {
    found = from->findStackByName(key);
  } else if (gDispatch != nullptr) {
    found = gDispatch->findStackByName(key);
  }
  if (found == nullptr) QdExecInterfaceSetResultWhenEmpty("can't find stack");
  return found;
}

// Accepts null, so callers can pass the default or top stack unchecked. A stack counts as shown
// only when it is both open and visible.
bool IsShown(QdStack *stack) {
  return stack != nullptr && stack->getOpenCount() != 0 && stack->isVisible(false);
}

// The stack whose rectangle a new window is placed by: the default stack when it is shown, else
// the top stack when it is, else the stack itself.
QdStack *ReferenceStackFor(QdStack *stack) {
  QdStack *default_stack = QdStackGetDefault();
  if (IsShown(default_stack)) return default_stack;
  auto *top = static_cast<QdStack *>(gTopStack.get());
  if (IsShown(top)) return top;
  return stack;
}

// The common end of the open routines and of revert. The rectangle is what the window is placed
// against, and a null parent is allowed.
void OpenWithRectangle(QdExecContext &ctx, QdStack *stack, QdStack *parent,
                       const QdRectangle &rectangle, uint32_t edge, uint32_t alignment,
                       uint32_t mode) {
  if (mode < 7 || mode > 9) QdCursorSetBusy();
  // Opening a window can change the default stack or even delete it, so the old one is kept in a
  // handle that can be tested afterwards.
  QdObjectHandle saved_default = gDefaultStack;
  const bool saved_trace = gTraceMode;
  // Tracing is off while the window opens. Nothing between here and the restore may return early,
  // or it would stay off.
  gTraceMode = false;
  if (mode > 2) QdRedrawResetScreenLock();
  {
    // The inner block ends the pushed context before the trace mode and the default stack are put
    // back.
    QdExecContextPushed pushed(ctx);
    if (stack->openWindow(rectangle, static_cast<QdStackMode>(mode), parent, edge, alignment) != 1)
      ctx.setStatus(kQdExecStatusError);
  }
  gTraceMode = saved_trace;
  // A stack opened in mode 1 or 2 may stay the default stack. Any mode above 2 gives the default
  // back to the earlier stack, provided it still exists.
  if (mode > 2 && saved_default.isValid() && saved_default.get() != gDefaultStack.get())
    gDefaultStack = saved_default;
}

// Settles the parent in order: the named stack, then the default stack if this_stack is set, then
// a fallback when neither gives one. The window is placed against the parent's rectangle.
void OpenOverParent(QdExecContext &ctx, QdStack *stack, QdStringRef parent_name, bool this_stack,
                    uint32_t edge, uint32_t alignment, uint32_t mode) {
  QdStack *parent = nullptr;
  if (parent_name != nullptr) {
    QdAutoRef<QdNameRef> key;
    if (!QdNameCreate(parent_name, &key)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    // Unlike FindNamedStack, this has no fallback to the default stack or the dispatcher: a parent
    // that is not found from the running object's stack is a script error.
    QdStack *from = StackOfRunningObject(ctx);
    parent = from != nullptr ? from->findStackByName(key) : nullptr;
    if (parent == nullptr) {
      ctx.throwError(kQdExecErrorNoParentStack);
      return;
    }
  }
  // this_stack wins over a named parent, but a name that was not found has already thrown by now.
  if (this_stack) parent = QdStackGetDefault();
  // A stack cannot be its own parent, so asking for that is treated as asking for no parent.
  if (parent == stack) parent = nullptr;
  QdStack *reference = parent;
  // Only a parent that was asked for has to be open; the fallback below is not held to this.
  if (parent != nullptr && parent->getOpenCount() == 0) {
    ctx.throwError(kQdExecErrorNoParentStack);
    return;
  }
  // The top stack steps in when the default stack is missing or closed. With neither, the parent
  // stays null and the stack's own rectangle is the reference, so reference is never null at the
  // call.
  if (parent == nullptr) {
    QdStack *default_stack = QdStackGetDefault();
    auto *top = static_cast<QdStack *>(gTopStack.get());
    parent = (default_stack == nullptr || default_stack->getOpenCount() == 0) && top != nullptr
                 ? top
                 : default_stack;
    reference = parent != nullptr ? parent : stack;
  }
  OpenWithRectangle(ctx, stack, parent, reference->rect, edge, alignment, mode);
}

// A null file becomes the empty string and a null format means the current gStackFileVersion. When
// newest is set, format is not looked at.
void SaveCore(QdExecContext &ctx, QdStack *stack, QdStringRef file, QdStringRef format,
              bool newest) {
  QdResultClear();
  // Permission is checked before the format is parsed, so a script without disk access gets that
  // failure whatever format it named.
  if (!ctx.ensureDiskAllowed()) return;
  uint32_t version = gStackFileVersion;
  if (newest) {
    // A format that does not parse ends the command here, before anything is written.
    version = kNewestFormat;
  } else if (format != nullptr && !QdStackFileVersionParse(ctx, format, version)) {
    return;
  }
  stack->saveWithRequest(file != nullptr ? file : kQdEmptyString, version);
}

void RevertCore(QdExecContext &ctx, QdStack *stack) {
  // Mode and rectangle are read now because the stack may go away with its main stack below. For a
  // substack, they are the substack's own, though the stack reopened is the one found by the main
  // stack's file name.
  const QdStackMode mode = stack->getMode();
  const QdRectangle rectangle = stack->rect;
  QdStack *main = stack->getMainStack();
  // The first stack in the dispatcher's list cannot be reverted.
  if (gDispatch == nullptr || main == gDispatch->getStacks()) {
    ctx.throwError(kQdExecErrorRevertHome);
    return;
  }
  QdAutoRef<QdNameRef> file;
  // The file name is held in a reference of its own, since it is needed for the lookup after the
  // main stack is deleted. A stack with no file has nothing to reload from and fails before
  // anything is lost.
  if (!main->fileName || !QdNameCreate(main->fileName, &file)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // Deletion takes two steps, and a refusal at the first leaves the stack in place with an error
  // status.
  if (!main->deleteObject(false)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  main->scheduleDeletion(false);
  QdStack *reloaded = gDispatch->findStackByName(file);
  // If the file no longer yields a stack, nothing opens and no error is set here.
  if (reloaded != nullptr) OpenWithRectangle(ctx, reloaded, nullptr, rectangle, 0, 0, mode);
}

}  // namespace

// Climbs the owners until it meets a stack. A stack answers itself, and null or a chain without a
// stack answers null.
QdStack *QdExecInterfaceStackOf(QdObject *object) {
  while (object != nullptr && object->getChunkType() != kQdChunkTypeStack)
    object = object->getOwner();
  return dynamic_cast<QdStack *>(object);
}

void QdExecInterfaceOpenStackInMode(QdExecContext &ctx, QdStack *stack, uint32_t mode) {
  OpenWithRectangle(ctx, stack, nullptr, ReferenceStackFor(stack)->rect, 0, 0, mode);
}

void QdExecInterfaceOpenStackByNameInMode(QdExecContext &ctx, QdStringRef name, uint32_t mode) {
  if (QdStack *stack = FindNamedStack(ctx, name)) QdExecInterfaceOpenStackInMode(ctx, stack, mode);
}

void QdExecInterfaceOpenStackAsSheet(QdExecContext &ctx, QdStack *stack, QdStringRef parent,
                                     bool thisStack) {
  // Sheets always use edge 0 and alignment 3; only drawers let the caller choose.
  OpenOverParent(ctx, stack, parent, thisStack, 0, 3, kQdStackModeSheet);
}

void QdExecInterfaceOpenStackByNameAsSheet(QdExecContext &ctx, QdStringRef name, QdStringRef parent,
                                           bool thisStack) {
  if (QdStack *stack = FindNamedStack(ctx, name))
    QdExecInterfaceOpenStackAsSheet(ctx, stack, parent, thisStack);
}

void QdExecInterfaceOpenStackAsDrawer(QdExecContext &ctx, QdStack *stack, QdStringRef parent,
                                      bool thisStack, uint32_t edge, uint32_t alignment) {
  OpenOverParent(ctx, stack, parent, thisStack, edge, alignment, kQdStackModeDrawer);
}

void QdExecInterfaceOpenStackByNameAsDrawer(QdExecContext &ctx, QdStringRef name,
                                            QdStringRef parent, bool thisStack, uint32_t edge,
                                            uint32_t alignment) {
  if (QdStack *stack = FindNamedStack(ctx, name))
    QdExecInterfaceOpenStackAsDrawer(ctx, stack, parent, thisStack, edge, alignment);
}

void QdExecInterfaceOpenStackAsMenu(QdExecContext &ctx, QdStack *stack, const QdPoint *at,
                                    uint32_t mode) {
  // Both checks on the target come before any change of state, so a refused menu leaves the mouse
  // position and the target as they were.
  QdObject *target = gTarget.read().object;
  if (target == nullptr) {
    ctx.throwError(kQdExecErrorNoMenuTarget);
    return;
  }
  if (QdExecInterfaceStackOf(target) == stack) {
    ctx.throwError(kQdExecErrorNoParentStack);
    return;
  }
  // A menu already showing leaves this one closed.
  if (!target->openMenu(stack)) return;
  // Only mode 8 uses the given point; in other modes it is ignored.
  if (at != nullptr && mode == 8) {
    gMouseX = at->x;
    gMouseY = at->y;
  }
  // The menu opens against the target as the screen shows it.
  QdStack *owner = QdExecInterfaceStackOf(target);
  const QdRectangle reference =
      owner != nullptr ? owner->mapRectangleToScreen(target->rect) : target->rect;
  // Opening can run far enough to delete the target, so it is held and tested before closeMenu is
  // called on it.
  QdObjectHandle held(target);
  OpenWithRectangle(ctx, stack, nullptr, reference, 0, 0, mode);
  // A menu that did not open is not left showing.
  if (held.isValid() && (ctx.getStatus() == kQdExecStatusError || stack->getOpenCount() == 0))
    target->closeMenu(false, true);
}

void QdExecInterfaceOpenStackByNameAsMenu(QdExecContext &ctx, QdStringRef name, const QdPoint *at,
                                          uint32_t mode) {
  if (QdStack *stack = FindNamedStack(ctx, name))
    QdExecInterfaceOpenStackAsMenu(ctx, stack, at, mode);
}

// The object must be a button, as it is cast without a check.
void QdExecInterfacePopupButton(QdExecContext &ctx, QdObject *button, const QdPoint *at) {
  if (gStackEventServices->getMouseStack() == nullptr) {
    ctx.throwError(kQdExecErrorNoMouseStack);
    return;
  }
  if (at != nullptr) {
    gMouseX = at->x;
    gMouseY = at->y;
  }
  QdObjectHandle held(button);
  QdButton *menuButton = static_cast<QdButton *>(button);
  if (!menuButton->findMenu()) return;
  // The press that ran the script ends before the menu takes the mouse.
  for (uint16_t number = 1; number <= 32; ++number) {
    // Button n is bit n - 1: a mask of 5 has bits 0 and 2 set, so buttons 1 and 3 are released.
    // The target is read again on each pass because a release may change it.
    if ((gMouseButtons & (1u << (number - 1))) == 0) continue;
    if (QdObject *target = gTarget.read().object) target->mouseUp(number, true);
  }
  // The releases may have deleted the button, so it is used again only if its handle is still
  // valid.
  if (held.isValid()) menuButton->popupMenu();
}

void QdExecInterfaceCloseStack(QdExecContext &ctx, QdStack *stack) {
  // Closing may already delete the stack; destruction is scheduled only if it is still there.
  QdObjectHandle held(stack);
  stack->close();
  if (held.isValid()) stack->scheduleDestruction();
}

void QdExecInterfaceCloseDefaultStack(QdExecContext &ctx) {
  if (QdStack *stack = QdStackGetDefault()) QdExecInterfaceCloseStack(ctx, stack);
}

void QdExecInterfaceSaveStack(QdExecContext &ctx, QdStack *stack) {
  SaveCore(ctx, stack, nullptr, nullptr, false);
}

void QdExecInterfaceSaveStackWithFormat(QdExecContext &ctx, QdStack *stack, QdStringRef format) {
  SaveCore(ctx, stack, nullptr, format, false);
}

void QdExecInterfaceSaveStackWithNewestFormat(QdExecContext &ctx, QdStack *stack) {
  SaveCore(ctx, stack, nullptr, nullptr, true);
}

void QdExecInterfaceSaveStackAs(QdExecContext &ctx, QdStack *stack, QdStringRef file) {
  SaveCore(ctx, stack, file, nullptr, false);
}

void QdExecInterfaceSaveStackAsWithFormat(QdExecContext &ctx, QdStack *stack, QdStringRef file,
                                          QdStringRef format) {
  SaveCore(ctx, stack, file, format, false);
}

void QdExecInterfaceSaveStackAsWithNewestFormat(QdExecContext &ctx, QdStack *stack,
                                                QdStringRef file) {
  SaveCore(ctx, stack, file, nullptr, true);
}

void QdExecInterfaceRevertTopStack(QdExecContext &ctx) {
  // With no top stack the command does nothing and reports nothing.
  if (auto *top = static_cast<QdStack *>(gTopStack.get())) RevertCore(ctx, top);
}

void QdExecInterfaceRevertStack(QdExecContext &ctx, QdObject *object) {
  // The chunk type test is what makes the cast below valid, and it also turns null into a script
  // error.
  if (object == nullptr || object->getChunkType() != kQdChunkTypeStack) {
    ctx.throwError(kQdExecErrorRevertNotStack);
    return;
  }
  RevertCore(ctx, static_cast<QdStack *>(object));
}
