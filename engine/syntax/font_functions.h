// The font function classes: fontNames (the theme font names, then the installed families,
// sorted), fontStyles (the styles a font offers at a size), fontSizes, fontLanguage and
// measureText with measureUnicodeText.
#pragma once

void QdSyntaxRegisterFontFunctions();
