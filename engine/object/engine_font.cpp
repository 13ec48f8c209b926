// The list of engine font nodes, newest first, each made once for its key and freed with its
// last reference; the face of a node is the graphics library's face of the family its name
// gives, at the weight and slant its flags select, its size taken as pixels.
#include "engine/object/engine_font.h"

#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

QdFont *gFontList = nullptr;

uint16_t WeightOfFlags(uint32_t flags) {
  return (flags & kQdFontFlagsBold) != 0 ? 700 : 400;
}

std::string FamilyOf(QdNameRef name) {
  std::string family;
  char *utf8 = nullptr;
  if (name != nullptr && QdStringConvertToUTF8String(QdNameGetString(name), &utf8)) {
    family = utf8;
    QdMemoryDeallocate(utf8);
  }
  return family;
}

float MeasureChar(const QdFont &font, char16_t unit) {
  QdGFont face = font.graphicsFont();
  face.fixedAdvance = 0;
  return QdGContextMeasurePlatformText(nullptr, &unit, 2, face, QdGAffineTransformMakeIdentity());
}

// A monospaced face measures a space and each of "ilmw" alike.
uint32_t FixedAdvanceOf(const QdFont &font) {
  float width = MeasureChar(font, u' ');
  if (width <= 0) return 0;
  for (char16_t unit : {u'i', u'l', u'm', u'w'})
    if (MeasureChar(font, unit) != width) return 0;
  return uint32_t(width + 0.5f);
}

const char16_t *Units(QdStringRef text, uint32_t start, uint32_t *io_length) {
  const uint32_t length = text != nullptr ? QdStringGetLength(text) : 0;
  if (start >= length) {
    *io_length = 0;
    return nullptr;
  }
  if (*io_length > length - start) *io_length = length - start;
  return QdStringGetCharPtr(text) + start;
}

// A face the graphics library cannot measure keeps the proportions of the text size.
void MeasureFace(QdFont *font) {
  if (!QdGTextGetFontExtents(font->graphicsFont(), &font->ascent, &font->descent)) {
    font->ascent = float(font->size * 3 / 4);
    font->descent = float(font->size / 4);
  }
  font->fixedAdvance = FixedAdvanceOf(*font);
}

}  // namespace

bool QdFontCreate(QdNameRef name, uint32_t flags, uint32_t size, QdFont **r_font) {
  for (QdFont *node = gFontList; node != nullptr; node = node->next) {
    if (node->name == name && node->flags == flags && node->size == size) {
      *r_font = QdFontRetain(node);
      return true;
    }
  }
  QdFont *font = new QdFont;
  font->name = static_cast<QdNameRef>(QdValueRetain(name));
  font->flags = flags;
  font->size = size;
  font->family = FamilyOf(name);
  font->descriptor = {font->family.c_str(), WeightOfFlags(flags), (flags & kQdFontFlagsItalic) != 0,
                      (flags & kQdFontFlagsOblique) != 0, float(size)};
  MeasureFace(font);
  font->next = gFontList;
  gFontList = font;
  *r_font = font;
  return true;
}

QdFont *QdFontRetain(QdFont *font) {
  if (font != nullptr) ++font->references;
  return font;
}

void QdFontRelease(QdFont *font) {
  if (font == nullptr || --font->references != 0) return;
  for (QdFont **link = &gFontList; *link != nullptr; link = &(*link)->next) {
    if (*link == font) {
      *link = font->next;
      break;
    }
  }
  QdValueRelease(font->name);
  delete font;
}

bool QdFontIsPrinterFont(const QdFont *font) {
  return font != nullptr && (font->flags & kQdFontFlagsPrinter) != 0;
}

float QdFontGetAscent(const QdFont *font) {
  return font != nullptr ? font->ascent : 0;
}

float QdFontGetDescent(const QdFont *font) {
  return font != nullptr ? font->descent : 0;
}

void QdFontReloadAll() {
  for (QdFont *node = gFontList; node != nullptr; node = node->next) MeasureFace(node);
}

int32_t QdFontMeasureTextSubstring(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                                   QdGAffineTransform transform) {
  const char16_t *units = Units(text, start, &length);
  if (font == nullptr || units == nullptr) return 0;
  return int32_t(
      QdGContextMeasurePlatformText(nullptr, units, length * 2, font->graphicsFont(), transform));
}

int32_t QdFontMeasureText(QdFont *font, QdStringRef text, QdGAffineTransform transform) {
  return QdFontMeasureTextSubstring(font, text, 0, text != nullptr ? QdStringGetLength(text) : 0,
                                    transform);
}

void QdFontDrawTextSubstring(QdGContextRef context, float x, float y, QdStringRef text,
                             uint32_t start, uint32_t length, QdFont *font, bool rightToLeft) {
  const char16_t *units = Units(text, start, &length);
  if (font == nullptr || units == nullptr) return;
  QdGContextDrawPlatformText(context, units, length * 2, QdGPoint{x, y}, font->graphicsFont(),
                             rightToLeft);
}

uint32_t QdTextStyleToFontFlags(uint16_t style) {
  uint32_t flags = 0;
  if ((style & 0x100) != 0) flags |= kQdFontFlagsItalic;
  if ((style & 0x200) != 0) flags |= kQdFontFlagsOblique;
  if ((style & 0xF) > 5) flags |= kQdFontFlagsBold;
  const uint16_t width = (style >> 4) & 0xF;
  if (width > 5) flags |= kQdFontFlagsExpanded;
  if (width < 5) flags |= kQdFontFlagsCondensed;
  return flags;
}

uint16_t QdFontFlagsToTextStyle(uint32_t flags) {
  uint16_t style = 0x55;
  if ((flags & kQdFontFlagsItalic) != 0) style |= 0x100;
  if ((flags & kQdFontFlagsOblique) != 0) style |= 0x200;
  if ((flags & kQdFontFlagsBold) != 0) style |= 7;
  if ((flags & kQdFontFlagsExpanded) != 0) style |= 0x70;
  if ((flags & kQdFontFlagsCondensed) != 0) style = uint16_t((style & ~0xF0) | 0x30);
  return style;
}
