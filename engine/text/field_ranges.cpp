// The field's text addressed by index: replacing all or part of a card's text, selecting and
// hiliting, describing ranges as chunk expressions, finding, sorting, the clipboard and drops.
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/exec/exec.h"
#include "engine/text/field.h"
#include "engine/text/field_editing.h"
#include "engine/text/line.h"
#include "engine/text/text_style.h"
#include "engine/text/text_export.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

// As the `from` of setParagraphs, this asks for the whole ring to be replaced. It cannot be
// mistaken for a position, because text indexes start at 0.
constexpr int32_t kWholeText = INT32_MIN;

int32_t Length(const QdParagraph *paragraph) {
  return paragraph->getTextLength();
}

// removeFrom gets a local head, so no ring pointer held elsewhere is corrected. The caller must
// not lose its own head this way: replaceTextRange stops before reaching the head, and sort takes
// the whole ring apart and builds a new one.
QdParagraph *Unlink(QdParagraph *paragraph) {
  QdListNode *head = paragraph;
  paragraph->removeFrom(&head);
  return paragraph;
}

// Both bits are required. A paragraph that is selected from its start but not through its break,
// or the other way round, belongs to an ordinary text selection and does not count as a hilited
// line.
bool IsHilited(const QdParagraph *paragraph) {
  return (paragraph->getState() & (kQdParagraphSelectedFromStart |
                                   kQdParagraphSelectedThroughBreak)) ==
         (kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak);
}

void ClearSelection(QdParagraph *paragraph) {
  paragraph->setSelectedRange(kQdNoSelection, kQdNoSelection, false, false);
}

bool IsSpace(uint32_t c) {
  return u_isUWhiteSpace(UChar32(c));
}

bool IsSpaceOrPunctuation(uint32_t c) {
  return u_isUWhiteSpace(UChar32(c)) || u_ispunct(UChar32(c));
}

// The buffer is ample for the formats used here: the longest, a char range of a card field, stays
// under 60 bytes even with the widest numbers. The result is a reference the caller owns.
QdStringRef Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
QdStringRef Format(const char *format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  QdStringRef text = nullptr;
  if (length < 0 || !QdStringCreateWithNativeChars(buffer, uint32_t(length), &text))
    return QdStringRef(QdValueRetain(kQdEmptyString));
  return text;
}

// The constant is retained, so a caller can release what it gets without asking whether it was
// created or is the shared empty string.
QdStringRef Empty() {
  return QdStringRef(QdValueRetain(kQdEmptyString));
}

}  // namespace

namespace {

// Where the last lookup ended: the paragraph of the ring from `first` it reached, the offset
// its text starts at and its number. Chunk properties, selections and replacements ask for
// one position after another in the same ring, and each lookup then goes on from the last
// one instead of walking the ring from its start again. Any change to a paragraph's text or
// to a ring, and any change to the text of a paragraph before the one reached, makes the record
// stale (a generation moves on).
struct ParagraphPosition {
  // The record is keyed by the ring's first paragraph and by both generations; all three must
  // match before the rest of it is used.
  const QdParagraph *first = nullptr;
  uint64_t ringGeneration = 0, textGeneration = 0;
  QdParagraph *paragraph = nullptr;
  // Counts the text and one break for each paragraph before the one reached, so it does not depend
  // on that paragraph's own length.
  int32_t offset = 0;
  int32_t number = 1;
};
ParagraphPosition gLastPosition;

}  // namespace

// A change inside the remembered paragraph itself moves neither its start nor its number, so the
// record stays usable and repeated edits in one paragraph do not force a new walk from the start.
void QdParagraphTextChanged(const QdParagraph *paragraph) {
  // Which paragraphs come before the one remembered is not known here: any other one may.
  if (paragraph != gLastPosition.paragraph) ++gQdParagraphTextGeneration;
}

// Turns an index into the field's text into a paragraph and an index within it. With paragraphs
// "abc" and "defgh", index 6 and end 8 become 2 and 4 in paragraph 2, while index 3 stays in the
// first, just before its break. The returned end is relative to the same paragraph and may exceed
// its length, which is how callers learn that the range runs on.
QdParagraph *QdFieldFindParagraph(QdParagraph *first, int32_t *io_index, int32_t *io_end,
                                  int32_t *r_count) {
  if (first == nullptr) return nullptr;
  const int32_t wanted = std::max(*io_index, 0);
  QdParagraph *paragraph = first;
  int32_t offset = 0, count = 1;
  const ParagraphPosition &last = gLastPosition;
  // With a remembered offset of 100, a lookup of 60 walks back because 40 is less than 60, while a
  // lookup of 40 starts from the ring's beginning. The generations are compared before the
  // remembered paragraph is touched, since a stale record may point to one that is gone.
  if (last.first == first && last.ringGeneration == gQdParagraphRingGeneration &&
      last.textGeneration == gQdParagraphTextGeneration &&
      (wanted >= last.offset || last.offset - wanted < wanted)) {
    // Closer to the remembered paragraph than to the start: walk from there, back when the
    // index lies before it.
    paragraph = last.paragraph;
    offset = last.offset;
    count = last.number;
    // Stepping back subtracts the length of the paragraph just entered plus its break, so `offset`
    // is again the start of `paragraph`. It ends at the latest at offset 0, because `wanted` is
    // never negative.
    while (wanted < offset) {
      paragraph = paragraph->prev();
      offset -= Length(paragraph) + 1;
      count--;
    }
  }
  int32_t index = wanted - offset;
  int32_t end = io_end != nullptr ? *io_end : wanted;
  // INT32_MAX means "to the end of the text" and is left unshifted, here and in the loop, so that
  // it still reads as endless in whichever paragraph the walk stops.
  if (end != INT32_MAX) end -= offset;
  // The comparison is strict, so an index equal to the paragraph's length is the place before its
  // break and not the start of the next paragraph. The last paragraph is never stepped past.
  while (index > Length(paragraph) && paragraph->next() != first) {
    const int32_t step = Length(paragraph) + 1;
    index -= step;
    offset += step;
    if (end != INT32_MAX) end -= step;
    paragraph = paragraph->next();
    count++;
  }
  // Stored before the index is clamped. That does no harm, as the record describes where the
  // paragraph starts and not the index that was asked for.
  gLastPosition = {first, gQdParagraphRingGeneration, gQdParagraphTextGeneration, paragraph,
                   offset, count};
  // An index past the whole text lands at the end of the last paragraph, and the end collapses
  // onto it, so the range becomes empty.
  if (index > Length(paragraph)) index = end = Length(paragraph);
  *io_index = index;
  // A range given backwards comes out empty at its start, so callers can rely on the end not lying
  // before the index.
  if (io_end != nullptr) *io_end = std::max(end, index);
  if (r_count != nullptr) *r_count = count;
  return paragraph;
}

// The last paragraph's break is counted too, although no character follows it: a field holding
// just "abc" gives 4, and the index of its end is this result less 1. The sum is kept in 64 bits
// and capped.
int32_t QdField::getTextLength(QdParagraph *first) {
  int64_t total = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(first)) total += Length(paragraph) + 1;
  return int32_t(std::min<int64_t>(total, INT32_MAX));
}

// A target that is not in the ring, null included, is never met, so the result is then the length
// of the whole text with the last break counted.
int32_t QdField::getParagraphOffset(const QdParagraph *target) const {
  int64_t offset = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    if (paragraph == target) break;
    offset += Length(paragraph) + 1;
  }
  return int32_t(std::min<int64_t>(offset, INT32_MAX));
}

// --- Text replacement ---

QdParagraph *QdField::getRingForCard(uint32_t cardId, QdCardData **r_entry) {
  // A card id of 0 stands for the card being shown.
  QdCardData *entry = findCardData(cardId == 0 ? getShownCardId() : cardId, true);
  if (r_entry != nullptr) *r_entry = entry;
  // While the field is open, the shown card's entry is the first of `cardTexts` and its live text
  // is `paragraphs`. Other cards' rings come from their entries and are claimed for this field
  // before they are handed out.
  if (isOpen() && entry == cardTexts && paragraphs != nullptr) return paragraphs;
  QdParagraph *ring = entry->getParagraphs();
  QdFieldClaimRing(this, ring);
  return ring;
}

bool QdField::isShowing(const QdCardData *entry) const {
  return isOpen() && entry == cardTexts && paragraphs != nullptr;
}

// Undo entries locate text by index, so they lose their meaning once the text is replaced by other
// means. A list whose first object is something else is left alone.
void QdField::clearUndoOfField() {
  if (QdUndoListGetFirstObject(&gUndoList) == this) QdUndoListClear(&gUndoList);
}

bool QdField::setText(uint32_t cardId, QdStringRef text, bool formatted) {
  // Text set by a call does not count as a change made by the user since the field got focus, so
  // the flag is dropped here as it is in replaceTextRange.
  state &= ~kQdFieldStateChangedSinceFocus;
  if (isOpen()) {
    clearUndoOfField();
    // The found range is a start and a length in the old text and would point at unrelated
    // characters in the new one.
    if (gFoundField.refersTo(this)) clearFound();
    storeShownParagraphs();
    removeSelection();
  }
  setParagraphs(QdFieldSplitText(this, text, formatted), cardId, kWholeText, kWholeText, false);
  markPropertyChanged(kQdPropertyIdText);
  return true;
}

void QdField::removeSelection() {
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) ClearSelection(paragraph);
  selectionFirstParagraph = selectionLastParagraph = nullptr;
}

void QdField::replaceParagraphs(QdParagraph *ring, uint32_t cardId, bool merge) {
  setParagraphs(ring, cardId, kWholeText, kWholeText, merge);
}

// Takes over `ring`: in whole-text mode it becomes the card's text, in range mode its paragraphs
// are linked into the existing ring. The caller must neither free it nor use it afterwards. A null
// ring is replaced by the one made from the empty string.
void QdField::setParagraphs(QdParagraph *ring, uint32_t cardId, int32_t from, int32_t to,
                            bool merge) {
  if (ring == nullptr) ring = QdFieldSplitText(this, kQdEmptyString, false);
  QdCardData *entry = nullptr;
  QdParagraph *old = getRingForCard(cardId, &entry);
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) paragraph->setField(this);
  const bool shown = isShowing(entry);
  if (from == kWholeText) {
    if (shown) {
      // The old ring is deleted below, so the active field, the top and focused paragraphs and the
      // selection ends must let go of it first. A pointer left behind would dangle.
      if (gActiveField.refersTo(this)) gActiveField.reset();
      QdFieldCloseParagraphs(paragraphs);
      paragraphs = topParagraph = focusedParagraph = nullptr;
      selectionFirstParagraph = selectionLastParagraph = nullptr;
    }
    entry->takeParagraphs();
    QdParagraphDeleteRing(old);
    entry->setParagraphs(ring);
    if (shown) {
      paragraphs = ring;
      reopenParagraphs();
      relayoutAll(true);
      layerRedrawAll();
    }
    return;
  }
  // In place of a range: the range goes, and the ring is spliced in where it was, its first
  // paragraph joining the text before it and its last the text after it. As a paste does, the
  // paragraph the range starts in keeps its attributes: deleting alone would give one that the
  // range empties those of the paragraph where the range ends, whose place the ring takes.
  int32_t startOffset = from;
  QdParagraph *starting = QdFieldFindParagraph(old, &startOffset, nullptr, nullptr);
  std::unique_ptr<QdParagraph> startingAttributes;
  // Holds when the range begins at a paragraph's start and crosses its break. For "abc" followed
  // by "def", the range 0 to 5 qualifies since 5 is more than 3; the range 0 to 3 empties the
  // paragraph but leaves its break, and nothing has to be kept.
  if (startOffset == 0 && to > from + Length(starting)) {
    startingAttributes = std::make_unique<QdParagraph>();
    startingAttributes->copyAttributes(*starting);
  }
  // Reusing the text replacement with an empty string gives the deletion all its pointer repairs.
  // It also clears this field's undo entries, because keepUndo is false.
  replaceTextRange(cardId, from, to, kQdEmptyString, false, 1);
  QdParagraph *head = getRingForCard(cardId, &entry);
  if (shown) QdFieldCloseParagraphs(head);
  int32_t at = from;
  // Looked up again rather than reusing `starting`, since the deletion may have joined paragraphs.
  // With "abXYcd", the range 2 to 4 and a ring of "1" and "2", `before` is split into "ab" and
  // "cd", and the joins then give "ab1" and "2cd".
  QdParagraph *before = QdFieldFindParagraph(head, &at, nullptr, nullptr);
  if (startingAttributes != nullptr) before->copyAttributes(*startingAttributes);
  QdParagraph *after = before->splitAt(at);
  // Both facts about the ring have to be read now: once it is spliced in, its links lead into the
  // field's own paragraphs and its end can no longer be told.
  const bool single = ring->next() == ring;
  QdParagraph *last = ring->prev();
  // The ring goes in before `after`: the order is before, the ring, after.
  after->splice(ring);
  const bool joined = before->joinNext(!merge);
  before->mergeBlocks();
  // A ring of one paragraph is now part of `before`, which then meets the tail itself.
  QdParagraph *tail = single && joined ? before : last;
  // The text after the range is joined only while it directly follows the tail, so a join never
  // swallows some other paragraph.
  if (tail->next() == after) {
    tail->joinNext(true);
    tail->mergeBlocks();
  }
  entry->setParagraphs(head);
  if (shown) {
    paragraphs = head;
    // The joins may have removed paragraphs these pointers referred to, so they are dropped before
    // the layout runs over the new ring.
    topParagraph = focusedParagraph = nullptr;
    selectionFirstParagraph = selectionLastParagraph = nullptr;
    reopenParagraphs();
    relayoutAll(true);
    layerRedrawAll();
  }
  markPropertyChanged(kQdPropertyIdText);
}

// Works on one card's ring in place: delete the range, insert `text` where it was, then repair
// focus and layout if that card is being shown. An empty `text` makes it a plain deletion, an
// empty range a plain insertion.
bool QdField::replaceTextRange(uint32_t cardId, int32_t from, int32_t to, QdStringRef text,
                               bool keepUndo, int mode) {
  state &= ~kQdFieldStateChangedSinceFocus;
  if (!keepUndo) clearUndoOfField();
  if (text == nullptr) text = kQdEmptyString;
  QdCardData *entry = nullptr;
  QdParagraph *head = getRingForCard(cardId, &entry);
  const bool shown = isShowing(entry);
  // The cursor, the selection and the found text are cleared before the edit, while the paragraphs
  // they refer to still exist.
  if (shown && focusedParagraph != nullptr) {
    if (gFoundField.refersTo(this)) clearFound();
    eraseCursor();
    removeSelection();
  }
  // A start of INT32_MAX appends. The length counts the last break as well, so 1 is taken off: for
  // "abc" the insertion goes to index 3.
  if (from == INT32_MAX) from = getTextLength(head) - 1;
  if (to < from) to = from;
  int32_t start = from, end = to;
  QdParagraph *paragraph = QdFieldFindParagraph(head, &start, &end, nullptr);
  // Kept from before the edit, so that the end of the method can tell whether the paragraphs below
  // have to move.
  const int32_t oldHeight = shown ? paragraph->getHeight(fixedLineSpacing) : 0;
  bool structural = false;
  if (start < end) {
    const int32_t length = Length(paragraph);
    paragraph->deleteRange(start, std::min(end, length), mode);
    // An end beyond the paragraph's text means that its break goes too and what follows must be
    // joined on. An end exactly at its length leaves the break standing.
    if (end > length) {
      // Counts what is still to be deleted after this paragraph's break. For "abc", "de", "fgh"
      // and the range 1 to 8 it starts at 4; "de" with its break takes 3 and is removed whole, the
      // last 1 comes off "fgh", and the join leaves "agh".
      int32_t remaining = end - (length + 1);
      // The paragraphs the range covers with their breaks go whole.
      while (paragraph->next() != head && remaining >= Length(paragraph->next()) + 1) {
        QdParagraph *gone = Unlink(paragraph->next());
        remaining -= Length(gone) + 1;
        // Pointers to the paragraph are moved to the surviving one before the delete, so that
        // scrolling and focus keep a paragraph that is still in the ring.
        if (topParagraph == gone) topParagraph = paragraph;
        if (focusedParagraph == gone) focusedParagraph = paragraph;
        if (selectionFirstParagraph == gone || selectionLastParagraph == gone)
          selectionFirstParagraph = selectionLastParagraph = nullptr;
        delete gone;
      }
      if (paragraph->next() != head) {
        QdParagraph *next = paragraph->next();
        if (remaining > 0) next->deleteRange(0, std::min(remaining, Length(next)), mode);
        if (topParagraph == next) topParagraph = paragraph;
        if (focusedParagraph == next) focusedParagraph = paragraph;
        if (selectionFirstParagraph == next || selectionLastParagraph == next)
          selectionFirstParagraph = selectionLastParagraph = nullptr;
        // A first paragraph the range emptied takes the attributes of the one whose text
        // stays, as when the same range is deleted by hand.
        paragraph->joinNext(false);
      }
      structural = true;
    }
  }
  paragraph->setCursor(start);
  // A true result marks the ring itself as changed, just as a join does, and forces the whole
  // relayout below.
  if (paragraph->insertText(text)) structural = true;
  if (shown) {
    // The cursor belongs after the inserted text. Its index is looked up in the changed ring
    // because breaks in `text` may have put that place in a later paragraph.
    int32_t landing = from + int32_t(QdStringGetLength(text));
    focusedParagraph = QdFieldFindParagraph(head, &landing, nullptr, nullptr);
    focusedParagraph->setCursor(landing);
    for (QdParagraph *p = paragraph; p != focusedParagraph->next(); p = p->next()) {
      if (!p->isOpen()) p->open(getFont());
      if (p->next() == head) break;
    }
    // Paragraphs that were not split, joined or changed in height keep their layout; the
    // whole pass only lays out what needs it and sums the heights again.
    paragraph->layout(false, false);
    // The full pass can be skipped when the edit stayed within one paragraph, its height is
    // unchanged and it is narrower than the content. Otherwise the positions below it or the
    // content's width may have changed.
    if (structural || paragraph->getHeight(fixedLineSpacing) != oldHeight ||
        paragraph->getWidth() >= contentWidth)
      relayoutAll(false);
    layerRedrawAll();
  }
  markPropertyChanged(kQdPropertyIdText);
  return true;
}

// Inserts copies at the cursor in place of any selection, so the caller still owns `ring` and can
// insert it again. No undo entry for the insertion is added here; pasteParagraphs and
// dropParagraphs add theirs before they call.
void QdField::insertParagraphs(QdParagraph *ring) {
  if (!isOpen() || ring == nullptr) return;
  if (focusedParagraph == nullptr) focusedParagraph = paragraphs;
  deleteSelection(true);
  QdParagraph *at = focusedParagraph != nullptr ? focusedParagraph : paragraphs;
  ClearSelection(at);
  const int32_t cursor = at->getCursor();
  // Taken before the split, while `at` and its cursor still describe the insertion point in the
  // undivided text.
  const int32_t index = getParagraphOffset(at) + cursor;
  QdParagraph *after = at->splitAt(cursor);
  QdParagraph *copies = nullptr;
  int32_t inserted = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
    auto *copy = new QdParagraph(*paragraph);
    copy->setField(this);
    copy->open(getFont());
    inserted += Length(copy) + 1;
    // appendTo works on a list node pointer and updates it when the list gets its first member, so
    // the typed head is passed through a local and cast back.
    QdListNode *list = copies;
    copy->appendTo(&list);
    copies = static_cast<QdParagraph *>(list);
  }
  // The loop counted a break for each copy, but the last copy runs on into the text after the
  // cursor. "ab" and "c" add 3 + 2 - 1 = 4 characters.
  inserted--;
  QdParagraph *last = copies->prev();
  after->splice(copies);
  const bool joinedFirst = at->joinNext(false);
  // When there is one copy and it was joined, its text now lies in `at`, so `at` is what must meet
  // the text after the cursor. With several copies that is the last one.
  QdParagraph *tail = joinedFirst && last == copies ? at : last;
  tail->joinNext(true);
  if (!at->isOpen()) at->open(getFont());
  relayoutAll(false);
  int32_t landing = index + inserted;
  focusedParagraph = QdFieldFindParagraph(paragraphs, &landing, nullptr, nullptr);
  focusedParagraph->setCursor(landing);
  state |= kQdFieldStateChangedSinceFocus;
  layerRedrawAll();
}

// Measured from the top of the text, before scrolling: callers subtract vScroll and add the text's
// origin to get a place in the window.
int32_t QdField::getParagraphY(const QdParagraph *target) const {
  int64_t y = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    if (paragraph == target) break;
    y += paragraph->getHeight(fixedLineSpacing);
  }
  return int32_t(std::min<int64_t>(y, INT32_MAX));
}

// Gives the start of the first paragraph whose top lies at or below `height`. With paragraphs 20
// high and a height of 30, the first two are passed and the third one's start is returned; a
// height of 0 or less gives 0.
int32_t QdField::getOffsetAtHeight(int32_t height) const {
  int64_t offset = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    if (height <= 0) break;
    height -= paragraph->getHeight(fixedLineSpacing);
    offset += Length(paragraph) + 1;
  }
  return int32_t(std::min<int64_t>(offset, INT32_MAX));
}

// --- Selection and hilite ---

bool QdField::setSelection(int32_t from, int32_t to, bool takeFocus, bool redraw) {
  // A closed field, or one that cannot be tabbed to, is left as it was, yet the answer is still
  // true, so the result does not tell whether anything was selected.
  if (!isOpen() || !getFlag(kQdObjectFlagTraversalOn) || paragraphs == nullptr) return true;
  const bool focused = getStateFlag(kQdObjectStateFocused);
  auto *active = static_cast<QdField *>(gActiveField.get());
  // One field at a time holds the active selection, so the previous holder gives up its own before
  // this one takes over.
  if (active != nullptr && active != this) active->unselect(takeFocus && !focused, false);
  if (focusedParagraph != nullptr) ClearSelection(focusedParagraph);
  if (!takeFocus || focused) {
    gActiveField = this;
  } else {
    if (auto *card = dynamic_cast<QdCard *>(getCard(0))) card->focusControl(this);
    // The card may decline to give the field the focus; nothing has been selected then, and the
    // call ends here.
    if (!getStateFlag(kQdObjectStateFocused)) return true;
  }
  eraseCursor();
  removeSelection();
  const bool list = getFlag(kQdFieldFlagListBehavior);
  if (list) unhiliteAllLines();
  if (to < from) std::swap(from, to);
  int32_t start = from, end = to;
  QdParagraph *paragraph = QdFieldFindParagraph(paragraphs, &start, &end, nullptr);
  selectionFirstParagraph = paragraph;
  selectionFirstParagraphY = getParagraphTop(paragraph);
  // Hands each paragraph its share of the range. For "abc" and "defg" with the range 1 to 6, the
  // first gets 1 to 3 and continues through its break; 6 - 4 leaves 2, so the second gets 0 to 2
  // and is marked as entered from the paragraph before.
  for (;;) {
    const int32_t length = Length(paragraph);
    paragraph->setSelectedRange(start, std::min(length, end), paragraph != selectionFirstParagraph,
                                end > length);
    // Fields with list behavior select lines as units, so even a partly covered paragraph becomes
    // wholly selected.
    if (list) paragraph->setWhollySelected(true);
    if (end <= length || paragraph->next() == paragraphs) break;
    end -= length + 1;
    start = 0;
    paragraph = paragraph->next();
  }
  selectionLastParagraph = focusedParagraph = paragraph;
  focusedParagraphY = getParagraphTop(paragraph);
  // copyRange and cutRange need the selection merely as input for the next step, so drawing,
  // scrolling and the cursor are left out for them.
  if (!takeFocus && !redraw) return true;
  layerRedrawAll();
  focusedParagraph->layout(false, false);
  if (takeFocus) endSelection();
  showCursor(true, true);
  return true;
}

// Reports the selection as a half-open range, or the insertion point as an empty one. `anyField`
// lets a field answer although it is not the active one, and `inCharacters` converts the result
// from text indexes to character numbers. The outputs are written on success alone.
bool QdField::getSelectionRange(bool wholeLines, int32_t *r_start, int32_t *r_end, bool anyField,
                                bool inCharacters) {
  if (paragraphs == nullptr) return false;
  int32_t start = 0, end = 0;
  if (getFlag(kQdFieldFlagListBehavior)) {
    int32_t offset = 0;
    bool found = false;
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
      if (!found && IsHilited(paragraph)) {
        found = true;
        start = offset;
      }
      if (found) {
        if (!IsHilited(paragraph)) break;
        end = offset + Length(paragraph);
      }
      offset += Length(paragraph) + 1;
    }
    if (!found) return false;
  } else {
    if (!anyField && !gActiveField.refersTo(this)) return false;
    QdParagraph *first = selectionFirstParagraph, *last = selectionLastParagraph;
    if (first != nullptr && last != nullptr && (first != last || first->hasSelection())) {
      int32_t s = 0, e = 0;
      first->getSelectedRange(&s, &e);
      start = getParagraphOffset(first) + (wholeLines ? 0 : s);
      last->getSelectedRange(&s, &e);
      const int32_t lastStart = getParagraphOffset(last);
      // Whole lines take the last line's break along, except in the last paragraph of the field,
      // which has none to take.
      end = wholeLines ? lastStart + Length(last) + (last->next() != paragraphs ? 1 : 0)
                       : lastStart + e;
    } else {
      QdParagraph *at = focusedParagraph != nullptr ? focusedParagraph : paragraphs;
      const int32_t offset = getParagraphOffset(at);
      if (wholeLines) {
        start = offset;
        end = offset + Length(at);
      } else {
        // Without a selection both ends are the cursor's position, which is why callers that need
        // text compare start with end.
        start = end = offset + at->getCursor();
      }
    }
  }
  if (inCharacters) indicesToChars(0, &start, &end);
  *r_start = start;
  *r_end = end;
  return true;
}

// With nothing hilited this returns the number of the last line and not 0, so it cannot be used to
// test whether a line is hilited.
uint32_t QdField::getFirstHilitedLine() {
  uint32_t number = 0, count = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    count++;
    if (number == 0 && IsHilited(paragraph)) number = count;
  }
  return number != 0 ? number : count;
}

std::vector<uint32_t> QdField::getHilitedLines() {
  std::vector<uint32_t> numbers;
  if (!isOpen() || !getFlag(kQdFieldFlagListBehavior)) return numbers;
  uint32_t count = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    count++;
    if (IsHilited(paragraph)) numbers.push_back(count);
  }
  return numbers;
}

// Replaces the whole hilite: a line missing from `numbers` is cleared, and numbers beyond the last
// line match nothing. Lines count from 1. The first number given, not the smallest, decides which
// line gets the focus.
void QdField::setHilitedLines(const uint32_t *numbers, uint32_t count, bool scroll) {
  if (!getFlag(kQdFieldFlagListBehavior) || paragraphs == nullptr) return;
  QdParagraph *first = nullptr;
  uint32_t number = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    number++;
    const bool listed = std::find(numbers, numbers + count, number) != numbers + count;
    paragraph->setWhollySelected(listed);
    if (count > 0 && number == numbers[0]) first = paragraph;
  }
  // Reached with an empty list or a first number that names no line. The hilites have been set by
  // now, and the focus stays where it was.
  if (first == nullptr) return;
  focusedParagraph = first;
  focusedParagraphY = getParagraphTop(first);
  if (isOpen() && !gCursorField.refersTo(this)) showCursor(scroll, false);
}

void QdField::hiliteLineAtPoint(int32_t x, int32_t y) {
  if (!isOpen() || paragraphs == nullptr) return;
  const QdRectangle text = getTextRect();
  if (x < text.x || x >= text.x + int32_t(text.width) || y < text.y ||
      y >= text.y + int32_t(text.height))
    return;
  QdParagraph *hit = nullptr;
  int32_t top = 0, index = 0;
  if (!hitTest(x, y, &hit, &top, &index) || hit == nullptr) return;
  bool changed = false;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    const bool on = paragraph == hit;
    // Lines already in the wanted state are skipped, so clicking the one hilited line again causes
    // no redraw.
    if (IsHilited(paragraph) == on) continue;
    paragraph->setWhollySelected(on);
    changed = true;
  }
  focusedParagraph = hit;
  focusedParagraphY = getParagraphTop(hit);
  if (changed) redrawTextRect(text);
}

// --- Chunk descriptions ---

bool QdField::usesCardFieldForms() {
  // The "card field" wording needs both a card as owner and a stack that has this addressing
  // turned on. A field without an owner or a stack is described as "field".
  QdObject *owner = getOwner();
  if (owner == nullptr || owner->getChunkType() != kQdChunkTypeCard) return false;
  QdStack *stack = QdObjectFindStack(this);
  return stack != nullptr && stack->getHcAddressing();
}

QdStringRef QdField::formatCharChunk(int32_t from, int32_t to, bool inCharacters) {
  // Callers that already hold character numbers pass true; converting those a second time would
  // shift them.
  if (!inCharacters) indicesToChars(0, &from, &to);
  const uint32_t number = getNumber(0);
  // The range is half-open and counts from 0, while chunk expressions count from 1 and include
  // both ends, so only the start gains 1: 0 to 5 reads "char 1 to 5". An insertion point at 3
  // reads "char 4 to 3", which denotes no characters.
  return usesCardFieldForms() ? Format("char %d to %d of card field %u", from + 1, to, number)
                              : Format("char %d to %d of field %u", from + 1, to, number);
}

bool QdField::findLineSpan(int32_t from, int32_t to, LineSpan *r_span) {
  if (paragraphs == nullptr) return false;
  int32_t start = from, end = to;
  r_span->first = QdFieldFindParagraph(paragraphs, &start, &end, &r_span->firstLine);
  r_span->last = r_span->first;
  r_span->lastLine = r_span->firstLine;
  // A range that ends just past a line's break stays on that line.
  if (end > Length(r_span->first) + 1) {
    int32_t index = to, unused = to;
    r_span->last = QdFieldFindParagraph(paragraphs, &index, &unused, &r_span->lastLine);
  }
  return true;
}

QdStringRef QdField::formatLineChunk(int32_t from, int32_t to) {
  LineSpan span;
  if (!findLineSpan(from, to, &span)) return Empty();
  const int32_t line = span.firstLine, lastLine = span.lastLine;
  const uint32_t number = getNumber(0);
  const char *kind = usesCardFieldForms() ? "card field" : "field";
  if (lastLine == line) return Format("line %d of %s %u", line, kind, number);
  return Format("line %d to %d of %s %u", line, lastLine, kind, number);
}

bool QdField::getIndexLocation(int32_t index, int32_t *r_x, int32_t *r_y) {
  if (!isOpen() || paragraphs == nullptr) return false;
  int32_t at = index;
  QdParagraph *paragraph = QdFieldFindParagraph(paragraphs, &at, nullptr, nullptr);
  // The paragraph's lines and their heights are read next, so its layout has to be current first.
  paragraph->layout(false, false);
  int32_t lineTop = 0, x = 0;
  for (QdLine *line : paragraph->listLines()) {
    int32_t start = 0, length = 0;
    line->getTextRange(&start, &length);
    // An index on the boundary between two wrapped lines counts as the end of the upper one. The
    // last line takes whatever is left, so a place is always found when the paragraph has lines.
    if (at <= start + length || line->next() == paragraph->getLines()) {
      x = paragraph->getLineX(line) + int32_t(line->getXOfIndex(at, false));
      break;
    }
    lineTop += paragraph->getLineHeight(line, fixedLineSpacing);
  }
  *r_x = getTextOriginX() + x;
  *r_y = getTextOriginY() + getParagraphY(paragraph) - vScroll + lineTop;
  return true;
}

QdStringRef QdField::formatLoc(int32_t index) {
  int32_t x = 0, y = 0;
  if (!getIndexLocation(index, &x, &y)) return Empty();
  return Format("%d,%d", x, y);
}

bool QdField::getFoundRange(bool wholeLine, bool includeBreak, int32_t *r_start, int32_t *r_end) {
  if (foundLength == 0 || !gFoundField.refersTo(this) || paragraphs == nullptr) return false;
  int32_t start = foundStart, end = foundStart + foundLength;
  if (wholeLine) {
    int32_t at = start;
    QdParagraph *paragraph = QdFieldFindParagraph(paragraphs, &at, nullptr, nullptr);
    start = getParagraphOffset(paragraph);
    // Only the paragraph in which the found text starts is measured; its break is added on
    // request, unless it is the field's last paragraph.
    end = start + Length(paragraph) + (includeBreak && paragraph->next() != paragraphs ? 1 : 0);
  }
  *r_start = start;
  *r_end = end;
  return true;
}

QdStringRef QdField::getFoundChunk() {
  int32_t start = 0, end = 0;
  if (!getFoundRange(false, false, &start, &end)) return Empty();
  return formatCharChunk(start, end, false);
}

QdStringRef QdField::getFoundLine() {
  int32_t start = 0, end = 0;
  if (!getFoundRange(false, false, &start, &end)) return Empty();
  return formatLineChunk(start, end);
}

QdStringRef QdField::getFoundLoc() {
  int32_t start = 0, end = 0;
  if (!getFoundRange(false, false, &start, &end)) return Empty();
  return formatLoc(start);
}

QdStringRef QdField::getFoundText() {
  int32_t start = 0, end = 0;
  QdStringRef text = nullptr;
  // Nothing found and a failed export both give the empty string, so the two cases look alike to a
  // caller.
  if (!getFoundRange(false, false, &start, &end) ||
      !QdTextExportString(kQdExportPlainText, paragraphs, start, end, &text))
    return Empty();
  return text;
}

QdStringRef QdField::getSelectedChunk() {
  int32_t start = 0, end = 0;
  // The range is asked for in character numbers, and formatCharChunk is told so; the true in each
  // call belongs together and must change together.
  if (!getSelectionRange(false, &start, &end, false, true)) return Empty();
  return formatCharChunk(start, end, true);
}

QdStringRef QdField::getSelectedLine() {
  int32_t start = 0, end = 0;
  if (!getSelectionRange(false, &start, &end, false, false)) return Empty();
  return formatLineChunk(start, end);
}

QdStringRef QdField::getSelectedLoc() {
  int32_t start = 0, end = 0;
  if (!getSelectionRange(false, &start, &end, false, false)) return Empty();
  return formatLoc(start);
}

QdStringRef QdField::getSelectedText() {
  int32_t start = 0, end = 0;
  QdStringRef text = nullptr;
  if (!getSelectionRange(false, &start, &end, false, false) ||
      !QdTextExportString(kQdExportPlainText, paragraphs, start, end, &text))
    return Empty();
  return text;
}

// Maps a function of the script language to the text range it stands for. Functions that name a
// line set `lines`, and their range is then widened to whole lines. An unknown function, or one
// with no range at present, returns false and leaves the outputs untouched.
bool QdField::getFunctionRange(uint16_t functionId, int32_t *r_start, int32_t *r_end) {
  int32_t start = 0, end = 0;
  bool found = false, lines = false;
  switch (functionId) {
    case kQdFunctionIdClickcharchunk:
    case kQdFunctionIdMousecharchunk:
      found = locateCharAtPointer(false, false, functionId == kQdFunctionIdClickcharchunk, &start,
                                  &end);
      break;
    case kQdFunctionIdClickchunk:
    case kQdFunctionIdClicktext:
    case kQdFunctionIdMousechunk:
    case kQdFunctionIdMousetext:
      found = locateCharAtPointer(
          false, true,
          functionId == kQdFunctionIdClickchunk || functionId == kQdFunctionIdClicktext, &start,
          &end);
      break;
    case kQdFunctionIdClickline:
    case kQdFunctionIdMouseline:
      found = locateCharAtPointer(true, false, functionId == kQdFunctionIdClickline, &start, &end);
      lines = true;
      break;
    case kQdFunctionIdDropchunk:
      // The drop position is held as a character number, so it is converted to text indexes like
      // those the other cases produce.
      charsToIndices(0, int32_t(gDropCharIndex), 0, &start, &end);
      found = true;
      break;
    case kQdFunctionIdFoundchunk:
    case kQdFunctionIdFoundtext:
    case kQdFunctionIdFoundline:
      found = getFoundRange(false, false, &start, &end);
      lines = functionId == kQdFunctionIdFoundline;
      break;
    case kQdFunctionIdSelectedchunk:
    case kQdFunctionIdSelectedtext:
    case kQdFunctionIdSelectedlines:
      found = getSelectionRange(false, &start, &end, false, false);
      lines = functionId == kQdFunctionIdSelectedlines;
      break;
    default:
      return false;
  }
  if (!found || (lines && !spanLines(&start, &end))) return false;
  *r_start = start;
  *r_end = end;
  return true;
}

// Widens to the start of the first line and the end of the last one's text, leaving out the last
// break. Both inputs are read before either is overwritten.
bool QdField::spanLines(int32_t *io_start, int32_t *io_end) {
  LineSpan span;
  if (!findLineSpan(*io_start, *io_end, &span)) return false;
  *io_start = getParagraphOffset(span.first);
  *io_end = getParagraphOffset(span.last) + Length(span.last);
  return true;
}

bool QdField::copyText(int32_t from, int32_t to, QdStringRef *r_text) {
  return QdTextExportString(kQdExportPlainText, getParagraphsForCard(0), from, to, r_text);
}

// --- Find ---

bool QdField::find(QdStringOptions options, uint32_t cardId, uint32_t mode, QdStringRef text,
                   bool record) {
  if (cardTexts == nullptr || getFlag(kQdFieldFlagDontSearch) || text == nullptr ||
      QdStringIsEmpty(text))
    return false;
  if (isOpen()) storeShownParagraphs();
  if (hasSharedText()) cardId = 0;
  else if (cardId == 0) cardId = getShownCardId();
  QdCardData *entry = findCardData(cardId, false);
  if (entry == nullptr) return false;
  QdParagraph *head = isShowing(entry) ? paragraphs : entry->getParagraphs();
  QdParagraph *paragraph = head;
  int32_t offset = 0, base = 0;
  // A recorded search goes on right behind the last found text. If that text began at 10 with
  // length 3 in a paragraph starting at 8, then `offset` becomes 5 and `base` 13 - 5 = 8, the
  // paragraph's start again.
  if (record && gFoundField.refersTo(this) && foundLength > 0) {
    offset = foundStart + foundLength;
    paragraph = QdFieldFindParagraph(head, &offset, nullptr, nullptr);
    base = foundStart + foundLength - offset;
  }
  // Goes through the ring once from the starting paragraph and stops at the head without wrapping
  // round. Each paragraph is searched on its own, so a match cannot extend over a break.
  for (;;) {
    const QdStringRef held = paragraph->getText();
    const uint32_t length = uint32_t(Length(paragraph));
    uint32_t at = uint32_t(offset);
    QdRange found;
    while (at <= length && QdStringFind(held, QdRangeMake(at, length - at), text, options, &found)) {
      const uint32_t start = found.offset, end = found.offset + found.length;
      bool ok = true;
      uint32_t recordEnd = end;
      switch (mode) {
        // The match must begin a word, and the record grows to that word's end. Looking for "cat"
        // in "concatenate cats" passes over the first occurrence, which follows an "n", and
        // records "cats".
        case kQdFindNormal:
          ok = start == 0 || IsSpaceOrPunctuation(QdStringGetCodepointAtIndex(held, start - 1));
          while (recordEnd < length &&
                 !IsSpaceOrPunctuation(QdStringGetCodepointAtIndex(held, recordEnd)))
            recordEnd++;
          break;
        case kQdFindWhole:
        case kQdFindWord:
          // Here both sides are tested. Before the match stands the paragraph's start or white
          // space; after it, punctuation is accepted as well, so "cat" matches in "a cat, asleep"
          // but not in "cats".
          ok = (start == 0 || IsSpace(QdStringGetCodepointAtIndex(held, start - 1))) &&
               (end >= length || IsSpaceOrPunctuation(QdStringGetCodepointAtIndex(held, end)));
          break;
        default:
          break;
      }
      if (ok) {
        if (record && mode >= kQdFindNormal && mode <= kQdFindString) {
          QdObject *other = gFoundField.get();
          // Just one field at a time shows found text, so the previous holder is cleared before
          // this one is recorded.
          if (other != nullptr && other != this) gFieldSearchServices->clearFound(other);
          foundStart = base + int32_t(start);
          foundLength = int32_t(recordEnd - start);
          gFoundField = this;
        }
        return true;
      }
      // A rejected match is retried from the next code point and not from its end, so an
      // overlapping match is not missed. The test after it guarantees progress and thereby ends
      // the loop.
      at = uint32_t(paragraph->nextCodepointIndex(int32_t(start)));
      if (at <= start) at = start + 1;
    }
    base += int32_t(length) + 1;
    offset = 0;
    paragraph = paragraph->next();
    if (paragraph == head) return false;
  }
}

// --- Sort ---

namespace {

// True when the ring is still made of these paragraphs in this order, the empty trailing one
// (when there is one) last.
bool HoldsRing(QdParagraph *ring, const std::vector<QdParagraph *> &list, QdParagraph *trailing) {
  // The listed paragraphs may have been freed by now, so they are compared by address and never
  // read. A ring that is longer fails inside the loop, a shorter one at the final count.
  size_t index = 0;
  const size_t count = list.size() + (trailing != nullptr ? 1 : 0);
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
    if (index == count) return false;
    QdParagraph *expected = index < list.size() ? list[index] : trailing;
    if (paragraph != expected) return false;
    ++index;
  }
  return index == count;
}

}  // namespace

bool QdField::sort(QdExecContext &ctx, uint32_t cardId, uint32_t chunkType, uint32_t order,
                   uint32_t sortType, QdExpression *key) {
  if (chunkType == kQdChunkTypeField || chunkType == 60) chunkType = 62;
  QdCardData *entry = nullptr;
  QdParagraph *head = getRingForCard(cardId, &entry);
  // Any other chunk type is sorted as plain text by items and set anew. For the rest the
  // paragraphs themselves are reordered, so each line takes its styles and attributes with it.
  if (chunkType != 61 && chunkType != 62) {
    QdAutoRef<QdStringRef> text, sorted;
    if (!QdTextExportString(kQdExportPlainText, head, 0, INT32_MAX, &text) ||
        !QdExecInterfaceSortText(ctx, text.get(), kQdSortUnitItems, order, sortType, key,
                                 &sorted))
      return true;
    setText(cardId, sorted.get(), false);
    return true;
  }
  std::vector<QdParagraph *> list;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(head)) list.push_back(paragraph);
  // An empty last paragraph stays last.
  QdParagraph *trailing = nullptr;
  // With lines "b", "a" and an empty one, the result is "a", "b" and the empty one; sorted along
  // with the others, the empty line could move away from the end.
  if (list.size() > 1 && list.back()->isEmpty()) {
    trailing = list.back();
    list.pop_back();
  }
  // The texts are held, and the ring checked afterwards, because a key expression is a script
  // that may change the field's text, freeing these paragraphs, or delete the field.
  std::vector<QdAutoRef<QdValueRef>> held(list.size());
  std::vector<QdValueRef> texts(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    held[i] = QdAutoRef<QdValueRef>::Retained(list[i]->getText());
    texts[i] = held[i].get();
  }
  // The handle lets the code learn after the sort whether this object still exists, without
  // touching the object to find out.
  QdObjectHandle self(this);
  QdEachExpression each(ctx, key);
  QdSortKeyExpression keyExpression = each.asSortKey();
  std::vector<uint32_t> positions;
  QdExecStringsSortItemOrder(ctx, order, sortType, texts.data(), uint32_t(texts.size()),
                             &positions, key != nullptr ? &keyExpression : nullptr);
  // The order of the tests matters: the validity check comes first because getting the ring uses
  // this object's members. Without a key no script expression is evaluated per line, and the check
  // is skipped.
  if (key != nullptr &&
      (!self.isValid() || !HoldsRing(getRingForCard(cardId, &entry), list, trailing))) {
    return false;
  }
  // All paragraphs leave the old ring before the first is appended to the new one, so no paragraph
  // is linked into two rings.
  for (QdParagraph *paragraph : list) Unlink(paragraph);
  if (trailing != nullptr) Unlink(trailing);
  QdListNode *ring = nullptr;
  // `positions` lists old places in their new order: 2, 0, 1 puts the third line first, then the
  // first and the second.
  for (uint32_t index : positions) list[index]->appendTo(&ring);
  if (trailing != nullptr) trailing->appendTo(&ring);
  auto *sorted = static_cast<QdParagraph *>(ring);
  const bool shown = isShowing(entry);
  entry->setParagraphs(sorted);
  if (shown) {
    paragraphs = sorted;
    // The paragraph objects survive the sort, but their places do not, so the scroll and focus
    // anchors are reset and the heights summed again.
    topParagraph = focusedParagraph = nullptr;
    removeSelection();
    resetCursor();
    relayoutAll(false);
    layerRedrawAll();
  }
  markPropertyChanged(kQdPropertyIdText);
  return true;
}

// --- Clipboard and drops ---

QdParagraph *QdField::copySelectedParagraphs() {
  QdListNode *ring = nullptr;
  if (paragraphs == nullptr) return nullptr;
  if (getFlag(kQdFieldFlagListBehavior)) {
    // Every hilited line is copied, even when the lines are not adjacent, whereas
    // getSelectionRange stops at the first gap. The caller owns the copies and gets null when no
    // line is hilited.
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs))
      if (IsHilited(paragraph)) (new QdParagraph(*paragraph))->appendTo(&ring);
    return static_cast<QdParagraph *>(ring);
  }
  int32_t start = 0, end = 0;
  // Accepts a selection in a field that is not the active one. A bare insertion point gives null,
  // so copying it makes no empty ring.
  if (!getSelectionRange(false, &start, &end, true, false) || start == end) return nullptr;
  return copyRangeAsParagraphs(start, end);
}

QdParagraph *QdField::copyRangeAsParagraphs(int32_t from, int32_t to) {
  if (paragraphs == nullptr || to <= from) return nullptr;
  return copyParagraphsOfRange(from, to);
}

bool QdField::copySelectionAsStyledData(QdDataRef *r_data) {
  QdParagraph *copies = copySelectedParagraphs();
  if (copies == nullptr) return false;
  const bool ok = QdStyledTextDataFromParagraphs(copies, r_data);
  // The copies served only to build the data and are freed whether or not that worked.
  QdParagraphDeleteRing(copies);
  return ok;
}

void QdField::copySelection() {
  QdAutoRef<QdDataRef> data;
  // The data is built before the clipboard is cleared, so copying with nothing selected leaves the
  // clipboard's contents as they were.
  if (!copySelectionAsStyledData(&data)) return;
  gClipboard->clear();
  gClipboard->addStyledText(data.get());
}

// The copy has to come before the deletion, which removes the text it reads. The screen stays
// locked over the steps between, and the change notice goes out once it is unlocked.
void QdField::cutSelection() {
  QdRedrawLockScreen();
  copySelection();
  eraseCursor();
  deleteSelection(true);
  relayoutAll(false);
  layerRedrawAll();
  showCursor(true, true);
  state |= kQdFieldStateChangedSinceFocus;
  QdRedrawUnlockScreen();
  notifyTextChanged();
}

// Copies by way of the selection, so the field's previous selection is replaced. It does nothing
// for a card other than the one shown, because the selection exists in the open ring alone.
void QdField::copyRange(uint32_t cardId, int32_t from, int32_t to) {
  if (!isOpen() || (cardId != 0 && cardId != getShownCardId())) return;
  setSelection(from, to, false, false);
  copySelection();
}

void QdField::cutRange(uint32_t cardId, int32_t from, int32_t to) {
  if (!isOpen() || (cardId != 0 && cardId != getShownCardId())) return;
  setSelection(from, to, false, false);
  cutSelection();
}

bool QdField::refusesEdits() {
  QdStack *stack = QdObjectFindStack(this);
  return getFlag(kQdFieldFlagLockText) || !isOpen() ||
         (stack != nullptr && stack->getFlag(kQdStackFlagCantModify));
}

// With `free` set the ring is consumed on both paths and null is returned; without it the caller
// gets the ring back and still owns it, even when the field refused the paste.
QdParagraph *QdField::pasteParagraphs(QdParagraph *ring, bool free) {
  if (refusesEdits() || ring == nullptr) {
    if (free) QdParagraphDeleteRing(ring);
    return free ? nullptr : ring;
  }
  QdUndoListClear(&gUndoList);
  int32_t start = 0, end = 0;
  if (!getSelectionRange(false, &start, &end, true, false)) start = end = 0;
  // The replaced selection is kept in the entry, so one undo takes the paste away and brings
  // the selection back.
  QdParagraph *saved = start < end ? copyRangeAsParagraphs(start, end) : nullptr;
  deleteSelection(true);
  // The deletion's own entry gives way to the one that holds both.
  QdUndoListClear(&gUndoList);
  // Starts at -1 because a ring of n paragraphs adds n - 1 breaks. "ab" and "c" come to -1 + 3 + 2
  // = 4, the same count that insertParagraphs arrives at.
  int32_t length = -1;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) length += Length(paragraph) + 1;
  addTypingUndo(start, length, saved);
  insertParagraphs(ring);
  showCursor(true, true);
  if (free) {
    QdParagraphDeleteRing(ring);
    return nullptr;
  }
  return ring;
}

// Always consumes the ring, also when the field refuses the drop. A selection in this field is
// treated as the text being moved and is deleted before the insertion.
void QdField::dropParagraphs(QdParagraph *ring, int32_t index) {
  if (refusesEdits() || ring == nullptr) {
    QdParagraphDeleteRing(ring);
    return;
  }
  QdUndoListClear(&gUndoList);
  int32_t start = 0, end = 0;
  const bool selected = getSelectionRange(false, &start, &end, true, false) && start < end;
  QdParagraph *saved = selected ? copyRangeAsParagraphs(start, end) : nullptr;
  // `index` was measured with the selection still in place. With 5 to 9 selected, a drop at 12
  // becomes 8 once those 4 characters are gone; a drop at 7, inside the selection, is held at 5.
  if (selected && index > start) index = std::max(start, index - (end - start));
  deleteSelection(true);
  QdUndoListClear(&gUndoList);
  int32_t length = -1;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) length += Length(paragraph) + 1;
  addMoveUndo(index, start, length, saved);
  // An empty selection puts the cursor at the drop position, which is where insertParagraphs
  // starts from.
  setSelection(index, index, true, false);
  insertParagraphs(ring);
  showCursor(true, true);
  QdParagraphDeleteRing(ring);
}

void QdField::deleteRangeWithUndo(int32_t from, int32_t to) {
  if (to <= from) return;
  // The copy is made before the text goes, and the replacement is told to keep undo; otherwise it
  // would clear the entry added here.
  addDeleteUndo(from, copyRangeAsParagraphs(from, to));
  replaceTextRange(0, from, to, kQdEmptyString, true, 1);
}

bool QdField::getLinkRunAt(int32_t *io_start, int32_t *io_end, QdRectangle *r_rectangle,
                           QdBlock **r_first, QdBlock **r_last) {
  *r_first = *r_last = nullptr;
  if (paragraphs == nullptr) return false;
  int32_t start = *io_start;
  QdParagraph *paragraph = QdFieldFindParagraph(paragraphs, &start, nullptr, nullptr);
  // The lookup turned `start` into an offset within the paragraph, so the difference is the
  // paragraph's own start: 30 asked for and 6 returned gives 24. Block indexes are added to it
  // below.
  const int32_t paragraphStart = *io_start - start;
  const std::vector<QdBlock *> blocks = paragraph->listBlocks();
  size_t at = 0;
  while (at < blocks.size() && blocks[at]->getEnd() <= start && at + 1 < blocks.size()) at++;
  if (at >= blocks.size()) return false;
  uint16_t style = 0;
  // Unless the block found here carries the link style there is no run, and the caller's range is
  // left as it was.
  if (!blocks[at]->getTextStyle(&style) || (style & kQdTextStyleLinkBit) == 0) return false;
  const QdStringRef link = blocks[at]->getLinkText();
  // Differences in other styles split one link into several blocks, so neighbours are joined when
  // they are links with exactly the same text. Two links that both have no link text count as the
  // same.
  auto sameLink = [&](const QdBlock *block) {
    uint16_t s = 0;
    if (!block->getTextStyle(&s) || (s & kQdTextStyleLinkBit) == 0) return false;
    const QdStringRef other = block->getLinkText();
    if (link == nullptr || other == nullptr) return link == other;
    return QdStringIsEqualTo(link, other, kQdStringOptionCompareExact);
  };
  size_t first = at, last = at;
  while (first > 0 && sameLink(blocks[first - 1])) first--;
  while (last + 1 < blocks.size() && sameLink(blocks[last + 1])) last++;
  *io_start = paragraphStart + blocks[first]->getIndex();
  *io_end = paragraphStart + blocks[last]->getEnd();
  *r_first = blocks[first];
  *r_last = blocks[last];
  // The run's box: from its leftmost to its rightmost x, over the line of its first block.
  const int32_t top = getParagraphY(paragraph) - vScroll + getTextOriginY();
  // The extreme starting values make the first block set both sides, whatever its position.
  int32_t left = INT32_MAX, right = INT32_MIN, lineTop = 0, lineBottom = 0;
  for (QdLine *line : paragraph->listLines()) {
    int32_t s = 0, l = 0;
    line->getTextRange(&s, &l);
    const int32_t h = paragraph->getLineHeight(line, fixedLineSpacing);
    // Finds the line that holds the first block's start. A run that wraps onto further lines still
    // gets the height of this one line.
    if (blocks[first]->getIndex() >= s && blocks[first]->getIndex() <= s + l) {
      lineBottom = lineTop + h;
      break;
    }
    lineTop += h;
  }
  for (size_t i = first; i <= last; ++i) {
    const float x0 = blocks[i]->getOrigin(), x1 = x0 + blocks[i]->getWidth();
    left = std::min(left, int32_t(x0));
    // The left edge is cut down to a whole number, while the right is rounded to the nearest: a
    // right edge of 57.6 gives 58.
    right = std::max(right, int32_t(x1 + 0.5f));
  }
  const int32_t originX = getTextOriginX();
  *r_rectangle = QdRectangle{int16_t(originX + left), int16_t(top + lineTop),
                             uint16_t(std::max(0, right - left)),
                             uint16_t(std::max(0, lineBottom - lineTop))};
  return true;
}

// --- Undo entries ---

namespace {

// The record keeps `saved` itself and not a copy, so the caller must not free it. It may be null
// when no text was replaced.
QdFieldUndoRecord *NewFieldRecord(uint32_t kind, int32_t index, QdParagraph *saved) {
  auto *record = new QdFieldUndoRecord;
  record->kind = kind;
  record->index = index;
  record->paragraphs = saved;
  return record;
}

}  // namespace

// `index` and `length` locate the text that was put in, which undoing takes out again; `saved` is
// what it replaced and has to return.
void QdField::addTypingUndo(int32_t index, int32_t length, QdParagraph *saved) {
  QdFieldUndoRecord *record = NewFieldRecord(kQdFieldUndoTyped, index, saved);
  record->length = length;
  QdUndoListAdd(&gUndoList, this, record);
}

// Keeps two positions: where the text now is, and where the replaced selection was before the
// move.
void QdField::addMoveUndo(int32_t index, int32_t oldIndex, int32_t length, QdParagraph *saved) {
  QdFieldUndoRecord *record = NewFieldRecord(kQdFieldUndoMoved, index, saved);
  record->secondIndex = oldIndex;
  record->length = length;
  QdUndoListAdd(&gUndoList, this, record);
}

void QdField::addDeleteUndo(int32_t index, QdParagraph *saved) {
  // No length is needed for a deletion, as nothing was put in; the saved paragraphs carry all that
  // has to come back.
  QdUndoListAdd(&gUndoList, this, NewFieldRecord(kQdFieldUndoDeleted, index, saved));
}

// --- The card's search through its fields ---

namespace {

class FieldCollector : public QdObjectVisitor {
 public:
  bool onField(QdObject *field) override {
    if (auto *f = dynamic_cast<QdField *>(field)) fields.push_back(f);
    // The visit goes on past each field, so all fields the card's visit reaches are gathered in
    // its order, which is the order they are searched in.
    return true;
  }
  std::vector<QdField *> fields;
};

// Find uses the script language's default comparison: caseless, forms folded.
constexpr QdStringOptions kFindOptions = kQdStringOptionCompareCaselessNormalized;

class FieldSearch : public QdFieldSearchServices {
 public:
  // Searches the card's fields in turn and returns the first with a match, or null. When
  // continuing, it starts at `lastField`, behind its last found text; a `lastField` no longer
  // among the fields makes it begin with the first one.
  QdObject *findInFields(QdCard *card, QdStringRef word, uint32_t mode, QdObject *lastField,
                         bool continueAfterLast) override {
    FieldCollector collector;
    card->visit(kQdVisitRecurse, card->id, &collector);
    size_t from = 0;
    if (continueAfterLast && lastField != nullptr) {
      auto at = std::find(collector.fields.begin(), collector.fields.end(), lastField);
      if (at != collector.fields.end()) from = size_t(at - collector.fields.begin());
    } else if (QdObject *found = gFoundField.get()) {
      clearFound(found);
    }
    for (size_t i = from; i < collector.fields.size(); ++i) {
      QdField *field = collector.fields[i];
      // Only the field searched on continues after its last found text.
      if (i != from || !continueAfterLast) {
        if (gFoundField.refersTo(field)) field->clearFound();
      }
      // Recording is on, so the field returned already holds its found range when the caller asks
      // to have it shown.
      if (field->find(kFindOptions, card->id, mode, word, true)) return field;
    }
    return nullptr;
  }

  bool findInField(QdObject *field, QdCard *card, QdStringRef word, uint32_t mode,
                   bool continueAfterLast) override {
    auto *f = dynamic_cast<QdField *>(field);
    if (f == nullptr) return false;
    // A new search must not start behind an earlier match, so the old record goes first. When
    // continuing, it is kept as the starting point.
    if (!continueAfterLast && gFoundField.refersTo(f)) f->clearFound();
    return f->find(kFindOptions, card->id, mode, word, true);
  }

  void clearFound(QdObject *field) override {
    if (auto *f = dynamic_cast<QdField *>(field)) f->clearFound();
  }

  void showFound(QdObject *field) override {
    if (auto *f = dynamic_cast<QdField *>(field)) f->showFound();
  }
};

}  // namespace

void QdFieldInstallSearchServices() {
  // The static object lives until the program ends, so the global pointer to it stays valid.
  // Install it before searching: QdField::find calls through that pointer when another field holds
  // the found text.
  static FieldSearch search;
  gFieldSearchServices = &search;
}
