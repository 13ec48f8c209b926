// Automation strings: blocks of UTF-16 units preceded by their length in bytes and followed by
// a NUL unit. The string points at the first unit, so it can be read as a wide C string while
// its stored length keeps embedded NUL units.
#pragma once

#include "foundation/api/string.h"

extern "C" {
// A copy of the units up to the first NUL; null for a null string or when allocation fails
// (the out-of-memory error is then pending).
QdBSTR QdSysAllocString(const char16_t *units);
// A block of exactly length units, copied from units when they are given, else zero-filled.
QdBSTR QdSysAllocStringLen(const char16_t *units, uint32_t length);
// The stored length in units; 0 for null.
uint32_t QdSysStringLen(QdBSTR bstr);
void QdSysFreeString(QdBSTR bstr);
}
