// The named colour: a colour with the name it was given, the native value of the custom type
// "Interface.NamedColor" that every colour property carries (the objects' colour slots, the
// global colour properties and the backdrop's colour).
#pragma once

#include "engine/properties/property_table.h"
#include "graphics/graphics.h"

// A colour and the name it was given: null when it was given as numbers, the empty string when
// the property was set to empty.
struct QdNamedColor {
  QdStringRef name;
  QdColor color;
};

// The empty text gives the empty name and leaves the colour as it was. Other text goes to the
// display's colour parser: a colour name or hexadecimal notation keeps the text as the name,
// numbers ("255,0,0" or a palette number) give no name, and text it refuses raises error 415
// with the text. The text form is the name when there is one, else "red,green,blue" (0-255).
void QdNamedColorParse(QdExecContext *ctx, QdStringRef string, void *r_native);
void QdNamedColorFormat(QdExecContext *ctx, const void *native, QdExecValue *r_value);
void QdNamedColorFree(QdExecContext *ctx, void *native);
extern const QdExecCustomTypeInfo kQdNamedColorType;

// The name retained.
void QdNamedColorInit(QdNamedColor &r_named, QdColor color, QdStringRef name);
// Into an object's slots: the old name released, the new one retained.
void QdNamedColorStore(const QdNamedColor &named, QdStringRef &x_name, QdColor &x_color);
void QdNamedColorCopy(const QdNamedColor &named, QdNamedColor &r_copy);
void QdNamedColorClear(QdNamedColor &x_named);
// Whether the value is the empty name, which removes a colour setting.
bool QdNamedColorIsEmpty(const QdNamedColor &named);
// Names compare caselessly; two unnamed colours by their components; named and unnamed differ.
bool QdNamedColorEqual(const QdNamedColor &a, const QdNamedColor &b);
