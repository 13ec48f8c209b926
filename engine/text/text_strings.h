// Small text helpers the paragraph code shares: interned copies, the numbers and lists that
// attributes are written as, and the stored size of a string in a stack file.
#pragma once

#include <stdint.h>

#include <string>

#include "foundation/foundation.h"
#include "graphics/graphics.h"

// The interned copy of a string (equal strings share one value), a new reference.
bool QdTextCopyInterned(QdStringRef string, QdStringRef *r_interned);
// The UTF-8 text of a string; empty for null.
std::string QdTextCopyUtf8(QdStringRef text);
// A whole number or real, white space around it allowed; false for anything else.
bool QdTextParseNumber(QdStringRef text, double *r_number);
// A colour as 0xFFRRGGBB from the high byte of each channel.
uint32_t QdTextPackColor(const QdColor &color);
// The bytes a string takes in a stack file of the version: below 7000 the native bytes and
// three (a 16-bit length and the zero byte), from 7000 the UTF-8 bytes and a compact length.
uint32_t QdStringEstimateStoredSize(QdStringRef string, uint32_t version);
uint32_t QdNameEstimateStoredSize(QdNameRef name, uint32_t version);
