// The ids and short names of the cards of a card ring, all of them or those that hold a
// background, for the card id and card name properties of stacks and backgrounds.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"

class QdExecContext;
class QdObject;

// The ids in ring order from the first card (an empty ring gives none); a background id of 0
// takes every card. The array is foundation-allocated; when it cannot grow the walk stops.
void QdCardsCollectIds(QdObject *firstCard, bool all, uint32_t backgroundId, uint32_t *r_count,
                       uint32_t **r_ids);
// The same walk giving each card's short name; the walk stops at the first card after which the
// context has failed.
void QdCardsCollectNames(QdExecContext *ctx, QdObject *firstCard, bool all, uint32_t backgroundId,
                         uint32_t *r_count, QdStringRef **r_names);
