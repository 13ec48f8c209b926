// The five bitmap-effect properties of controls, whole (an array of keys) and by key.
#pragma once

#include "engine/properties/property_table.h"

// The rows of "dropShadow", "innerShadow", "outerGlow", "innerGlow" and "colorOverlay".
extern const QdPropertyInfo kQdBitmapEffectRows[10];
