// The text style word's names and script-text forms: weight and width names, slant, the style
// codes of the per-style operations, and the comma lists of textStyle and names of textAlign
// that scripts and the styled-text formats read and write.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"

// The style codes: 1 bold, 2 condensed, 3 expanded, 4 italic, 5 oblique, 6 box, 7 threedbox,
// 8 underline, 9 strikeout, 10 link.
enum : uint16_t {
  kQdTextStyleBold = 1,
  kQdTextStyleCondensed,
  kQdTextStyleExpanded,
  kQdTextStyleItalic,
  kQdTextStyleOblique,
  kQdTextStyleBox,
  kQdTextStyleThreedbox,
  kQdTextStyleUnderline,
  kQdTextStyleStrikeout,
  kQdTextStyleLink,
};

enum : uint16_t {
  kQdTextStylePlain = 0x55,
  kQdTextStyleItalicBit = 0x100,
  kQdTextStyleObliqueBit = 0x200,
  kQdTextStyleBoxBit = 0x400,
  kQdTextStyleThreedboxBit = 0x800,
  kQdTextStyleUnderlineBit = 0x1000,
  kQdTextStyleStrikeoutBit = 0x2000,
  kQdTextStyleLinkBit = 0x4000,
};

uint16_t QdTextStyleGetWeight(uint16_t style);
uint16_t QdTextStyleGetWidth(uint16_t style);
// Names by index; an index above 9 reads as "undefined".
const char *QdTextStyleGetWeightName(uint16_t style);
const char *QdTextStyleGetWidthName(uint16_t style);
// Set the nibble to the index of the name (any case); false, style unchanged, for no name.
bool QdTextStyleSetWeightByName(uint16_t *io_style, QdStringRef name);
bool QdTextStyleSetWidthByName(uint16_t *io_style, QdStringRef name);
// "i", "o" or "r"; "italic", "oblique" or "".
const char *QdTextStyleGetSlantCode(uint16_t style);
const char *QdTextStyleGetSlantName(uint16_t style);
bool QdTextStyleSetSlantByName(uint16_t *io_style, QdStringRef name);

// The code of a style name (any case); another name adds execution error 346 with the name.
bool QdTextStyleParseName(QdStringRef name, uint16_t *r_code);
const char *QdTextStyleGetFlagName(uint16_t code);
void QdTextStyleSetFlag(uint16_t *io_style, uint16_t code, bool on);
bool QdTextStyleHasFlag(uint16_t style, uint16_t code);

// A textStyle comma list: empty gives 0; any unknown or empty item adds error 346 with the
// whole value and fails.
bool QdTextStyleParseList(QdStringRef value, uint16_t *r_style);

enum QdTextAttribute : uint8_t {
  kQdTextAttributeTextStyle,
  kQdTextAttributeTextAlign,
};
// The script text of a textStyle word ("plain" or its comma list) or of a textAlign word
// (bits 9-10: "left", "center", "right", "justify").
bool QdTextAttributeFormat(QdTextAttribute attribute, uint32_t value, QdStringRef *r_text);
