// Text in real windows until controls carry their own fonts: every text is measured and drawn
// in the engine's default face (the desktop's sans-serif at the default text size), so labels
// show on the screen. Without a display the headless text drawing stays, which draws nothing.
#pragma once

// Installs the window text drawing when no other than the headless one is in place.
void QdUiTextDrawingInstall();
