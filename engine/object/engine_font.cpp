// The list of engine font nodes, newest first, each made once for its key and freed with its
// last reference. A node's face comes from the installed font table; without one the node
// resolves the face of its own key. Text is measured and drawn a piece at a time.
#include "engine/object/engine_font.h"

#include <math.h>

#include <vector>

#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_edit.h"
#include "foundation/api/unicode.h"
#include "foundation/api/value.h"

namespace {

// Newest node first, linked through next. The list takes no reference of its own, so QdFontRelease
// has to unlink a node before freeing it.
QdFont *gFontList = nullptr;
// Null until a table is installed. BindFace reads null as leave to resolve a face from the node's
// own key.
const QdPlatformFontServices *gPlatformFonts = nullptr;

// A null name or a failed conversion gives an empty family. The converted buffer belongs to this
// function, so it is copied and then freed here.
std::string FamilyOf(QdNameRef name) {
  std::string family;
  char *utf8 = nullptr;
  if (name != nullptr && QdStringConvertToUTF8String(QdNameGetString(name), &utf8)) {
    family = utf8;
    QdMemoryDeallocate(utf8);
  }
  return family;
}

// The face of the key as the graphics library resolves it, the size taken as pixels.
void ResolveOwnFace(QdFont *font) {
  // The record lives on the heap because descriptor.family points into its family string. Moving
  // the unique_ptr leaves the string where it is, whereas moving the record itself could leave the
  // pointer dangling.
  auto face = std::make_unique<QdPlatformFont>();
  face->family = FamilyOf(font->name);
  const uint16_t style = QdFontFlagsToTextStyle(font->flags);
  face->descriptor = {face->family.c_str(), QdTextStyleGetGraphicsWeight(style),
                      (style & 0x100) != 0, (style & 0x200) != 0, float(font->size)};
  face->size = uint16_t(font->size);
  face->printer = (font->flags & kQdFontFlagsPrinter) != 0;
  // The probe carries no metrics, since ascent and descent are what it is asked for.
  const QdGFont probe = {&face->descriptor, face->size, 0, 0, 0, 0, face->printer != 0};
  if (!QdGTextGetFontExtents(probe, &face->ascent, &face->descent)) {
    // Without extents the size is split about three to one in whole pixels: size 14 gives ascent
    // 10 (42 / 4) and descent 3 (14 / 4).
    face->ascent = float(font->size * 3 / 4);
    face->descent = float(font->size / 4);
  }
  font->ownFace = std::move(face);
  font->platformFont = font->ownFace.get();
}

// The style word has no printer bit, so that flag travels as its own argument. The size is cut to
// 16 bits for the table, while the node's key keeps all 32.
QdPlatformFont *LookupPlatformFont(QdNameRef name, uint32_t flags, uint32_t size) {
  return QdFontLookupPlatformFont(name, uint16_t(size), QdFontFlagsToTextStyle(flags),
                                  (flags & kQdFontFlagsPrinter) != 0);
}

float MeasureChar(const QdFont &font, char16_t unit) {
  QdGFont face = font.graphicsFont();
  // On a rebind the node still carries the previous face's fixedAdvance, so it is cleared in this
  // copy to keep it out of the new measurement.
  face.fixedAdvance = 0;
  // The length is given in bytes, so one UTF-16 unit is 2.
  return QdGContextMeasurePlatformText(nullptr, &unit, 2, face, QdGAffineTransformMakeIdentity());
}

// A monospaced face measures a space and each of "ilmw" alike.
uint32_t FixedAdvanceOf(const QdFont &font) {
  // The widths are compared exactly, before rounding. Only the agreed width is rounded to the
  // nearest pixel, so 7.6 becomes 8 and 7.4 becomes 7.
  float width = MeasureChar(font, u' ');
  if (width <= 0) return 0;
  for (char16_t unit : {u'i', u'l', u'm', u'w'})
    if (MeasureChar(font, unit) != width) return 0;
  return uint32_t(floorf(width + 0.5f));
}

// Dropping ownFace frees the record platformFont may still point to, so both change together. With
// a table installed but no record found, the node stays without a face and measures as 0. The
// advance comes last because measuring needs the new face.
void BindFace(QdFont *font, QdPlatformFont *platform) {
  font->ownFace.reset();
  font->platformFont = platform;
  if (platform == nullptr && gPlatformFonts == nullptr) ResolveOwnFace(font);
  font->fixedAdvance = font->platformFont != nullptr ? FixedAdvanceOf(*font) : 0;
}

// The units of the clamped range, or null when it is empty.
const char16_t *Units(QdStringRef text, uint32_t start, uint32_t *io_length) {
  const uint32_t length = text != nullptr ? QdStringGetLength(text) : 0;
  if (start >= length || *io_length == 0) {
    *io_length = 0;
    return nullptr;
  }
  // Comparing with length - start avoids the overflow that start + *io_length could have. With 10
  // units, start 4 and a length of 0xFFFFFFFF, the range becomes 6 units.
  if (*io_length > length - start) *io_length = length - start;
  return QdStringGetCharPtr(text) + start;
}

bool IsHigh(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The bound is tested before units[i + 1] is read. A lone surrogate counts as one character, so
// the step is at least 1.
uint32_t NextIndex(const char16_t *units, uint32_t i, uint32_t end) {
  return IsHigh(units[i]) && i + 2 <= end && IsLow(units[i + 1]) ? i + 2 : i + 1;
}

// Needs i > begin. Otherwise the step would leave the range, and at 0 it would wrap around.
uint32_t PreviousIndex(const char16_t *units, uint32_t i, uint32_t begin) {
  return i >= begin + 2 && IsLow(units[i - 1]) && IsHigh(units[i - 2]) ? i - 2 : i - 1;
}

// Whether a piece may begin at i: before a space, a "/" or a character that is no mark.
bool IsCutPoint(const char16_t *units, uint32_t i, uint32_t end) {
  const char16_t unit = units[i];
  // Combining marks start at U+0300, so lower units need no table lookup.
  if (unit == u' ' || unit == u'/' || unit < 0x300) return true;
  if (IsHigh(unit) && i + 1 < end && IsLow(units[i + 1])) return true;
  return !QdUnicodeIsCombiningMark(unit);
}

constexpr uint32_t kPieceLimit = 64;

// The end of the piece that starts at begin.
uint32_t PieceEnd(const char16_t *units, uint32_t begin, uint32_t end) {
  // Zero stands for none: every candidate lies after begin, so no real cut can be at 0.
  uint32_t lastCut = 0, lastSlash = 0;
  bool limited = false;
  // The scan starts after the first character, so a space or "/" that opens the piece does not end
  // it at once. "ab cd" gives "ab" and " cd".
  for (uint32_t i = NextIndex(units, begin, end); i < end; i = NextIndex(units, i, end)) {
    const bool cut = IsCutPoint(units, i, end);
    if (units[i] == u' ') return i;
    // The limit is tested before i is recorded as a cut, so 100 plain letters cut at 63. The last
    // "/" wins over a later plain cut, even if that makes the piece much shorter. A space at
    // exactly 64 has already ended the piece above.
    if (!limited && i - begin >= kPieceLimit) {
      if (lastSlash != 0) return lastSlash;
      if (lastCut != 0) return lastCut;
      // No cut was found within the limit, as in a base followed by a long run of marks. The piece
      // then grows to the next cut point rather than separating marks from their base.
      limited = true;
    }
    if (cut) {
      if (limited) return i;
      lastCut = i;
      if (units[i] == u'/') lastSlash = i;
    }
  }
  return end;
}

// The start of the piece that ends at finish, taken backwards: a space it reaches becomes its
// first character.
uint32_t PieceStart(const char16_t *units, uint32_t begin, uint32_t finish) {
  // Here finish stands for none, since every candidate lies before it.
  uint32_t lastCut = finish, lastSlash = finish;
  bool limited = false;
  for (uint32_t j = PreviousIndex(units, finish, begin);; j = PreviousIndex(units, j, begin)) {
    if (units[j] == u' ' || j == begin) return j;
    const bool cut = IsCutPoint(units, j, finish);
    // The limit counts back from finish, so a long word may be cut elsewhere than in a forward
    // pass. For 100 plain letters the first piece taken is 37 to 99, where a forward pass cuts at
    // 63.
    if (!limited && finish - j >= kPieceLimit) {
      if (lastSlash != finish) return lastSlash;
      if (lastCut != finish) return lastCut;
      limited = true;
    }
    if (cut) {
      if (limited) return j;
      lastCut = j;
      if (units[j] == u'/') lastSlash = j;
    }
  }
}

// Calls visit(pieceStart, pieceLength) for each piece of the units, in order.
template <typename Visit>
void ForEachPiece(const char16_t *units, uint32_t length, bool reverse, Visit visit) {
  if (!reverse) {
    for (uint32_t at = 0; at < length;) {
      const uint32_t end = PieceEnd(units, at, length);
      visit(at, end - at);
      at = end;
    }
    return;
  }
  for (uint32_t at = length; at > 0;) {
    const uint32_t start = PieceStart(units, 0, at);
    visit(start, at - start);
    at = start;
  }
}

}  // namespace

// Keeps the pointer, not a copy, so the struct must outlive its use here. Nodes that already exist
// keep the face they have until something rebinds them, such as QdFontReloadAll.
void QdFontSetPlatformFontServices(const QdPlatformFontServices *services) {
  gPlatformFonts = services;
}

QdGFont QdFont::graphicsFont() const {
  // Static because the returned value holds a pointer to the descriptor.
  static const QdGFontDescriptor kNoFace = {"", 400, false, false, 0};
  if (platformFont == nullptr)
    return QdGFont{&kNoFace, uint16_t(size), 0, 0, 0, 0, (flags & kQdFontFlagsPrinter) != 0};
  // The result points into the platform record, so it must not be kept across a rebind or a
  // clearing of the table.
  return QdGFont{&platformFont->descriptor,
                 uint16_t(size),
                 uint16_t(fixedAdvance),
                 platformFont->ascent,
                 platformFont->descent,
                 platformFont->leading,
                 (flags & kQdFontFlagsPrinter) != 0};
}

bool QdFontCreate(QdNameRef name, uint32_t flags, uint32_t size, QdFont **r_font) {
  for (QdFont *node = gFontList; node != nullptr; node = node->next) {
    // Names are interned, so comparing pointers is enough.
    if (node->name == name && node->flags == flags && node->size == size) {
      *r_font = QdFontRetain(node);
      return true;
    }
  }
  // The table may answer a new key with a record that another node is bound to. The caller then
  // shares that node, whose name, flags and size can differ from those asked for.
  return QdFontCreateWithPlatformFont(name, flags, size, LookupPlatformFont(name, flags, size),
                                      r_font);
}

bool QdFontCreateWithPlatformFont(QdNameRef name, uint32_t flags, uint32_t size,
                                  QdPlatformFont *platform, QdFont **r_font) {
  // A null record is not searched for: it would match any node without a face, whatever its key.
  if (platform != nullptr) {
    for (QdFont *node = gFontList; node != nullptr; node = node->next) {
      if (node->platformFont == platform) {
        *r_font = QdFontRetain(node);
        return true;
      }
    }
  }
  QdFont *font = new (std::nothrow) QdFont;
  if (font == nullptr) return false;
  // The node holds its own reference to the name, given back in QdFontRelease.
  font->name = static_cast<QdNameRef>(QdValueRetain(name));
  font->flags = flags;
  font->size = size;
  BindFace(font, platform);
  // The new node's count of 1 belongs to the caller.
  font->next = gFontList;
  gFontList = font;
  *r_font = font;
  return true;
}

bool QdFontCreateDefault(QdFont **r_font) {
  if (gPlatformFonts == nullptr || gPlatformFonts->getDefault == nullptr) return false;
  QdPlatformFont *platform = gPlatformFonts->getDefault();
  QdNameRef name = nullptr;
  uint16_t size = 0, style = 0;
  bool printer = false;
  if (platform == nullptr || !gPlatformFonts->describe(platform, &name, &size, &style, &printer))
    return false;
  // The record is passed along with its key, so a node already bound to it is shared rather than a
  // second one made.
  return QdFontCreateWithPlatformFont(name, 0, size, platform, r_font);
}

QdFont *QdFontRetain(QdFont *font) {
  if (font != nullptr) ++font->references;
  return font;
}

void QdFontRelease(QdFont *font) {
  if (font == nullptr || --font->references != 0) return;
  // Walking the links instead of the nodes lets the head be removed like any other node.
  for (QdFont **link = &gFontList; *link != nullptr; link = &(*link)->next) {
    if (*link == font) {
      *link = font->next;
      break;
    }
  }
  QdValueRelease(font->name);
  // Frees ownFace too, but leaves a record owned by the table alone.
  delete font;
}

QdNameRef QdFontGetName(const QdFont *font) {
  return font != nullptr ? font->name : nullptr;
}

uint32_t QdFontGetFlags(const QdFont *font) {
  return font != nullptr ? font->flags : 0;
}

uint32_t QdFontGetSize(const QdFont *font) {
  return font != nullptr ? font->size : 0;
}

QdPlatformFont *QdFontGetPlatformFont(const QdFont *font) {
  return font != nullptr ? font->platformFont : nullptr;
}

bool QdFontIsPrinterFont(const QdFont *font) {
  return font != nullptr && font->platformFont != nullptr &&
         (font->flags & kQdFontFlagsPrinter) != 0;
}

float QdFontGetAscent(const QdFont *font) {
  return font != nullptr && font->platformFont != nullptr ? font->platformFont->ascent : 0;
}

float QdFontGetDescent(const QdFont *font) {
  return font != nullptr && font->platformFont != nullptr ? font->platformFont->descent : 0;
}

float QdFontGetLeading(const QdFont *font) {
  return font != nullptr && font->platformFont != nullptr ? font->platformFont->leading : 0;
}

float QdFontGetAverageWidth(const QdFont *font) {
  return font != nullptr && font->platformFont != nullptr ? font->platformFont->averageWidth : 0;
}

void QdFontReloadAll() {
  // From here until its BindFace, each node bound to a table record holds a freed pointer. The
  // loop therefore looks up by key alone and reads nothing through platformFont.
  if (gPlatformFonts != nullptr) gPlatformFonts->clear();
  for (QdFont *node = gFontList; node != nullptr; node = node->next)
    BindFace(node, LookupPlatformFont(node->name, node->flags, node->size));
}

QdPlatformFont *QdFontLookupPlatformFont(QdNameRef name, uint16_t size, uint16_t style,
                                         bool printer) {
  if (gPlatformFonts == nullptr) return nullptr;
  return gPlatformFonts->lookup(name, size, style, printer);
}

void QdFontClearPrinterFonts() {
  if (gPlatformFonts == nullptr) return;
  // Which nodes hold a printer record is read before the records go.
  std::vector<QdFont *> bound;
  for (QdFont *node = gFontList; node != nullptr; node = node->next)
    if (node->platformFont != nullptr && node->platformFont->printer != 0) bound.push_back(node);
  gPlatformFonts->clearPrinterFonts();
  // The lookup uses the node's own flags, so a node gets a printer record again only if its key
  // asks for one.
  for (QdFont *node : bound)
    BindFace(node, LookupPlatformFont(node->name, node->flags, node->size));
}

void QdFontForEachTextPiece(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                            QdFontTextPieceCallback callback, void *context, bool reverse) {
  const char16_t *units = Units(text, start, &length);
  if (units == nullptr) return;
  ForEachPiece(units, length, reverse, [&](uint32_t at, uint32_t count) {
    QdStringRef piece = nullptr;
    // A piece whose string cannot be made is skipped and the walk goes on.
    if (!QdStringCreateMutable(count, &piece)) return;
    // The piece is released right after the call, so a callback that wants to keep it must retain
    // it. The units of text are read again for the next piece, so the callback must leave text
    // unchanged.
    if (QdStringAppendChars(piece, units + at, count)) callback(font, piece, 0, count, context);
    QdValueRelease(piece);
  });
}

float QdFontMeasureTextSubstringFloat(QdFont *font, QdStringRef text, uint32_t start,
                                      uint32_t length, QdGAffineTransform transform) {
  const char16_t *units = Units(text, start, &length);
  if (font == nullptr || font->platformFont == nullptr || units == nullptr) return 0;
  const QdGFont face = font->graphicsFont();
  float width = 0;
  ForEachPiece(units, length, false, [&](uint32_t at, uint32_t count) {
    width += QdGContextMeasurePlatformText(nullptr, units + at, count * 2, face, transform);
  });
  return width;
}

float QdFontMeasureTextFloat(QdFont *font, QdStringRef text, QdGAffineTransform transform) {
  return QdFontMeasureTextSubstringFloat(font, text, 0,
                                         text != nullptr ? QdStringGetLength(text) : 0, transform);
}

// Rounding comes after the sum. Two pieces of 10.6 measure 21 together but 10 each on their own,
// so callers that add widths up should use the float form.
int32_t QdFontMeasureTextSubstring(QdFont *font, QdStringRef text, uint32_t start, uint32_t length,
                                   QdGAffineTransform transform) {
  return int32_t(floorf(QdFontMeasureTextSubstringFloat(font, text, start, length, transform)));
}

int32_t QdFontMeasureText(QdFont *font, QdStringRef text, QdGAffineTransform transform) {
  return int32_t(floorf(QdFontMeasureTextFloat(font, text, transform)));
}

bool QdFontMeasureTextSubstringImageBounds(QdFont *font, QdStringRef text, uint32_t start,
                                           uint32_t length, QdGAffineTransform transform,
                                           QdGRectangle *r_bounds) {
  *r_bounds = QdGRectangle{{0, 0}, {0, 0}};
  const char16_t *units = Units(text, start, &length);
  if (font == nullptr || font->platformFont == nullptr || units == nullptr) return true;
  const QdGFont face = font->graphicsFont();
  // The first box replaces the empty rectangle instead of being joined to it, so the point (0, 0)
  // does not enter the result.
  bool any = false;
  ForEachPiece(units, length, false, [&](uint32_t at, uint32_t count) {
    QdGRectangle piece;
    if (!QdGContextMeasurePlatformTextImageBounds(nullptr, units + at, count * 2, face, transform,
                                                  &piece))
      return;
    // Each box moves right by the width joined so far. After a first box 10 wide, a piece starting
    // at 0.5 lands at 10.5. A piece that cannot be measured adds nothing.
    piece.origin.x += r_bounds->size.width;
    *r_bounds = any ? QdGRectangleUnion(*r_bounds, piece) : piece;
    any = true;
  });
  return true;
}

bool QdFontMeasureTextImageBounds(QdFont *font, QdStringRef text, QdGAffineTransform transform,
                                  QdGRectangle *r_bounds) {
  return QdFontMeasureTextSubstringImageBounds(
      font, text, 0, text != nullptr ? QdStringGetLength(text) : 0, transform, r_bounds);
}

void QdFontDrawTextSubstring(QdGContextRef context, float x, float y, QdStringRef text,
                             uint32_t start, uint32_t length, QdFont *font, bool rightToLeft,
                             bool piecewise) {
  const char16_t *units = Units(text, start, &length);
  if (font == nullptr || font->platformFont == nullptr || units == nullptr) return;
  const QdGFont face = font->graphicsFont();
  if (!piecewise) {
    QdGContextDrawPlatformText(context, units, length * 2, QdGPoint{x, y}, face, rightToLeft);
    return;
  }
  const QdGAffineTransform transform = QdGContextGetDeviceTransform(context);
  // Right-to-left text takes its pieces from the end, so the last one is drawn at x and earlier
  // ones follow to its right. x grows in both directions of text.
  ForEachPiece(units, length, rightToLeft, [&](uint32_t at, uint32_t count) {
    QdGContextDrawPlatformText(context, units + at, count * 2, QdGPoint{x, y}, face, rightToLeft);
    x += QdGContextMeasurePlatformText(nullptr, units + at, count * 2, face, transform);
  });
}

void QdFontDrawText(QdGContextRef context, float x, float y, QdStringRef text, QdFont *font,
                    bool rightToLeft, bool piecewise) {
  QdFontDrawTextSubstring(context, x, y, text, 0, text != nullptr ? QdStringGetLength(text) : 0,
                          font, rightToLeft, piecewise);
}

// Bits 0-3 hold the weight and bits 4-7 the width, with 5 as the middle of both. 0x157 gives
// italic and bold: slant bit 0x100, width 5, weight 7.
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
  // Starts at the middle weight and width. Setting bits is enough for bold (5 | 7 is 7) and
  // expanded (0x50 | 0x70 is 0x70).
  uint16_t style = 0x55;
  if ((flags & kQdFontFlagsItalic) != 0) style |= 0x100;
  if ((flags & kQdFontFlagsOblique) != 0) style |= 0x200;
  if ((flags & kQdFontFlagsBold) != 0) style |= 7;
  if ((flags & kQdFontFlagsExpanded) != 0) style |= 0x70;
  // The width nibble is cleared first because 5 | 3 would give 7, the expanded width. Condensed
  // also wins when both flags are set. Bold with condensed gives 0x37.
  if ((flags & kQdFontFlagsCondensed) != 0) style = uint16_t((style & ~0xF0) | 0x30);
  return style;
}

// Index 7 gives 700, and the middle index 5 gives 500 rather than the regular 400.
uint16_t QdTextStyleGetGraphicsWeight(uint16_t style) {
  const uint16_t index = style & 0xF;
  return index >= 1 && index <= 9 ? uint16_t(index * 100) : 400;
}
