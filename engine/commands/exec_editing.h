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
// Selects the objects that are open (or templates); each other one raises error 93 and is
// passed over.
void QdExecInterfaceSelectObjects(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count);
