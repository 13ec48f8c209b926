// Engine fonts: one shared, counted node for each (font name, font flags, size), holding the
// face the graphics library lays its text out in and that face's metrics. Objects hold the
// node of their effective font; every text measured or drawn in it goes through here.
#pragma once

#include <stdint.h>

#include <string>

#include "foundation/api/base.h"
#include "graphics/graphics.h"

// The face-selecting part of a text style.
enum : uint32_t {
  kQdFontFlagsBold = 0x1,
  kQdFontFlagsItalic = 0x2,
  kQdFontFlagsOblique = 0x4,
  kQdFontFlagsExpanded = 0x8,
  kQdFontFlagsCondensed = 0x10,
  kQdFontFlagsPrinter = 0x20,
};

class QdFont {
 public:
  uint32_t references = 1;
  QdFont *next = nullptr;
  // Interned, so the same name in another case is the same key.
  QdNameRef name = nullptr;
  uint32_t flags = 0;
  uint32_t size = 0;
  // The advance of every character of a monospaced face, else 0.
  uint32_t fixedAdvance = 0;
  // The family the descriptor points into.
  std::string family;
  QdGFontDescriptor descriptor = {};
  float ascent = 0, descent = 0;

  QdGFont graphicsFont() const {
    return QdGFont{&descriptor,
                   uint16_t(size),
                   uint16_t(fixedAdvance),
                   ascent,
                   descent,
                   0,
                   (flags & kQdFontFlagsPrinter) != 0};
  }
};

// The node for the key, shared and retained, or a new one.
bool QdFontCreate(QdNameRef name, uint32_t flags, uint32_t size, QdFont **r_font);
QdFont *QdFontRetain(QdFont *font);
// Null is ignored; the last release frees the node.
void QdFontRelease(QdFont *font);
bool QdFontIsPrinterFont(const QdFont *font);
float QdFontGetAscent(const QdFont *font);
float QdFontGetDescent(const QdFont *font);
// Measures every node's face again (the font files in use changed).
void QdFontReloadAll();

// Widths in the transform, rounded down; 0 for a null font or empty text.
int32_t QdFontMeasureTextSubstring(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                                   QdGAffineTransform transform);
int32_t QdFontMeasureText(QdFont *font, QdStringRef text, QdGAffineTransform transform);
// Draws the range with the context's fill, its baseline start at (x, y).
void QdFontDrawTextSubstring(QdGContextRef context, float x, float y, QdStringRef text,
                             uint32_t start, uint32_t length, QdFont *font, bool rightToLeft);

// The text style word (weight and width nibbles, slant bits) and the font flags it selects.
uint32_t QdTextStyleToFontFlags(uint16_t style);
uint16_t QdFontFlagsToTextStyle(uint32_t flags);
