// The find command's walk over the cards, and marking the cards where a find succeeds: the
// search starts at the current card, goes once round the card ring without navigation
// messages, and only a match on another card goes there. The search inside a field belongs
// to the field class, reached through the field search services.
#include <unicode/uchar.h>

#include "engine/script/script.h"
#include "engine/stack/stack_object.h"

// Splits the find text into words, then tests card after card, using currentCard itself as the
// loop cursor. Both find and markCardsByFinding rely on findOnCard, which searches whichever card
// currentCard points to, so each walk has to end with currentCard back on its starting card.
// gFoundField keeps the field of the last hit in a handle that can become invalid; a repeated find
// continues from it, and its found state is cleared once the search moves on.
QdObjectHandle gFoundField;

namespace {

QdFieldSearchServices gHeadlessFieldSearch;

constexpr uint16_t kChunkTypeField = 60;

void ClearFound(QdObject *field) {
  if (field != nullptr) gFieldSearchServices->clearFound(field);
}

}  // namespace

QdFieldSearchServices *gFieldSearchServices = &gHeadlessFieldSearch;

// On success r_words holds at least one entry, so findOnCard always has something to look for. In
// the three word modes " red  fox" gives "red" (start 1, length 3) and "fox" (start 6, length 3);
// other modes, and text that is empty or all white space, give the whole text as one entry.
bool QdFindSplitWords(QdStringRef text, uint32_t mode,
                      std::vector<QdAutoRef<QdStringRef>> *r_words) {
  r_words->clear();
  if (mode == kQdFindNormal || mode == kQdFindWord || mode == kQdFindCharacters) {
    uint32_t length = QdStringGetLength(text), i = 0;
    while (i < length) {
      while (i < length && u_isUWhiteSpace(QdStringGetCharAtIndex(text, i))) ++i;
      uint32_t start = i;
      while (i < length && !u_isUWhiteSpace(QdStringGetCharAtIndex(text, i))) ++i;
      // Trailing white space leads here: the end is reached without a new word.
      if (i == start) break;
      QdAutoRef<QdStringRef> word;
      if (!QdStringCopySubstring(text, QdRange{start, i - start}, &word)) return false;
      r_words->push_back(word);
    }
  }
  if (r_words->empty()) r_words->push_back(QdAutoRef<QdStringRef>::Retained(text));
  return true;
}

bool QdStack::findOnCard(QdExecContext &ctx, uint32_t mode,
                         const std::vector<QdAutoRef<QdStringRef>> &words, QdChunk *fieldChunk,
                         bool continueSearch, QdObject **r_field) {
  QdCard *card = currentCard;
  *r_field = nullptr;
  if (card == nullptr || card->getFlag(kQdCardFlagDontSearch)) return false;
  if (fieldChunk == nullptr) {
    for (size_t i = 0; i < words.size(); ++i) {
      // Each word must occur somewhere on the card, not necessarily in the same field. Only the
      // first word continues from the previous hit, and its field is the one reported.
      QdObject *field = gFieldSearchServices->findInFields(card, words[i], mode, gFoundField.get(),
                                                           i == 0 && continueSearch);
      if (field == nullptr) return false;
      if (i == 0) *r_field = field;
    }
    return true;
  }
  ++gErrorLock;
  // The chunk is resolved again for each card, in a copied context and with gErrorLock raised, so
  // a card lacking that field counts as no match.
  QdExecContext copy(ctx);
  QdObjectPtr found;
  bool ok = fieldChunk->getObject(copy, found) && found.object != nullptr &&
            found.object->getChunkType() == kChunkTypeField &&
            (found.partId == 0 || found.partId == card->id);
  for (size_t i = 0; ok && i < words.size(); ++i)
    ok = gFieldSearchServices->findInField(found.object, card, words[i], mode,
                                           i == 0 && continueSearch);
  --gErrorLock;
  if (ok) *r_field = found.object;
  return ok;
}

void QdStack::find(QdExecContext &ctx, uint32_t mode, QdStringRef text, QdChunk *fieldChunk) {
  std::vector<QdAutoRef<QdStringRef>> words;
  if (cards == nullptr || !QdFindSplitWords(text, mode, &words)) return;
  if (currentCard == nullptr) currentCard = cards;
  QdCard *start = currentCard;
  QdObjectHandle self(this);
  // Kept separately because gFoundField may change or be emptied while the walk runs.
  QdObjectHandle remembered = gFoundField;
  bool continue_search = remembered.isValid();
  do {
    QdObject *field = nullptr;
    if (findOnCard(ctx, mode, words, fieldChunk, continue_search, &field)) {
      QdObjectHandle found_field(field);
      if (currentCard != start) {
        QdCard *found = currentCard;
        // The walk moved currentCard without navigating, so it is put back first; goToCard then
        // leaves from the real starting card.
        currentCard = start;
        gFoundField.reset();
        goToCard(found, true, false);
        // goToCard may end with this stack deleted, after which no member may be touched.
        if (!self.isValid()) return;
        gFoundField = found_field;
      } else {
        gFoundField = found_field;
      }
      if (getOpenCount() != 0 && found_field.isValid())
        gFieldSearchServices->showFound(found_field.get());
      QdResultClear();
      return;
    }
    ClearFound(gFoundField.get());
    if (!remembered.refersTo(gFoundField.get())) ClearFound(remembered.get());
    remembered.reset();
    currentCard = static_cast<QdCard *>(currentCard->getNext());
    // Continuing makes sense only on the first card tried; later cards are searched from their
    // beginning.
    continue_search = false;
  } while (currentCard != start);
  currentCard = start;
  QdResultSetCStringCopy("not found");
}

void QdStack::markCardsByFinding(QdExecContext &ctx, uint32_t mode, QdStringRef text,
                                 QdChunk *fieldChunk, bool mark) {
  ClearFound(gFoundField.get());
  std::vector<QdAutoRef<QdStringRef>> words;
  if (cards == nullptr || !QdFindSplitWords(text, mode, &words)) return;
  if (currentCard == nullptr) currentCard = cards;
  QdCard *start = currentCard;
  do {
    QdObject *field = nullptr;
    if (findOnCard(ctx, mode, words, fieldChunk, false, &field)) {
      ClearFound(field);
      // Cards without a match keep the mark they had, whether mark is true or false.
      currentCard->setMark(mark);
    }
    currentCard = static_cast<QdCard *>(currentCard->getNext());
  } while (currentCard != start);
}
