// The attribute record a paragraph holds when it overrides a field-wide setting (alignment,
// list membership, indents, spacing, tab stops, colours, borders, grids, wrapping, visibility,
// metadata), one presence bit an attribute, and the self-contained copy of it that exporters
// and importers exchange.
#pragma once

#include <stdint.h>

#include <vector>

#include "foundation/foundation.h"

// Presence bits of the record, in bit order.
enum : uint32_t {
  kQdParagraphHasTextAlign = 0x1,
  kQdParagraphHasListStyle = 0x2,
  kQdParagraphHasFirstIndent = 0x4,
  kQdParagraphHasLeftIndent = 0x8,
  kQdParagraphHasRightIndent = 0x10,
  kQdParagraphHasSpaceAbove = 0x20,
  kQdParagraphHasSpaceBelow = 0x40,
  kQdParagraphHasTabStops = 0x80,
  kQdParagraphHasBackColor = 0x100,
  kQdParagraphHasBorderWidth = 0x200,
  kQdParagraphHasListIndent = 0x400,
  kQdParagraphHasHGrid = 0x800,
  kQdParagraphHasVGrid = 0x1000,
  kQdParagraphHasBorderColor = 0x2000,
  kQdParagraphHasDontWrap = 0x4000,
  kQdParagraphHasPadding = 0x8000,
  kQdParagraphHasHidden = 0x10000,
  kQdParagraphHasMetadata = 0x20000,
  kQdParagraphHasListIndex = 0x40000,
  kQdParagraphHasTabAlign = 0x80000,
  kQdParagraphPresenceMask = 0xFFFFF,
};

// The flag byte's values.
enum : uint8_t {
  kQdParagraphFlagVGrid = 0x1,
  kQdParagraphFlagHGrid = 0x2,
  kQdParagraphFlagDontWrap = 0x4,
  kQdParagraphFlagHidden = 0x8,
};

// List styles: 1-3 bullets, 4-8 numbered, 9 belongs to the item above and shows no label.
enum QdListStyle : uint8_t {
  kQdListStyleNone,
  kQdListStyleDisc,
  kQdListStyleCircle,
  kQdListStyleSquare,
  kQdListStyleDecimal,
  kQdListStyleLowerLatin,
  kQdListStyleUpperLatin,
  kQdListStyleLowerRoman,
  kQdListStyleUpperRoman,
  kQdListStyleSkip,
};

// Tab alignments.
enum : uint32_t {
  kQdTabAlignLeft,
  kQdTabAlignCenter,
  kQdTabAlignRight,
  kQdTabAlignJustify,
};

struct QdParagraphAttributes {
  // Bits 0-19 presence; 20-21 alignment; 22-25 list style; 26-29 list depth - 1.
  uint32_t presence = 0;
  uint8_t flags = 0;
  uint8_t borderWidth = 0;
  uint8_t padding = 0;
  // Shared by firstIndent and listIndent.
  int16_t firstIndent = 0;
  int16_t leftIndent = 0;
  int16_t rightIndent = 0;
  int16_t spaceAbove = 0;
  int16_t spaceBelow = 0;
  std::vector<uint16_t> tabStops;
  uint16_t listIndex = 0;
  // Packed 0xFFRRGGBB; readers use the low 24 bits.
  uint32_t backColor = 0;
  uint32_t borderColor = 0;
  // Interned, never the empty string.
  QdAutoRef<QdStringRef> metadata;
  std::vector<uint32_t> tabAlignments;

  uint8_t getTextAlign() const { return (presence >> 20) & 3; }
  uint8_t getListStyle() const { return (presence >> 22) & 0xF; }
  uint8_t getListDepthIndex() const { return (presence >> 26) & 0xF; }
  void setTextAlign(uint8_t align) {
    presence = (presence & ~(3u << 20)) | (uint32_t(align & 3) << 20);
  }
  void setListStyle(uint8_t style) {
    presence = (presence & ~(0xFu << 22)) | (uint32_t(style & 0xF) << 22);
  }
  void setListDepthIndex(uint8_t depth) {
    presence = (presence & ~(0xFu << 26)) | (uint32_t(depth & 0xF) << 26);
  }
};

// The interchange copy; its arrays and string point into the paragraph or the importer's
// buffers and are not owned.
struct QdParagraphStyle {
  // 1 textAlign, 2 listStyle, 4 firstIndent, 8 leftIndent, 0x10 rightIndent, 0x20 spaceAbove,
  // 0x40 spaceBelow, 0x80 tabStops.
  uint8_t mask0 = 0;
  // 1 tabAlign, 2 backgroundColor, 4 borderWidth, 8 listIndent, 0x10 hGrid, 0x20 vGrid,
  // 0x40 borderColor, 0x80 dontWrap.
  uint8_t mask1 = 0;
  // 1 padding, 2 metadata, 4 listIndex.
  uint8_t mask2 = 0;
  // Bits 0-1 alignment, 2-5 list style, 6-9 list depth - 1.
  uint32_t packed = 0;
  uint8_t flags = 0;
  uint8_t borderWidth = 0;
  uint8_t padding = 0;
  int16_t listIndent = 0;
  int16_t firstIndent = 0, leftIndent = 0, rightIndent = 0, spaceAbove = 0, spaceBelow = 0;
  uint16_t tabStopCount = 0;
  const uint16_t *tabStops = nullptr;
  uint16_t tabAlignmentCount = 0;
  const uint32_t *tabAlignments = nullptr;
  uint32_t backColor = 0, borderColor = 0;
  QdStringRef metadata = nullptr;
  uint16_t listIndex = 0;
};

// Comma-separated numbers as tab stops: a value smaller than the one before it counts as an
// offset from it; each stop is kept within 16 bits. False for anything that is not a list of
// non-negative numbers.
bool QdTextParseTabStops(QdStringRef text, std::vector<uint16_t> *r_stops);
// Comma-separated "left", "center", "right" (any case); any other word rejects the value.
bool QdTextParseTabAlignments(QdStringRef text, std::vector<uint32_t> *r_alignments);
// The names of the enumerations (any case): "left" or "" 0, "center" 1, "right" 2, "justify"
// 3; "" 0, "disc" 1 ... "skip" 9.
bool QdTextParseTextAlign(QdStringRef name, uint8_t *r_align);
bool QdTextParseListStyle(QdStringRef name, uint8_t *r_style);
const char *QdTextGetListStyleName(uint8_t style);
