// The codepoint filters: the UTF-16 and native decoders at the bottom of a chain, the simple
// case-folding filter and the segment-wise NFC filter above them, and the chain builder.
#include "foundation/unicode/codepoint_filter.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include "foundation/api/memory.h"
#include "foundation/api/text_codec.h"

void *QdTextFilter::operator new(size_t size) noexcept {
  void *block = nullptr;
  if (!QdMemoryAllocate(size, &block)) return nullptr;
  return block;
}

void QdTextFilter::operator delete(void *block) noexcept {
  QdMemoryDeallocate(block);
}

QdTextFilter::~QdTextFilter() {
  // Each neighbour is unlinked before it is deleted so that it does not delete this filter
  // back; the deletions then spread along the chain in both directions.
  if (downstream_ != nullptr) {
    QdTextFilter *downstream = downstream_;
    downstream_ = nullptr;
    downstream->upstream_ = nullptr;
    delete downstream;
  }
  if (upstream_ != nullptr) {
    QdTextFilter *upstream = upstream_;
    upstream_ = nullptr;
    upstream->downstream_ = nullptr;
    delete upstream;
  }
}

bool QdTextFilter::attachDownstream(QdTextFilter *other) {
  downstream_ = other;
  other->upstream_ = this;
  return true;
}

bool QdTextFilter::attachUpstream(QdTextFilter *other) {
  upstream_ = other;
  other->downstream_ = this;
  return true;
}

// The width in units (1 or 2) of the code point at the cursor, and the code point itself.
static uint32_t ReadUtf16(const char16_t *units, uint32_t length, uint32_t cursor, bool reversed,
                          uint32_t *r_codepoint) {
  bool has_next = cursor + 1 < length;
  if (!reversed) {
    char16_t unit = units[cursor];
    if (U16_IS_LEAD(unit) && has_next && U16_IS_TRAIL(units[cursor + 1])) {
      *r_codepoint = U16_GET_SUPPLEMENTARY(unit, units[cursor + 1]);
      return 2;
    }
    *r_codepoint = unit;
    return 1;
  }
  uint32_t index = length - 1 - cursor;
  char16_t unit = units[index];
  if (U16_IS_TRAIL(unit) && has_next && U16_IS_LEAD(units[index - 1])) {
    *r_codepoint = U16_GET_SUPPLEMENTARY(units[index - 1], unit);
    return 2;
  }
  *r_codepoint = unit;
  return 1;
}

uint32_t QdUtf16DecodeFilter::currentCodepoint() {
  if (cursor_ >= length_) return 0xFFFF;
  uint32_t codepoint;
  ReadUtf16(units_, length_, cursor_, reversed_, &codepoint);
  return codepoint;
}

// The step is worked out from the text rather than from the last read, so advancing twice
// without reading between never lands inside a surrogate pair.
bool QdUtf16DecodeFilter::advance() {
  if (cursor_ >= length_) return false;
  uint32_t codepoint;
  cursor_ += ReadUtf16(units_, length_, cursor_, reversed_, &codepoint);
  return cursor_ < length_;
}

uint32_t QdNativeDecodeFilter::currentCodepoint() {
  if (cursor_ >= length_) return 0;
  return QdUnicodeMapFromNative(chars_[reversed_ ? length_ - 1 - cursor_ : cursor_]);
}

uint32_t QdSimpleFoldFilter::currentCodepoint() {
  return uint32_t(u_foldCase(UChar32(upstream_->currentCodepoint()), U_FOLD_CASE_DEFAULT));
}

uint32_t QdNfcSegmentFilter::upstreamPosition() {
  upstream_->mark();
  return upstream_->markedLength() - 1;
}

// The source offset of the code point at the cursor. Inside a segment whose NFC form kept its
// source units this is exact; inside a changed one the first code point maps to the segment's
// start and later ones to units within it, never past its end.
uint32_t QdNfcSegmentFilter::sourcePosition() {
  if (consumed_ >= count_) return upstreamPosition();
  if (!changed_) return segment_start_ + consumed_;
  uint32_t inside = consumed_ < segment_length_ ? consumed_ : segment_length_ - 1;
  return segment_start_ + inside;
}

// Collects the next segment from upstream and replaces the output with its NFC form; false
// when upstream has nothing left.
bool QdNfcSegmentFilter::refill() {
  count_ = 0;
  consumed_ = 0;
  changed_ = false;
  if (!upstream_->hasData()) return false;
  segment_start_ = upstreamPosition();

  // Forwards the code points are stored in order from the start of the buffer; backwards
  // they arrive last first and are stored from the end, so the buffer always holds the
  // segment in text order.
  char16_t collected[kCollectCapacity];
  uint32_t used = 0;
  bool first = true;
  while (upstream_->hasData()) {
    UChar32 codepoint = UChar32(upstream_->currentCodepoint());
    bool starter =
        u_hasBinaryProperty(codepoint, UCHAR_GRAPHEME_BASE) || u_isUWhiteSpace(codepoint);
    if (!reversed_ && !first && starter) break;
    uint32_t width = uint32_t(U16_LENGTH(codepoint));
    if (used + width > kCollectCapacity) break;
    if (!reversed_) {
      U16_APPEND_UNSAFE(collected, used, codepoint);
    } else {
      uint32_t at = kCollectCapacity - used - width;
      U16_APPEND_UNSAFE(collected, at, codepoint);
      used += width;
    }
    first = false;
    upstream_->advance();
    if (reversed_ && starter) break;
  }
  const char16_t *segment = reversed_ ? collected + (kCollectCapacity - used) : collected;
  segment_length_ = upstreamPosition() - segment_start_;

  UErrorCode error = U_ZERO_ERROR;
  const UNormalizer2 *nfc = unorm2_getNFCInstance(&error);
  int32_t normal_prefix =
      U_SUCCESS(error) ? unorm2_spanQuickCheckYes(nfc, segment, int32_t(used), &error) : 0;
  if (U_SUCCESS(error) && uint32_t(normal_prefix) < used) {
    int32_t length =
        unorm2_normalize(nfc, segment, int32_t(used), output_, int32_t(kOutputCapacity), &error);
    if (U_SUCCESS(error)) {
      count_ = uint32_t(length);
      changed_ = true;
      return count_ != 0 || upstream_->hasData();
    }
  }
  // Already normal, or the normaliser failed: deliver the segment as collected.
  for (uint32_t i = 0; i < used; ++i) output_[i] = segment[i];
  count_ = used;
  return true;
}

uint32_t QdNfcSegmentFilter::currentCodepoint() {
  // A segment could normalise to nothing; keep refilling until one has units.
  while (consumed_ >= count_) {
    if (!refill()) return 0xFFFF;
  }
  uint32_t codepoint;
  ReadUtf16(output_, count_, consumed_, reversed_, &codepoint);
  return codepoint;
}

bool QdNfcSegmentFilter::advance() {
  while (consumed_ >= count_) {
    if (!refill()) return false;
  }
  uint32_t codepoint;
  consumed_ += ReadUtf16(output_, count_, consumed_, reversed_, &codepoint);
  return hasData();
}

QdTextFilter *QdTextFilterCreate(const void *chars, uint32_t length, QdStringEncoding encoding,
                                 QdStringOptions options, bool reversed) {
  bool unicode = encoding == kQdStringEncodingUTF16;
  QdTextFilter *top;
  if (unicode)
    top = new QdUtf16DecodeFilter(static_cast<const char16_t *>(chars), length, reversed);
  else
    top = new QdNativeDecodeFilter(static_cast<const char *>(chars), length, reversed);
  if (top == nullptr) return nullptr;

  if (options == kQdStringOptionCompareCaseless ||
      options == kQdStringOptionCompareCaselessNormalized) {
    QdTextFilter *fold = new QdSimpleFoldFilter();
    if (fold == nullptr) {
      delete top;
      return nullptr;
    }
    top->attachDownstream(fold);
    top = fold;
  }
  if (unicode && (options == kQdStringOptionCompareNormalized ||
                  options == kQdStringOptionCompareCaselessNormalized)) {
    QdTextFilter *nfc = new QdNfcSegmentFilter(reversed);
    if (nfc == nullptr) {
      delete top;
      return nullptr;
    }
    top->attachDownstream(nfc);
    top = nfc;
  }
  return top;
}
