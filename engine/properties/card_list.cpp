// Walks of a card ring that gather card ids or short names.
#include "engine/properties/card_list.h"

#include "engine/object/object.h"
#include "engine/properties/property_services.h"
#include "engine/script/script.h"
#include "foundation/api/memory.h"
#include "foundation/api/value.h"

namespace {

// Calls `visit` for each chosen card of the ring until it answers false.
template <typename Visit>
void WalkRing(QdObject *firstCard, bool all, uint32_t backgroundId, Visit visit) {
  if (firstCard == nullptr) return;
  QdObject *card = firstCard;
  do {
    bool chosen =
        all || backgroundId == 0 || gPropertyServices->cardHoldsBackground(card, backgroundId);
    if (chosen && !visit(card)) return;
    card = static_cast<QdObject *>(card->getNext());
  } while (card != firstCard);
}

// Appends to a foundation-allocated array, doubling it when full.
template <typename T>
bool Append(T **x_items, uint32_t count, uint32_t *x_capacity, T item) {
  if (count == *x_capacity) {
    uint32_t capacity = *x_capacity < 8 ? 8 : *x_capacity * 2;
    T *grown;
    if (!QdMemoryReallocate(*x_items, size_t(capacity) * sizeof(T), (void **)&grown)) return false;
    *x_items = grown;
    *x_capacity = capacity;
  }
  (*x_items)[count] = item;
  return true;
}

}  // namespace

void QdCardsCollectIds(QdObject *firstCard, bool all, uint32_t backgroundId, uint32_t *r_count,
                       uint32_t **r_ids) {
  uint32_t *ids = nullptr, count = 0, capacity = 0;
  WalkRing(firstCard, all, backgroundId, [&](QdObject *card) {
    if (!Append(&ids, count, &capacity, card->id)) return false;
    count++;
    return true;
  });
  *r_count = count;
  *r_ids = ids;
}

void QdCardsCollectNames(QdExecContext *ctx, QdObject *firstCard, bool all, uint32_t backgroundId,
                         uint32_t *r_count, QdStringRef **r_names) {
  QdStringRef *names = nullptr;
  uint32_t count = 0, capacity = 0;
  WalkRing(firstCard, all, backgroundId, [&](QdObject *card) {
    QdStringRef name;
    if (!card->getShortName(&name)) {
      ctx->setStatus(kQdExecStatusError);
      return false;
    }
    if (ctx->hasError() || !Append(&names, count, &capacity, name)) {
      QdValueRelease(name);
      return false;
    }
    count++;
    return true;
  });
  *r_count = count;
  *r_names = names;
}
