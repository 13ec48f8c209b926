// The object and interface function classes that answer without a display's own state: exists,
// owner, keys, within, textHeightSum, isNumber, the modifier-key states and the constant
// answers of stackSpace, screenType, screenVendor, menus and menuButton.
#pragma once

void QdSyntaxRegisterObjectFunctions();
