// The selection function classes: selectedText, selectedChunk, selectedLine and selectedLoc
// (of the active field, or of a field or button named), selectedField, selectedImage and
// selectedObject.
#pragma once

void QdSyntaxRegisterSelectionFunctions();
