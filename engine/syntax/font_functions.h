// The font function classes: fontNames (the theme font names, then the installed families,
// sorted) and fontStyles (the styles a font offers at a size).
#pragma once

void QdSyntaxRegisterFontFunctions();
