// Whole numbers written in the text of netpbm, XBM and XPM files: an optional sign, then
// decimal digits or "0x" and hexadecimal digits, making up all the text given.
#pragma once

#include <cstddef>
#include <cstdint>

// The value of a hexadecimal digit, or -1.
int QdImageHexDigit(char c);

// False unless the whole text is one number that fits in 32 signed bits.
bool QdImageParseWholeInteger(const char *text, size_t length, int64_t *r_value);
