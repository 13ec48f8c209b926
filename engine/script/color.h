// Colours as scripts write them: names ("AliceBlue"), hexadecimal notation ("#abc"), three
// decimal components ("255,0,0") or a palette number; the table of colour names and the
// engine's two 256-entry palettes.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"
#include "graphics/graphics.h"

// Components are 16 bits; 8-bit values are widened by 257, so 255 becomes 0xFFFF.
inline bool QdColorIsEqual(const QdColor &a, const QdColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Hexadecimal notation or a colour name (caseless, white space ignored).
bool QdColorLookupNamed(const char *text, QdColor *r_color);
// Any form scripts may write. With a name out, it is cleared first and set to the text when
// the text was a name or hexadecimal notation.
bool QdColorParse(QdStringRef text, QdColor *r_color, QdStringRef *r_name);
// The known names in table order, joined by line feeds.
bool QdColorListNames(QdStringRef *r_names);
// The number of rows of the name table.
uint32_t QdColorNameCount();
// The default palette: indexes above 255 give black.
QdColor QdColorGetPaletteEntry(uint32_t index);
// The palette of colours given as one number, 1 (white) to 256 (black); clamped into range.
QdColor QdColorGetNumberedEntry(int64_t number);
