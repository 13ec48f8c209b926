// The routines behind group, ungroup, place and remove: making a group of controls on one card,
// giving its children back to the card (the emptied group waits to be reused by the next
// group, so ungrouping and grouping again keeps the group's id), and showing a group on
// further cards of its stack as a background or taking it off one; and editing a group in
// place and stopping.
#pragma once

#include <cstdint>

#include "engine/script/script.h"
#include "engine/stack/stack.h"

// "it" receives the group's long id.
void QdExecInterfaceGroupObjects(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count);
void QdExecInterfaceGroupSelection(QdExecContext &ctx);
// A group shown on more than one card stays whole (error 723): the other cards would lose its
// children.
void QdExecInterfaceUngroupObject(QdExecContext &ctx, QdObject *group);
void QdExecInterfaceUngroupSelection(QdExecContext &ctx);
void QdExecInterfacePlace(QdExecContext &ctx, QdObject *group, QdObject *card);
void QdExecInterfaceRemoveGroup(QdExecContext &ctx, QdObject *group, QdObject *card);
// Editing a group in place in its stack (error 569 when that stack cannot be modified), and
// stopping the edit of the default stack or of the group's stack.
void QdExecInterfaceStartEditingGroup(QdExecContext &ctx, QdObject *group);
void QdExecInterfaceStopEditingDefaultStack(QdExecContext &ctx);
void QdExecInterfaceStopEditingGroup(QdExecContext &ctx, QdObject *group);
