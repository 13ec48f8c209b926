// Token chunks: the script point tokenizes a copy of the range with parse errors held back.
#include "engine/script/token_chunk_iterator.h"

#include "engine/script/script_error_list.h"

QdTokenChunkIterator::QdTokenChunkIterator(QdStringRef string, QdRange range)
    : QdTextChunkIterator(string, kQdTextUnitToken, range) {
  QdAutoRef<QdStringRef> part;
  if (!QdStringCopySubstring(string, getRange(), &part)) {
    at_last_ = true;
    return;
  }
  point_.initFromString(part);
  base_ = point_.getPosition();
}

bool QdTokenChunkIterator::next() {
  if (at_last_ || base_ == nullptr) return false;
  // Tokenizing data is expected to meet what a script would not allow.
  ++gErrorLock;
  QdParseStatus status = point_.nextSkippingLineEnds();
  --gErrorLock;
  if (status != kQdParseStatusNormal) {
    at_last_ = true;
    return false;
  }
  chunk_ = QdRangeMake(start_ + static_cast<uint32_t>(point_.getToken() - base_),
                       point_.getTokenLength());
  return true;
}

uint32_t QdTokenChunkIterator::getResumeOffset() const {
  if (base_ == nullptr) return getRange().offset + getRange().length;
  return getRange().offset + static_cast<uint32_t>(point_.getPosition() - base_);
}
