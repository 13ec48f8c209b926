// Editing a paragraph's text: appending runs, inserting at the cursor, deleting ranges in the
// three modes, splitting, joining and copying, keeping the blocks an exact cover of the text.
#include "engine/text/block.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_breaks.h"

// Reuses the last block when it is empty, otherwise adds one at the end. The head's prev() is the
// last block because the blocks form a ring.
QdBlock *QdParagraph::appendRun(QdStringRef text) {
  ensureBlocks();
  QdBlock *block = blocks_->prev();
  const int32_t oldLength = getTextLength();
  if (!block->isEmpty()) {
    block = newBlockAfter(block, oldLength);
    if (isOpen()) block->close();
  }
  int64_t count = QdStringGetLength(text);
  // Text past the paragraph limit is dropped without notice. The subtraction runs in 64 bits, so a
  // very long string is cut to the room left instead of overflowing.
  if (count > int64_t(kQdParagraphMaxLength) - oldLength) count = kQdParagraphMaxLength - oldLength;
  if (count > 0) {
    QdAutoRef<QdStringRef> piece;
    if (QdStringCopySubstring(text, QdRangeMake(0, uint32_t(count)), &piece))
      QdStringAppend(textString(), piece);
    QdParagraphTextChanged(this);
  }
  // The length comes from how far the text really grew, so a failed copy or append leaves an empty
  // block at the end. Three characters added to five give the range (5, 3).
  block->setRange(oldLength, getTextLength() - oldLength);
  clearLines();
  return block;
}

// Inserts a slice of text at the cursor and leaves the cursor behind it. On a failed copy or
// insertion the blocks keep their ranges, since they are adjusted only once the text has changed.
void QdParagraph::insertRange(QdStringRef text, int32_t start, int32_t length) {
  const int32_t oldLength = getTextLength();
  if (length > kQdParagraphMaxLength - oldLength) length = kQdParagraphMaxLength - oldLength;
  if (length <= 0) return;
  // A block still to make covers the text before the insertion, as a loaded one does.
  blocks();
  if (cursor_ < 0) cursor_ = 0;
  if (cursor_ > oldLength) cursor_ = oldLength;
  QdAutoRef<QdStringRef> piece;
  if (!QdStringCopySubstring(text, QdRangeMake(uint32_t(start), uint32_t(length)), &piece) ||
      !QdStringInsert(textString(), uint32_t(cursor_), piece))
    return;
  QdParagraphTextChanged(this);
  // Measured again from the text, because the blocks must grow by exactly what was inserted.
  length = getTextLength() - oldLength;
  QdBlock *block = findBlock(cursor_, true);
  // The block at the cursor grows and all later ones shift. With blocks (0, 4) and (4, 2), three
  // characters inserted at 2 give (0, 7) and (7, 2).
  block->moveRange(0, length);
  for (QdBlock *later = block; !later->isLast();) {
    later = later->next();
    later->moveRange(length, 0);
  }
  cursor_ += length;
  needsLayout_ = true;
}

// Inserts text that may hold paragraph separators, splitting at each one; the separators
// themselves are not stored. Returns true if a split was made, in which case the cursor ends up in
// the last new paragraph.
bool QdParagraph::insertText(QdStringRef text) {
  const int32_t length = int32_t(QdStringGetLength(text));
  QdParagraph *target = this;
  bool split = false;
  int32_t pieceStart = 0;
  // Runs one step past the end so the last piece is inserted too. For two letters, a separator and
  // two letters, the pieces are (0, 2) at i = 2 and (3, 2) at i = 5.
  for (int32_t i = 0; i <= length; i++) {
    if (i < length && !QdTextIsParagraphSeparator(QdStringGetCharAtIndex(text, uint32_t(i))))
      continue;
    const int32_t insertedAt = target->cursor_;
    target->insertRange(text, pieceStart, i - pieceStart);
    target->markLinesOfRange(insertedAt, target->cursor_);
    if (i < length) {
      // Also done for an empty piece, so two separators in a row leave an empty paragraph between
      // them.
      target = target->splitAtCursor();
      split = true;
    }
    pieceStart = i + 1;
  }
  target->selectionStart_ = target->selectionEnd_ = target->anchor_ = target->cursor_;
  target->state_ &= kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak;
  // The cursor now belongs to the last paragraph, so this one gives up its selection and its
  // position.
  if (split) {
    clearSelection();
    cursor_ = 0;
  }
  state_ &= kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak;
  return split;
}

// Removes [start, end) and ignores an empty or out-of-range request. Mode 0 leaves a new empty
// block at start, mode 2 keeps an emptied piece of the block that begins there, and mode 1 keeps
// nothing.
void QdParagraph::deleteRange(int32_t start, int32_t end, int mode) {
  const int32_t length = getTextLength();
  if (end > length || start < 0 || start >= end) return;
  const int32_t removed = end - start;
  ensureBlocks();
  // For a deletion of 3 to 6, a cursor at 10 moves to 7, one at 4 falls back to 3 and one at 2
  // stays.
  if (cursor_ >= end)
    cursor_ -= removed;
  else if (start < cursor_)
    cursor_ = start;
  selectionStart_ = selectionEnd_ = anchor_ = cursor_;

  // The block left empty at start for what is typed next, made before the ranges change.
  QdBlock *kept = nullptr;
  QdBlock *holding = lookupBlock(start);
  if (mode == 0) {
    // Cut at start so the empty block can sit exactly between the text before and after it.
    if (holding->getIndex() < start) holding = holding->splitAt(start);
    kept = new QdBlock(this);
    kept->setRange(start, 0);
    kept->insertBefore(holding);
    // The empty block went in before the head, so the head has to move to it or the ring would
    // start at the wrong block.
    if (holding == blocks_) blocks_ = kept;
    if (isOpen()) kept->open(getFieldFont());
  } else if (mode == 2 && holding->getIndex() == start && !holding->isEmpty()) {
    // Cutting a block at its own start leaves it with no text and moves its text into a new block,
    // which the loop below then shortens.
    holding->splitAt(start);
    kept = holding;
  }
  QdStringRemove(textString(), QdRangeMake(uint32_t(start), uint32_t(removed)));
  QdParagraphTextChanged(this);
  QdBlock *after = nullptr;
  // The blocks still carry their old ranges here although the text is already shorter, so start
  // and end can be compared with them directly.
  for (QdBlock *block : listBlocks()) {
    if (block == kept) continue;
    const int32_t blockStart = block->getIndex(), blockEnd = block->getEnd();
    if (blockEnd < start || (blockEnd == start && blockStart < start)) continue;
    if (after == nullptr && blockStart >= start) after = block;
    if (blockStart >= end) {
      block->moveRange(-removed, 0);
      continue;
    }
    // What survives of an overlapping block is its part before start plus its part after end.
    // Deleting 3 to 6 turns the block (2, 6) into (2, 3), and (3, 2) into (3, 0).
    const int32_t keepBefore = start > blockStart ? start - blockStart : 0;
    const int32_t keepAfter = blockEnd > end ? blockEnd - end : 0;
    block->setRange(blockStart < start ? blockStart : start, keepBefore + keepAfter);
  }
  // The sweep for empty blocks starts behind the kept one, which would otherwise be removed as
  // empty.
  if (kept != nullptr) after = kept->isLast() ? nullptr : kept->next();
  if (after != nullptr) removeEmptyBlocks(after);
  if (blocks_ == nullptr) resetBlocks();
  clearLines();
  state_ |= kQdParagraphBlocksChanged;
}

// The two flags and the selection are cleared even when nothing was selected.
void QdParagraph::deleteSelection() {
  if (selectionStart_ != selectionEnd_ && selectionStart_ != kQdNoSelection) {
    int32_t start = selectionStart_, end = selectionEnd_;
    // The selection may run backwards, while deleteRange ignores a start beyond its end.
    if (start > end) std::swap(start, end);
    cursor_ = start;
    deleteRange(start, end, 1);
  }
  state_ &= ~(kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak);
  clearSelection();
}

// Moves everything from index on into a new paragraph linked right after this one, and returns it.
// The index is clamped, so either half may be empty.
QdParagraph *QdParagraph::splitAt(int32_t index) {
  const int32_t length = getTextLength();
  if (index < 0) index = 0;
  if (index > length) index = length;
  ensureBlocks();
  auto *tail = new QdParagraph;
  tail->field_ = field_;
  tail->direction_ = direction_;
  tail->copyAttributes(*this);
  // An explicit list index must not be copied, or both halves would show the same number. Without
  // it, the tail of an item set to 5 is counted as 6 by computeListNumber.
  if (tail->hasAttribute(kQdParagraphHasListIndex)) tail->setListIndex(std::nullopt);
  QdAutoRef<QdStringRef> rest;
  if (QdStringCopySubstring(textString(), QdRangeMake(uint32_t(index), uint32_t(length - index)),
                            &rest))
    QdStringAppend(tail->textString(), rest);
  // The block holding the index is cut there; its tail and every later block move over.
  QdBlock *holding = lookupBlock(index);
  if (holding->getIndex() < index) holding = holding->splitAt(index);
  for (QdBlock *block = holding;;) {
    // The neighbour and the end test are read before the block is unlinked, since its links then
    // change to the other ring.
    QdBlock *following = block->next();
    const bool last = block->isLast();
    QdListNode *ring = blocks_;
    block->removeFrom(&ring);
    blocks_ = static_cast<QdBlock *>(ring);
    block->setParagraph(tail);
    // Ranges count from the start of their own paragraph: after a split at 4, the block (4, 6)
    // becomes (0, 6).
    block->setRange(block->getIndex() - index, block->getLength());
    QdListNode *tailRing = tail->blocks_;
    block->appendTo(&tailRing);
    tail->blocks_ = static_cast<QdBlock *>(tailRing);
    if (last) break;
    block = following;
  }
  QdStringRemove(textString(), QdRangeMake(uint32_t(index), uint32_t(length - index)));
  QdParagraphTextChanged(this);
  // A split at 0 moves every block away and leaves this ring empty.
  if (blocks_ == nullptr) resetBlocks();
  if (tail->blocks_ == nullptr) tail->resetBlocks();
  // A cursor at or behind the cut goes with its text: 7 becomes 3 after a split at 4.
  if (cursor_ >= index) {
    tail->cursor_ = cursor_ - index;
    cursor_ = 0;
  }
  // The moved blocks are open already; the new paragraph counts one open.
  if (isOpen()) tail->opened_ = 1;
  tail->insertBefore(getNext());
  clearLines();
  return tail;
}

// Returns the text behind the cursor as a paragraph in no ring, which the caller then owns, or
// null if the cursor is at the end.
QdParagraph *QdParagraph::detachTail() {
  if (cursor_ >= getTextLength()) return nullptr;
  QdParagraph *tail = splitAt(cursor_);
  QdListNode *ring = tail;
  tail->removeFrom(&ring);
  return tail;
}

// Takes over the text and blocks of the next paragraph and deletes it, so pointers to that
// paragraph die on success. Returns false, with nothing changed, if there is no other paragraph or
// the result would be too long.
bool QdParagraph::joinNext(bool keepOwnAttributes) {
  QdParagraph *following = next();
  if (following == this) return false;
  const int32_t length = getTextLength();
  if (int64_t(length) + following->getTextLength() + 1 > kQdParagraphMaxJoinedLength) return false;
  if (!keepOwnAttributes && isEmpty()) copyAttributes(*following);
  // The blocks cover the text before the join, the following paragraph's then cover what it
  // adds: made after the text grew, a block would cover the joined text and overlap them.
  ensureBlocks();
  QdStringAppend(textString(), following->textString());
  QdParagraphTextChanged(this);
  following->ensureBlocks();
  const bool open = isOpen(), followingOpen = following->isOpen();
  for (QdBlock *block : following->listBlocks()) {
    QdListNode *ring = following->blocks_;
    block->removeFrom(&ring);
    following->blocks_ = static_cast<QdBlock *>(ring);
    // Moved blocks must match the open state of the paragraph they join, whichever of the two was
    // open.
    if (followingOpen && !open) block->close();
    if (open && !followingOpen) block->open(getFieldFont());
    block->setParagraph(this);
    block->setRange(block->getIndex() + length, block->getLength());
    QdListNode *own = blocks_;
    block->appendTo(&own);
    blocks_ = static_cast<QdBlock *>(own);
  }
  QdListNode *paragraphs = following;
  following->removeFrom(&paragraphs);
  while (following->opened_ > 0) following->close();
  delete following;
  // The cursor lands on the seam, where the joined text begins.
  cursor_ = length;
  removeEmptyBlocks();
  clearLines();
  return true;
}

// Swaps a range for a ring of paragraphs, which it takes over. It may delete this paragraph at the
// end, so the caller must not use it afterwards.
void QdParagraph::replaceRangeWithParagraphs(int32_t start, int32_t end, QdParagraph *ring) {
  deleteRange(start, end, 1);
  QdParagraph *after = this;
  if (start > 0 && start < getTextLength()) splitAt(start);
  if (ring == nullptr) return;
  QdParagraph *last = ring->prev();
  // Link the ring between this paragraph and its former successor.
  QdListNode *successor = after->getNext();
  // Each paragraph goes in before the same successor, which keeps the ring's order. The last one
  // was noted beforehand because the ring shrinks with each step.
  for (QdParagraph *paragraph = ring;;) {
    QdParagraph *following = paragraph->next();
    const bool done = paragraph == last;
    QdListNode *own = ring;
    paragraph->removeFrom(&own);
    ring = static_cast<QdParagraph *>(own);
    paragraph->field_ = field_;
    paragraph->insertBefore(successor);
    if (done) break;
    paragraph = following;
  }
  if (isEmpty() && !hasAttributes() && next() != this) {
    // A paragraph left empty and alone gives way to the ones put in its place.
    QdListNode *own = this;
    removeFrom(&own);
    delete this;
  }
}

// Copies the whole paragraph and cuts both ends off, leaving the original as it is. The caller
// owns the result.
QdParagraph *QdParagraph::copyRange(int32_t start, int32_t end) const {
  auto *copy = new QdParagraph(*this);
  const int32_t length = copy->getTextLength();
  // The end is cut first, while its index is still valid. For 2 to 5 of eight characters, the
  // split at 5 leaves 0 to 5 and the split at 2 then yields the wanted part.
  if (end < length) {
    QdParagraph *dropped = copy->splitAt(end);
    QdListNode *ring = dropped;
    dropped->removeFrom(&ring);
    delete dropped;
  }
  if (start > 0) {
    // The result is now a tail made by splitAt, so an explicit list index is gone from it.
    QdParagraph *kept = copy->splitAt(start);
    QdListNode *ring = kept;
    kept->removeFrom(&ring);
    delete copy;
    copy = kept;
  }
  copy->cursor_ = 0;
  return copy;
}

QdParagraph *QdParagraph::copySelection() const {
  int32_t start = 0, end = 0;
  getSelectedRange(&start, &end);
  if (start > end) std::swap(start, end);
  return copyRange(start, end);
}
