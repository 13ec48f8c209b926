// The look properties every object answers besides its colours and fonts: the fill patterns of
// the eight slots, the drawing flags, border width, shadow offset, ink and blend level,
// visibility and enabling, selectability, text alignment and encoding, and the theme.
#pragma once

#include "engine/properties/property_table.h"

const QdPropertyTable *QdObjectLookPropertyTable();
