// The interface function classes that ask the display and the open stacks: mouse, topStack,
// controlAtLoc and intersect. Without a window system the display's headless answers stand:
// no mouse button is down and the stacks' own rectangles are what overlaps.
#pragma once

void QdSyntaxRegisterInterfaceFunctions();
