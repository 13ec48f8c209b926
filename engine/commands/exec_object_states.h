// The routines of enable, disable, hilite and unhilite of the menu items that are lines of a
// button's text, show and hide (objects, groups, the menu bar and the taskbar) and
// the locks of the cursor, menus, moves and recent cards.
#pragma once

#include "engine/controls/controls.h"
#include "engine/script/script.h"

// The item is the line of the button's text (for the card part) that starts at `start`.
void QdExecInterfaceEditMenuItem(QdExecContext &ctx, QdObject *button, uint32_t part,
                                 uint32_t start, QdMenuItemEdit edit);

// Show sets the location first when one is given; a failed location leaves the object hidden.
// Headless a visual effect has no window to play in: the state changes as without one.
void QdExecInterfaceShowObject(QdExecContext &ctx, const QdObjectPtr &object,
                               const QdPoint *location);
void QdExecInterfaceHideObject(QdExecContext &ctx, const QdObjectPtr &object);
void QdExecInterfaceShowGroups(QdExecContext &ctx);
void QdExecInterfaceHideGroups(QdExecContext &ctx);
void QdExecInterfaceShowMenuBar(QdExecContext &ctx);
void QdExecInterfaceHideMenuBar(QdExecContext &ctx);
void QdExecInterfaceShowTaskBar(QdExecContext &ctx);
void QdExecInterfaceHideTaskBar(QdExecContext &ctx);

// "lockmenus": the menu bar is not rebuilt while it is set.
// "lockmenus" (gLockMenus) is the stacks' own setting (engine/stack).

void QdExecInterfaceLockCursor(QdExecContext &ctx);
void QdExecInterfaceUnlockCursor(QdExecContext &ctx);
void QdExecInterfaceLockMenus(QdExecContext &ctx);
void QdExecInterfaceUnlockMenus(QdExecContext &ctx);
void QdExecInterfaceLockMoves(QdExecContext &ctx);
void QdExecInterfaceUnlockMoves(QdExecContext &ctx);
void QdExecInterfaceLockRecent(QdExecContext &ctx);
void QdExecInterfaceUnlockRecent(QdExecContext &ctx);
