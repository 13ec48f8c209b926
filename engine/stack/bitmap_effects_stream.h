// The stored form of a control's bitmap effects inside its extended attributes: a length, the
// present bits, then each present effect in the order drop shadow, outer glow, inner shadow,
// inner glow, colour overlay.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/stream/stream.h"

// Bytes the block takes: 4, then 10 per shadow, 8 per glow and 5 for the colour overlay.
uint32_t QdBitmapEffectsMeasure(const QdBitmapEffects *effects);
QdIoStatus QdBitmapEffectsSave(const QdBitmapEffects *effects, QdObjectOutputStream &out);
// Replaces *x_field with the block read; a read error, or a length too short for the effects
// it announces, keeps the field as it was.
QdIoStatus QdBitmapEffectsLoad(QdBitmapEffects **x_field, QdObjectInputStream &in);
