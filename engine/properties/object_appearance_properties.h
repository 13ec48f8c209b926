// The appearance properties every object answers (colours and pixels of the eight slots, the
// text font, size and height), the named colour they carry, and the table that holds their
// rows beneath the object base table.
#pragma once

#include "engine/properties/property_table.h"
#include "graphics/graphics.h"

// A colour and the name it was given (null or empty when it was given numerically).
struct QdNamedColor {
  QdStringRef name;
  QdColor color;
};

// The custom type "Interface.NamedColor": the empty text is the empty name, other text goes
// to the colour parser (error 415 when it refuses) and is kept as the name, so a numeric colour
// reads back as it was written. Its text form is the name when there is one (the empty name
// too), else "red,green,blue" (0-255).
extern const QdExecCustomTypeInfo kQdNamedColorType;

const QdPropertyTable *QdObjectAppearancePropertyTable();
