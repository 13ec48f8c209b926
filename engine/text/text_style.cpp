// Text style names and their comma-list forms, over the style word's nibbles and bits.
#include "engine/text/text_style.h"

#include <string>

#include "engine/script/script.h"
#include "foundation/foundation.h"

namespace {

// Indexed by the low nibble of the style word: 5 is medium, the plain weight, and 7 is bold.
const char *const kWeightNames[] = {"undefined", "ultralight", "extralight", "light",
                                    "semilight", "medium",     "demibold",   "bold",
                                    "extrabold", "ultrabold"};
// Indexed by the second nibble: 5 is normal, the plain width, 3 is condensed and 7 is expanded.
const char *const kWidthNames[] = {"undefined",     "ultracondensed", "extracondensed", "condensed",
                                   "semicondensed", "normal",         "semiexpanded",   "expanded",
                                   "extraexpanded", "ultraexpanded"};

// Pairs a name with its style code (1 to 10), not with a bit of the style word.
struct StyleBitName {
  const char *name;
  uint16_t code;
};
// Rows run in code order, because QdTextStyleGetFlagName indexes by code - 1. "group" is a second
// name for the link code and sits in the row that code 10 would index.
const StyleBitName kStyleNames[] = {
    {"bold", kQdTextStyleBold},           {"condensed", kQdTextStyleCondensed},
    {"expanded", kQdTextStyleExpanded},   {"italic", kQdTextStyleItalic},
    {"oblique", kQdTextStyleOblique},     {"box", kQdTextStyleBox},
    {"threedbox", kQdTextStyleThreedbox}, {"underline", kQdTextStyleUnderline},
    {"strikeout", kQdTextStyleStrikeout}, {"group", kQdTextStyleLink},
    {"link", kQdTextStyleLink},
};

// Bits of the codes 4-10, by code - 4.
const uint16_t kCodeBits[] = {kQdTextStyleItalicBit,    kQdTextStyleObliqueBit,
                              kQdTextStyleBoxBit,       kQdTextStyleThreedboxBit,
                              kQdTextStyleUnderlineBit, kQdTextStyleStrikeoutBit,
                              kQdTextStyleLinkBit};

constexpr uint32_t kErrorBadTextStyle = 346;

bool IsName(QdStringRef name, const char *text) {
  return QdStringIsEqualToCString(name, text, kQdStringOptionCompareCaseless);
}

// Taking the array by reference with its size makes the compiler reject a table that does not have
// ten names. Returns -1 when no name matches.
int IndexOfName(const char *const (&names)[10], QdStringRef name) {
  for (int i = 0; i < 10; i++)
    if (IsName(name, names[i])) return i;
  return -1;
}

// Clears the four bits at shift and puts index there, leaving the rest of the word alone: 0x55
// with shift 0 and index 7 becomes 0x57, with shift 4 and index 3 it becomes 0x35. The index must
// fit four bits.
uint16_t WithNibble(uint16_t style, int shift, int index) {
  return uint16_t((style & ~(0xF << shift)) | (index << shift));
}

// With no error list present the error is dropped; callers still report failure through their
// return value.
void AddStyleError(QdStringRef hint) {
  if (gExecErrors != nullptr) gExecErrors->add(kErrorBadTextStyle, 0, 0, hint);
}

// One item of a textStyle list applied to the word; false for an unknown item.
bool ApplyListItem(QdStringRef item, uint16_t *io_style) {
  // Weights are tried before widths, so "undefined", which is in both tables, sets the weight.
  int index = IndexOfName(kWeightNames, item);
  if (index >= 0) {
    *io_style = WithNibble(*io_style, 0, index);
    return true;
  }
  index = IndexOfName(kWidthNames, item);
  if (index >= 0) {
    *io_style = WithNibble(*io_style, 4, index);
    return true;
  }
  // Slant, underline, strikeout and link add to what earlier items set, box and threedbox replace
  // each other, and "plain" or "mixed" discards everything before it: "bold,plain,italic" ends as
  // 0x155.
  if (IsName(item, "italic"))
    *io_style |= kQdTextStyleItalicBit;
  else if (IsName(item, "oblique"))
    *io_style |= kQdTextStyleObliqueBit;
  else if (IsName(item, "plain") || IsName(item, "mixed"))
    *io_style = kQdTextStylePlain;
  else if (IsName(item, "box"))
    *io_style = uint16_t((*io_style | kQdTextStyleBoxBit) & ~kQdTextStyleThreedboxBit);
  else if (IsName(item, "threedbox"))
    *io_style = uint16_t((*io_style | kQdTextStyleThreedboxBit) & ~kQdTextStyleBoxBit);
  else if (IsName(item, "underline"))
    *io_style |= kQdTextStyleUnderlineBit;
  else if (IsName(item, "strikeout"))
    *io_style |= kQdTextStyleStrikeoutBit;
  else if (IsName(item, "group") || IsName(item, "link"))
    *io_style |= kQdTextStyleLinkBit;
  else
    return false;
  return true;
}

}  // namespace

// The nibble can hold 0 to 15 though only 0 to 9 have names; the name getters map the rest to
// index 0.
uint16_t QdTextStyleGetWeight(uint16_t style) {
  return style & 0xF;
}

uint16_t QdTextStyleGetWidth(uint16_t style) {
  return (style >> 4) & 0xF;
}

const char *QdTextStyleGetWeightName(uint16_t style) {
  const uint16_t index = QdTextStyleGetWeight(style);
  return kWeightNames[index < 10 ? index : 0];
}

const char *QdTextStyleGetWidthName(uint16_t style) {
  const uint16_t index = QdTextStyleGetWidth(style);
  return kWidthNames[index < 10 ? index : 0];
}

bool QdTextStyleSetWeightByName(uint16_t *io_style, QdStringRef name) {
  const int index = IndexOfName(kWeightNames, name);
  if (index < 0) return false;
  *io_style = WithNibble(*io_style, 0, index);
  return true;
}

bool QdTextStyleSetWidthByName(uint16_t *io_style, QdStringRef name) {
  const int index = IndexOfName(kWidthNames, name);
  if (index < 0) return false;
  *io_style = WithNibble(*io_style, 4, index);
  return true;
}

// Italic is tested first, so it wins when both slant bits are set; QdTextStyleGetSlantName keeps
// the same order.
const char *QdTextStyleGetSlantCode(uint16_t style) {
  if ((style & kQdTextStyleItalicBit) != 0) return "i";
  return (style & kQdTextStyleObliqueBit) != 0 ? "o" : "r";
}

const char *QdTextStyleGetSlantName(uint16_t style) {
  if ((style & kQdTextStyleItalicBit) != 0) return "italic";
  return (style & kQdTextStyleObliqueBit) != 0 ? "oblique" : "";
}

bool QdTextStyleSetSlantByName(uint16_t *io_style, QdStringRef name) {
  if (IsName(name, "oblique"))
    *io_style |= kQdTextStyleObliqueBit;
  else if (IsName(name, "italic"))
    *io_style |= kQdTextStyleItalicBit;
  else
    return false;
  return true;
}

// "group" and "link" both give the link code. On an unknown name *r_code is left unwritten.
bool QdTextStyleParseName(QdStringRef name, uint16_t *r_code) {
  for (const StyleBitName &row : kStyleNames) {
    if (IsName(name, row.name)) {
      *r_code = row.code;
      return true;
    }
  }
  AddStyleError(name);
  return false;
}

const char *QdTextStyleGetFlagName(uint16_t code) {
  if (code < kQdTextStyleBold || code > kQdTextStyleLink) return "";
  // Link is answered apart because kStyleNames[9] is its other name, "group".
  return code == kQdTextStyleLink ? "link" : kStyleNames[code - 1].name;
}

// Bold, condensed and expanded are values of a nibble rather than bits of their own. Switching one
// off writes 5, the plain value, whatever was there: clearing bold on a light text (3) makes it
// medium. Condensed and expanded share the width nibble, so setting one replaces the other.
void QdTextStyleSetFlag(uint16_t *io_style, uint16_t code, bool on) {
  switch (code) {
    case kQdTextStyleBold:
      *io_style = WithNibble(*io_style, 0, on ? 7 : 5);
      return;
    case kQdTextStyleCondensed:
      *io_style = WithNibble(*io_style, 4, on ? 3 : 5);
      return;
    case kQdTextStyleExpanded:
      *io_style = WithNibble(*io_style, 4, on ? 7 : 5);
      return;
    default:
      // Keeps the index into kCodeBits within 0 to 6; a code outside the known range changes
      // nothing.
      if (code < kQdTextStyleItalic || code > kQdTextStyleLink) return;
      if (on)
        *io_style |= kCodeBits[code - kQdTextStyleItalic];
      else
        *io_style = uint16_t(*io_style & ~kCodeBits[code - kQdTextStyleItalic]);
  }
}

// Weight and width must match exactly, so extrabold (8) does not count as bold and semicondensed
// (4) does not count as condensed.
bool QdTextStyleHasFlag(uint16_t style, uint16_t code) {
  switch (code) {
    case kQdTextStyleBold:
      return QdTextStyleGetWeight(style) == 7;
    case kQdTextStyleCondensed:
      return QdTextStyleGetWidth(style) == 3;
    case kQdTextStyleExpanded:
      return QdTextStyleGetWidth(style) == 7;
    default:
      if (code < kQdTextStyleItalic || code > kQdTextStyleLink) return false;
      return (style & kCodeBits[code - kQdTextStyleItalic]) != 0;
  }
}

// Starts from the plain word and applies the items from left to right, so "bold,italic" goes from
// 0x55 to 0x57 to 0x157. *r_style is written only once every item has been accepted.
bool QdTextStyleParseList(QdStringRef value, uint16_t *r_style) {
  const uint32_t length = QdStringGetLength(value);
  if (length == 0) {
    *r_style = 0;
    return true;
  }
  uint16_t style = kQdTextStylePlain;
  // The bound includes length so that a trailing comma yields one last empty item, which is then
  // refused: in "bold," the second pass starts at 5, the length. Without the comma, at becomes
  // length + 1 and the loop ends.
  for (uint32_t at = 0; at <= length;) {
    while (at < length && QdUnicodeIsWhitespace(QdStringGetCharAtIndex(value, at))) at++;
    uint32_t end = at;
    while (end < length && QdStringGetCharAtIndex(value, end) != u',') end++;
    QdAutoRef<QdStringRef> item;
    // A failed copy returns without adding the style error, which is kept for items that are not
    // recognised.
    if (!QdStringCopySubstring(value, QdRangeMake(at, end - at), &item)) return false;
    if (!ApplyListItem(item, &style)) {
      // The hint is the whole list, not the item that failed.
      AddStyleError(value);
      return false;
    }
    at = end + 1;
  }
  *r_style = style;
  return true;
}

bool QdTextAttributeFormat(QdTextAttribute attribute, uint32_t value, QdStringRef *r_text) {
  std::string text;
  if (attribute == kQdTextAttributeTextAlign) {
    static const char *const kAligns[] = {"left", "center", "right", "justify"};
    // The mask keeps the index within the four names: 0x400 shifted by 9 gives 2, "right".
    text = kAligns[(value >> 9) & 3];
  } else if (value == kQdTextStylePlain) {
    text = "plain";
  } else {
    // Weight and width are written only when they differ from 5, the plain value, so 0x157 becomes
    // "bold,italic", which QdTextStyleParseList turns back into 0x157.
    const uint16_t style = uint16_t(value);
    auto add = [&](const char *name) {
      if (!text.empty()) text += ',';
      text += name;
    };
    if (QdTextStyleGetWeight(style) != 5) add(QdTextStyleGetWeightName(style));
    // One slant at most is written, with italic preferred as in the slant getters.
    if ((style & kQdTextStyleItalicBit) != 0)
      add("italic");
    else if ((style & kQdTextStyleObliqueBit) != 0)
      add("oblique");
    if ((style & kQdTextStyleBoxBit) != 0) add("box");
    if ((style & kQdTextStyleThreedboxBit) != 0) add("threedbox");
    if ((style & kQdTextStyleUnderlineBit) != 0) add("underline");
    if ((style & kQdTextStyleStrikeoutBit) != 0) add("strikeout");
    if ((style & kQdTextStyleLinkBit) != 0) add("link");
    if (QdTextStyleGetWidth(style) != 5) add(QdTextStyleGetWidthName(style));
  }
  return QdStringCreateWithCString(text.c_str(), r_text);
}
