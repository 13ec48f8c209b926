// The routines behind relayer: moving a control to another layer of its card, before or after
// another control, or to the front or back of a card or group, which may take it into another
// container of the same card.
#pragma once

#include <cstdint>

#include "engine/script/script.h"
#include "engine/stack/stack.h"

enum QdRelayerRelation : uint32_t {
  kQdRelayerNone = 0,
  kQdRelayerBefore = 1,
  kQdRelayerAfter = 2,
  kQdRelayerFront = 3,
  kQdRelayerBack = 4,
};

void QdExecInterfaceRelayerRelativeToLayer(QdExecContext &ctx, uint32_t relation,
                                           const QdObjectPtr &object, uint32_t layer);
void QdExecInterfaceRelayerRelativeToControl(QdExecContext &ctx, uint32_t relation,
                                             const QdObjectPtr &object, QdObject *target);
void QdExecInterfaceRelayerRelativeToOwner(QdExecContext &ctx, uint32_t relation,
                                           const QdObjectPtr &object);
void QdExecInterfaceRelayerControl(QdExecContext &ctx, uint32_t relation,
                                   const QdObjectPtr &object, QdObject *target);
