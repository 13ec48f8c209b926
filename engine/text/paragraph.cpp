// The paragraph's life and its blocks: making, copying and destroying it, opening and closing
// it with its field, the block lookup, positions in its text and its selection state.
#include "engine/text/paragraph.h"

#include <stdlib.h>

#include "engine/text/block.h"
#include "engine/text/line.h"
#include "engine/text/text_breaks.h"
#include "engine/text/text_node_pool.h"

// The owner is built on the first call and shared by all who ask for the default, so a change made
// through one pointer shows to the others.
QdParagraphOwner *QdParagraphOwnerGetDefault() {
  static QdParagraphOwner owner;
  return &owner;
}

uint64_t gQdParagraphRingGeneration = 0;
uint64_t gQdParagraphTextGeneration = 0;

namespace {

// constinit rules out construction at run time, so a paragraph made while another file's statics
// are being set up finds this object already initialised.
constinit QdLastingTextNodePool gParagraphPool(sizeof(QdParagraph));

// Stored texts come from pools of slots in steps of 8 bytes, their alignment, so that a text
// takes at most 7 bytes more than it needs; a longer text is kept as a string, whose record then
// weighs little beside the text.
constexpr size_t kStoredTextStep = 8;
// This is the largest slot, counting the record in front of the characters as well as the
// characters. It also fixes the size of the table below, 256 / 8 = 32 pools.
constexpr size_t kStoredTextLargest = 256;
// Entry i must serve slots of (i + 1) * 8 bytes, because StoredTextPool works out the index from
// the size and never searches.
constinit QdLastingTextNodePool gStoredTextPools[kStoredTextLargest / kStoredTextStep] = {
    QdLastingTextNodePool(8, kStoredTextStep),   QdLastingTextNodePool(16, kStoredTextStep),
    QdLastingTextNodePool(24, kStoredTextStep),  QdLastingTextNodePool(32, kStoredTextStep),
    QdLastingTextNodePool(40, kStoredTextStep),  QdLastingTextNodePool(48, kStoredTextStep),
    QdLastingTextNodePool(56, kStoredTextStep),  QdLastingTextNodePool(64, kStoredTextStep),
    QdLastingTextNodePool(72, kStoredTextStep),  QdLastingTextNodePool(80, kStoredTextStep),
    QdLastingTextNodePool(88, kStoredTextStep),  QdLastingTextNodePool(96, kStoredTextStep),
    QdLastingTextNodePool(104, kStoredTextStep), QdLastingTextNodePool(112, kStoredTextStep),
    QdLastingTextNodePool(120, kStoredTextStep), QdLastingTextNodePool(128, kStoredTextStep),
    QdLastingTextNodePool(136, kStoredTextStep), QdLastingTextNodePool(144, kStoredTextStep),
    QdLastingTextNodePool(152, kStoredTextStep), QdLastingTextNodePool(160, kStoredTextStep),
    QdLastingTextNodePool(168, kStoredTextStep), QdLastingTextNodePool(176, kStoredTextStep),
    QdLastingTextNodePool(184, kStoredTextStep), QdLastingTextNodePool(192, kStoredTextStep),
    QdLastingTextNodePool(200, kStoredTextStep), QdLastingTextNodePool(208, kStoredTextStep),
    QdLastingTextNodePool(216, kStoredTextStep), QdLastingTextNodePool(224, kStoredTextStep),
    QdLastingTextNodePool(232, kStoredTextStep), QdLastingTextNodePool(240, kStoredTextStep),
    QdLastingTextNodePool(248, kStoredTextStep), QdLastingTextNodePool(256, kStoredTextStep)};

// The pool of a stored text of the length (the record fits one), and its slot's size.
QdTextNodePool &StoredTextPool(size_t bytes, size_t *r_slot) {
  // Rounds up to a whole step: 16 bytes give index 1 and a slot of 16, 17 bytes give index 2 and a
  // slot of 24. The size must be at least 1, or the subtraction would wrap; callers add the
  // record's size, so it is.
  const size_t index = (bytes - 1) / kStoredTextStep;
  *r_slot = (index + 1) * kStoredTextStep;
  return gStoredTextPools[index].get();
}

}  // namespace

void *QdParagraph::operator new(size_t bytes) {
  return gParagraphPool.get().allocate(bytes);
}

void QdParagraph::operator delete(void *block, size_t bytes) {
  gParagraphPool.get().release(block, bytes);
}

// A new paragraph begins with an empty mutable string, so that there is a text to read and edit
// before one is set.
QdParagraph::QdParagraph() {
  QdStringCreateMutable(0, &text_.string);
  QdParagraphRingChanged();
}

// The list node is built afresh and not copied, so the copy does not take over the other
// paragraph's links. The text is copied in its stored form when possible, else as a mutable
// string, and an empty string stands in if that copy fails.
QdParagraph::QdParagraph(const QdParagraph &other)
    : QdListNode(), field_(other.field_), direction_(other.direction_) {
  // A stored text is copied as it is stored.
  if (!other.textIsStored_ ||
      !storeText(reinterpret_cast<const uint8_t *>(other.text_.stored->chars()),
                 other.text_.stored->length)) {
    if (!QdStringMutableCopy(other.textString(), &text_.string))
      QdStringCreateMutable(0, &text_.string);
  }
  copyBlocksFrom(other);
  copyAttributes(other);
  QdParagraphRingChanged();
}

// The loop runs the closing work however many opens are outstanding. Lines go before blocks
// because lines and segments point to blocks, and replaceText(nullptr) then frees the text in
// whichever of its two forms it is held.
QdParagraph::~QdParagraph() {
  while (opened_ > 0) close();
  clearLines();
  while (blocks_ != nullptr) unlinkBlock(blocks_);
  clearAttributes();
  replaceText(nullptr);
  // The node unlinks itself from its ring, and its address may be a new paragraph's next.
  QdParagraphRingChanged();
}

// Appends copies in ring order, each pointed at this paragraph, so indexes and lengths stay valid
// against the copied text.
void QdParagraph::copyBlocksFrom(const QdParagraph &other) {
  for (QdBlock *block : other.listBlocks()) {
    auto *copy = new QdBlock(*block);
    copy->setParagraph(this);
    // appendTo takes the address of a plain node pointer, so the typed head passes through a local
    // and is cast back afterwards. The other methods that add or remove nodes do the same.
    QdListNode *ring = blocks_;
    copy->appendTo(&ring);
    blocks_ = static_cast<QdBlock *>(ring);
  }
}

// Returns a snapshot, so a caller can work through the blocks without following links itself. The
// blocks form a ring, so the walk ends on coming back to the head, not on null.
std::vector<QdBlock *> QdParagraph::listBlocks() const {
  std::vector<QdBlock *> blocks;
  QdBlock *block = this->blocks();
  if (block == nullptr) return blocks;
  do {
    blocks.push_back(block);
    block = block->next();
  } while (block != blocks_);
  return blocks;
}

// The paragraph is shown before its blocks, and the first refusal stops the walk and is passed up
// as false. A paragraph without blocks counts as fully visited.
bool QdParagraph::visit(QdObjectVisitor *visitor) {
  if (!visitor->onParagraph(this)) return false;
  QdBlock *block = blocks();
  if (block == nullptr) return true;
  do {
    if (!block->visit(visitor)) return false;
    // The link is read after the visit, so a visitor must leave the block it was given in the
    // ring.
    block = block->next();
  } while (block != blocks_);
  return true;
}

int32_t QdParagraph::getTextLength(bool inCharacters) const {
  const int32_t units = getTextLength();
  // Stored text is ASCII: a character a unit.
  if (!inCharacters || textIsStored_) return units;
  int32_t characters = 0;
  // Steps by code point, so a surrogate pair counts once: "a" followed by U+1F600 is 3 units but
  // goes 0, 1, 3 and gives 2 characters.
  for (int32_t i = 0; i < units; i = nextCodepointIndex(i)) characters++;
  return characters;
}

bool QdParagraph::copyText(QdStringRef *r_text) const {
  return QdStringCopy(textString(), r_text);
}

// Turns the stored form into a mutable string, for callers that need one. The text must be in
// stored form on entry, since text_.stored is read without a check.
void QdParagraph::makeTextString() {
  StoredText *stored = text_.stored;
  QdStringRef string = nullptr;
  // The string load made before the stored form existed: the same flags and room. Without
  // memory for it the process ends, as it does without memory for a node.
  if (!QdStringCreateMutableWithAsciiChars(stored->chars(), stored->length, &string) ||
      string == nullptr)
    abort();
  // The slot can go only now, as the string was made from the characters in it.
  freeStoredText(stored);
  text_.string = string;
  textIsStored_ = false;
}

// Takes over the caller's reference to the text without adding one, and releases it when the text
// is next replaced. The old text is freed first, so the new one must not be the string already
// held. Null leaves the paragraph with no text at all.
void QdParagraph::replaceText(QdStringRef text) {
  if (textIsStored_)
    freeStoredText(text_.stored);
  else if (text_.string != nullptr)
    QdValueRelease(text_.string);
  text_.string = text;
  textIsStored_ = false;
}

// The slot size is worked out again from the length in the record, so that length must stay as
// storeText wrote it, or the slot would go back to the wrong pool.
void QdParagraph::freeStoredText(StoredText *stored) {
  size_t slot = 0;
  QdTextNodePool &pool = StoredTextPool(sizeof(StoredText) + stored->length, &slot);
  pool.release(stored, slot);
}

// Returns false, leaving the present text as it was, when the text is too long or is not ASCII;
// the caller then has to keep it as a string.
bool QdParagraph::storeText(const uint8_t *chars, uint32_t length) {
  // Keeps the pool index within the table: the largest record, 256 bytes, gives 255 / 8 = 31, the
  // last entry.
  static_assert(sizeof(StoredText) + kStoredTextLength <= kStoredTextLargest);
  if (length > kStoredTextLength) return false;
  const size_t bytes = sizeof(StoredText) + size_t(length);
  size_t slot = 0;
  QdTextNodePool &pool = StoredTextPool(bytes, &slot);
  auto *stored = static_cast<StoredText *>(pool.allocate(slot));
  // The new slot is filled before the old text is freed, and a refused copy gives the slot back at
  // once.
  if (!QdMemoryCopyAscii(stored->chars(), chars, length)) {
    pool.release(stored, slot);
    return false;
  }
  // The cast loses nothing: the record itself takes at least one byte of the 256 allowed above, so
  // the length is at most 255.
  stored->length = uint8_t(length);
  // A paragraph made for loading holds no text yet.
  if (textIsStored_ || text_.string != nullptr) replaceText(nullptr);
  text_.stored = stored;
  textIsStored_ = true;
  return true;
}

// Removing the head moves blocks_ on, and removing the last block leaves it null, which is what
// the loops that empty the ring wait for. Segments and lines are not touched, so a caller must
// clear them as well, before or after.
void QdParagraph::unlinkBlock(QdBlock *block) {
  QdListNode *ring = blocks_;
  block->removeFrom(&ring);
  blocks_ = static_cast<QdBlock *>(ring);
  delete block;
}

// Makes an empty block at start; the caller gives it its length. With no block to follow, it goes
// to the end of the ring.
QdBlock *QdParagraph::newBlockAfter(QdBlock *after, int32_t start) {
  auto *block = new QdBlock(this);
  block->setRange(start, 0);
  if (after == nullptr) {
    QdListNode *ring = blocks_;
    block->appendTo(&ring);
    blocks_ = static_cast<QdBlock *>(ring);
  } else {
    // After the last block, getNext is the head, so inserting before it puts the new block at the
    // end while blocks_ stays the same.
    block->insertBefore(after->getNext());
  }
  // A block joining an open paragraph has to be opened too, since open() has already gone through
  // the others.
  if (isOpen()) block->open(getFieldFont());
  return block;
}

// Segments and lines hang in two rings of their own, and each node is unlinked before it is
// deleted. The blocks survive, so their pointers to the deleted segments are reset, and the next
// layout starts from nothing.
void QdParagraph::clearLines() {
  while (segments_ != nullptr) {
    QdListNode *ring = segments_;
    QdListNode *segment = segments_->removeFrom(&ring);
    segments_ = static_cast<QdLineSegment *>(ring);
    delete segment;
  }
  while (lines_ != nullptr) {
    QdListNode *ring = lines_;
    QdListNode *line = lines_->removeFrom(&ring);
    lines_ = static_cast<QdLine *>(ring);
    delete line;
  }
  for (QdBlock *block : QdListRange<QdBlock>(blocks_)) block->setSegment(nullptr);
  needsLayout_ = true;
}

void QdParagraph::deleteBlocks() {
  clearLines();
  // Drops a block that was still waiting to be made, so that it does not turn up later among the
  // blocks the caller puts in.
  blockToMake_ = false;
  while (blocks_ != nullptr) unlinkBlock(blocks_);
  state_ |= kQdParagraphBlocksChanged;
  needsLayout_ = true;
}

// Null is taken as the empty text. The text is copied, so the caller keeps its own string, and the
// old blocks are replaced by one block over the whole text.
void QdParagraph::setText(QdStringRef text) {
  deleteBlocks();
  QdStringRef copy = nullptr;
  if (!QdStringMutableCopy(text != nullptr ? text : kQdEmptyString, &copy)) return;
  replaceText(copy);
  QdParagraphTextChanged(this);
  // The cut comes before the block gets its range, so the block never covers units that were
  // removed.
  if (getTextLength() > kQdParagraphMaxLength)
    QdStringRemove(text_.string, QdRangeMake(uint32_t(kQdParagraphMaxLength),
                                             uint32_t(getTextLength() - kQdParagraphMaxLength)));
  auto *block = new QdBlock(this);
  block->setRange(0, getTextLength());
  QdListNode *ring = nullptr;
  block->appendTo(&ring);
  blocks_ = block;
}

// Earlier blocks keep their ranges and only the last one is fitted to the new end. With blocks 0
// to 5 and 5 to 8 and a new text of 12 units, the last becomes 5 to 12, a length of 7.
void QdParagraph::replaceTextKeepingBlocks(QdStringRef text) {
  // The block still to make covers the old text, as a loaded one would.
  blocks();
  QdStringRef copy = nullptr;
  if (!QdStringMutableCopy(text != nullptr ? text : kQdEmptyString, &copy)) return;
  replaceText(copy);
  QdParagraphTextChanged(this);
  clearLines();
  if (blocks_ == nullptr) newBlockAfter(nullptr, 0);
  QdBlock *last = blocks_->prev();
  const int32_t length = getTextLength() - last->getIndex();
  last->setRange(last->getIndex(), length > 0 ? length : 0);
}

// Puts the whole text into one fresh block, dropping the old blocks and their attributes but not
// the text. newBlockAfter gives the block no length and opens it if the paragraph is open, so the
// range is set afterwards.
void QdParagraph::resetBlocks() {
  clearLines();
  blockToMake_ = false;
  while (blocks_ != nullptr) unlinkBlock(blocks_);
  QdBlock *block = newBlockAfter(nullptr, 0);
  block->setRange(0, getTextLength());
  state_ |= kQdParagraphBlocksChanged;
  needsLayout_ = true;
}

void QdParagraph::makeLoadedBlock() {
  blockToMake_ = false;
  // Not opened, as no block load makes is: a paragraph opens its blocks itself.
  auto *block = new QdBlock(this);
  block->setRange(0, getTextLength());
  QdListNode *ring = nullptr;
  block->appendTo(&ring);
  blocks_ = block;
}

// An index on a boundary belongs to the block that follows: with blocks 0 to 5 and 5 to 9, index 5
// gives the second. The end of the text gives the last block, as does an index past it, and
// kQdNoSelection counts as 0.
QdBlock *QdParagraph::lookupBlock(int32_t index) const {
  if (blocks() == nullptr) return nullptr;
  if (index == kQdNoSelection) index = 0;
  QdBlock *block = blocks_;
  do {
    if (block->getIndex() <= index && index <= block->getEnd()) {
      if (index == block->getEnd() && !block->isLast()) return block->next();
      return block;
    }
    block = block->next();
  } while (block != blocks_);
  return blocks_->prev();
}

QdBlock *QdParagraph::findBlock(int32_t index, bool forInsert, bool useAffinity) {
  ensureBlocks();
  if (index == kQdNoSelection) index = 0;
  if (!forInsert) {
    QdBlock *block = lookupBlock(index);
    // Affinity 1 turns the boundary rule round: with blocks 0 to 5 and 5 to 9, index 5 then gives
    // the first.
    if (useAffinity && affinity_ == 1 && !block->isFirst() && block->getIndex() == index &&
        block->prev()->getEnd() == index)
      return block->prev();
    return block;
  }
  // The last block is the answer when no block matches, as for an index past the end.
  QdBlock *found = blocks_->prev();
  for (QdBlock *block : listBlocks()) {
    if (block->getIndex() <= index && index < block->getEnd()) {
      found = block;
      break;
    }
    // Text inserted on a boundary joins the block that ends there, unless the next block is empty;
    // then the walk goes on and the empty block at that place takes the text.
    if (index == block->getEnd() && (block->isLast() || !block->next()->isEmpty())) {
      found = block;
      break;
    }
  }
  if (!found->hasImage()) return found;
  // Text typed beside an image goes into a neighbour, never into the image block.
  if (index <= found->getIndex()) {
    if (!found->isFirst()) return found->prev();
    auto *block = new QdBlock(*found);
    block->setImageSource(nullptr);
    block->setRange(found->getIndex(), 0);
    block->insertBefore(found);
    // insertBefore does not know the head, so the new first block must be made the head here.
    blocks_ = block;
    if (isOpen()) block->open(getFieldFont());
    return block;
  }
  if (!found->isLast()) return found->next();
  auto *block = new QdBlock(*found);
  block->setImageSource(nullptr);
  block->setRange(found->getEnd(), 0);
  block->insertBefore(found->getNext());
  if (isOpen()) block->open(getFieldFont());
  return block;
}

// Folds neighbours with the same attributes into the earlier one. The walk stays on a block after
// a merge, so a run of three alike ends as one: 0 to 3, 3 to 5 and 5 to 9 become 0 to 9.
void QdParagraph::mergeBlocks() {
  if (blocks_ == nullptr) return;
  bool merged = false;
  QdBlock *block = blocks_;
  while (!block->isLast()) {
    QdBlock *following = block->next();
    if (block->sameAttributes(*following, false)) {
      // The range grows before the unlink, which deletes the following block and its length with
      // it.
      block->setRange(block->getIndex(), block->getLength() + following->getLength());
      unlinkBlock(following);
      merged = true;
    } else {
      block = following;
    }
  }
  // Lines may still point to blocks just deleted, so they are dropped; with nothing merged the
  // layout is kept.
  if (merged) {
    clearLines();
    state_ |= kQdParagraphBlocksChanged;
  }
}

// Starts at the given block, or at the head for null. The last remaining block is never removed,
// even when empty, so the paragraph keeps a block.
void QdParagraph::removeEmptyBlocks(QdBlock *from) {
  if (blocks_ == nullptr || blocks_->isLast()) return;
  QdBlock *block = from != nullptr ? from : blocks_;
  bool removed = false;
  for (;;) {
    if (blocks_->isLast()) break;
    // Both are read before the block may be deleted. For the last block the following one is the
    // head again, so the flag is what ends the walk.
    const bool last = block->isLast();
    QdBlock *following = block->next();
    if (block->isEmpty()) {
      const bool wasFirst = block == blocks_;
      unlinkBlock(block);
      removed = true;
      if (wasFirst) break;
    }
    if (last) break;
    block = following;
  }
  if (removed) {
    clearLines();
    state_ |= kQdParagraphBlocksChanged;
  }
}

// Opens are counted, and only the first does the work; later ones ignore their font. Resetting
// state_ drops selection and change bits left from an earlier opening.
void QdParagraph::open(QdFont *fieldFont) {
  if (opened_++ != 0) return;
  state_ = 0;
  ensureBlocks();
  for (QdBlock *block : listBlocks()) block->open(fieldFont);
}

// A close without an open is ignored, and of two opens only the second close does the work. Blocks
// are merged first, so that those folded away need no closing.
void QdParagraph::close() {
  if (opened_ == 0 || --opened_ != 0) return;
  mergeBlocks();
  clearLines();
  clearSelection();
  for (QdBlock *block : listBlocks()) block->close();
}

bool QdParagraph::recomputeFonts(QdFont *fieldFont) {
  bool changed = false;
  // The |= calls reopenFont on every block, even after one has reported a change; a
  // short-circuiting || would leave later blocks with their old fonts.
  for (QdBlock *block : listBlocks()) changed |= block->reopenFont(fieldFont);
  if (changed) needsLayout_ = true;
  return changed;
}

// Gives 0 outside the text. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
// a surrogate without its partner is returned as it stands.
uint32_t QdParagraph::getCodepointAt(int32_t index) const {
  const int32_t length = getTextLength();
  if (index < 0 || index >= length) return 0;
  const char16_t unit = QdStringGetCharAtIndex(textString(), uint32_t(index));
  if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < length) {
    const char16_t low = QdStringGetCharAtIndex(textString(), uint32_t(index + 1));
    if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  return unit;
}

// From the last index or beyond, the result can pass the end of the text, so callers compare it
// with the length or clamp it, as nextGraphemeWithin does.
int32_t QdParagraph::nextCodepointIndex(int32_t index) const {
  const int32_t length = getTextLength();
  if (index < 0) return 0;
  if (index < length) {
    const char16_t unit = QdStringGetCharAtIndex(textString(), uint32_t(index));
    if (unit >= 0xD800 && unit <= 0xDBFF && index + 2 <= length) return index + 2;
  }
  return index + 1;
}

// Looks at the unit just before the index: with a surrogate pair at 1 and 2, index 3 steps back to
// 1. It never goes below 0.
int32_t QdParagraph::previousCodepointIndex(int32_t index) const {
  if (index <= 0) return 0;
  if (index >= 2 && index - 1 < getTextLength()) {
    const char16_t unit = QdStringGetCharAtIndex(textString(), uint32_t(index - 1));
    if (unit >= 0xDC00 && unit <= 0xDFFF) return index - 2;
  }
  return index - 1;
}

// Moves at least one code point, then on until a cluster boundary lies between the code point
// before i and the one at i. For "e", U+0301, "x", index 0 goes past 1 to 2. The result never
// exceeds the limit, even if that cuts a cluster.
void QdParagraph::nextGraphemeWithin(int32_t *io_index, int32_t limit) const {
  int32_t i = nextCodepointIndex(*io_index);
  while (i < limit &&
         !QdUnicodeIsGraphemeClusterBoundary(int32_t(getCodepointAt(previousCodepointIndex(i))),
                                             int32_t(getCodepointAt(i))))
    i = nextCodepointIndex(i);
  *io_index = i < limit ? i : limit;
}

int32_t QdParagraph::nextCharBoundary(int32_t index) const {
  const int32_t length = getTextLength();
  if (index >= length) return length;
  nextGraphemeWithin(&index, length);
  return index;
}

// The same test walked backwards: for "e", U+0301, "x", index 2 steps to 1, finds no boundary
// there and ends at 0.
int32_t QdParagraph::previousCharBoundary(int32_t index) const {
  if (index <= 0) return 0;
  int32_t i = previousCodepointIndex(index);
  while (i > 0 &&
         !QdUnicodeIsGraphemeClusterBoundary(int32_t(getCodepointAt(previousCodepointIndex(i))),
                                             int32_t(getCodepointAt(i))))
    i = previousCodepointIndex(i);
  return i;
}

int32_t QdParagraph::nextWordBoundary(int32_t index) const {
  return QdTextNextWordBoundary(textString(), index);
}

int32_t QdParagraph::previousWordBoundary(int32_t index) const {
  return QdTextPreviousWordBoundary(textString(), index);
}

bool QdParagraph::startsRightToLeft(int32_t index) const {
  return QdBidiFirstStrongIsRtl(textString(), uint32_t(index < 0 ? 0 : index));
}

QdStringRef QdParagraph::getLinkTextAt(int32_t index) {
  return findBlock(index)->getLinkText();
}

QdStringRef QdParagraph::getImageSourceAt(int32_t index) {
  return findBlock(index)->getImageSource();
}

QdStringRef QdParagraph::getMetadataAt(int32_t index) {
  return findBlock(index)->getMetadata();
}

// Marks whole blocks, from the one found for start to the one whose end reaches end, without
// splitting any. At least one block is marked, even for an empty range.
void QdParagraph::setLinkVisited(int32_t start, int32_t end, bool visited) {
  QdBlock *block = findBlock(start);
  for (;;) {
    block->setVisited(visited);
    if (block->getEnd() >= end || block->isLast()) break;
    block = block->next();
  }
}

bool QdParagraph::forgetImage(QdObject *image, bool drop) {
  bool shown = false;
  for (QdBlock *block : listBlocks()) shown |= block->forgetImage(image, drop);
  return shown;
}

// False means the blocks disagree, and *r_set is then left unwritten. Empty blocks and those that
// merely touch the range are passed over: for 5 to 9, a block 0 to 5 has no say. If no block
// overlaps, the answer is true with *r_set false.
bool QdParagraph::getFlagOverRange(uint32_t mask, int32_t start, int32_t end, bool *r_set) {
  bool seen = false, value = false;
  for (QdBlock *block : listBlocks()) {
    if (block->isEmpty() || block->getEnd() <= start || block->getIndex() >= end) continue;
    const bool set = block->hasFlag(mask);
    if (seen && set != value) return false;
    seen = true;
    value = set;
  }
  *r_set = value;
  return true;
}

// The cursor keeps its place, so getSelectedRange can still report a caret once neither selection
// bit is set.
void QdParagraph::clearSelection() {
  selectionStart_ = selectionEnd_ = anchor_ = kQdNoSelection;
}

// Both bits give the whole text whatever the stored ends are. One bit, or two different ends,
// gives the stored ends unchanged, and otherwise the cursor is returned as an empty range.
void QdParagraph::getSelectedRange(int32_t *r_start, int32_t *r_end) const {
  const bool fromStart = (state_ & kQdParagraphSelectedFromStart) != 0;
  const bool throughEnd = (state_ & kQdParagraphSelectedThroughBreak) != 0;
  if (fromStart && throughEnd) {
    *r_start = 0;
    *r_end = getTextLength();
  } else if (selectionStart_ != selectionEnd_ || fromStart || throughEnd) {
    *r_start = selectionStart_;
    *r_end = selectionEnd_;
  } else {
    *r_start = *r_end = cursor_;
  }
}

bool QdParagraph::hasSelection() const {
  return selectionStart_ != selectionEnd_ || isWhollySelected();
}

// Either bit is enough here, whereas getSelectedRange needs both before it reports the whole text.
bool QdParagraph::isWhollySelected() const {
  return (state_ & (kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak)) != 0;
}

// Lines are marked for the old range and again for the new one, so that the old highlight is
// repainted away as well as the new one drawn. The cursor follows the end unless that is
// kQdNoSelection, and other bits of state_ are kept.
void QdParagraph::setSelectedRange(int32_t start, int32_t end, bool fromStart, bool throughEnd) {
  markLinesOfRange(selectionStart_, selectionEnd_);
  selectionStart_ = anchor_ = start;
  selectionEnd_ = end;
  if (end != kQdNoSelection) cursor_ = end;
  state_ = uint8_t((state_ & ~(kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak)) |
                   (fromStart ? kQdParagraphSelectedFromStart : 0) |
                   (throughEnd ? kQdParagraphSelectedThroughBreak : 0));
  markLinesOfRange(selectionStart_, selectionEnd_);
}

void QdParagraph::setWhollySelected(bool selected) {
  const uint8_t bits = kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak;
  const uint8_t old = state_;
  state_ = uint8_t(selected ? state_ | bits : state_ & ~bits);
  selectionStart_ = selectionEnd_ = kQdNoSelection;
  // A mark below 1 means unmarked, so a line with no width still gets 1. An existing mark is left
  // alone, since it may record a wider extent.
  if (old != state_ && lines_ != nullptr && lines_->dirtyWidth < 1)
    lines_->dirtyWidth = lines_->width > 1 ? lines_->width : 1;
}

// Moves the anchor to the other end: for 2 to 6 it goes from 2 to 6, and back on the next call.
void QdParagraph::swapAnchor() {
  anchor_ = anchor_ == selectionStart_ ? selectionEnd_ : selectionStart_;
}

void QdParagraph::markLinesOfRange(int32_t start, int32_t end) {
  if (lines_ == nullptr || start == kQdNoSelection || end == kQdNoSelection ||
      (state_ & kQdParagraphBlocksChanged) != 0)
    return;
  // The ends may come in either order, as setSelectedRange stores them unsorted; only these local
  // copies are swapped.
  if (start > end) std::swap(start, end);
  QdLine *line = lines_;
  do {
    const int32_t lineStart = line->firstBlock != nullptr ? line->firstBlock->getIndex() : 0;
    const int32_t lineEnd = line->lastBlock != nullptr ? line->lastBlock->getEnd() : 0;
    if (lineEnd >= start && lineStart <= end && line->dirtyWidth < 1)
      line->dirtyWidth = line->width > 1 ? line->width : 1;
    line = line->next();
  } while (line != lines_);
}

void QdParagraph::clearLineMarks() {
  if (lines_ == nullptr) return;
  QdLine *line = lines_;
  do {
    line->dirtyWidth = 0;
    line = line->next();
  } while (line != lines_);
}
