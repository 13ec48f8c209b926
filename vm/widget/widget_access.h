// How the widget library's operations reach the host and the current widget: the two guards
// every operation begins with, and the conversions between the host's frames and points and
// the canvas's values.
#pragma once

#include "graphics/graphics.h"
#include "vm/widget/widget_host.h"
#include "vm/widget/widget_library.h"

// The host's table when it is installed and complete enough to run widget code, else null.
const QdWidgetHostServices *QdWidgetHost();

// The current widget (borrowed), or null after raising "No current widget.".
QdValueRef QdWidgetRequireCurrent();

// The child guard: a placed widget must be a child of the current widget; false after raising
// "No current widget." otherwise. An unplaced or root widget passes.
bool QdWidgetCheckChild(QdValueRef widget);

bool QdWidgetThrowNoCurrent();

// A canvas rectangle or point value (new reference) of a frame or a point; false on failure.
bool QdWidgetRectangleCreate(float left, float top, float width, float height,
                             QdValueRef *r_rectangle);
bool QdWidgetPointCreate(float x, float y, QdValueRef *r_point);

// Stores a new reference, releasing what the out slot held (slots arrive empty or null).
void QdWidgetStore(QdValueRef value, QdValueRef *r_slot);
