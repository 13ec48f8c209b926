// The screenRect and screenRects functions: the rectangle of the first display, or one line per
// display, with optional flags for the working area (without the system's bars) and for the
// effective rectangles.
#pragma once

void QdSyntaxRegisterScreenFunctions();
