// Codepoint filters: a chain that reads native bytes or UTF-16 units as a stream of code
// points, forwards or backwards, optionally case folded and optionally normalised to NFC on the
// fly. Comparison, search and hashing walk their operands through such chains, so no text is
// copied or converted up front.
//
// Walking pattern: while hasData(), read currentCodepoint(), act on it, then advance(). To learn
// where the code point at the cursor starts, call mark() and then markedLength(): the result
// is that offset in source code units plus 1 (counted from the end when reversed); past the end
// it is the source length plus 1.
#pragma once

#include <stdint.h>

#include <memory>

#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"

class QdTextFilter {
 public:
  QdTextFilter() = default;
  QdTextFilter(const QdTextFilter &) = delete;
  QdTextFilter &operator=(const QdTextFilter &) = delete;

  // The code point at the cursor; it does not move the cursor. Past the end a UTF-16 chain
  // gives 0xFFFF and a native chain 0.
  virtual uint32_t currentCodepoint() = 0;
  // Moves past the code point at the cursor; returns hasData().
  virtual bool advance() = 0;
  virtual bool hasData() = 0;
  virtual void mark() = 0;
  virtual uint32_t markedLength() = 0;
  // Destroys the whole chain this filter belongs to.
  virtual ~QdTextFilter();
  // Makes this filter the upstream of the other one.
  virtual bool attachDownstream(QdTextFilter *other);
  // Makes the other filter the upstream of this one; decoders have no upstream and refuse.
  virtual bool attachUpstream(QdTextFilter *other);

  // Filters come from the foundation allocator; a failed allocation leaves the out-of-memory
  // error pending and the new-expression yields null.
  static void *operator new(size_t size) noexcept;
  static void operator delete(void *block) noexcept;

 protected:
  QdTextFilter *downstream_ = nullptr;  // not owned
  QdTextFilter *upstream_ = nullptr;    // owned
};

// Reads UTF-16 units; a lead surrogate followed by a trail one gives one code point, a lone
// surrogate stands for itself.
class QdUtf16DecodeFilter final : public QdTextFilter {
 public:
  QdUtf16DecodeFilter(const char16_t *units, uint32_t length, bool reversed)
      : units_(units), length_(length), reversed_(reversed) {}
  uint32_t currentCodepoint() override;
  bool advance() override;
  bool hasData() override { return cursor_ < length_; }
  void mark() override { mark_ = static_cast<int32_t>(cursor_); }
  uint32_t markedLength() override { return static_cast<uint32_t>(mark_ + 1); }
  bool attachUpstream(QdTextFilter *other) override { return false; }

 private:
  int32_t mark_ = -1;
  uint32_t cursor_ = 0;
  const char16_t *units_;
  uint32_t length_;
  bool reversed_;
};

// Reads native Windows-1252 bytes, widening 0x80-0x9F through the code page.
class QdNativeDecodeFilter final : public QdTextFilter {
 public:
  QdNativeDecodeFilter(const char *chars, uint32_t length, bool reversed)
      : chars_(chars), length_(length), reversed_(reversed) {}
  uint32_t currentCodepoint() override;
  bool advance() override {
    cursor_ += 1;
    return cursor_ < length_;
  }
  bool hasData() override { return cursor_ < length_; }
  void mark() override { mark_ = static_cast<int32_t>(cursor_); }
  uint32_t markedLength() override { return static_cast<uint32_t>(mark_ + 1); }
  bool attachUpstream(QdTextFilter *other) override { return false; }

 private:
  const char *chars_;
  uint32_t length_;
  int32_t mark_ = -1;
  uint32_t cursor_ = 0;
  bool reversed_;
};

// Simple case folding of each upstream code point.
class QdSimpleFoldFilter final : public QdTextFilter {
 public:
  uint32_t currentCodepoint() override;
  bool advance() override { return upstream_->advance(); }
  bool hasData() override { return upstream_->hasData(); }
  void mark() override { upstream_->mark(); }
  uint32_t markedLength() override { return upstream_->markedLength(); }
};

// Normalises the upstream text to NFC one segment at a time: a segment is a grapheme base or
// white-space code point with the code points that follow it (precede it, when reversed), at
// most kCollectCapacity units. Positions inside a segment whose NFC form differs from its
// source are approximate; segment boundaries map exactly onto the source.
class QdNfcSegmentFilter final : public QdTextFilter {
 public:
  static constexpr uint32_t kCollectCapacity = 256;
  // NFC expands a UTF-16 run by at most a factor of three.
  static constexpr uint32_t kOutputCapacity = 3 * kCollectCapacity;

  explicit QdNfcSegmentFilter(bool reversed) : reversed_(reversed) {}
  uint32_t currentCodepoint() override;
  bool advance() override;
  bool hasData() override { return consumed_ < count_ || upstream_->hasData(); }
  void mark() override { marked_ = sourcePosition() + 1; }
  uint32_t markedLength() override { return marked_; }

 private:
  bool refill();
  uint32_t sourcePosition();
  uint32_t upstreamPosition();

  char16_t output_[kOutputCapacity];
  uint32_t count_ = 0;     // units in output_
  uint32_t consumed_ = 0;  // units of output_ already passed, from the start (from the end
                           // when reversed)
  uint32_t marked_ = 0;
  uint32_t segment_start_ = 0;   // source offset of the segment, in reading direction
  uint32_t segment_length_ = 0;  // source units the segment came from
  bool changed_ = false;         // the NFC form differs from the source units
  bool reversed_;
};

// Builds a chain over the text and returns its top filter, which the caller owns (deleting it
// deletes the chain); null with the out-of-memory error pending when allocation fails.
// Encoding kQdStringEncodingUTF16 reads UTF-16 units, any other value native bytes. Options 2
// and 3 add a folding filter; options 1 and 3 over UTF-16 text add a normalising filter (native
// text is never normalised). The text must outlive the chain.
QdTextFilter *QdTextFilterCreate(const void *chars, uint32_t length, QdStringEncoding encoding,
                                 QdStringOptions options, bool reversed);

using QdTextFilterHolder = std::unique_ptr<QdTextFilter>;
