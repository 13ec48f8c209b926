// Editing a field from the keyboard: the field functions the key maps choose (typing, deleting
// by key, undo, the clipboard keys, tab, return and focus moves), the undo records of text
// edits with typing merged into one step, strings typed key by key, and the input-method
// composition of the active field.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/stack/stack.h"
#include "engine/text/field.h"
#include "engine/text/field_editing.h"
#include "engine/text/field_key_maps.h"
#include "platform/linux-ui/linux_ui.h"

// Turns key functions, keyed strings and input-method text into changes of the field's paragraph
// ring. runFunction picks the method for a key code, and the editing methods hold an EditStep,
// whose destructor shows the cursor and reports the change once the text is consistent again.
// Positions are field-wide indices in which each paragraph break counts as one. Undo records go to
// a list shared across fields, and a new edit either extends the first record or clears the list.
// The composition variables here are shared too, so one composition runs at a time, and its
// provisional text is kept out of undo.
bool gComposing = false;
// Field-wide index of the first composed character, set anew by each insertion made during a
// composition.
int32_t gCompositionStart = 0;
int32_t gCompositionLength = 0;
// Counted from the composition's start, not the field's, and kept between 0 and the length.
int32_t gCompositionCursor = 0;
int32_t gCompositionHiliteStart = 0;
int32_t gCompositionHiliteLength = 0;

// Unlinks and deletes one paragraph at a time, with removeFrom supplying the new head. The
// caller's pointer ends up null, and an empty ring is accepted.
void QdFieldDeleteParagraphRing(QdParagraph **io_ring) {
  while (*io_ring != nullptr) {
    QdParagraph *first = *io_ring;
    QdListNode *ring = first;
    first->removeFrom(&ring);
    *io_ring = static_cast<QdParagraph *>(ring);
    delete first;
  }
}

int32_t QdFieldGetRingLength(const QdParagraph *ring) {
  if (ring == nullptr) return 0;
  // Starts at -1 because the loop adds a break for every paragraph while the last one has none.
  // "abc" and "de" give -1 + 4 + 3 = 6, and a single empty paragraph gives 0.
  int32_t length = -1;
  const QdParagraph *p = ring;
  do {
    length += p->getTextLength() + 1;
    p = p->next();
  } while (p != ring);
  return length;
}

// Null when the field is in no stack or the stack has no current card, so callers must check.
QdCard *QdFieldGetCurrentCard(QdField *field) {
  QdObject *stack = field->findStack();
  QdStack *s = stack != nullptr ? stack->asStack() : nullptr;
  return s != nullptr ? s->currentCard : nullptr;
}

QdFieldUndoRecord::~QdFieldUndoRecord() {
  // The record owns its saved paragraphs. Whoever assigns a ring to it must give up its own
  // pointer.
  QdFieldDeleteParagraphRing(&paragraphs);
}

namespace {

// An editing step: screen updates are held and the cursor is off while the text changes;
// afterwards the cursor is shown and scrolled into view, and "textChanged" goes out.
class EditStep {
 public:
  explicit EditStep(QdField *field) : field_(field), handle_(field) {
    QdRedrawLockScreen();
    field->eraseCursor();
  }
  // Does its work at the end of the caller's scope, after the undo record has been added. The
  // handle is checked because the field may be gone by then, but the screen is unlocked either way
  // to balance the constructor.
  ~EditStep() {
    if (handle_.isValid()) {
      field_->showCursor(true, true);
      if (changed_) {
        field_->state |= kQdFieldStateChangedSinceFocus;
        field_->notifyTextChanged();
      }
    }
    QdRedrawUnlockScreen();
  }
  // For steps that end up changing nothing, or only composed text. The cursor still comes back and
  // the lock is still released; just the changed flag and the message are left out.
  void setUnchanged() { changed_ = false; }

 private:
  QdField *field_;
  QdObjectHandle handle_;
  bool changed_ = true;
};

QdFieldUndoRecord *NewRecord(uint32_t kind, int32_t index) {
  auto *record = new QdFieldUndoRecord;
  record->kind = kind;
  record->index = index;
  return record;
}

QdFieldUndoRecord *FirstRecordOf(QdField *field) {
  // Null when the first entry belongs to another object or is another type of record, so typing is
  // never merged into a foreign entry.
  if (QdUndoListGetFirstObject(&gUndoList) != field) return nullptr;
  return dynamic_cast<QdFieldUndoRecord *>(QdUndoListGetFirstRecord(&gUndoList));
}

}  // namespace

// --- Field-wide ranges ---

QdParagraph *QdField::copyParagraphsOfRange(int32_t start, int32_t end) {
  // With "abc" and "de" in two paragraphs, the range 1 to 5 copies "bc" and "d" as a new ring. The
  // field's own text is untouched, and the caller owns the copies. An empty range, or an index
  // that finds no paragraph, gives null.
  if (start >= end) return nullptr;
  int32_t startOffset = 0, endOffset = 0, top = 0;
  QdParagraph *first = findParagraphOfIndex(start, &startOffset, &top);
  QdParagraph *last = findParagraphOfIndex(end, &endOffset, &top);
  if (first == nullptr || last == nullptr) return nullptr;
  QdListNode *ring = nullptr;
  for (QdParagraph *p = first;; p = p->next()) {
    const int32_t from = p == first ? startOffset : 0;
    const int32_t to = p == last ? endOffset : p->getTextLength();
    QdParagraph *copy = p->copyRange(from, to);
    copy->setField(this);
    copy->appendTo(&ring);
    if (p == last) break;
  }
  return static_cast<QdParagraph *>(ring);
}

void QdField::deleteIndexRange(int32_t start, int32_t end) {
  // Removing 1 to 5 from "abc" and "de" cuts the first to "a", drops any paragraphs between, cuts
  // the last to "e" and joins them to "ae" with the cursor at 1. Nothing is laid out, repainted or
  // recorded for undo; callers do that.
  if (start >= end) return;
  int32_t startOffset = 0, endOffset = 0, top = 0, lastTop = 0;
  QdParagraph *first = findParagraphOfIndex(start, &startOffset, &top);
  QdParagraph *last = findParagraphOfIndex(end, &endOffset, &lastTop);
  if (first == nullptr || last == nullptr) return;
  if (first == last) {
    first->deleteRange(startOffset, endOffset, 1);
  } else {
    first->deleteRange(startOffset, first->getTextLength(), 1);
    while (first->next() != last) {
      QdParagraph *doomed = first->next();
      // The cached top paragraph must let go of a paragraph before it is deleted, or the next
      // scroll would follow a dangling pointer.
      if (topParagraph == doomed) topParagraph = first;
      QdListNode *ring = paragraphs;
      doomed->removeFrom(&ring);
      paragraphs = static_cast<QdParagraph *>(ring);
      while (doomed->isOpen()) doomed->close();
      delete doomed;
    }
    last->deleteRange(0, endOffset, 1);
    // The join takes the last paragraph out of the ring, so the cache is moved to the survivor
    // first.
    if (topParagraph == last) topParagraph = first;
    first->joinNext(true);
  }
  first->setCursor(startOffset);
  focusedParagraph = first;
  focusedParagraphY = top;
}

int32_t QdField::insertParagraphCopies(int32_t index, const QdParagraph *ring) {
  int32_t offset = 0, top = 0;
  QdParagraph *at = findParagraphOfIndex(index, &offset, &top);
  // Inserting the ring "x", "y" at 1 in "ab" splits it into "a" and "b", adds the copies and joins
  // the ends, which leaves "ax" and "yb" and returns 1 + 3 = 4. The given ring stays the caller's.
  if (at == nullptr || ring == nullptr) return index;
  QdParagraph *tail = at->splitAt(offset);
  QdParagraph *previous = at;
  for (const QdParagraph *p = ring;;) {
    auto *copy = new QdParagraph(*p);
    copy->setField(this);
    if (isOpen()) copy->open(getFont());
    // At the end of the ring, next() is the first paragraph. Inserting before it through the
    // circular links still puts the copy last, and the head pointer does not change.
    copy->insertBefore(previous->next());
    previous = copy;
    p = p->next();
    if (p == ring) break;
  }
  // The first copy joins the text before the index, the last the text after it.
  const int32_t length = QdFieldGetRingLength(ring);
  at->joinNext(true);
  if (tail != nullptr) {
    // Looked up again through the tail, because with a one-paragraph ring the join above has
    // already absorbed that copy, and the paragraph before the tail is then the one the text was
    // inserted into.
    QdParagraph *lastCopy = tail->prev();
    // Measured before the join, so the cursor lands between the inserted text and what follows it.
    const int32_t end = lastCopy->getTextLength();
    lastCopy->joinNext(true);
    lastCopy->setCursor(end);
  }
  return index + length;
}

// --- Functions ---

bool QdField::runFunction(uint8_t code, QdStringRef text, uint32_t key) {
  // In a locked field an editing key counts as handled and does nothing, while moving, copying and
  // scrolling still work. False is returned only for an insert without text.
  if (getFlag(kQdFieldFlagLockText) && QdFieldFunctionEdits(code)) return true;
  QdObjectHandle self(this);
  switch (code) {
    case kQdFieldFunctionInsert:
      if (text == nullptr || QdStringIsEmpty(text)) return false;
      insertTypedText(text);
      break;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
      deleteForKey(code);
      break;
    case kQdFieldFunctionHelp:
      sendHelp();
      break;
    case kQdFieldFunctionUndo:
      undoKey();
      break;
    case kQdFieldFunctionCut:
      cutKey();
      break;
    case kQdFieldFunctionIgnore:
      break;
    case kQdFieldFunctionCopy:
      copyKey();
      break;
    case kQdFieldFunctionPaste:
      pasteKey();
      break;
    case kQdFieldFunctionTab:
      tabKey(text);
      break;
    case 17: case 18: case 19: case 20:
      focusKey(code);
      break;
    case kQdFieldFunctionReturn:
    case kQdFieldFunctionReturnBeforeBreak:
      returnKey(code);
      break;
    case kQdFieldFunctionCenterCursor:
      centerCursor();
      break;
    case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56:
      scrollForKey(code);
      break;
    case kQdFieldFunctionSelectAll: {
      if (!hasKeyFocus()) {
        if (QdCard *card = QdFieldGetCurrentCard(this)) card->focusControl(this);
        // Taking the focus can run handlers that delete the field, so it is checked before any
        // member is used again.
        if (!self.isValid()) return true;
      }
      // The head's predecessor is the last paragraph, so the index at its end is the length of the
      // whole text.
      int32_t length = getIndexOfParagraph(paragraphs != nullptr ? paragraphs->prev() : nullptr,
                                           -1);
      eraseCursor();
      selectIndices(0, length);
      showCursor(false, true);
      QdObjectSendMessage(this, gNameSelectionChanged);
      break;
    }
    default:
      // Codes without a case of their own are all treated as cursor movement.
      moveForKey(code);
      break;
  }
  return true;
}

void QdField::insertTypedText(QdStringRef text) {
  if (text == nullptr || QdStringIsEmpty(text) || !isOpen() || focusedParagraph == nullptr) return;
  EditStep step(this);
  int32_t selectionStart = 0, selectionEnd = 0;
  getSelectionIndices(&selectionStart, &selectionEnd);
  QdParagraph *replaced = nullptr;
  if (selectionStart != selectionEnd) {
    // The copy has to be made before the deletion. It becomes the undo record below, or is freed
    // if a composition is running.
    replaced = copyParagraphsOfRange(selectionStart, selectionEnd);
    deleteIndexRange(selectionStart, selectionEnd);
    unselect(false, false);
    selectIndices(selectionStart, selectionStart);
    if (!gComposing) {
      QdUndoListClear(&gUndoList);
      QdFieldUndoRecord *record = NewRecord(kQdFieldUndoDeleted, selectionStart);
      // Ownership moves to the record and the local pointer becomes null, so the ring is not freed
      // a few lines further down.
      record->paragraphs = std::exchange(replaced, nullptr);
      QdUndoListAdd(&gUndoList, this, record);
    }
  }
  QdFieldDeleteParagraphRing(&replaced);
  // Each composition update replaces the one before, so the old provisional text goes first. Only
  // after that is the insertion index read.
  deleteCompositionText();
  const int32_t s = getIndexOfParagraph(focusedParagraph, focusedParagraph->getCursor());
  const bool split = focusedParagraph->insertText(text);
  const int32_t e = s + int32_t(QdStringGetLength(text));
  int32_t offset = 0, top = 0;
  // Text with breaks can end in a later paragraph than it began, so the paragraph for the cursor
  // is looked up by index, limited to the end of the field.
  QdParagraph *ending = findParagraphOfIndex(std::min(e, getIndexOfParagraph(nullptr, -1)),
                                             &offset, &top);
  if (split) {
    relayoutAll(false);
    layerRedrawAll();
  }
  if (ending != nullptr) {
    focusedParagraph = ending;
    focusedParagraphY = getParagraphTop(ending);
    ending->setCursor(offset);
  }
  // Cleared because the paragraphs they pointed to may have been split or replaced.
  selectionFirstParagraph = selectionLastParagraph = nullptr;
  relayoutFocused(true, true, true);
  if (gComposing) {
    // Remembers where the provisional text lies so that the next update can replace it, and leaves
    // before the undo code and without a change message.
    gCompositionStart = s;
    gCompositionLength = e - s;
    step.setUnchanged();
    return;
  }
  QdFieldUndoRecord *first = FirstRecordOf(this);
  // Typing that continues exactly where the record ends is merged. After a record at index 5 with
  // length 3, a character typed at 8 makes the length 4, while one typed at 2 starts a new record.
  if (first != nullptr && (first->kind == kQdFieldUndoDeleted || first->kind == kQdFieldUndoTyped) &&
      first->index + first->length == s) {
    if (first->kind == kQdFieldUndoDeleted) {
      // The deletion record keeps its removed paragraphs and now also covers the typed text, so
      // replacing a selection is one undo step.
      first->kind = kQdFieldUndoTyped;
      first->length = e - s;
    } else {
      first->length += e - s;
    }
    return;
  }
  QdUndoListClear(&gUndoList);
  QdFieldUndoRecord *record = NewRecord(kQdFieldUndoTyped, s);
  record->length = e - s;
  QdUndoListAdd(&gUndoList, this, record);
}

void QdField::deleteForKey(uint8_t code) {
  if (!isOpen() || focusedParagraph == nullptr) return;
  EditStep step(this);
  int32_t selectionStart = 0, selectionEnd = 0;
  getSelectionIndices(&selectionStart, &selectionEnd);
  if (selectionStart != selectionEnd) {
    // A selection is deleted as a whole and the key code plays no part. Saving comes before
    // deleting, as the record needs the text.
    QdParagraph *saved = copyParagraphsOfRange(selectionStart, selectionEnd);
    deleteIndexRange(selectionStart, selectionEnd);
    unselect(false, false);
    selectIndices(selectionStart, selectionStart);
    relayoutAll(false);
    layerRedrawAll();
    QdUndoListClear(&gUndoList);
    QdFieldUndoRecord *record = NewRecord(kQdFieldUndoDeleted, selectionStart);
    record->paragraphs = saved;
    QdUndoListAdd(&gUndoList, this, record);
    return;
  }
  QdParagraph *p = focusedParagraph;
  // Noted before the deletion, so it can be seen further down whether this paragraph may have been
  // the widest one.
  const int32_t width = p->getWidth();
  p->removeEmptyBlocks();
  QdParagraph *deleted = nullptr;
  // A negative result asks to join with the paragraph before, a positive one with the paragraph
  // after, and zero means the deletion stayed inside this paragraph.
  const int direction = p->deleteForKey(code, &deleted);
  QdFieldUndoRecord *record = nullptr;
  if (direction < 0) {
    // At the start of the field there is nothing to join, so the step ends as unchanged and the
    // undo list keeps its entries.
    if (p == paragraphs) {
      step.setUnchanged();
      return;
    }
    QdParagraph *previous = p->prev();
    if (!previous->joinNext(false)) {
      step.setUnchanged();
      return;
    }
    if (topParagraph == p) topParagraph = previous;
    focusedParagraph = previous;
    focusedParagraphY = getParagraphTop(previous);
    // Only a break was removed, so the record carries its index and a flag instead of paragraphs.
    // The index is read from the cursor of the joined paragraph.
    record = NewRecord(kQdFieldUndoDeleted, getIndexOfParagraph(previous, previous->getCursor()));
    record->breakRemoved = true;
    relayoutAll(false);
    layerRedrawAll();
  } else if (direction > 0) {
    if (p->next() == paragraphs) {
      step.setUnchanged();
      return;
    }
    QdParagraph *following = p->next();
    // Kept across the join and set again, because deleting forwards must leave the cursor where it
    // was.
    const int32_t cursor = p->getCursor();
    if (!p->joinNext(false)) {
      step.setUnchanged();
      return;
    }
    if (topParagraph == following) topParagraph = p;
    p->setCursor(cursor);
    record = NewRecord(kQdFieldUndoDeleted, getIndexOfParagraph(p, cursor));
    record->breakRemoved = true;
    relayoutAll(false);
    layerRedrawAll();
  } else {
    record = NewRecord(kQdFieldUndoDeleted, getIndexOfParagraph(p, p->getCursor()));
    // The record takes over the removed piece, which is tied to this field first.
    record->paragraphs = deleted;
    if (deleted != nullptr) deleted->setField(this);
    relayoutFocused(true, true, true);
    // If the paragraph was as wide as the content, the content width may shrink, and only a full
    // layout can find the new maximum.
    if (width >= int32_t(contentWidth)) {
      relayoutAll(false);
      layerRedrawAll();
    }
  }
  // Reached only when something was deleted; the new record then becomes the only entry.
  QdUndoListClear(&gUndoList);
  QdUndoListAdd(&gUndoList, this, record);
}

void QdField::sendHelp() {
  QdObjectSendMessage(this, gNameHelp);
}

void QdField::undoKey() {
  // Works on the shared list, so the entry undone need not belong to this field.
  QdUndoListUndo(&gUndoList);
}

void QdField::copyKey() {
  int32_t start = 0, end = 0;
  if (gClipboard == nullptr || !getSelectionIndices(&start, &end) || start == end) return;
  // The styled form, with its RTF, HTML and plain-text forms beside it.
  copySelection();
  gClipboard->pushUpdates(true);
}

void QdField::cutKey() {
  int32_t start = 0, end = 0;
  // An empty selection has to stop here, because deleteForKey would otherwise remove the character
  // before the cursor.
  if (!getSelectionIndices(&start, &end) || start == end) return;
  copyKey();
  deleteForKey(kQdFieldFunctionDeleteCharBackward);
}

void QdField::pasteKey() {
  pasteFromClipboard();
}

bool QdField::pasteFromClipboard() {
  // False means nothing was pasted: edits are refused, the clipboard cannot be pulled, or it
  // yields no paragraphs.
  if (refusesEdits() || gClipboard == nullptr || !gClipboard->lockAndPull()) return false;
  // The clipboard's styled text, else its RTF, its HTML, then its plain text.
  QdAutoRef<QdDataRef> styled;
  QdParagraph *ring = nullptr;
  if (gClipboard->copyStyledText(&styled) &&
      !QdStyledTextParagraphsFromData(styled.get(), this, &ring))
    ring = nullptr;
  // The paragraphs are the field's own by now, so the clipboard is released before the paste and
  // its messages run.
  gClipboard->unlock();
  if (ring == nullptr) return false;
  QdObjectHandle self(this);
  QdRedrawLockScreen();
  pasteParagraphs(ring, true);
  state |= kQdFieldStateChangedSinceFocus;
  QdRedrawUnlockScreen();
  if (self.isValid()) notifyTextChanged();
  return true;
}

void QdField::tabKey(QdStringRef keyText) {
  QdObjectHandle self(this);
  const QdExecStatus status =
      QdObjectSendMessageWithString(this, gNameTabKey, keyText != nullptr ? keyText : kQdEmptyString);
  // A handler that deals with the key ends it here. Otherwise a field with tab stops that is not
  // locked takes a tab character, and any other field passes the focus on, backwards with shift.
  if (status == kQdExecStatusNormal || !self.isValid()) return;
  if (!tabStops.empty() && !getFlag(kQdFieldFlagLockText)) {
    QdAutoRef<QdStringRef> tab;
    if (QdStringCreateWithNativeChars("\t", 1, &tab)) insertTypedText(tab);
    return;
  }
  focusKey((gModifierState & kQdModifierShift) != 0 ? kQdFieldFunctionFocusPrevious
                                                    : kQdFieldFunctionFocusNext);
}

void QdField::focusKey(uint8_t code) {
  QdCard *card = QdFieldGetCurrentCard(this);
  if (card == nullptr) return;
  switch (code) {
    case kQdFieldFunctionFocusFirst:
      card->focusNext(true);
      break;
    case kQdFieldFunctionFocusLast:
      card->focusPrevious(true);
      break;
    case kQdFieldFunctionFocusNext:
      card->focusNext(false);
      break;
    default:
      card->focusPrevious(false);
      break;
  }
}

void QdField::returnKey(uint8_t code) {
  if (!isOpen() || focusedParagraph == nullptr) return;
  if (getFlag(kQdFieldFlagAutoTab)) {
    QdRectangle cursor;
    if (getCursorRectangle(focusedParagraph, focusedParagraph->getCursor(), &cursor)) {
      const int32_t top = getTextOriginY() + focusedParagraphY + cursor.y;
      const QdRectangle text = getTextRect();
      // Moves on when no further line would fit below the cursor's line. With the cursor's top at
      // 80, a height of 16 and the text ending at 100, 80 + 32 is past the end, so the next
      // control gets the focus and no break is inserted.
      if (top + 2 * int32_t(cursor.height) > text.y + int32_t(text.height)) {
        focusKey(kQdFieldFunctionFocusNext);
        return;
      }
    }
  }
  {
    EditStep step(this);
    int32_t selectionStart = 0, selectionEnd = 0;
    getSelectionIndices(&selectionStart, &selectionEnd);
    if (selectionStart != selectionEnd) {
      deleteIndexRange(selectionStart, selectionEnd);
      unselect(false, false);
      selectIndices(selectionStart, selectionStart);
    } else {
      focusedParagraph->removeEmptyBlocks();
    }
    // The break has no undo entry of its own, so older entries, whose indices it moves,
    // cannot be undone any more.
    QdUndoListClear(&gUndoList);
    QdParagraph *p = focusedParagraph;
    const int32_t cursor = p->getCursor();
    QdParagraph *below = p->splitAt(cursor);
    if (below == nullptr) {
      // At the end: an empty paragraph with the same attributes follows.
      below = p->copyRange(p->getTextLength(), p->getTextLength());
      below->setField(this);
      if (isOpen()) below->open(getFont());
      below->insertBefore(p->next());
    }
    p->setSelectedRange(kQdNoSelection, kQdNoSelection, false, false);
    p->layout(true, false);
    focusedParagraph = below;
    // Uses the height after the layout just above, as the split can leave the upper paragraph
    // shorter.
    focusedParagraphY = focusedParagraphY + p->getHeight(fixedLineSpacing);
    below->setCursor(0);
    below->layout(true, false);
    relayoutAll(false);
    layerRedrawAll();
  }
  // Steps back over the new break, so the cursor stays on the upper line and the break follows it.
  if (code == kQdFieldFunctionReturnBeforeBreak) moveForKey(kQdFieldFunctionCharLeft);
}

void QdField::insertKeyedString(QdStringRef text) {
  if (text == nullptr || !isOpen()) return;
  QdObjectHandle self(this);
  if (QdObject *active = gActiveField.get(); active != nullptr && active->getChunkType() == kQdChunkTypeField)
    static_cast<QdField *>(active)->unselect(false, true);
  // Unselecting the active field can run handlers, so this field is checked again before its
  // paragraphs are used.
  if (!self.isValid() || focusedParagraph == nullptr) return;
  const uint32_t length = QdStringGetLength(text);
  // From 32 characters on, the string goes in at once and without key messages. Shorter ones send
  // keyDown and keyUp for each character, and scripts can react to them.
  if (length >= 32) {
    insertTypedText(text);
    return;
  }
  for (uint32_t i = 0; i < length; i++) {
    QdAutoRef<QdStringRef> character;
    if (!QdStringCopySubstring(text, QdRangeMake(i, 1), &character)) return;
    const QdExecStatus status = QdObjectSendMessageWithString(this, gNameKeyDown, character);
    if (!self.isValid()) return;
    // A handler that takes the keyDown keeps the character out of the field, but keyUp still
    // follows.
    if (status != kQdExecStatusNormal) insertTypedText(character);
    QdObjectSendMessageWithString(this, gNameKeyUp, character);
    if (!self.isValid()) return;
  }
}

// --- Composition ---

void QdFieldCompose(QdObject *stack, bool result, QdStringRef text, uint32_t cursor) {
  QdObject *active = gActiveField.get();
  if (active == nullptr || active->getChunkType() != kQdChunkTypeField) return;
  auto *field = static_cast<QdField *>(active);
  // A null stack matches any field; otherwise the active field must belong to the stack the input
  // came from.
  if (!field->isOpen() || (stack != nullptr && field->findStack() != stack)) return;
  if (result) {
    // The provisional text is removed and the composition ended first, so the final text goes in
    // as ordinary typing, with undo and a change message.
    field->stopComposition(true, false);
    if (!QdStringIsEmpty(text)) field->insertTypedText(text);
    return;
  }
  if (QdStringIsEmpty(text)) {
    field->stopComposition(true, false);
    return;
  }
  field->startComposition();
  field->insertTypedText(text);
  // Must come after the insertion, since the offset is clamped to the length set there.
  field->setCompositionCursor(int32_t(cursor));
}

void QdField::startComposition() {
  // Called on every update, so a running composition has to keep its range; insertTypedText needs
  // it to remove the old text.
  if (gComposing) return;
  gComposing = true;
  gCompositionLength = 0;
  gCompositionCursor = 0;
}

void QdField::stopComposition(bool redraw, bool cancel) {
  if (!gComposing) return;
  if (cancel && gScreen != nullptr) gScreen->cancelImeComposition(findStack());
  // The state is read again after the cancel call, so a composition that ended during it is not
  // removed twice. Without redraw the composed text stays in the field and only the tracking is
  // reset.
  if (gComposing && redraw) {
    eraseCursor();
    deleteCompositionText();
    relayoutFocused(true, true, true);
    showCursor(true, true);
  }
  gCompositionLength = 0;
  gCompositionCursor = 0;
  gCompositionHiliteStart = gCompositionHiliteLength = 0;
  // Cleared last, because deleteCompositionText does nothing once the flag is off.
  gComposing = false;
}

void QdField::setCompositionCursor(int32_t offset) {
  // With a length of 3, an offset of 7 becomes 3 and a negative one becomes 0.
  gCompositionCursor = std::clamp(offset, 0, gCompositionLength);
}

void QdField::setCompositionHilite(int32_t start, int32_t length) {
  gCompositionHiliteStart = start;
  gCompositionHiliteLength = length;
}

bool QdField::getCompositionRange(int32_t *r_start, int32_t *r_end) {
  // False leaves the outputs untouched. The end is one past the last composed character.
  if (!gComposing || gCompositionLength == 0) return false;
  *r_start = gCompositionStart;
  *r_end = gCompositionStart + gCompositionLength;
  return true;
}

void QdField::deleteCompositionText() {
  if (!gComposing || gCompositionLength == 0) return;
  deleteIndexRange(gCompositionStart, gCompositionStart + gCompositionLength);
  state |= kQdFieldStateChangedSinceFocus;
  // Zeroing the length makes a second call harmless. Layout is left to the caller, and no undo
  // record is made.
  gCompositionLength = 0;
  gCompositionCursor = 0;
}

bool QdField::getCompositionRect(QdRectangle *r_rect, int32_t index) {
  if (!gComposing) return false;
  QdParagraph *paragraph = focusedParagraph;
  int32_t offset = paragraph != nullptr ? paragraph->getCursor() : 0, top = focusedParagraphY;
  // A negative index stands for the composition cursor, and one equal to the length is the place
  // after the last character. With start 10 and length 4, index 4 looks up 14 and index 5 fails.
  // While nothing is composed yet, the index is ignored and the field's own cursor is used.
  if (gCompositionLength != 0) {
    if (index > gCompositionLength) return false;
    const int32_t at = gCompositionStart + (index < 0 ? gCompositionCursor : index);
    paragraph = findParagraphOfIndex(at, &offset, &top);
  }
  if (paragraph == nullptr) return false;
  QdRectangle cursor;
  if (!getCursorRectangle(paragraph, offset, &cursor)) return false;
  // The cursor rectangle is relative to its paragraph, so the text origin is added to both axes
  // and the paragraph's top to y.
  cursor.x = int16_t(cursor.x + getTextOriginX());
  cursor.y = int16_t(cursor.y + getTextOriginY() + top);
  *r_rect = cursor;
  return true;
}
