// The routines behind the window-mode commands, close, save and revert of stacks: which stack
// opens, over which parent and rectangle, and what the open is wrapped in (trace mode and the
// running context saved, the default stack restored). Headless the stack opens without a window
// as the stack's own open does.
#pragma once

#include "engine/script/script.h"
#include "engine/stack/stack.h"

enum : uint16_t {
  kQdExecErrorRevertHome = 512,
  kQdExecErrorNoParentStack = 582,
  kQdExecErrorNoMouseStack = 583,
  kQdExecErrorRevertNotStack = 888,
  kQdExecErrorNoMenuTarget = 894,
};

// The stack the object belongs to through its owners, when that is one of the engine's stacks.
QdStack *QdExecInterfaceStackOf(QdObject *object);

// Top level, modeless, palette or modal, by the rectangle of the reference stack. A name that
// finds no stack leaves "can't find stack" in an empty result.
void QdExecInterfaceOpenStackInMode(QdExecContext &ctx, QdStack *stack, uint32_t mode);
void QdExecInterfaceOpenStackByNameInMode(QdExecContext &ctx, QdStringRef name, uint32_t mode);
// Sheets and drawers open over a parent: the named stack, the default stack with thisStack, or
// else the default (or top) stack.
void QdExecInterfaceOpenStackAsSheet(QdExecContext &ctx, QdStack *stack, QdStringRef parent,
                                     bool thisStack);
void QdExecInterfaceOpenStackByNameAsSheet(QdExecContext &ctx, QdStringRef name, QdStringRef parent,
                                           bool thisStack);
void QdExecInterfaceOpenStackAsDrawer(QdExecContext &ctx, QdStack *stack, QdStringRef parent,
                                      bool thisStack, uint32_t edge, uint32_t alignment);
void QdExecInterfaceOpenStackByNameAsDrawer(QdExecContext &ctx, QdStringRef name,
                                            QdStringRef parent, bool thisStack, uint32_t edge,
                                            uint32_t alignment);
// Pulldown, popup and option stacks open as the message target's menu.
void QdExecInterfaceOpenStackAsMenu(QdExecContext &ctx, QdStack *stack, const QdPoint *at,
                                    uint32_t mode);
void QdExecInterfaceOpenStackByNameAsMenu(QdExecContext &ctx, QdStringRef name, const QdPoint *at,
                                          uint32_t mode);

// A button's menu pops up at the point (card coordinates), else at the mouse; 583 without a
// stack under the mouse. Mouse buttons held down are released on the message target first.
void QdExecInterfacePopupButton(QdExecContext &ctx, QdObject *button, const QdPoint *at);

void QdExecInterfaceCloseStack(QdExecContext &ctx, QdStack *stack);
void QdExecInterfaceCloseDefaultStack(QdExecContext &ctx);

// Save clears the result, needs disk access (679) and a format of 2.4 to 8.1 (632); the newest
// forms save in the newest format. The card may keep the save through "saveStackRequest".
void QdExecInterfaceSaveStack(QdExecContext &ctx, QdStack *stack);
void QdExecInterfaceSaveStackWithFormat(QdExecContext &ctx, QdStack *stack, QdStringRef format);
void QdExecInterfaceSaveStackWithNewestFormat(QdExecContext &ctx, QdStack *stack);
void QdExecInterfaceSaveStackAs(QdExecContext &ctx, QdStack *stack, QdStringRef file);
void QdExecInterfaceSaveStackAsWithFormat(QdExecContext &ctx, QdStack *stack, QdStringRef file,
                                          QdStringRef format);
void QdExecInterfaceSaveStackAsWithNewestFormat(QdExecContext &ctx, QdStack *stack,
                                                QdStringRef file);

// Revert reads the stack's main stack again from its file and reopens it where and as it was;
// the home stack cannot be reverted (512), nor anything but a stack (888). Without a top
// stack there is nothing to revert.
void QdExecInterfaceRevertTopStack(QdExecContext &ctx);
void QdExecInterfaceRevertStack(QdExecContext &ctx, QdObject *object);
