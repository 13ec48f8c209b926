// The pointer, click, find, key and screen functions: clickH ... clickStack, mouseH ...
// mouseColor, the found and focus functions, keysDown, flushEvents, globalLoc and localLoc, and
// the screen's depth, name and centre.
#pragma once

void QdSyntaxRegisterPointerFunctions();
