// The base class of the text chunk iterators. An iterator walks one string (or a range of its
// code units) chunk by chunk for one text unit; QdChunkCreateTextIterator makes the right
// subclass, and the script core derives its token iterator from this class too. The search
// operations are written on top of next(), so a subclass only has to cut chunks; some override
// them with direct searches of the text.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "foundation/api/chunk.h"

// The skip count of findChunk that stands for -1: the search goes on from the current chunk.
constexpr uint32_t kQdChunkSkipNone = UINT32_MAX;

class QdTextChunkIterator {
 public:
  // Over the whole string, or over the code units of range (clamped to the string; a length
  // of UINT32_MAX reaches the end). The walk starts with an empty chunk at the range's start.
  QdTextChunkIterator(QdStringRef string, QdTextUnit unit);
  QdTextChunkIterator(QdStringRef string, QdTextUnit unit, QdRange range);
  QdTextChunkIterator(const QdTextChunkIterator &) = delete;
  QdTextChunkIterator &operator=(const QdTextChunkIterator &) = delete;
  virtual ~QdTextChunkIterator();

  // Moves to the next chunk; false when there is none.
  virtual bool next() = 0;
  // Advances skip + 1 times (not at all for a skip of kQdChunkSkipNone, so the search starts
  // at the current chunk), then numbers the current chunk 1 and answers the number of the
  // first chunk that equals the needle (whole) or contains it, under the compare options; 0
  // when the text runs out or the number would pass limit.
  virtual uint32_t findChunk(QdStringRef needle, uint32_t skip, uint32_t limit, bool whole);
  // The number of successful advances from here to the end.
  virtual uint32_t countChunks();
  // Whether some chunk from here on equals the needle; false for an empty needle.
  virtual bool isAmong(QdStringRef needle);

  // findChunk without a limit.
  uint32_t findMatch(QdStringRef needle, uint32_t skip, bool whole) {
    return findChunk(needle, skip, UINT32_MAX, whole);
  }

  QdStringRef getText() const { return text_; }
  QdTextUnit getUnit() const { return unit_; }
  // The current chunk in code units of the whole string.
  QdRange getChunk() const { return chunk_; }
  // True once the current chunk is the last one (from the start for an empty walk).
  bool isAtLastChunk() const { return at_last_; }
  // The code units the walk covers.
  QdRange getRange() const { return QdRangeMake(start_, end_ - start_); }

  QdStringOptions getCompareOptions() const { return options_; }
  void setCompareOptions(QdStringOptions options) { options_ = options; }
  // The delimiter of line and item iterators, the line delimiter of word iterators (borrowed;
  // null for other units). Setting one retains it; the next advance cuts by it.
  QdStringRef getDelimiter() const { return delimiter_; }
  void setDelimiter(QdStringRef delimiter);

  // Iterators come from the foundation allocator; a failed allocation leaves the
  // out-of-memory error pending and the new-expression yields null.
  static void *operator new(size_t size) noexcept;
  static void operator delete(void *block) noexcept;

 protected:
  // Where the chunk after the current one may start when chunks follow each other directly.
  uint32_t chunkEnd() const { return chunk_.offset + chunk_.length; }
  // For chunks that follow each other directly: the start of the next one, or false (with the
  // walk marked finished) when the range holds no more.
  bool startNextChunk(uint32_t *r_start) {
    if (at_last_) return false;
    *r_start = chunkEnd();
    if (*r_start < end_) return true;
    at_last_ = true;
    return false;
  }
  // The first step of findChunk: advances skip + 1 times (none for kQdChunkSkipNone); false
  // when the chunks run out first.
  bool skipChunks(uint32_t skip);
  // The current chunk equals the needle (whole) or contains it.
  bool chunkMatches(QdStringRef needle, bool whole) const;

  QdStringRef text_;  // retained
  QdTextUnit unit_;
  QdRange chunk_;
  bool at_last_;
  uint32_t start_;
  uint32_t end_;
  QdStringOptions options_ = kQdStringOptionCompareCaselessNormalized;
  QdStringRef delimiter_ = nullptr;  // retained
};
