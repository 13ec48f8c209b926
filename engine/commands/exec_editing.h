// The routines behind hilite, unhilite, enable, disable, grab and select: the object states a
// script sets directly, the grab of a pressed control, and the object selection.
#pragma once

#include <cstdint>

#include "engine/script/script.h"
#include "engine/stack/stack.h"

void QdExecInterfaceHiliteObject(QdExecContext &ctx, const QdObjectPtr &object);
void QdExecInterfaceUnhiliteObject(QdExecContext &ctx, const QdObjectPtr &object);
void QdExecInterfaceEnableObject(QdExecContext &ctx, const QdObjectPtr &object);
void QdExecInterfaceDisableObject(QdExecContext &ctx, const QdObjectPtr &object);
// A control pressed by the mouse follows the pointer until the button is released; a control
// that is not pressed is left alone.
void QdExecInterfaceGrab(QdExecContext &ctx, QdObject *control);
// Clears the object selection.
void QdExecInterfaceSelectEmpty(QdExecContext &ctx);
// Selects the whole text of a field, or the range of it the chunk marks (preposition 1: the
// place after the range, 4: the place before it), giving the field the focus.
void QdExecInterfaceSelectAllTextOfField(QdExecContext &ctx, const QdObjectPtr &field);
void QdExecInterfaceSelectTextOfField(QdExecContext &ctx, uint32_t preposition,
                                      const QdChunkObjectRange &chunk);
// Selects the objects that are open (or templates); each other one raises error 93 and is
// passed over.
void QdExecInterfaceSelectObjects(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count);
