// The native theme in the running engine: made when the screen opens (over the desktop's GTK
// style with a display, over the headless style without), dropped and made again by the
// lookAndFeel property, and the desktop's default control colours and fonts for the objects.
#pragma once

// Makes the theme over the desktop's style (with a display) or the headless one.
void QdUiThemeInstall(bool desktop);
// The theme, its style and the objects' theme services back to none.
void QdUiThemeRemove();
// A fresh native theme in place of the one there is; false (keeping it) when none loads.
bool QdUiThemeLoad();
// No native theme: controls draw themselves.
void QdUiThemeDrop();
