// The field object: construction and copies, the per-card texts (shown between open and close,
// nested while a background field stays on screen across a card change), the full re-layout,
// "textChanged", and the mapping between code units and characters of a card's text.
#include "engine/text/field.h"

#include <algorithm>

#include "engine/image/image.h"
#include "engine/text/block.h"
#include "engine/text/field_editing.h"

// Keeps a field's text as a ring of entries, one per card or a single one with id 0 for shared
// text, and shows one entry's paragraphs while the field is open. The shown entry stands at the
// head of `cardTexts`, and `paragraphs` points at its ring; storing, exporting and copying rely on
// that order. Opening picks the entry for the current card, moves it to the front, reopens its
// paragraphs and lays them out. A second open during a card change parks the old ring in
// `previousParagraphs`, and the matching close releases it. Code that reads an entry directly must
// first store the shown ring back into it.
QdObjectHandle gActiveField;
QdObjectHandle gCursorField;
bool gCursorShown = false;
QdRectangle gCursorRects[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
int16_t gCursorGoalX = 0;
QdObjectHandle gClickField;
uint16_t gDefaultTabStop = 64;

namespace {

// Borrowed, not owned; null until set, so code that uses it checks first.
QdFieldScrollbarServices *gScrollbarServices = nullptr;

// Deletes every node: each removal moves `ring` on to what is left, and null ends the loop.
void DeleteRing(QdListNode *ring) {
  while (ring != nullptr) delete ring->removeFrom(&ring);
}

// The ring last given an owner, and the ring generation after it was: while the generation
// stays, no paragraph of it was added, removed or given to another owner.
struct ClaimedRing {
  const QdParagraphOwner *owner = nullptr;
  const QdParagraph *ring = nullptr;
  // Compared along with the addresses, because a ring can keep its first paragraph and still have
  // gained or lost others.
  uint64_t generation = 0;
};
ClaimedRing gClaimedRing;

}  // namespace

// Makes `owner` the field of every paragraph in the ring. Lookups such as getParagraphsForCard
// call this each time, so an unchanged ring returns early instead of being walked again.
void QdFieldClaimRing(QdParagraphOwner *owner, QdParagraph *ring) {
  if (ring == nullptr) return;
  if (gClaimedRing.owner == owner && gClaimedRing.ring == ring &&
      gClaimedRing.generation == gQdParagraphRingGeneration)
    return;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) paragraph->setField(owner);
  // Read after the loop, as giving out owners can itself advance the generation; an earlier value
  // would then never match.
  gClaimedRing = {owner, ring, gQdParagraphRingGeneration};
}

void QdFieldSetScrollbarServices(QdFieldScrollbarServices *services) {
  gScrollbarServices = services;
}

QdFieldScrollbarServices *QdFieldGetScrollbarServices() {
  return gScrollbarServices;
}

void QdFieldCloseParagraphs(QdParagraph *ring) {
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring))
    if (paragraph->isOpen()) paragraph->close();
}

QdField::QdField() {
  flags |= uint32_t(kQdObjectFlagTraversalOn) | kQdFieldFlagFixedLineHeight;
  leftMargin = rightMargin = topMargin = bottomMargin = kQdFieldDefaultMargin;
  // Follows the margin assignment, since an unscrolled text starts at the top margin.
  topParagraphY = focusedParagraphY = selectionFirstParagraphY = topMargin;
}

// Reads the entries of the source, not its live ring, so an open source must have stored its shown
// paragraphs first, as clone() does. Members not named here, among them the saved scrolls, the
// shown paragraphs and the layout sizes, start from their defaults.
QdField::QdField(const QdField &source)
    : QdControl(source),
      QdParagraphOwner(),
      firstIndent(source.firstIndent),
      scrollbarWidth(source.scrollbarWidth),
      tabStops(source.tabStops),
      tabAligns(source.tabAligns),
      label(source.label),
      textDirection(source.textDirection),
      cursorMovement(source.cursorMovement),
      keyboardTypes(source.keyboardTypes) {
  // The copied state may say the source has the key focus; the copy does not.
  state &= ~kQdObjectStateFocused;
  for (QdControl *bar : {source.vScrollbar, source.hScrollbar}) {
    if (bar == nullptr) continue;
    QdControl *copy = bar->clone(false, 0, false);
    if (copy == nullptr) continue;
    (bar == source.vScrollbar ? vScrollbar : hScrollbar) = copy;
    adoptScrollbar(copy);
  }
  // Appending keeps the order of the source, so the entry at its head is the head here too.
  for (QdCardData *entry : QdListRange<QdCardData>(source.cardTexts)) {
    QdCardData *copy = QdCardData::initCopyForField(*entry, this);
    QdListNode *ring = cardTexts;
    copy->appendTo(&ring);
    cardTexts = static_cast<QdCardData *>(ring);
  }
  topParagraphY = focusedParagraphY = selectionFirstParagraphY = topMargin;
}

// Closes as often as the field was opened, so that the shown ring is back in its entry and global
// handles are dropped before the entries are deleted.
QdField::~QdField() {
  while (openCount != 0) close();
  DeleteRing(cardTexts);
  cardTexts = nullptr;
  delete vScrollbar;
  delete hScrollbar;
}

// Makes the bar a silent child of this field that looks like it: the disabled, threeD and opaque
// flags are copied once, here. The parent is set before the services are told of the bar.
void QdField::adoptScrollbar(QdControl *bar) {
  bar->parent = QdObjectHandle(this);
  bar->setReceivesMessages(false);
  bar->setFlag(getFlag(kQdObjectFlagDisabled), kQdObjectFlagDisabled);
  bar->setFlag(getFlag(kQdObjectFlagThreeD), kQdObjectFlagThreeD);
  bar->setFlag(getFlag(kQdObjectFlagOpaque), kQdObjectFlagOpaque);
  if (gScrollbarServices != nullptr) gScrollbarServices->setEmbedded(bar, this);
}

bool QdField::acceptVisitor(QdObjectVisitor *visitor) {
  return visitor->onField(this);
}

// Visits the paragraphs of the chosen entries and stops at the first visitor that returns false.
bool QdField::visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) {
  bool result = true;
  for (QdCardData *entry : QdListRange<QdCardData>(cardTexts)) {
    const uint32_t id = entry->getId();
    // With shared text the entry with id 0 alone counts, whatever `part` is. Otherwise part 0
    // takes every entry and any other value just that card: with entries 5 and 9, part 9 visits
    // the second.
    if (hasSharedText() ? id != 0 : (part != 0 && id != part)) continue;
    // The head entry may lag behind while its text is shown, so the live ring is used for it.
    QdParagraph *ring =
        entry == cardTexts && paragraphs != nullptr ? paragraphs : entry->getParagraphs();
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring))
      if (!paragraph->visit(visitor)) return false;
  }
  return result;
}

// Walks all the text with a visitor that keeps the highest version noted, starting from what the
// control itself needs.
uint32_t QdField::getMinimumFileVersion() const {
  class TextVersions : public QdObjectVisitor {
   public:
    bool onParagraph(void *paragraph) override {
      return note(static_cast<QdParagraph *>(paragraph)->getMinimumFileVersion());
    }
    bool onBlock(void *block) override {
      return note(static_cast<QdBlock *>(block)->getMinimumFileVersion());
    }
    bool note(uint32_t version) {
      newest = std::max(newest, version);
      // False ends the walk early: once the newest version is reached nothing can raise it.
      return newest < kQdStackFileVersionNewest;
    }
    uint32_t newest = kQdStackFileVersionOldest;
  } versions;
  versions.note(QdControl::getMinimumFileVersion());
  // Every card's text, as the stack file holds them all.
  const_cast<QdField *>(this)->visitChildren(0, 0, &versions);
  return versions.newest;
}

// Stores the shown ring first, because the copy constructor takes the text from the entries.
QdControl *QdField::clone(bool place, uint32_t placement, bool offset) {
  if (isOpen()) storeShownParagraphs();
  QdField *copy = new QdField(*this);
  if (place) copy->placeNew(placement, false);
  return copy;
}

// --- Per-card texts ---

uint32_t QdField::getShownCardId() {
  if (hasSharedText()) return 0;
  QdStack *stack = QdObjectFindStack(this);
  // Zero here means no stack or no current card, so callers get the same id as for shared text.
  return stack != nullptr && stack->currentCard != nullptr ? stack->currentCard->id : 0;
}

// Gives the ring to the head entry but leaves `paragraphs` pointing at it; a caller that stops
// showing the text must clear the paragraph pointers itself.
void QdField::storeShownParagraphs() {
  if (paragraphs != nullptr && cardTexts != nullptr) cardTexts->setParagraphs(paragraphs);
}

QdCardData *QdField::findCardData(uint32_t cardId, bool create) {
  if (hasSharedText()) cardId = 0;
  for (QdCardData *entry : QdListRange<QdCardData>(cardTexts))
    if (entry->getId() == cardId) return entry;
  if (!create) return nullptr;
  auto *entry = new QdCardData(cardId);
  QdListNode *ring = cardTexts;
  // Added at the back, so a shown entry keeps its place at the head; in an empty ring the new
  // entry becomes the head.
  entry->appendTo(&ring);
  cardTexts = static_cast<QdCardData *>(ring);
  return entry;
}

// Returns the live ring when the field is open on that card, else the ring of the entry, which is
// made if the card has none. Card id 0 stands for the card now shown.
QdParagraph *QdField::getParagraphsForCard(uint32_t cardId) {
  if (hasSharedText()) cardId = 0;
  if (cardId == 0) {
    if (isOpen() && paragraphs != nullptr) return paragraphs;
    cardId = getShownCardId();
  } else if (isOpen() && paragraphs != nullptr && cardTexts != nullptr &&
             cardTexts->getId() == cardId) {
    return paragraphs;
  }
  QdCardData *entry = findCardData(cardId, true);
  QdParagraph *ring = entry->getParagraphs();
  // Paragraphs of a card not on screen may not have this field as owner yet.
  QdFieldClaimRing(this, ring);
  return ring;
}

// With `copy` the field keeps its entry and the caller gets a duplicate. Without it, an entry with
// a nonzero id leaves the ring and belongs to the caller; for id 0, or a card without text, the
// result is a fresh empty entry and the field's own is untouched.
QdCardData *QdField::getCardData(uint32_t cardId, bool copy) {
  if (hasSharedText()) cardId = 0;
  QdCardData *found = nullptr;
  for (QdCardData *entry : QdListRange<QdCardData>(cardTexts))
    if (entry->getId() == cardId) {
      found = entry;
      break;
    }
  if (found != nullptr && copy) {
    // A duplicate of the shown entry would otherwise miss what the live ring holds.
    if (found == cardTexts && isOpen()) storeShownParagraphs();
    return QdCardData::initCopyForField(*found, nullptr);
  }
  if (found != nullptr && cardId != 0) {
    // The caller is about to own these paragraphs, so they are closed and every pointer to them is
    // cleared before the entry goes.
    if (found == cardTexts && isOpen() && paragraphs != nullptr) {
      storeShownParagraphs();
      QdFieldCloseParagraphs(paragraphs);
      paragraphs = topParagraph = focusedParagraph = nullptr;
      selectionFirstParagraph = selectionLastParagraph = nullptr;
    }
    QdListNode *ring = cardTexts;
    found->removeFrom(&ring);
    cardTexts = static_cast<QdCardData *>(ring);
    return found;
  }
  return new QdCardData(cardId);
}

// Takes ownership of `entries` and puts the first of them in place of the card's text; the old
// entry is deleted.
void QdField::setCardData(QdCardData *entries, uint32_t cardId) {
  if (entries == nullptr) return;
  QdListNode *given = entries;
  QdCardData *entry = static_cast<QdCardData *>(entries->removeFrom(&given));
  // What else the ring held is not the field's.
  DeleteRing(given);
  if (hasSharedText()) {
    // With shared text, getCardData without `copy` hands out an empty entry with id 0 while the
    // field keeps the real one. Putting that back is ignored and leaves the shared text alone.
    if (entry->getId() == 0) {
      delete entry;
      return;
    }
    cardId = 0;
  }
  const bool shown = isOpen() && paragraphs != nullptr;
  // The outgoing ring must be back in its entry, closed and no longer pointed at before that entry
  // can be deleted below.
  if (shown) {
    storeShownParagraphs();
    QdFieldCloseParagraphs(paragraphs);
    paragraphs = topParagraph = focusedParagraph = nullptr;
    selectionFirstParagraph = selectionLastParagraph = nullptr;
  }
  QdCardData *old = findCardData(cardId, true);
  // Read after findCardData, which may have made the first entry and so changed `cardTexts`.
  QdListNode *ring = cardTexts;
  old->removeFrom(&ring);
  delete old;
  entry->setId(cardId);
  // At the front, as storeShownParagraphs takes the head for the shown entry.
  entry->insertAtFront(&ring);
  cardTexts = static_cast<QdCardData *>(ring);
  if (isOpen()) {
    paragraphs = entry->getParagraphs();
    reopenParagraphs();
    relayoutAll(true);
    layerRedrawAll();
  }
}

// Deletes the entries of cards the field is no longer on, and with shared text every entry but the
// one with id 0. Without a stack and without shared text nothing is dropped.
void QdField::pruneCardData() {
  if (cardTexts == nullptr) return;
  QdStack *stack = QdObjectFindStack(this);
  // Climbs to the outermost group, since the test below asks whether a card contains that control;
  // a field in two nested groups is looked up by the outer group's id.
  QdObject *outer = this;
  while (outer->getOwner() != nullptr && outer->getOwner()->getChunkType() == kQdChunkTypeGroup)
    outer = outer->getOwner();
  const uint32_t shownId = outer->getId();
  QdListNode *ring = cardTexts;
  // Collected first, so that the ring is not changed while it is being walked.
  std::vector<QdCardData *> doomed;
  for (QdCardData *entry : QdListRange<QdCardData>(cardTexts)) {
    if (entry->getId() == 0) continue;
    if (hasSharedText() ||
        (stack != nullptr && !stack->cardContainsControl(entry->getId(), shownId)))
      doomed.push_back(entry);
  }
  for (QdCardData *entry : doomed) {
    // The shown entry stays while its paragraphs are on screen.
    if (entry == cardTexts && isOpen() && paragraphs != nullptr) continue;
    entry->removeFrom(&ring);
    delete entry;
    if (ring == nullptr) break;
  }
  cardTexts = static_cast<QdCardData *>(ring);
}

// Needs a non-null `cardTexts`, which both callers check. The shown text survives because it is
// the head.
QdCardData *QdField::keepOnlyHeadEntry() {
  if (isOpen()) storeShownParagraphs();
  QdListNode *ring = cardTexts;
  QdCardData *head = static_cast<QdCardData *>(cardTexts->removeFrom(&ring));
  DeleteRing(ring);
  cardTexts = head;
  return head;
}

// Reduces the field to the head's text, makes this field its owner and files it under the shown
// card.
void QdField::resetCardData() {
  if (cardTexts == nullptr) return;
  QdCardData *head = keepOnlyHeadEntry();
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(head->getParagraphs()))
    paragraph->setField(this);
  if (!hasSharedText()) head->setId(getShownCardId());
  if (isOpen()) {
    paragraphs = head->getParagraphs();
    resetCursor();
    relayoutAll(false);
  }
}

void QdField::rekeyCardData(uint32_t cardId) {
  if (cardTexts == nullptr) return;
  keepOnlyHeadEntry()->setId(hasSharedText() ? 0 : cardId);
}

// A card that was never scrolled gets no record, but an existing one is updated even to 0:
// scrolled to 40, left, then left again at the top, a card goes from 40 to 0 instead of jumping
// back to 40.
void QdField::storeScroll(uint32_t cardId) {
  auto found = std::find_if(savedScrolls.begin(), savedScrolls.end(),
                            [cardId](const QdFieldSavedScroll &s) { return s.cardId == cardId; });
  if (found != savedScrolls.end())
    found->vScroll = vScroll;
  else if (vScroll != 0)
    savedScrolls.push_back(QdFieldSavedScroll{cardId, vScroll});
}

void QdField::restoreScroll(uint32_t cardId) {
  auto found = std::find_if(savedScrolls.begin(), savedScrolls.end(),
                            [cardId](const QdFieldSavedScroll &s) { return s.cardId == cardId; });
  if (found != savedScrolls.end()) vScroll = found->vScroll;
}

// --- Open and close ---

uint32_t QdField::open() {
  // Carried across the base open, so the bit is set afterwards whatever that call did to the
  // state.
  const bool keysWithoutCursor = getStateFlag(kQdFieldStateKeysWithoutCursor);
  const uint32_t count = QdControl::open();
  if (keysWithoutCursor) state |= kQdFieldStateKeysWithoutCursor;
  if (hScrollbar != nullptr) hScrollbar->open();
  if (vScrollbar != nullptr) vScrollbar->open();
  if (count == 1) {
    previousParagraphs = nullptr;
    layoutScrollbars();
  } else {
    // Already open: the old card's ring stays alive until the matching close, while the new card's
    // text is shown.
    previousParagraphs = paragraphs;
    currentCardText = cardTexts;
    // Must run while the head is still the old card's entry, whose id the scroll is filed under.
    if (vScrollbar != nullptr && cardTexts != nullptr) storeScroll(cardTexts->getId());
    if (gFoundField.refersTo(this)) clearFound();
    // The shown ring is the entry's again before another entry is shown.
    storeShownParagraphs();
  }
  QdCardData *entry = findCardData(getShownCardId(), true);
  paragraphs = entry->getParagraphs();
  QdListNode *ring = cardTexts;
  entry->moveToFront(&ring);
  cardTexts = static_cast<QdCardData *>(ring);
  // Both cards show the same ring, as with shared text. Clearing the parked pointers keeps the
  // matching close from closing paragraphs that are still on screen.
  if (paragraphs == previousParagraphs) {
    previousParagraphs = nullptr;
    currentCardText = nullptr;
    return count;
  }
  reopenParagraphs();
  relayoutAll(false);
  if (vScrollbar != nullptr) restoreScroll(entry->getId());
  // Computed after the scroll is restored: a top margin of 8 and a scroll of 40 put the first
  // paragraph at -32.
  focusedParagraphY = topParagraphY = topMargin - vScroll;
  resetScrollbars(true);
  return count;
}

// Undoes one open. While opens remain, just the parked ring of the previous card is closed and
// returned; the last close drops the global handles, stores the text and scroll and clears the
// paragraph pointers.
uint32_t QdField::close() {
  if (openCount == 0) return 0;
  const uint32_t count = QdControl::close();
  // The parked ring is leaving the screen, so undo records made for this field go with it.
  if (previousParagraphs != nullptr) QdUndoListRemoveObject(&gUndoList, this);
  if (count != 0) {
    if (previousParagraphs != nullptr) {
      QdFieldCloseParagraphs(previousParagraphs);
      if (currentCardText != nullptr) currentCardText->setParagraphs(previousParagraphs);
      previousParagraphs = nullptr;
      currentCardText = nullptr;
    }
  } else {
    if (getStateFlag(kQdFieldStateIBeam)) {
      if (QdStack *stack = QdObjectFindStack(this)) stack->resetCursor();
      state &= ~kQdFieldStateIBeam;
    }
    if (gClickField.refersTo(this)) gClickField.reset();
    if (gActiveField.refersTo(this)) gActiveField.reset();
    if (gCursorField.refersTo(this)) {
      gCursorField.reset();
      gCursorShown = false;
    }
    if (gFoundField.refersTo(this)) clearFound();
    if (paragraphs != nullptr) {
      QdFieldCloseParagraphs(paragraphs);
      storeShownParagraphs();
    }
    if (vScrollbar != nullptr && cardTexts != nullptr) storeScroll(cardTexts->getId());
    paragraphs = topParagraph = focusedParagraph = nullptr;
    selectionFirstParagraph = selectionLastParagraph = nullptr;
  }
  // A bar is closed once, and just when it is open more often than the field: with the field down
  // to 1, a bar at 2 is closed and a bar at 1 is left.
  for (QdControl *bar : {hScrollbar, vScrollbar})
    if (bar != nullptr && bar->getOpenCount() > openCount) bar->close();
  return count;
}

void QdField::reopenParagraphs() {
  QdFont *font = getFont();
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    paragraph->setField(this);
    // A paragraph opened earlier is closed first, so that it opens again with the current font.
    if (paragraph->isOpen()) paragraph->close();
    paragraph->open(font);
  }
  // It may belong to the ring shown before; resetCursor then starts afresh.
  focusedParagraph = nullptr;
  resetCursor();
}

// Lays out every shown paragraph and derives the field's sizes. It takes two passes, because
// paragraph heights depend on the line spacing settled after the first. `force` is passed on to
// the paragraph layout.
void QdField::relayoutAll(bool force) {
  if (!isOpen() || paragraphs == nullptr) return;
  const int32_t h = getEffectiveTextHeight();
  int32_t ascent = 0, descent = 0, width = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs)) {
    paragraph->layout(force, false);
    int32_t w = 0, a = 0, d = 0;
    paragraph->getExtents(&w, &a, &d);
    width = std::max(width, w);
    ascent = std::max(ascent, a);
    descent = std::max(descent, d);
  }
  maxDescent = uint16_t(std::clamp(descent, 0, 0xFFFF));
  contentWidth = uint16_t(std::clamp(width, 0, 0xFFFF));
  // A fixed line splits its height into the largest descent and the rest: height 16 with descent 4
  // leaves an ascent of 12, and a descent above 16 leaves 0.
  if (hasFixedLineHeight()) {
    fixedLineSpacing = uint16_t(h);
    maxAscent = uint16_t(std::max(0, h - int32_t(maxDescent)));
  } else {
    fixedLineSpacing = 0;
    maxAscent = uint16_t(std::clamp(ascent, 0, 0xFFFF));
  }
  // Summed in 64 bits and capped at INT32_MAX, so a very long text cannot overflow.
  int64_t height = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs))
    height += paragraph->getHeight(fixedLineSpacing);
  contentHeight = int32_t(std::min<int64_t>(height, INT32_MAX));
  resetScrollbars(false);
  // Positions from the last click may no longer match the new layout.
  if (gClickField.refersTo(this)) gClickField.reset();
  if (gCursorShown && gCursorField.refersTo(this)) showCursor(false, false);
}

void QdField::notifyTextChanged() {
  // A "textChanged" handler that edits the field again would otherwise set off the message without
  // end.
  if (getStateFlag(kQdFieldStateSendingTextChanged)) return;
  markPropertyChanged(kQdPropertyIdText);
  // The handler may delete the field, so the state bit is cleared through a handle that tells
  // whether it still exists.
  QdObjectHandle self(this);
  state |= kQdFieldStateSendingTextChanged;
  message(gNameTextChanged, nullptr);
  if (self.isValid()) state &= ~kQdFieldStateSendingTextChanged;
}

void QdField::fontsChanged() {
  relayoutAll(false);
}

bool QdField::recomputeFonts(QdFont *parentFont, bool force) {
  if (!QdControl::recomputeFonts(parentFont, force)) return false;
  bool changed = false;
  // The call stands left of `||` so that every paragraph is recomputed, even after one has
  // changed. No layout happens here; the result reports the change to the caller.
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs))
    changed = paragraph->recomputeFonts(getFont()) || changed;
  return changed;
}

// Lays out by force when a paragraph reports a change, as the picture may now take a different
// space.
bool QdField::imageChanged(QdObject *image, bool deleted) {
  bool changed = false;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs))
    changed = paragraph->forgetImage(image, deleted) || changed;
  if (changed) {
    relayoutAll(true);
    layerRedrawAll();
  }
  return changed;
}

// --- Inline images ---

namespace {

QdImage *AsImage(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeImage
             ? static_cast<QdImage *>(object)
             : nullptr;
}

}  // namespace

// Finds and opens the image a text run names. A successful call is paired with closeImage.
QdObject *QdField::openImage(QdStringRef source) {
  if (source == nullptr || QdStringIsEmpty(source) || gPatternImages == nullptr) return nullptr;
  int32_t id = 0;
  QdObject *found = nullptr;
  // Text that reads as an integer is never tried as a name: "1004" is looked up by id, and "-3"
  // finds nothing.
  if (QdStringToInteger(source, &id))
    found = id > 0 ? gPatternImages->resolveImageById(this, uint32_t(id)) : nullptr;
  else
    found = gPatternImages->resolveImageByName(this, source);
  QdImage *image = AsImage(found);
  if (image == nullptr) return nullptr;
  // A hidden image control decodes its picture too while a field shows it.
  const bool buffered = gImageBufferHiddenImages;
  gImageBufferHiddenImages = true;
  image->open();
  gImageBufferHiddenImages = buffered;
  image->registerReferrer(this);
  return image;
}

void QdField::closeImage(QdObject *image) {
  if (image != nullptr) image->close();
}

// Zero by zero when the object is null or not an image.
void QdField::getImageSize(QdObject *image, int32_t *r_width, int32_t *r_height) const {
  const QdImage *shown = AsImage(image);
  *r_width = shown != nullptr ? shown->rect.width : 0;
  *r_height = shown != nullptr ? shown->rect.height : 0;
}

void QdField::drawImage(QdDrawContext *context, QdObject *image, int32_t x, int32_t y) const {
  if (QdImage *shown = AsImage(image)) shown->drawCenteredAt(context, x, y, false);
}

// --- Code units and characters ---

int32_t QdField::countChars(uint32_t cardId, int32_t from, int32_t to) {
  if (to <= from) return 0;
  // `start` is the card-wide index of the paragraph's first code unit. For "ab" and "cd" with the
  // range 1 to 4, the first paragraph gives "b" and its break, the second gives "c": 3 in all.
  int32_t count = 0, start = 0;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(getParagraphsForCard(cardId))) {
    const int32_t length = paragraph->getTextLength();
    const int32_t end = start + length;
    const int32_t a = std::max(from, start), b = std::min(to, end);
    if (a < b) {
      QdRange mapped = {0, 0};
      // Turns the part of the range inside this paragraph from code units into characters; if that
      // fails, each unit counts as one.
      if (QdStringUnmapIndices(paragraph->getText(), kQdStringIndexKindCharacter,
                               QdRangeMake(uint32_t(a - start), uint32_t(b - a)), &mapped))
        count += int32_t(mapped.length);
      else
        count += b - a;
    }
    // The paragraph break counts as one.
    if (from <= end && end < to) count++;
    start = end + 1;
    if (start >= to) break;
  }
  return count;
}

void QdField::indicesToChars(uint32_t cardId, int32_t *io_from, int32_t *io_to) {
  // Copied first, since the start is overwritten before the end is worked out. An end before the
  // start comes out equal to the start.
  const int32_t from = *io_from, to = *io_to;
  *io_from = countChars(cardId, 0, from);
  *io_to = *io_from + countChars(cardId, from, to);
}

void QdField::charsToIndices(uint32_t cardId, int32_t charStart, int32_t charCount,
                             int32_t *r_start, int32_t *r_end) {
  // Walks the paragraphs, turning a character position into a code-unit one.
  auto map = [&](int32_t chars) {
    // `chars` counts down in characters while `units` adds up code units. If the first paragraph
    // has 2 characters in 3 units, position 4 becomes 1 in the second paragraph, after 4 units.
    // Each step adds a break, so the last one is taken off when the position is past the end.
    int32_t units = 0;
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(getParagraphsForCard(cardId))) {
      const int32_t length = paragraph->getTextLength(true);
      // Equality belongs here too: a position just before the break is the end of this paragraph,
      // not the start of the next.
      if (chars <= length) {
        QdRange mapped = {0, 0};
        if (QdStringMapIndices(paragraph->getText(), kQdStringIndexKindCharacter,
                               QdRangeMake(0, uint32_t(chars)), &mapped))
          return units + int32_t(mapped.length);
        return units + chars;
      }
      chars -= length + 1;
      units += paragraph->getTextLength() + 1;
    }
    // Past the end: the end of the text.
    return std::max(0, units - 1);
  };
  *r_start = map(std::max(0, charStart));
  *r_end = std::max(*r_start, map(std::max(0, charStart) + std::max(0, charCount)));
}

// --- What paragraphs ask of the field ---

uint8_t QdField::getTextAlign() const {
  // Moves the two alignment bits down to 0 to 3: none gives 0, center 1, right 2 and justify 3.
  return uint8_t((flags & kQdFieldFlagTextAlignMask) >> 9);
}

std::vector<uint16_t> QdField::getTabStops() const {
  return tabStops;
}

std::vector<uint32_t> QdField::getTabAligns() const {
  std::vector<uint32_t> aligns;
  aligns.reserve(tabAligns.size());
  // Out-of-range values are brought to the nearest of 0 to 3 before the cast, which would turn a
  // negative into a huge number.
  for (int32_t align : tabAligns) aligns.push_back(uint32_t(std::clamp(align, 0, 3)));
  return aligns;
}

QdTextDirection QdField::getTextDirection() const {
  switch (textDirection) {
    case kQdFieldDirectionLeftToRight:
      return kQdTextDirectionLeftToRight;
    case kQdFieldDirectionRightToLeft:
      return kQdTextDirectionRightToLeft;
    // Covers automatic and any value that is neither of the two directions.
    default:
      return kQdTextDirectionAutomatic;
  }
}

void QdField::getEffectiveFontAttributes(QdNameRef *r_name, uint16_t *r_size,
                                         uint16_t *r_style) const {
  QdNameRef name = nullptr;
  getFontAttributes(&name, r_size, r_style);
  // Held by the field so that the name lent to the caller outlives this call; the next call
  // replaces it.
  effectiveFontName_ = QdAutoRef<QdNameRef>(name);
  *r_name = name;
}

// Builds the new ring first and then swaps it in, on screen if the field is open, else in the
// entry.
void QdField::setPlainText(QdStringRef text) {
  QdListNode *ring = nullptr;
  const uint32_t length = text != nullptr ? QdStringGetLength(text) : 0;
  uint32_t start = 0;
  // Runs one past the last character to close the final line, so "a\nb\n" makes three paragraphs:
  // "a", "b" and an empty one.
  for (uint32_t i = 0; i <= length; i++) {
    if (i < length && QdStringGetCharAtIndex(text, i) != '\n') continue;
    QdAutoRef<QdStringRef> line;
    if (!QdStringCopySubstring(text, QdRangeMake(start, i - start), &line)) break;
    auto *paragraph = new QdParagraph;
    paragraph->setField(this);
    paragraph->setText(line);
    paragraph->appendTo(&ring);
    start = i + 1;
  }
  // A text has at least one paragraph, even when no line could be made.
  if (ring == nullptr) {
    auto *paragraph = new QdParagraph;
    paragraph->setField(this);
    paragraph->setText(kQdEmptyString);
    ring = paragraph;
  }
  QdParagraph *made = static_cast<QdParagraph *>(ring);
  if (isOpen() && paragraphs != nullptr) {
    // Selection and cursor refer to the old paragraphs, so they are cleared before those are
    // deleted.
    unselect(false, false);
    eraseCursor();
    QdFieldCloseParagraphs(paragraphs);
    QdParagraphDeleteRing(paragraphs);
    paragraphs = topParagraph = focusedParagraph = nullptr;
    selectionFirstParagraph = selectionLastParagraph = nullptr;
    cardTexts->setParagraphs(made);
    paragraphs = made;
    reopenParagraphs();
    relayoutAll(true);
    layerRedrawAll();
  } else {
    QdCardData *entry = findCardData(getShownCardId(), true);
    // Taken out of the entry before deletion, so the entry no longer holds the old ring when it
    // gets the new one.
    QdParagraphDeleteRing(entry->takeParagraphs());
    entry->setParagraphs(made);
  }
}
