// The one-parameter function classes over routines of the text engine: length, toLower and
// toUpper, bidiDirection, the character and byte conversions (numToChar, charToNum and their
// native, code point and byte forms), base64, compress and decompress, the Mac and ISO
// conversions and the URL encodings. Each parses by the one-parameter template, evaluates its
// parameter as its kind with its code and stores the routine's result with its type.
#pragma once

#include "engine/script/script.h"

// Registers the classes with the function factory.
void QdSyntaxRegisterConversionFunctions();
