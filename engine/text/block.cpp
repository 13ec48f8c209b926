// Style runs: their attributes, the font and image opened for them, their metrics and cached
// widths, fitting into a width, positions and hit testing, visual neighbours, comparison and
// splitting.
#include "engine/text/block.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/text/line.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_breaks.h"
#include "engine/text/text_node_pool.h"
#include "engine/text/text_strings.h"

namespace {

// Implements one style run: a start and length in its paragraph's text, plus an optional attribute
// record whose fields count only while their flag is set. The setters keep flags and record in
// step and zero the cached width where a change affects measuring. Opening is counted; the first
// open() gets the font and image, the last close() gives them back. Positions, hit testing and
// line fitting are built on measureRange(), which uses that open font, and x values are relative
// to the segment, with origin_ as the run's left edge.
QdColor UnpackColor(uint32_t packed) {
  // Multiplying by 257 repeats the byte in both halves of 16 bits, so 0xFF becomes 65535 and 0x80
  // becomes 32896.
  return QdColor{uint16_t(((packed >> 16) & 0xFF) * 257), uint16_t(((packed >> 8) & 0xFF) * 257),
                 uint16_t((packed & 0xFF) * 257)};
}

bool SameColor(const std::unique_ptr<QdColor> &a, const std::unique_ptr<QdColor> &b) {
  // With a null on either side the colours match only if both are null.
  if (a == nullptr || b == nullptr) return a == b;
  return a->red == b->red && a->green == b->green && a->blue == b->blue;
}

// Serves the class's own operator new and delete with blocks of one size; memory from one must go
// back through the other.
constinit QdLastingTextNodePool gBlockPool(sizeof(QdBlock));

}  // namespace

void *QdBlock::operator new(size_t bytes) {
  return gBlockPool.get().allocate(bytes);
}

void QdBlock::operator delete(void *block, size_t bytes) {
  gBlockPool.get().release(block, bytes);
}

// Copies range, flags and attributes, but not the list links, the open font or the open image. The
// copy therefore has to be inserted and opened on its own, as splitAt() does. Colours are
// duplicated, while strings and names are shared by reference.
QdBlock::QdBlock(const QdBlock &other)
    : QdListNode(),
      paragraph_(other.paragraph_),
      flags_(other.flags_),
      start_(other.start_),
      length_(other.length_),
      level_(other.level_) {
  if ((flags_ & kQdBlockAttributeMask) != 0 && other.attributes_ != nullptr) {
    const QdBlockAttributes &from = *other.attributes_;
    QdBlockAttributes &to = makeAttributes();
    if (from.foreColor) to.foreColor = std::make_unique<QdColor>(*from.foreColor);
    if (from.backColor) to.backColor = std::make_unique<QdColor>(*from.backColor);
    to.linkText = QdAutoRef<QdStringRef>::Retained(from.linkText.get());
    to.imageSource = QdAutoRef<QdStringRef>::Retained(from.imageSource.get());
    to.metadata = QdAutoRef<QdStringRef>::Retained(from.metadata.get());
    to.fontName = QdAutoRef<QdNameRef>::Retained(from.fontName.get());
    to.textSize = from.textSize;
    to.textStyle = from.textStyle;
    to.textShift = from.textShift;
  }
}

// Closes as often as the run was opened, so the image goes back to the field before the record
// that holds it is freed.
QdBlock::~QdBlock() {
  while (opened_ != 0) close();
  freeAttributes();
}

bool QdBlock::isFirst() const {
  return paragraph_ == nullptr || paragraph_->getBlocks() == this;
}

// The paragraph's runs form a ring, so the last one is the run whose next is the first. A run
// without a paragraph counts as both first and last.
bool QdBlock::isLast() const {
  return paragraph_ == nullptr || paragraph_->getBlocks() == getNext();
}

void QdBlock::getRange(int32_t *r_start, int32_t *r_length) const {
  *r_start = start_;
  *r_length = length_;
}

// Takes differences, not new values. A pure shift of the start keeps the cached width because the
// text itself is the same; a changed length forces a new measurement.
void QdBlock::moveRange(int32_t dStart, int32_t dLength) {
  start_ += dStart;
  length_ += dLength;
  if (dLength != 0) {
    width_ = 0;
    // An image run that has lost its character must not go on showing the image.
    if (length_ == 0 && hasImage()) freeAttributes();
  }
}

bool QdBlock::getTextFont(QdNameRef *r_name) const {
  if (!hasFlag(kQdBlockFlagFontName)) return false;
  *r_name = attributes_->fontName.get();
  return true;
}

bool QdBlock::getTextSize(uint16_t *r_size) const {
  if (!hasFlag(kQdBlockFlagTextSize)) return false;
  *r_size = attributes_->textSize;
  return true;
}

bool QdBlock::getTextStyle(uint16_t *r_style) const {
  if (!hasFlag(kQdBlockFlagTextStyle)) return false;
  *r_style = attributes_->textStyle;
  return true;
}

bool QdBlock::getTextShift(int16_t *r_shift) const {
  if (!hasFlag(kQdBlockFlagTextShift)) return false;
  *r_shift = attributes_->textShift;
  return true;
}

bool QdBlock::getForeColor(QdColor *r_color) const {
  if (!hasFlag(kQdBlockFlagForeColor) || attributes_->foreColor == nullptr) return false;
  *r_color = *attributes_->foreColor;
  return true;
}

bool QdBlock::getBackColor(QdColor *r_color) const {
  if (!hasFlag(kQdBlockFlagBackColor) || attributes_->backColor == nullptr) return false;
  *r_color = *attributes_->backColor;
  return true;
}

QdStringRef QdBlock::getLinkText() const {
  return hasFlag(kQdBlockFlagLinkText) ? attributes_->linkText.get() : nullptr;
}

QdStringRef QdBlock::getImageSource() const {
  return hasFlag(kQdBlockFlagImageSource) ? attributes_->imageSource.get() : nullptr;
}

QdStringRef QdBlock::getMetadata() const {
  return hasFlag(kQdBlockFlagMetadata) ? attributes_->metadata.get() : kQdEmptyString;
}

// The field's effective values are filled in first and the run's own then overwrite them, so a run
// with only a size still gets the field's font and style. Without a paragraph, values the run does
// not set stay as the caller initialised them.
void QdBlock::getFontAttributes(QdNameRef *r_name, uint16_t *r_size, uint16_t *r_style) const {
  const bool all = hasFlag(kQdBlockFlagFontName) && hasFlag(kQdBlockFlagTextSize) &&
                   hasFlag(kQdBlockFlagTextStyle);
  if (!all && paragraph_ != nullptr)
    paragraph_->getField()->getEffectiveFontAttributes(r_name, r_size, r_style);
  if (!hasFontAttributes()) return;
  getTextFont(r_name);
  getTextSize(r_size);
  getTextStyle(r_style);
}

// Zero means no shift at all and removes the attribute. The cached width stays valid, since a
// shift changes only ascent and descent.
void QdBlock::setTextShift(int32_t shift) {
  if (shift == 0) {
    flags_ &= ~uint32_t(kQdBlockFlagTextShift);
    dropEmptyAttributes();
    return;
  }
  makeAttributes().textShift = int16_t(shift);
  flags_ |= kQdBlockFlagTextShift;
}

// Null removes the colour, so the run reports none of its own.
void QdBlock::setForeColor(const QdColor *color) {
  if (color == nullptr) {
    if (attributes_ != nullptr) attributes_->foreColor.reset();
    flags_ &= ~uint32_t(kQdBlockFlagForeColor);
    dropEmptyAttributes();
    return;
  }
  makeAttributes().foreColor = std::make_unique<QdColor>(*color);
  flags_ |= kQdBlockFlagForeColor;
}

void QdBlock::setBackColor(const QdColor *color) {
  if (color == nullptr) {
    if (attributes_ != nullptr) attributes_->backColor.reset();
    flags_ &= ~uint32_t(kQdBlockFlagBackColor);
    dropEmptyAttributes();
    return;
  }
  makeAttributes().backColor = std::make_unique<QdColor>(*color);
  flags_ |= kQdBlockFlagBackColor;
}

void QdBlock::setLinkPressed(bool pressed) {
  flags_ = pressed ? flags_ | kQdBlockFlagLinkPressed : flags_ & ~uint32_t(kQdBlockFlagLinkPressed);
}

void QdBlock::setFlagged(bool flagged) {
  flags_ = flagged ? flags_ | kQdBlockFlagFlagged : flags_ & ~uint32_t(kQdBlockFlagFlagged);
}

void QdBlock::setVisited(bool visited) {
  flags_ = visited ? flags_ | kQdBlockFlagVisited : flags_ & ~uint32_t(kQdBlockFlagVisited);
}

void QdBlock::setTextFont(QdNameRef name) {
  if (name == nullptr || QdStringIsEmpty(QdNameGetString(name))) {
    if (attributes_ != nullptr) attributes_->fontName = QdAutoRef<QdNameRef>();
    flags_ &= ~uint32_t(kQdBlockFlagFontName);
    dropEmptyAttributes();
  } else {
    makeAttributes().fontName = QdAutoRef<QdNameRef>::Retained(name);
    flags_ |= kQdBlockFlagFontName;
  }
  // Only the cached width is dropped here; an open run keeps its current font until reopenFont()
  // is called.
  width_ = 0;
}

// An empty optional clears the flag and may leave the old number in the record; the getter checks
// the flag first, so that number is not seen.
void QdBlock::setTextSize(std::optional<uint16_t> size) {
  if (size) makeAttributes().textSize = *size;
  flags_ = size ? flags_ | kQdBlockFlagTextSize : flags_ & ~uint32_t(kQdBlockFlagTextSize);
  dropEmptyAttributes();
  width_ = 0;
}

void QdBlock::setTextStyle(std::optional<uint16_t> style) {
  if (style) makeAttributes().textStyle = *style;
  flags_ = style ? flags_ | kQdBlockFlagTextStyle : flags_ & ~uint32_t(kQdBlockFlagTextStyle);
  dropEmptyAttributes();
  width_ = 0;
}

// Shared by the link, image and metadata setters; the slot names the record member that belongs to
// the flag. Null and empty text both remove the attribute.
void QdBlock::setString(uint32_t flag, QdAutoRef<QdStringRef> QdBlockAttributes::*slot,
                        QdStringRef text) {
  if (text == nullptr || QdStringIsEmpty(text)) {
    if (attributes_ != nullptr) attributes_.get()->*slot = QdAutoRef<QdStringRef>();
    flags_ &= ~flag;
    dropEmptyAttributes();
    return;
  }
  QdStringRef interned = nullptr;
  // Interning gives equal texts the same pointer, which sameAttributes() relies on. If it fails,
  // the former value and flag stay in place.
  if (!QdTextCopyInterned(text, &interned)) return;
  makeAttributes().*slot = QdAutoRef<QdStringRef>(interned);
  flags_ |= flag;
}

void QdBlock::setLinkText(QdStringRef text) {
  setString(kQdBlockFlagLinkText, &QdBlockAttributes::linkText, text);
}

void QdBlock::setImageSource(QdStringRef source) {
  const bool open = isOpen();
  // The old image has to be closed before the source changes, because openImage() does nothing
  // while an image is still held.
  if (open) closeImage();
  setString(kQdBlockFlagImageSource, &QdBlockAttributes::imageSource, source);
  if (open) openImage();
  width_ = 0;
}

void QdBlock::setMetadata(QdStringRef metadata) {
  setString(kQdBlockFlagMetadata, &QdBlockAttributes::metadata, metadata);
}

// Sets mask bits but never clears any, so the caller must pass a record whose masks start at zero.
// The strings and names put into it are borrowed from the run and not retained.
void QdBlock::exportAttributes(QdBlockStyle *r_style) const {
  QdBlockStyle &s = *r_style;
  QdColor color;
  if (getForeColor(&color)) {
    s.mask |= 0x1;
    s.foreColor = QdTextPackColor(color);
  }
  if (getBackColor(&color)) {
    s.mask |= 0x2;
    s.backColor = QdTextPackColor(color);
  }
  if ((s.linkText = getLinkText()) != nullptr) s.mask |= 0x4;
  if ((s.imageSource = getImageSource()) != nullptr) s.mask |= 0x8;
  if (hasFlag(kQdBlockFlagMetadata)) {
    s.mask |= 0x10;
    s.metadata = getMetadata();
  }
  if (getTextFont(&s.fontName)) s.mask |= 0x20;
  if (getTextStyle(&s.textStyle)) s.mask |= 0x40;
  if (getTextSize(&s.textSize)) s.mask |= 0x80;
  if (getTextShift(&s.textShift)) s.mask2 |= 0x1;
}

// Uses the same mask bits as exportAttributes(). Attributes whose bit is clear are left alone,
// while a set bit with a null string removes the attribute.
void QdBlock::importAttributes(const QdBlockStyle &s) {
  if ((s.mask & 0x1) != 0) {
    const QdColor color = UnpackColor(s.foreColor);
    setForeColor(&color);
  }
  if ((s.mask & 0x2) != 0) {
    const QdColor color = UnpackColor(s.backColor);
    setBackColor(&color);
  }
  if ((s.mask & 0x4) != 0) setLinkText(s.linkText);
  if ((s.mask & 0x8) != 0) setImageSource(s.imageSource);
  if ((s.mask & 0x10) != 0) setMetadata(s.metadata);
  if ((s.mask & 0x20) != 0) setTextFont(s.fontName);
  if ((s.mask & 0x40) != 0) setTextStyle(s.textStyle);
  if ((s.mask & 0x80) != 0) setTextSize(s.textSize);
  if ((s.mask2 & 0x1) != 0) setTextShift(s.textShift);
}

void QdBlock::open(QdFont *fieldFont) {
  // Nested calls only raise the count; the font of the first call stays in use even if a later
  // call passes another.
  if (opened_++ != 0) return;
  openFont(fieldFont);
  openImage();
  width_ = 0;
}

void QdBlock::close() {
  // A close without an open is ignored, and only the call that brings the count to 0 releases
  // anything.
  if (opened_ == 0 || --opened_ != 0) return;
  closeImage();
  releaseFont();
}

void QdBlock::releaseFont() {
  QdFontRelease(font_);
  font_ = nullptr;
}

void QdBlock::openFont(QdFont *fieldFont) {
  releaseFont();
  if (!hasFontAttributes()) {
    // A run without font attributes shares the field's font but holds its own reference, so
    // releaseFont() works the same way in both cases.
    font_ = QdFontRetain(fieldFont);
    return;
  }
  QdNameRef name = nullptr;
  uint16_t size = 0, style = 0x55;
  getFontAttributes(&name, &size, &style);
  uint32_t flags = QdTextStyleToFontFlags(style);
  // Follows the field's font, so that styled and plain runs of one field are both measured with
  // printer fonts or both without.
  if (QdFontIsPrinterFont(fieldFont)) flags |= kQdFontFlagsPrinter;
  if (name == nullptr) name = QdFontGetName(fieldFont);
  // A missing name or a font that cannot be created falls back to the field's font.
  if (name == nullptr || !QdFontCreate(name, flags, size, &font_)) font_ = QdFontRetain(fieldFont);
}

bool QdBlock::reopenFont(QdFont *fieldFont) {
  // The extra reference keeps the old font alive while openFont() releases it; otherwise a new
  // font could land at the same address and the comparison below would miss the change.
  QdFont *old = QdFontRetain(font_);
  if (hasFontAttributes() || font_ != fieldFont) openFont(fieldFont);
  const bool changed = old != font_;
  QdFontRelease(old);
  if (changed) width_ = 0;
  return changed;
}

void QdBlock::openImage() {
  // An image that is already open is kept, so repeated calls do not open it twice.
  if (!hasImage() || attributes_->image != nullptr || paragraph_ == nullptr) return;
  attributes_->image = paragraph_->getField()->openImage(attributes_->imageSource);
}

void QdBlock::closeImage() {
  if (attributes_ == nullptr || attributes_->image == nullptr) return;
  QdObject *image = attributes_->image;
  // The pointer is cleared before the field is told, so the run no longer refers to the image
  // during that call.
  attributes_->image = nullptr;
  if (paragraph_ != nullptr) paragraph_->getField()->closeImage(image);
}

// Returns whether this run holds the image. Without drop it only asks; with drop it lets go of the
// pointer without calling the field's closeImage().
bool QdBlock::forgetImage(QdObject *image, bool drop) {
  if (attributes_ == nullptr || attributes_->image != image || image == nullptr) return false;
  if (drop) {
    attributes_->image = nullptr;
    // Measured again without the picture.
    width_ = 0;
  }
  return true;
}

void QdBlock::drawImage(QdDrawContext *context, float x, float baseline) {
  if (attributes_ == nullptr || attributes_->image == nullptr || paragraph_ == nullptr) return;
  // The position is kept in 16 bits, so it is clamped first; converting a float outside that range
  // would be undefined.
  attributes_->imageX = int16_t(std::clamp(x, -32768.0f, 32767.0f));
  attributes_->imageY = int16_t(std::clamp(baseline, -32768.0f, 32767.0f));
  const int32_t width = getImageWidth(), height = getImageHeight();
  // The field gets the image's centre: a 40 by 20 image at x 100 on baseline 50 is passed as 120,
  // 40.
  paragraph_->getField()->drawImage(context, attributes_->image,
                                    int32_t(attributes_->imageX) + width / 2,
                                    int32_t(attributes_->imageY) - height / 2);
}

int32_t QdBlock::getImageWidth() const {
  int32_t width = 0, height = 0;
  if (attributes_ != nullptr && attributes_->image != nullptr && paragraph_ != nullptr)
    paragraph_->getField()->getImageSize(attributes_->image, &width, &height);
  return width;
}

int32_t QdBlock::getImageHeight() const {
  int32_t width = 0, height = 0;
  if (attributes_ != nullptr && attributes_->image != nullptr && paragraph_ != nullptr)
    paragraph_->getField()->getImageSize(attributes_->image, &width, &height);
  return height;
}

// A positive shift moves the run down, taking from the ascent what getDescent() adds. With shift
// 4, a font of ascent 12 and descent 3 gives 8 and 7. An image stands on the baseline with 2 added
// above it, so height 20 and shift 5 give 17. Neither value goes below 0.
float QdBlock::getAscent() const {
  int16_t shift = 0;
  getTextShift(&shift);
  const float ascent =
      hasImage() ? float(getImageHeight() - shift + 2) : QdFontGetAscent(font_) - float(shift);
  return ascent > 0 ? ascent : 0;
}

float QdBlock::getDescent() const {
  int16_t shift = 0;
  getTextShift(&shift);
  if (hasImage()) return shift > 0 ? float(shift) : 0;
  const float descent = QdFontGetDescent(font_) + float(shift);
  return descent > 0 ? descent : 0;
}

float QdBlock::getLeading() const {
  return hasImage() ? 2 : QdFontGetLeading(font_);
}

// Measures any part of the paragraph's text with this run's font, cutting the length at the text's
// end. For an image run every non-empty range has the full image width.
float QdBlock::measureRange(int32_t start, int32_t length) const {
  if (length <= 0) return 0;
  if (hasImage()) return float(getImageWidth());
  if (paragraph_ == nullptr) return 0;
  QdStringRef text = paragraph_->getText();
  const int32_t textLength = int32_t(QdStringGetLength(text));
  if (start < 0 || start >= textLength) return 0;
  if (length > textLength - start) length = textLength - start;
  // A closing line break, then a closing tab, take no room.
  const char16_t last = QdStringGetCharAtIndex(text, uint32_t(start + length - 1));
  // The order matters: for "abc", a tab and a line break, the length goes from 5 to 4 and then to
  // 3. Tested the other way round, the tab would still be hidden behind the break.
  if (last == 0x0B || last == 0x2028) length--;
  if (length > 0 && QdStringGetCharAtIndex(text, uint32_t(start + length - 1)) == u'\t') length--;
  if (length <= 0) return 0;
  return QdFontMeasureTextSubstringFloat(font_, text, uint32_t(start), uint32_t(length),
                                         paragraph_->getField()->getMeasureTransform());
}

// Zero marks the cache as not measured, so a run whose real width is 0 is simply measured again
// each time. Printer widths bypass the cache and never overwrite the screen value.
float QdBlock::getWidth(bool printer) {
  if (hasImage()) return float(getImageWidth());
  if (printer) return measureRange(start_, length_);
  if (width_ == 0) width_ = measureRange(start_, length_);
  return width_;
}

namespace {

// Whether the block's range ends in a tab that ends its segment.
bool EndsSegmentWithTab(const QdBlock &block) {
  // Emptiness is checked before the character at the end minus one is read, since an empty run has
  // no last character of its own.
  const QdLineSegment *segment = block.getSegment();
  if (segment == nullptr || segment->lastBlock != &block || block.isEmpty()) return false;
  return QdStringGetCharAtIndex(block.getParagraph()->getText(), uint32_t(block.getEnd() - 1)) ==
         u'\t';
}

}  // namespace

float QdBlock::getXOfIndex(int32_t index) const {
  // measureRange() gives a closing tab no width, so the position after it is taken from the
  // segment's full extent instead.
  if (index >= getEnd() && EndsSegmentWithTab(*this)) {
    const QdLineSegment *segment = segment_;
    return float(segment->endX - segment->startX);
  }
  if (index < start_) index = start_;
  if (index > getEnd()) index = getEnd();
  const float measured = measureRange(start_, index - start_);
  if (!isRightToLeft()) return origin_ + measured;
  // Right to left, the start of the run lies at its right edge: with origin 10, width 60 and 20
  // measured up to the index, the result is 50, where left to right gives 30.
  return origin_ + measureRange(start_, length_) - measured;
}

// Walks the run one grapheme at a time and stops at the first whose midpoint lies beyond x. With
// leadingOnly the far edge counts instead, so a hit anywhere on a character gives its start. With
// exact, the search goes on inside the grapheme by single text units.
int32_t QdBlock::getIndexAtX(float x, bool leadingOnly, bool atEnd, bool exact) const {
  x -= origin_;
  if (hasImage()) {
    return !leadingOnly && x >= float(getImageWidth()) / 2 ? start_ + 1 : start_;
  }
  if (paragraph_ == nullptr || length_ == 0) return start_;
  const float whole = measureRange(start_, length_);
  const bool rtl = isRightToLeft();
  auto edge = [&](int32_t index) {
    // Matches the tab case of getXOfIndex(), less origin_, because x has already been made
    // relative to the run.
    if (index >= getEnd() && EndsSegmentWithTab(*this))
      return float(segment_->endX - segment_->startX) - origin_;
    const float measured = measureRange(start_, index - start_);
    return rtl ? whole - measured : measured;
  };
  int32_t result = getEnd();
  int32_t lead = start_;
  while (lead < getEnd()) {
    int32_t trail = lead;
    paragraph_->nextGraphemeWithin(&trail, getEnd());
    const float leadX = edge(lead), trailX = edge(trail);
    const float mid = leadingOnly ? trailX : (leadX + trailX) / 2;
    // For a character from 0 to 8 the midpoint is 4: x = 3 gives the index before it, while x = 4
    // moves on to the next. In right-to-left text the edges fall as the index grows, so the test
    // is reversed.
    if (rtl ? mid < x : mid > x) {
      result = lead;
      if (exact) {
        for (int32_t unit = lead + 1; unit < trail; unit++) {
          const float unitX = edge(unit);
          if (rtl ? unitX < x : unitX > x) break;
          result = unit;
        }
      }
      break;
    }
    lead = trail;
  }
  // The end index of a run is also the start of the next, so atEnd steps back one character to
  // stay inside this run.
  if (result == getEnd() && atEnd && !isLast()) result = paragraph_->previousCharBoundary(result);
  return result;
}

uint32_t QdBlock::getCodepointAt(int32_t offset) const {
  return paragraph_ != nullptr ? paragraph_->getCodepointAt(offset) : 0;
}

QdBlock *QdBlock::nextCharIndex(int32_t *io_index) {
  QdBlock *block = this;
  // At or past the end of this run, the step starts from the next run that has text. Since a
  // character may reach across a style change, the run is looked up again after the index has
  // moved.
  while (*io_index >= block->getEnd() && !block->isLast()) {
    block = block->next();
    if (!block->isEmpty()) break;
  }
  *io_index = paragraph_->nextCharBoundary(*io_index);
  while (*io_index > block->getEnd() && !block->isLast()) block = block->next();
  return block;
}

// Moves back by one code point and returns the run that holds the new index, stopping at the
// paragraph's first run.
QdBlock *QdBlock::previousCharIndex(int32_t *io_index) {
  QdBlock *block = this;
  *io_index = paragraph_->previousCodepointIndex(*io_index);
  while (*io_index < block->getIndex() && !block->isFirst()) block = block->prev();
  return block;
}

// Finds the first 0x0B in the run and gives the index just after it; the output is left untouched
// when there is none.
bool QdBlock::findForcedBreak(int32_t *r_after) const {
  if (paragraph_ == nullptr) return false;
  QdStringRef text = paragraph_->getText();
  for (int32_t i = start_; i < getEnd(); i++) {
    if (QdStringGetCharAtIndex(text, uint32_t(i)) == 0x0B) {
      *r_after = i + 1;
      return true;
    }
  }
  return false;
}

QdBlock *QdBlock::nextVisual() const {
  if (segment_ == nullptr) return nullptr;
  for (QdBlock *block = segment_->firstBlock; block != segment_->lastBlock; block = block->next())
    if (block->visualIndex_ == visualIndex_ + 1 && !block->isEmpty()) return block;
  // Across the segment's end: the visually first block of the following segment.
  const QdLineSegment *following = segment_->next();
  // The segments form a ring too, so reaching the paragraph's first segment again means there is
  // no following one.
  if (paragraph_ == nullptr || following == paragraph_->getSegments()) return nullptr;
  return following->firstVisual != nullptr && !following->firstVisual->isEmpty()
             ? following->firstVisual
             : nullptr;
}

QdBlock *QdBlock::previousVisual() const {
  if (segment_ == nullptr) return nullptr;
  for (QdBlock *block = segment_->firstBlock; block != segment_->lastBlock; block = block->next())
    if (visualIndex_ > 0 && block->visualIndex_ == visualIndex_ - 1) return block;
  // The first segment has nothing before it; stepping back from there would wrap round to the
  // last.
  if (paragraph_ == nullptr || segment_ == paragraph_->getSegments()) return nullptr;
  return segment_->prev()->lastVisual;
}

// Adds up the run word by word until the available width is used. Returns whether the whole run
// fits, and gives the last usable break and whether anything fitted. The two can differ: a run may
// fit whole while its break lies earlier, because no break is allowed between its end and the next
// run.
bool QdBlock::fitWidth(float x, float available, int32_t *r_breakAt, bool *r_fits) {
  (void)x;
  if (isEmpty()) {
    *r_breakAt = start_;
    *r_fits = isLast();
    return true;
  }
  if (hasImage()) {
    *r_breakAt = getEnd();
    *r_fits = available >= float(getImageWidth());
    return *r_fits;
  }
  // The code point after the block, for the break test at its end.
  int32_t after = -1;
  // -1 stands for no next run and -2 for an empty one; both allow a break at the end. Otherwise
  // the next run's first code point decides.
  if (!isLast()) after = next()->isEmpty() ? -2 : int32_t(next()->getCodepointAt(next()->start_));
  const int32_t end = getEnd();
  int32_t breakAt = start_;
  bool fits = false, whole = false, fitted = false, first = true;
  float sum = 0;
  // A line may break right after a tab that ends the segment before.
  if (segment_ != nullptr && segment_->firstBlock == this && segment_->line != nullptr &&
      segment_->line->firstSegment != segment_ && start_ > 0 &&
      QdStringGetCharAtIndex(paragraph_->getText(), uint32_t(start_ - 1)) == u'\t')
    fitted = true;
  for (int32_t i = start_; i < end;) {
    const int32_t wordStart = i;
    bool allowed = false;
    for (;;) {
      const int32_t previous = i;
      // The inner loop extends the word until a break is allowed or the run ends, so each pass of
      // the outer loop measures one unbreakable piece.
      i = paragraph_->nextCodepointIndex(i);
      if (i >= end) {
        i = end;
        allowed = after < 0 ||
                  QdTextIsBreakAllowed(getCodepointAt(paragraph_->previousCodepointIndex(end)),
                                       uint32_t(after));
        break;
      }
      (void)previous;
      if (QdTextIsBreakAllowed(getCodepointAt(paragraph_->previousCodepointIndex(i)),
                               getCodepointAt(i))) {
        allowed = true;
        break;
      }
    }
    sum += measureRange(wordStart, i - wordStart);
    // With 100 available and three words of 40, the sums are 40, 80 and 120. The third stops the
    // loop here and the break stays after the second. After a tab, fitted starts out true, so even
    // a first word that is too wide moves to the next line.
    if (fitted && sum > available) break;
    if (sum <= available) {
      fits = true;
      whole = i >= end;
      fitted = true;
    }
    // The first word is accepted even when it is too wide, provided a break may follow it;
    // otherwise a narrow line could never take any text and layout would not advance.
    if (allowed && (sum <= available || first)) breakAt = i;
    first = false;
    if (sum >= available) break;
  }
  // Trailing white space hangs at the line end.
  while (breakAt < end && QdUnicodeIsWhitespace(int32_t(getCodepointAt(breakAt))))
    breakAt = paragraph_->nextCodepointIndex(breakAt);
  *r_breakAt = breakAt;
  *r_fits = fits;
  return whole;
}

// Tells whether two runs look alike enough to be treated as one. Image runs never match, not even
// with the same source.
bool QdBlock::sameAttributes(const QdBlock &other, bool loose) const {
  if (hasImage() || other.hasImage()) return false;
  // The loose mask compares every bit of the strict one except the three in 0x18800000.
  const uint32_t mask = loose ? 0x2723C000u : 0x3FA3C000u;
  if ((flags_ & mask) != (other.flags_ & mask)) return false;
  if (level_ != other.level_) return false;
  // Stands in for a missing record, so that the comparisons below need no null tests.
  const QdBlockAttributes empty;
  const QdBlockAttributes &a = attributes_ != nullptr ? *attributes_ : empty;
  const QdBlockAttributes &b = other.attributes_ != nullptr ? *other.attributes_ : empty;
  auto has = [&](uint32_t flag) { return (flags_ & flag) != 0; };
  if (has(kQdBlockFlagFontName) && a.fontName.get() != b.fontName.get()) return false;
  if (has(kQdBlockFlagTextStyle) && a.textStyle != b.textStyle) return false;
  if (has(kQdBlockFlagTextSize) && a.textSize != b.textSize) return false;
  // Comparing pointers is enough for link text and metadata, because setString() interns them.
  if (has(kQdBlockFlagLinkText) && a.linkText.get() != b.linkText.get()) return false;
  if (getMetadata() != other.getMetadata()) return false;
  if (has(kQdBlockFlagForeColor) && !SameColor(a.foreColor, b.foreColor)) return false;
  if (has(kQdBlockFlagBackColor) && !SameColor(a.backColor, b.backColor)) return false;
  if (has(kQdBlockFlagTextShift) && a.textShift != b.textShift) return false;
  return true;
}

// Cuts the run at an index inside its range and returns the new second part. A run from 10 to 18
// split at 14 keeps 10 to 14, and the copy gets 14 to 18.
QdBlock *QdBlock::splitAt(int32_t index) {
  auto *copy = new QdBlock(*this);
  copy->start_ = index;
  // Has to be computed before this run's own length changes, since getEnd() depends on it.
  copy->length_ = getEnd() - index;
  length_ = index - start_;
  width_ = 0;
  copy->width_ = 0;
  if (copy->length_ == 0 && copy->hasImage()) copy->freeAttributes();
  // The copy starts without font or image, so it is opened here to be as usable as the run it came
  // from.
  if (isOpen()) copy->open(paragraph_ != nullptr ? paragraph_->getField()->getFieldFont() : font_);
  copy->insertBefore(getNext());
  return copy;
}

uint32_t QdBlock::getMinimumFileVersion() const {
  // The limit is on doubled values: 32767 gives 65534 and still 2400, while 32768 gives 65536 and
  // needs 8100. The 64-bit product keeps large offsets from overflowing.
  return 2 * int64_t(start_) > 65535 || 2 * int64_t(length_) > 65535 ? 8100 : 2400;
}
