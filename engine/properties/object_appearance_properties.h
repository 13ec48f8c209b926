// The appearance properties every object answers (colours and pixels of the eight slots, the
// text font, size and height) and the table that holds their rows beneath the object base
// table.
#pragma once

#include "engine/properties/named_color.h"
#include "engine/properties/property_table.h"
#include "graphics/graphics.h"

const QdPropertyTable *QdObjectAppearancePropertyTable();
