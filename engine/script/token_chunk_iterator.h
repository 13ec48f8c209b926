// The text chunk iterator of tokens: a range of text read as the script tokenizer reads it,
// line ends skipped, each chunk one token's text (a string literal without its quotes). It
// derives from the foundation's iterator, so counting and searching work as for other units.
#pragma once

#include "engine/script/script_point.h"
#include "foundation/foundation.h"

class QdTokenChunkIterator : public QdTextChunkIterator {
 public:
  QdTokenChunkIterator(QdStringRef string, QdRange range);
  bool next() override;
  // Where the search for the next token starts: a new iterator from there reads the same
  // tokens this one reads next, as the tokenizer carries nothing from one token to the next.
  uint32_t getResumeOffset() const;

 private:
  QdScriptPoint point_;
  const char16_t *base_ = nullptr;  // the first unit of the range in the point's copy
};
