// A paragraph's attribute record: made on the first set and freed when its last presence bit
// goes; explicit and effective readers, the clamping setters, the interchange copy, the style
// array and the stack-file form that follows the paragraph's text.
#include <stdlib.h>

#include <string>

#include "engine/script/script.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_strings.h"

namespace {

// Keeps the optional settings by which one paragraph differs from its field, in a heap record that
// goes away with its last presence bit. Setters make the record on demand, store the value and
// then update the bit. Plain getters give zero or an empty string for an absent attribute, while
// the effective ones fall back to the field. The same record is copied to and from a style struct,
// filled from a script array, and written to a stream as a length followed by optional fields.
// Measuring, saving and loading must agree on the order and width of those fields.
int16_t Clamp16(int32_t value, int32_t low, int32_t high) {
  return int16_t(value < low ? low : value > high ? high : value);
}

// Bits of the packed stack-file word.
constexpr uint16_t kPackedVGrid = 0x400, kPackedHGrid = 0x800, kPackedDontWrap = 0x1000;
// These five attributes share one 16-bit word in the stream, written when at least one of the bits
// is set. Measuring, saving and loading all test this mask, so an attribute added to the word has
// to be added here too.
constexpr uint32_t kPackedPresence = kQdParagraphHasTextAlign | kQdParagraphHasListStyle |
                                     kQdParagraphHasHGrid | kQdParagraphHasVGrid |
                                     kQdParagraphHasDontWrap;

}  // namespace

// A new record starts without presence bits, so the caller has to set one afterwards or call
// dropEmptyAttributes; otherwise an empty record stays behind.
QdParagraphAttributes &QdParagraph::makeAttributes() {
  if (attributes_ == nullptr) attributes_ = new QdParagraphAttributes;
  return *attributes_;
}

void QdParagraph::clearAttributes() {
  delete attributes_;
  attributes_ = nullptr;
}

// The mask covers bits 0 to 19. The bits above hold alignment, list style and depth values, and a
// leftover value there must not keep the record alive: presence 0x100000 is alignment 1 without
// its presence bit, so the test gives zero and the record goes.
void QdParagraph::dropEmptyAttributes() {
  if (attributes_ != nullptr && (attributes_->presence & kQdParagraphPresenceMask) == 0)
    clearAttributes();
}

// Makes a separate copy, so later changes to one paragraph do not reach the other. The old record
// is freed before the other one is read, so other must be a different paragraph.
void QdParagraph::copyAttributes(const QdParagraph &other) {
  clearAttributes();
  if (other.attributes_ != nullptr) attributes_ = new QdParagraphAttributes(*other.attributes_);
}

// Switching a bit off can free the record, so callers reset the stored value before this call and
// do not use attributes_ after it. Switching a bit off when there is no record makes none.
void QdParagraph::setPresence(uint32_t bit, bool on) {
  if (on) {
    makeAttributes().presence |= bit;
  } else if (attributes_ != nullptr) {
    attributes_->presence &= ~bit;
    dropEmptyAttributes();
  }
}

// Tests the flag and not the presence bit; setHidden, importStyle and loadAttributes keep the two
// in step.
bool QdParagraph::isHidden() const {
  return attributes_ != nullptr && (attributes_->flags & kQdParagraphFlagHidden) != 0;
}

uint8_t QdParagraph::getListStyle() const {
  return hasAttribute(kQdParagraphHasListStyle) ? attributes_->getListStyle() : 0;
}

// Counts from 0, so 0 stands both for the outermost level and for a paragraph outside a list.
// setListDepth takes the same depth counted from 1.
uint8_t QdParagraph::getListDepthIndex() const {
  return hasAttribute(kQdParagraphHasListStyle) ? attributes_->getListDepthIndex() : 0;
}

uint16_t QdParagraph::getListIndex() const {
  return hasAttribute(kQdParagraphHasListIndex) ? attributes_->listIndex : 0;
}

int16_t QdParagraph::getSpaceAbove() const {
  return hasAttribute(kQdParagraphHasSpaceAbove) ? attributes_->spaceAbove : 0;
}

int16_t QdParagraph::getSpaceBelow() const {
  return hasAttribute(kQdParagraphHasSpaceBelow) ? attributes_->spaceBelow : 0;
}

int16_t QdParagraph::getLeftIndent() const {
  return hasAttribute(kQdParagraphHasLeftIndent) ? attributes_->leftIndent : 0;
}

int16_t QdParagraph::getRightIndent() const {
  return hasAttribute(kQdParagraphHasRightIndent) ? attributes_->rightIndent : 0;
}

uint8_t QdParagraph::getBorderWidth() const {
  return hasAttribute(kQdParagraphHasBorderWidth) ? attributes_->borderWidth : 0;
}

uint8_t QdParagraph::getPadding() const {
  return hasAttribute(kQdParagraphHasPadding) ? attributes_->padding : 0;
}

QdStringRef QdParagraph::getMetadata() const {
  return hasAttribute(kQdParagraphHasMetadata) ? attributes_->metadata.get() : kQdEmptyString;
}

void QdParagraph::setMetadata(QdStringRef metadata) {
  if (metadata == nullptr || QdStringIsEmpty(metadata)) {
    // Other attributes may keep the record alive, and clearing the bit alone would then leave the
    // string held.
    if (attributes_ != nullptr) attributes_->metadata = QdAutoRef<QdStringRef>();
    setPresence(kQdParagraphHasMetadata, false);
    return;
  }
  QdAutoRef<QdStringRef> interned;
  // If interning fails, the old metadata and its bit stay as they were.
  if (!QdTextCopyInterned(metadata, &interned)) return;
  makeAttributes().metadata = std::move(interned);
  setPresence(kQdParagraphHasMetadata, true);
}

uint8_t QdParagraph::getEffectiveTextAlign() const {
  return hasAttribute(kQdParagraphHasTextAlign) ? attributes_->getTextAlign()
                                                : getField()->getTextAlign();
}

int16_t QdParagraph::getEffectiveFirstIndent() const {
  if (getEffectiveVGrid()) return 0;
  return hasAttribute(kQdParagraphHasFirstIndent) ? attributes_->firstIndent
                                                  : getField()->getFirstIndent();
}

// Serves as the default list indent and the default tab stop: eight times the width of one space
// in the field's font, or 64 when the field has no font.
int32_t QdParagraph::getEightSpaceWidth() const {
  QdFont *font = getField()->getFieldFont();
  if (font == nullptr) return 64;
  return QdFontMeasureText(font, QdSTR(" "), getField()->getMeasureTransform()) * 8;
}

// The list indent is kept in firstIndent, which can be negative, so its absolute value is used: a
// stored -20 gives 20.
int32_t QdParagraph::getEffectiveListIndent() const {
  if (hasAttribute(kQdParagraphHasListIndent)) return abs(int32_t(attributes_->firstIndent));
  return getEightSpaceWidth();
}

bool QdParagraph::getEffectiveHGrid() const {
  return hasAttribute(kQdParagraphHasHGrid) ? (attributes_->flags & kQdParagraphFlagHGrid) != 0
                                            : getField()->getHGrid();
}

// List membership comes first: a list item does not count as a vertical grid even if the paragraph
// or the field asks for one. The readers for first indent, wrapping and tab stops ask here and not
// at the flag, so they follow the same rule.
bool QdParagraph::getEffectiveVGrid() const {
  if (hasAttribute(kQdParagraphHasListStyle)) return false;
  return hasAttribute(kQdParagraphHasVGrid) ? (attributes_->flags & kQdParagraphFlagVGrid) != 0
                                            : getField()->getVGrid();
}

bool QdParagraph::getEffectiveDontWrap() const {
  if (getEffectiveVGrid()) return true;
  return hasAttribute(kQdParagraphHasDontWrap)
             ? (attributes_->flags & kQdParagraphFlagDontWrap) != 0
             : getField()->getDontWrap();
}

std::vector<uint16_t> QdParagraph::getEffectiveTabStops(bool *r_grid) const {
  if (r_grid != nullptr) *r_grid = getEffectiveVGrid();
  if (hasAttribute(kQdParagraphHasTabStops)) return attributes_->tabStops;
  std::vector<uint16_t> stops = getField()->getTabStops();
  // A field without stops gets one default stop instead of an empty list. The clamp keeps it
  // between 1 and 32767, whatever width was measured.
  if (stops.empty()) stops.push_back(uint16_t(Clamp16(getEightSpaceWidth(), 1, 32767)));
  return stops;
}

std::vector<uint32_t> QdParagraph::getEffectiveTabAlignments() const {
  if (hasAttribute(kQdParagraphHasTabAlign)) return attributes_->tabAlignments;
  return getField()->getTabAlignments();
}

// No value removes the override. The alignment bits go back to 0 as well, because saveAttributes
// packs them together with the list style and the grids and would write a leftover value if one of
// those is still present.
void QdParagraph::setTextAlign(std::optional<uint8_t> align) {
  if (align)
    makeAttributes().setTextAlign(*align);
  else if (attributes_ != nullptr)
    attributes_->setTextAlign(0);
  setPresence(kQdParagraphHasTextAlign, align.has_value());
}

// No value, 0 and anything above kQdListStyleSkip (9) all end the list membership and reset style
// and depth.
void QdParagraph::setListStyle(std::optional<uint8_t> style) {
  if (!style || *style == 0 || *style > kQdListStyleSkip) {
    if (attributes_ != nullptr) {
      attributes_->setListStyle(0);
      attributes_->setListDepthIndex(0);
    }
    setPresence(kQdParagraphHasListStyle, false);
    return;
  }
  // Noted before the record changes: a paragraph joining a list starts at depth index 0, while one
  // going from disc to decimal at depth 3 keeps its depth.
  const bool had = hasAttribute(kQdParagraphHasListStyle);
  QdParagraphAttributes &attributes = makeAttributes();
  attributes.setListStyle(*style);
  if (!had) attributes.setListDepthIndex(0);
  attributes.presence |= kQdParagraphHasListStyle;
}

// The depth index has 4 bits, so depths 1 to 16 are stored as 0 to 15; no value or a depth outside
// that range is ignored. A paragraph outside a list first becomes a disc item, which also makes
// sure that attributes_ is not null in the last line.
void QdParagraph::setListDepth(std::optional<uint32_t> depth) {
  if (!depth || *depth < 1 || *depth > 16) return;
  if (getListStyle() == 0) setListStyle(kQdListStyleDisc);
  attributes_->setListDepthIndex(uint8_t(*depth - 1));
}

void QdParagraph::setListIndent(std::optional<int32_t> indent) {
  if (!indent) {
    setPresence(kQdParagraphHasListIndent, false);
    return;
  }
  if (getListStyle() == 0) setListStyle(kQdListStyleDisc);
  QdParagraphAttributes &attributes = makeAttributes();
  // Clamped so that 40000 is stored as 32767 and does not wrap to -25536.
  attributes.firstIndent = Clamp16(*indent, INT16_MIN, INT16_MAX);
  // Both indents use the firstIndent field, so the first-indent bit is cleared here; otherwise the
  // new number would also be read as a first-line indent.
  attributes.presence =
      (attributes.presence | kQdParagraphHasListIndent) & ~kQdParagraphHasFirstIndent;
}

void QdParagraph::setFirstIndent(std::optional<int32_t> indent) {
  if (indent) makeAttributes().firstIndent = Clamp16(*indent, INT16_MIN, INT16_MAX);
  setPresence(kQdParagraphHasFirstIndent, indent.has_value());
}

void QdParagraph::setLeftIndent(std::optional<int32_t> indent) {
  if (indent) makeAttributes().leftIndent = int16_t(*indent);
  setPresence(kQdParagraphHasLeftIndent, indent.has_value());
}

void QdParagraph::setRightIndent(std::optional<int32_t> indent) {
  if (indent) makeAttributes().rightIndent = int16_t(*indent);
  setPresence(kQdParagraphHasRightIndent, indent.has_value());
}

// Space is kept from 0 to 32767, so -5 is stored as 0 and 40000 as 32767.
void QdParagraph::setSpaceAbove(std::optional<int32_t> space) {
  if (space) makeAttributes().spaceAbove = Clamp16(*space, 0, 32767);
  setPresence(kQdParagraphHasSpaceAbove, space.has_value());
}

void QdParagraph::setSpaceBelow(std::optional<int32_t> space) {
  if (space) makeAttributes().spaceBelow = Clamp16(*space, 0, 32767);
  setPresence(kQdParagraphHasSpaceBelow, space.has_value());
}

// List numbers are kept from 1 to 65535: 0 becomes 1 and 70000 becomes 65535.
void QdParagraph::setListIndex(std::optional<uint32_t> index) {
  if (index)
    makeAttributes().listIndex = uint16_t(*index < 1 ? 1 : *index > 65535 ? 65535 : *index);
  setPresence(kQdParagraphHasListIndex, index.has_value());
}

void QdParagraph::setBorderWidth(std::optional<uint32_t> width) {
  if (width) makeAttributes().borderWidth = uint8_t(*width);
  setPresence(kQdParagraphHasBorderWidth, width.has_value());
}

void QdParagraph::setPadding(std::optional<uint32_t> padding) {
  if (padding) makeAttributes().padding = uint8_t(*padding);
  setPresence(kQdParagraphHasPadding, padding.has_value());
}

// Handles three states. True and false both set the presence bit and so override the field, while
// no value lets the field decide. The flag is cleared in that case too, because saveAttributes
// packs the grid and wrap flags without testing their own presence bits.
void QdParagraph::setFlag(uint32_t bit, uint8_t flag, std::optional<bool> on) {
  if (on) {
    QdParagraphAttributes &attributes = makeAttributes();
    attributes.flags = uint8_t(*on ? attributes.flags | flag : attributes.flags & ~flag);
  } else if (attributes_ != nullptr) {
    attributes_->flags = uint8_t(attributes_->flags & ~flag);
  }
  setPresence(bit, on.has_value());
}

void QdParagraph::setHGrid(std::optional<bool> on) {
  setFlag(kQdParagraphHasHGrid, kQdParagraphFlagHGrid, on);
}

void QdParagraph::setVGrid(std::optional<bool> on) {
  setFlag(kQdParagraphHasVGrid, kQdParagraphFlagVGrid, on);
}

void QdParagraph::setDontWrap(std::optional<bool> on) {
  setFlag(kQdParagraphHasDontWrap, kQdParagraphFlagDontWrap, on);
}

// isHidden does not ask the field, so an explicit false has nothing to override; false is passed
// on as no value, which removes flag and bit.
void QdParagraph::setHidden(bool hidden) {
  setFlag(kQdParagraphHasHidden, kQdParagraphFlagHidden,
          hidden ? std::optional<bool>(true) : std::nullopt);
}

// The member pointer slot lets one body serve both colours. Null or empty text removes the
// override and counts as success. Text that does not parse returns false before the record is
// touched, so the old colour stays.
bool QdParagraph::setColor(uint32_t bit, uint32_t QdParagraphAttributes::*slot, QdStringRef color) {
  if (color == nullptr || QdStringIsEmpty(color)) {
    setPresence(bit, false);
    return true;
  }
  QdColor parsed;
  if (!QdColorParse(color, &parsed, nullptr)) return false;
  makeAttributes().*slot = QdTextPackColor(parsed);
  setPresence(bit, true);
  return true;
}

bool QdParagraph::setBackColor(QdStringRef color) {
  return setColor(kQdParagraphHasBackColor, &QdParagraphAttributes::backColor, color);
}

bool QdParagraph::setBorderColor(QdStringRef color) {
  return setColor(kQdParagraphHasBorderColor, &QdParagraphAttributes::borderColor, color);
}

void QdParagraph::setTabStops(std::optional<std::vector<uint16_t>> stops) {
  if (stops)
    makeAttributes().tabStops = std::move(*stops);
  else if (attributes_ != nullptr)
    attributes_->tabStops.clear();
  // Moving out of *stops leaves the optional engaged, so has_value still tells whether a list was
  // given.
  setPresence(kQdParagraphHasTabStops, stops.has_value());
}

void QdParagraph::setTabAlignments(std::vector<uint32_t> alignments) {
  // Read before the move, since the vector's contents cannot be relied on afterwards. An empty
  // list means removal here, unlike in setTabStops, which stores it.
  const bool any = !alignments.empty();
  if (any)
    makeAttributes().tabAlignments = std::move(alignments);
  else if (attributes_ != nullptr)
    attributes_->tabAlignments.clear();
  setPresence(kQdParagraphHasTabAlign, any);
}

bool QdParagraph::setTabAlign(QdStringRef alignments) {
  std::vector<uint32_t> parsed;
  if (!QdTextParseTabAlignments(alignments, &parsed)) return false;
  setTabAlignments(std::move(parsed));
  return true;
}

// Writes a field only together with its mask bit, so the rest of r_style keeps what the caller put
// there. The tab lists and the metadata are lent, not copied, so the style must be used before
// this record changes or is freed.
void QdParagraph::exportStyle(QdParagraphStyle *r_style) const {
  if (attributes_ == nullptr) return;
  const QdParagraphAttributes &a = *attributes_;
  QdParagraphStyle &s = *r_style;
  auto has = [&](uint32_t bit) { return (a.presence & bit) != 0; };
  if (has(kQdParagraphHasTextAlign)) {
    s.mask0 |= 1;
    s.packed = (s.packed & ~3u) | a.getTextAlign();
  }
  if (has(kQdParagraphHasListStyle)) {
    s.mask0 |= 2;
    // Keeps the two alignment bits and rebuilds the rest. Centre (1), decimal (4) and depth index
    // 1 give 1 + 16 + 64 = 81.
    s.packed =
        (s.packed & 3u) | uint32_t(a.getListStyle()) << 2 | uint32_t(a.getListDepthIndex()) << 6;
  }
  if (has(kQdParagraphHasFirstIndent)) {
    s.mask0 |= 4;
    s.firstIndent = a.firstIndent;
  }
  if (has(kQdParagraphHasLeftIndent)) {
    s.mask0 |= 8;
    s.leftIndent = a.leftIndent;
  }
  if (has(kQdParagraphHasRightIndent)) {
    s.mask0 |= 0x10;
    s.rightIndent = a.rightIndent;
  }
  if (has(kQdParagraphHasSpaceAbove)) {
    s.mask0 |= 0x20;
    s.spaceAbove = a.spaceAbove;
  }
  if (has(kQdParagraphHasSpaceBelow)) {
    s.mask0 |= 0x40;
    s.spaceBelow = a.spaceBelow;
  }
  if (has(kQdParagraphHasTabStops)) {
    s.mask0 |= 0x80;
    s.tabStopCount = uint16_t(a.tabStops.size());
    s.tabStops = a.tabStops.data();
  }
  if (has(kQdParagraphHasTabAlign)) {
    s.mask1 |= 1;
    s.tabAlignmentCount = uint16_t(a.tabAlignments.size());
    s.tabAlignments = a.tabAlignments.data();
  }
  if (has(kQdParagraphHasBackColor)) {
    s.mask1 |= 2;
    s.backColor = a.backColor;
  }
  if (has(kQdParagraphHasBorderWidth)) {
    s.mask1 |= 4;
    s.borderWidth = a.borderWidth;
  }
  if (has(kQdParagraphHasListIndent)) {
    s.mask1 |= 8;
    s.listIndent = int16_t(abs(int32_t(a.firstIndent)));
  }
  // For one attribute, mask is its presence bit in mask1 and flag its place in the flag byte. An
  // attribute that is present but false must also switch off an older flag in s, so the old bit is
  // removed before the new one is merged in.
  auto copyFlag = [&](uint32_t bit, uint8_t mask, uint8_t flag) {
    if (!has(bit)) return;
    s.mask1 |= mask;
    s.flags = uint8_t((s.flags & ~flag) | (a.flags & flag));
  };
  copyFlag(kQdParagraphHasHGrid, 0x10, kQdParagraphFlagHGrid);
  copyFlag(kQdParagraphHasVGrid, 0x20, kQdParagraphFlagVGrid);
  copyFlag(kQdParagraphHasDontWrap, 0x80, kQdParagraphFlagDontWrap);
  if (has(kQdParagraphHasBorderColor)) {
    s.mask1 |= 0x40;
    s.borderColor = a.borderColor;
  }
  if (has(kQdParagraphHasPadding)) {
    s.mask2 |= 1;
    s.padding = a.padding;
  }
  if (has(kQdParagraphHasMetadata)) {
    s.mask2 |= 2;
    s.metadata = a.metadata.get();
  }
  if (has(kQdParagraphHasListIndex)) {
    s.mask2 |= 4;
    s.listIndex = a.listIndex;
  }
  // Hidden has no mask bit and travels in the flag byte alone, so it is copied whether on or off.
  s.flags = uint8_t((s.flags & ~kQdParagraphFlagHidden) | (a.flags & kQdParagraphFlagHidden));
}

// Replaces all the overrides, not just those named in the masks. The old record is freed before s
// is read, so the pointers in s must not lead into it, as they would if s had been exported from
// this same paragraph.
void QdParagraph::importStyle(const QdParagraphStyle &s) {
  clearAttributes();
  QdParagraphAttributes &a = makeAttributes();
  // Passes the condition on after setting the bit, so each line below both marks an attribute and
  // decides whether to copy it.
  auto put = [&](bool present, uint32_t bit) {
    if (present) a.presence |= bit;
    return present;
  };
  if (put(s.mask0 & 1, kQdParagraphHasTextAlign)) a.setTextAlign(s.packed & 3);
  if (put(s.mask0 & 2, kQdParagraphHasListStyle)) {
    a.setListStyle((s.packed >> 2) & 0xF);
    a.setListDepthIndex((s.packed >> 6) & 0xF);
  }
  if (put(s.mask0 & 4, kQdParagraphHasFirstIndent)) a.firstIndent = s.firstIndent;
  if (put(s.mask0 & 8, kQdParagraphHasLeftIndent)) a.leftIndent = s.leftIndent;
  if (put(s.mask0 & 0x10, kQdParagraphHasRightIndent)) a.rightIndent = s.rightIndent;
  if (put(s.mask0 & 0x20, kQdParagraphHasSpaceAbove)) a.spaceAbove = s.spaceAbove;
  if (put(s.mask0 & 0x40, kQdParagraphHasSpaceBelow)) a.spaceBelow = s.spaceBelow;
  if (put(s.mask0 & 0x80, kQdParagraphHasTabStops) && s.tabStops != nullptr)
    a.tabStops.assign(s.tabStops, s.tabStops + s.tabStopCount);
  if (put(s.mask1 & 1, kQdParagraphHasTabAlign) && s.tabAlignments != nullptr)
    a.tabAlignments.assign(s.tabAlignments, s.tabAlignments + s.tabAlignmentCount);
  if (put(s.mask1 & 2, kQdParagraphHasBackColor)) a.backColor = s.backColor;
  if (put(s.mask1 & 4, kQdParagraphHasBorderWidth)) a.borderWidth = s.borderWidth;
  // Comes after firstIndent and writes the same field, so a style that carries both keeps the list
  // indent's number.
  if (put(s.mask1 & 8, kQdParagraphHasListIndent)) a.firstIndent = s.listIndent;
  if (put(s.mask1 & 0x10, kQdParagraphHasHGrid)) a.flags |= s.flags & kQdParagraphFlagHGrid;
  if (put(s.mask1 & 0x20, kQdParagraphHasVGrid)) a.flags |= s.flags & kQdParagraphFlagVGrid;
  if (put(s.mask1 & 0x40, kQdParagraphHasBorderColor)) a.borderColor = s.borderColor;
  if (put(s.mask1 & 0x80, kQdParagraphHasDontWrap)) a.flags |= s.flags & kQdParagraphFlagDontWrap;
  if (put(s.mask2 & 1, kQdParagraphHasPadding)) a.padding = s.padding;
  // Does without put, because the bit may be set only once a non-empty string has been interned.
  if ((s.mask2 & 2) != 0 && s.metadata != nullptr && !QdStringIsEmpty(s.metadata)) {
    QdAutoRef<QdStringRef> interned;
    if (QdTextCopyInterned(s.metadata, &interned)) {
      a.metadata = std::move(interned);
      a.presence |= kQdParagraphHasMetadata;
    }
  }
  if (put(s.mask2 & 4, kQdParagraphHasListIndex)) a.listIndex = s.listIndex;
  if ((s.flags & kQdParagraphFlagHidden) != 0) {
    a.flags |= kQdParagraphFlagHidden;
    a.presence |= kQdParagraphHasHidden;
  }
  dropEmptyAttributes();
}

namespace {

// One element of a style array as text; false when absent or not convertible.
bool FetchText(QdArrayRef array, const char *key, QdStringRef *r_text) {
  QdValueRef value = nullptr;
  if (!QdArrayFetchValueWithNativeKey(array, false, key, uint32_t(strlen(key)), &value))
    return false;
  QdExecContext context(nullptr, nullptr, nullptr);
  return QdExecConvertToString(context, value, r_text);
}

// Gives a double, fractions included, so that callers can test the range before they cast.
bool FetchInteger(QdArrayRef array, const char *key, double *r_number) {
  QdAutoRef<QdStringRef> text;
  if (!FetchText(array, key, &text)) return false;
  return QdTextParseNumber(text, r_number);
}

// The range test has to precede the cast, since converting an out-of-range double to an integer is
// undefined. Fractions are cut towards zero: 12.7 gives 12 and -3.9 gives -3.
std::optional<int32_t> FetchSigned(QdArrayRef array, const char *key) {
  double number = 0;
  if (!FetchInteger(array, key, &number) || number < INT32_MIN || number > INT32_MAX)
    return std::nullopt;
  return int32_t(number);
}

std::optional<uint32_t> FetchUnsigned(QdArrayRef array, const char *key) {
  double number = 0;
  if (!FetchInteger(array, key, &number) || number < 0 || number > UINT32_MAX) return std::nullopt;
  return uint32_t(number);
}

// No value means that the key is missing or cannot be turned into text; any text other than "true"
// counts as false.
std::optional<bool> FetchBoolean(QdArrayRef array, const char *key) {
  QdAutoRef<QdStringRef> text;
  if (!FetchText(array, key, &text)) return std::nullopt;
  return QdStringIsEqualToCString(text, "true", kQdStringOptionCompareCaseless);
}

}  // namespace

// Applies the array on top of what the paragraph already has: a missing key, or one whose text
// does not parse, changes nothing. The values go through the setters, so their rules for lists and
// removal hold here too.
void QdParagraph::setAttributesFromArray(QdArrayRef array) {
  QdAutoRef<QdStringRef> text;
  uint8_t code = 0;
  if (FetchText(array, "textAlign", &text) && QdTextParseTextAlign(text, &code)) setTextAlign(code);
  // The style comes before depth and indent, which turn a paragraph outside a list into a disc
  // item. An array with a depth and no style can therefore start a disc list.
  if (FetchText(array, "listStyle", &text) && QdTextParseListStyle(text, &code)) setListStyle(code);
  if (auto depth = FetchUnsigned(array, "listDepth")) setListDepth(depth);
  if (auto indent = FetchSigned(array, "listIndent")) setListIndent(indent);
  if (auto indent = FetchSigned(array, "firstIndent")) setFirstIndent(indent);
  if (auto indent = FetchSigned(array, "leftIndent")) setLeftIndent(indent);
  if (auto indent = FetchSigned(array, "rightIndent")) setRightIndent(indent);
  // Limited while still unsigned: 3000000000 cast straight to int32_t would be negative, and
  // setSpaceAbove would store 0 instead of 32767.
  if (auto space = FetchUnsigned(array, "spaceAbove"))
    setSpaceAbove(int32_t(std::min(*space, 32767u)));
  if (auto space = FetchUnsigned(array, "spaceBelow"))
    setSpaceBelow(int32_t(std::min(*space, 32767u)));
  std::vector<uint16_t> stops;
  if (FetchText(array, "tabStops", &text) && QdTextParseTabStops(text, &stops))
    setTabStops(std::move(stops));
  if (FetchText(array, "tabAlign", &text)) setTabAlign(text);
  if (FetchText(array, "backgroundColor", &text)) setBackColor(text);
  if (auto width = FetchUnsigned(array, "borderWidth")) setBorderWidth(width);
  if (FetchText(array, "borderColor", &text)) setBorderColor(text);
  if (auto on = FetchBoolean(array, "hGrid")) setHGrid(on);
  if (auto on = FetchBoolean(array, "vGrid")) setVGrid(on);
  if (auto on = FetchBoolean(array, "dontWrap")) setDontWrap(on);
  if (auto padding = FetchUnsigned(array, "padding")) setPadding(padding);
  if (auto index = FetchUnsigned(array, "listIndex")) setListIndex(index);
  if (auto hidden = FetchBoolean(array, "hidden")) setHidden(*hidden);
}

// Gives the length that saveAttributes writes in front of the record, not counting the length
// itself. Each size here pairs with a write there, so the two must change together, or the loader
// will look for the end in the wrong place. A record with just a left indent takes 2 + 2 = 4
// bytes.
uint32_t QdParagraph::measureAttributes(uint32_t version) const {
  if (attributes_ == nullptr) return 0;
  const QdParagraphAttributes &a = *attributes_;
  auto has = [&](uint32_t bits) { return (a.presence & bits) != 0; };
  uint32_t size = 2;
  if (has(kPackedPresence)) size += 2;
  if (has(kQdParagraphHasBorderWidth)) size += 1;
  if (has(kQdParagraphHasFirstIndent | kQdParagraphHasListIndent)) size += 2;
  for (uint32_t bit : {kQdParagraphHasLeftIndent, kQdParagraphHasRightIndent,
                       kQdParagraphHasSpaceAbove, kQdParagraphHasSpaceBelow})
    if (has(bit)) size += 2;
  if (has(kQdParagraphHasTabStops)) size += 2 + 2 * uint32_t(a.tabStops.size());
  if (has(kQdParagraphHasBackColor)) size += 4;
  if (has(kQdParagraphHasBorderColor)) size += 4;
  if (has(kQdParagraphHasPadding)) size += 1;
  // Presence bits 16 to 19 (hidden, metadata, list index, tab alignments) do not fit in the first
  // word, so they get a second one when any of them is set.
  if (has(0xF0000)) size += 2;
  if (has(kQdParagraphHasMetadata)) size += QdStringEstimateStoredSize(a.metadata, version);
  if (has(kQdParagraphHasListIndex)) size += 2;
  if (has(kQdParagraphHasTabAlign)) size += 2 + uint32_t(a.tabAlignments.size());
  return size;
}

// Needs a record; without one it returns an error and writes nothing. The put helpers do nothing
// after a failed write, so the first error is the one returned.
QdIoStatus QdParagraph::saveAttributes(QdFileHandle *stream, uint32_t version) const {
  if (attributes_ == nullptr) return kQdIoStatusError;
  const QdParagraphAttributes &a = *attributes_;
  auto has = [&](uint32_t bits) { return (a.presence & bits) != 0; };
  QdIoStatus status = QdIoWriteCompactLength(measureAttributes(version), stream);
  auto put16 = [&](uint16_t value) {
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(value, stream);
  };
  auto put8 = [&](uint8_t value) {
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(value, stream);
  };
  auto put32 = [&](uint32_t value) {
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(value, stream);
  };
  put16(uint16_t(a.presence));
  if (has(kPackedPresence)) {
    // Centre (1), disc (1) and depth index 2 give 1 + 4 + 128 = 0x85, and a vertical grid makes it
    // 0x485. The flags have other positions here than in the flag byte, so they are translated one
    // by one.
    uint16_t packed =
        uint16_t(a.getTextAlign() | a.getListStyle() << 2 | a.getListDepthIndex() << 6);
    if ((a.flags & kQdParagraphFlagVGrid) != 0) packed |= kPackedVGrid;
    if ((a.flags & kQdParagraphFlagHGrid) != 0) packed |= kPackedHGrid;
    if ((a.flags & kQdParagraphFlagDontWrap) != 0) packed |= kPackedDontWrap;
    put16(packed);
  }
  if (has(kQdParagraphHasBorderWidth)) put8(a.borderWidth);
  if (has(kQdParagraphHasFirstIndent | kQdParagraphHasListIndent)) put16(uint16_t(a.firstIndent));
  if (has(kQdParagraphHasLeftIndent)) put16(uint16_t(a.leftIndent));
  if (has(kQdParagraphHasRightIndent)) put16(uint16_t(a.rightIndent));
  if (has(kQdParagraphHasSpaceAbove)) put16(uint16_t(a.spaceAbove));
  if (has(kQdParagraphHasSpaceBelow)) put16(uint16_t(a.spaceBelow));
  if (has(kQdParagraphHasTabStops)) {
    put16(uint16_t(a.tabStops.size()));
    for (uint16_t stop : a.tabStops) put16(stop);
  }
  if (has(kQdParagraphHasBackColor)) put32(a.backColor);
  if (has(kQdParagraphHasBorderColor)) put32(a.borderColor);
  if (has(kQdParagraphHasPadding)) put8(a.padding);
  // Goes before the metadata, list index and alignments, because the loader learns from this word
  // which of them follow.
  if (has(0xF0000)) put16(uint16_t((a.presence >> 16) & 0xF));
  if (has(kQdParagraphHasMetadata) && status == kQdIoStatusNormal)
    status = QdIoWriteString(a.metadata, version >= 7000, 2, stream);
  if (has(kQdParagraphHasListIndex)) put16(a.listIndex);
  if (has(kQdParagraphHasTabAlign)) {
    put16(uint16_t(a.tabAlignments.size()));
    for (uint32_t alignment : a.tabAlignments) put8(uint8_t(alignment));
  }
  return status;
}

// Drops the old record first. If the length cannot be read, or is more than the stream has left,
// the paragraph ends up without a record; a later failure can leave a partly filled one, so
// callers must go by the status.
QdIoStatus QdParagraph::loadAttributes(QdFileHandle *stream, uint32_t version) {
  clearAttributes();
  uint32_t length = 0;
  QdIoStatus status = QdIoReadCompactLength(&length, stream);
  if (status != kQdIoStatusNormal) return status;
  const uint64_t end = QdOsTell(stream) + length;
  if (length > QdOsGetRemaining(stream)) return kQdIoStatusError;
  // Bytes of the record still unread, or 0 once reading has passed the end, where a plain unsigned
  // subtraction would wrap.
  auto left = [&] { return end > QdOsTell(stream) ? end - QdOsTell(stream) : 0; };
  QdParagraphAttributes &a = makeAttributes();
  uint16_t word = 0;
  auto get16 = [&](uint16_t *r_value) {
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(r_value, stream);
  };
  auto get8 = [&](uint8_t *r_value) {
    if (status == kQdIoStatusNormal) status = QdIoReadUInt8(r_value, stream);
  };
  auto get32 = [&](uint32_t *r_value) {
    if (status == kQdIoStatusNormal) status = QdIoReadUInt32(r_value, stream);
  };
  auto getSigned = [&](int16_t *r_value) {
    uint16_t value = 0;
    get16(&value);
    *r_value = int16_t(value);
  };
  get16(&word);
  // Bits 16 to 19 are not known yet, so has() denies the extended attributes until the second word
  // has been read.
  a.presence = word;
  auto has = [&](uint32_t bits) { return (a.presence & bits) != 0; };
  if (has(kPackedPresence)) {
    uint16_t packed = 0;
    get16(&packed);
    a.setTextAlign(packed & 3);
    a.setListStyle((packed >> 2) & 0xF);
    a.setListDepthIndex((packed >> 6) & 0xF);
    if ((packed & kPackedVGrid) != 0) a.flags |= kQdParagraphFlagVGrid;
    if ((packed & kPackedHGrid) != 0) a.flags |= kQdParagraphFlagHGrid;
    if ((packed & kPackedDontWrap) != 0) a.flags |= kQdParagraphFlagDontWrap;
  }
  if (has(kQdParagraphHasBorderWidth)) get8(&a.borderWidth);
  if (has(kQdParagraphHasFirstIndent | kQdParagraphHasListIndent)) getSigned(&a.firstIndent);
  if (has(kQdParagraphHasLeftIndent)) getSigned(&a.leftIndent);
  if (has(kQdParagraphHasRightIndent)) getSigned(&a.rightIndent);
  if (has(kQdParagraphHasSpaceAbove)) getSigned(&a.spaceAbove);
  if (has(kQdParagraphHasSpaceBelow)) getSigned(&a.spaceBelow);
  if (has(kQdParagraphHasTabStops)) {
    uint16_t count = 0;
    get16(&count);
    // The count comes from the file: it must fit in what the record has left.
    if (status == kQdIoStatusNormal && uint64_t(count) * 2 > left()) status = kQdIoStatusError;
    if (status == kQdIoStatusNormal) a.tabStops.resize(count);
    for (uint16_t &stop : a.tabStops) get16(&stop);
  }
  if (has(kQdParagraphHasBackColor)) get32(&a.backColor);
  if (has(kQdParagraphHasBorderColor)) get32(&a.borderColor);
  if (has(kQdParagraphHasPadding)) get8(&a.padding);
  // The writer leaves this word out when none of its bits is set, so a record may end here.
  if (status == kQdIoStatusNormal && left() >= 2) {
    uint16_t extended = 0;
    get16(&extended);
    // Takes four bits, so that higher ones cannot spill into the alignment, list style and depth
    // values from bit 20 up.
    a.presence |= uint32_t(extended & 0xF) << 16;
    if (has(kQdParagraphHasHidden)) a.flags |= kQdParagraphFlagHidden;
    if (has(kQdParagraphHasMetadata) && status == kQdIoStatusNormal) {
      QdAutoRef<QdStringRef> metadata, interned;
      status = QdIoReadString(&metadata, version >= 7000, 2, false, stream);
      // An empty string or a failed interning takes the presence bit away again, so metadata
      // marked present is never empty.
      if (status == kQdIoStatusNormal && !QdStringIsEmpty(metadata) &&
          QdTextCopyInterned(metadata, &interned))
        a.metadata = std::move(interned);
      else
        a.presence &= ~kQdParagraphHasMetadata;
    }
    if (has(kQdParagraphHasListIndex)) get16(&a.listIndex);
    if (has(kQdParagraphHasTabAlign)) {
      uint16_t count = 0;
      get16(&count);
      if (status == kQdIoStatusNormal && count > left()) status = kQdIoStatusError;
      if (status == kQdIoStatusNormal) a.tabAlignments.resize(count);
      for (uint32_t &alignment : a.tabAlignments) {
        uint8_t value = 0;
        get8(&value);
        // The byte is sign-extended: 2 stays 2, while 0xFF becomes 0xFFFFFFFF.
        alignment = uint32_t(int32_t(int8_t(value)));
      }
    }
  }
  // Most fields are read without asking left() first, so fields that run past the stored length
  // are caught here.
  if (status == kQdIoStatusNormal && QdOsTell(stream) > end) status = kQdIoStatusError;
  // Moves to the stored end, past any bytes not read above, so that the stream stands right for
  // what follows the record.
  if (status == kQdIoStatusNormal && !QdOsSeekSet(stream, end)) status = kQdIoStatusError;
  dropEmptyAttributes();
  return status;
}
