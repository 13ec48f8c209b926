// Drag and drop between the display services and the dispatcher: drags over the stacks'
// windows reach the dispatcher's drag entry points with the drag's modifier keys, and the
// dispatcher's drags out of a window run on the display's device.
#pragma once

class QdUiScreen;

// Connects the screen's device (the screen opening) and disconnects it (the screen going).
void QdUiScreenInstallDrag(QdUiScreen *screen);
void QdUiScreenRemoveDrag(QdUiScreen *screen);
