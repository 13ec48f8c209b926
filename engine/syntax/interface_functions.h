// The interface function classes that ask the display and the open stacks: mouse, topStack,
// controlAtLoc and intersect. Without a window system the display's headless answers stand:
// no mouse button is down. Intersect compares rectangles or the objects' drawn pixels.
#pragma once

void QdSyntaxRegisterInterfaceFunctions();
