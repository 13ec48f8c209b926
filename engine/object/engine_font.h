// Engine fonts: one shared, counted node for each (font name, font flags, size), bound to the
// platform font record of the face the graphics library lays its text out in. Objects hold the
// node of their effective font; every text measured or drawn in it goes through here, cut into
// short pieces so the graphics library's width cache keeps one entry a word.
#pragma once

#include <stdint.h>

#include <memory>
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

// A face as the font table resolved it: the graphics library's descriptor (the family points
// into the record) and the metrics text is laid out with, in pixels.
struct QdPlatformFont {
  std::string family;
  QdGFontDescriptor descriptor = {};
  uint16_t size = 0;
  uint8_t printer = 0;
  float ascent = 0, descent = 0, leading = 0, averageWidth = 0;
};

// The font table a node asks for its platform font: the program installs the fields library's
// table; until then each node resolves its own face from its key. Records the lookup gives
// stay owned by the table; clearing frees them all.
struct QdPlatformFontServices {
  QdPlatformFont *(*lookup)(QdNameRef name, uint16_t size, uint16_t style, bool printer);
  void (*clear)();
  // Frees the printer records alone.
  void (*clearPrinterFonts)();
  // The key of the entry that holds the record; false when no entry does.
  bool (*describe)(const QdPlatformFont *font, QdNameRef *r_name, uint16_t *r_size,
                   uint16_t *r_style, bool *r_printer);
  // The record of the engine's default font, or null.
  QdPlatformFont *(*getDefault)();
};
void QdFontSetPlatformFontServices(const QdPlatformFontServices *services);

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
  // The table's record, never freed through the node.
  QdPlatformFont *platformFont = nullptr;
  // The record the node resolved itself while no table is installed.
  std::unique_ptr<QdPlatformFont> ownFace;

  QdGFont graphicsFont() const;
};

// The node for the key, shared and retained, or a new one.
bool QdFontCreate(QdNameRef name, uint32_t flags, uint32_t size, QdFont **r_font);
// The node already bound to the record (retained), or a new node around it.
bool QdFontCreateWithPlatformFont(QdNameRef name, uint32_t flags, uint32_t size,
                                  QdPlatformFont *platform, QdFont **r_font);
// The node of the default platform font, with the name and size its entry has and flags 0;
// false when there is no default platform font.
bool QdFontCreateDefault(QdFont **r_font);
QdFont *QdFontRetain(QdFont *font);
// Null is ignored; the last release frees the node.
void QdFontRelease(QdFont *font);
QdNameRef QdFontGetName(const QdFont *font);
uint32_t QdFontGetFlags(const QdFont *font);
uint32_t QdFontGetSize(const QdFont *font);
QdPlatformFont *QdFontGetPlatformFont(const QdFont *font);
bool QdFontIsPrinterFont(const QdFont *font);
// Metrics of the platform font; 0 for a null font or one without a platform font.
float QdFontGetAscent(const QdFont *font);
float QdFontGetDescent(const QdFont *font);
float QdFontGetLeading(const QdFont *font);
float QdFontGetAverageWidth(const QdFont *font);
// Gives every node a fresh platform font (the font files in use changed): the table is
// emptied first; nodes keep their identity, key and references.
void QdFontReloadAll();
// The record the font table holds for the key (made when missing), or null without a table.
QdPlatformFont *QdFontLookupPlatformFont(QdNameRef name, uint16_t size, uint16_t style,
                                         bool printer);
// Frees the table's printer records; every node that was bound to one gets a fresh record at
// once, so none keeps a freed one.
void QdFontClearPrinterFonts();

// Calls back with each piece of the range, as a new string holding the piece and the piece's
// range within it; reverse takes the pieces from the end. A piece ends before a space, or
// after at most 63 units before a "/" or a base character; surrogate pairs and a base with its
// marks stay together.
using QdFontTextPieceCallback = void (*)(QdFont *font, QdStringRef piece, uint32_t start,
                                         uint32_t length, void *context);
void QdFontForEachTextPiece(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                            QdFontTextPieceCallback callback, void *context, bool reverse);

// Widths of the range in the transform, summed over its pieces; 0 for a null font, one
// without a platform font or an empty range. The integer forms round down.
float QdFontMeasureTextSubstringFloat(QdFont *font, QdStringRef text, uint32_t start,
                                      uint32_t length, QdGAffineTransform transform);
float QdFontMeasureTextFloat(QdFont *font, QdStringRef text, QdGAffineTransform transform);
int32_t QdFontMeasureTextSubstring(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                                   QdGAffineTransform transform);
int32_t QdFontMeasureText(QdFont *font, QdStringRef text, QdGAffineTransform transform);
// The ink bounds of the range relative to its baseline origin, the pieces' boxes joined side
// by side; the empty rectangle when there is nothing to measure.
bool QdFontMeasureTextSubstringImageBounds(QdFont *font, QdStringRef text, uint32_t start,
                                           uint32_t length, QdGAffineTransform transform,
                                           QdGRectangle *r_bounds);
bool QdFontMeasureTextImageBounds(QdFont *font, QdStringRef text, QdGAffineTransform transform,
                                  QdGRectangle *r_bounds);
// Draws the range with the context's fill, its baseline start at (x, y); piecewise draws it a
// piece at a time, each after the width of those before it under the context's transform.
void QdFontDrawTextSubstring(QdGContextRef context, float x, float y, QdStringRef text,
                             uint32_t start, uint32_t length, QdFont *font, bool rightToLeft,
                             bool piecewise = false);
void QdFontDrawText(QdGContextRef context, float x, float y, QdStringRef text, QdFont *font,
                    bool rightToLeft, bool piecewise = false);

// The text style word (weight and width nibbles, slant bits) and the font flags it selects.
uint32_t QdTextStyleToFontFlags(uint16_t style);
uint16_t QdFontFlagsToTextStyle(uint32_t flags);
// The graphics library's weight (100-900) of a style word's weight index; an index above 9
// counts as 0, and 0 draws at the regular weight.
uint16_t QdTextStyleGetGraphicsWeight(uint16_t style);
