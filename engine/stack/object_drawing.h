// The drawing helpers every object class shares: drop shadows, bevelled and plain borders, the
// selection marquee, placing an object against a reference rectangle, rectangles rounded in to
// whole pixels, and the threshold rules of the pixel overlap test. Colours come from the
// object's own colour slots, so every class draws them alike.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/render/render.h"

// Colour slots the helpers draw with.
enum : uint32_t {
  kQdColorSlotBack = 1,
  kQdColorSlotBorder = 3,
  kQdColorSlotTop = 4,
  kQdColorSlotBottom = 5,
  kQdColorSlotShadow = 6,
};

// Sets the context's foreground to the object's effective colour of the slot (reversed: as on a
// reversed background).
void QdObjectSetDrawColor(QdObject *object, QdDrawContext *context, uint32_t slot, bool reversed);
// Two filled bands below and right of the rectangle (above and left for a negative offset).
void QdObjectDrawShadow(QdObject *object, QdDrawContext *context, const QdRectangle &rect,
                        int32_t offset);
// A bevelled border of the width, at most half the height; kinds 2 and 3 are pressed.
void QdObjectDrawThreeDBorder(QdObject *object, QdDrawContext *context, const QdRectangle &rect,
                              uint32_t kind, uint32_t width);
// A border of the width inside the rectangle in the border colour; the context's line
// settings are kept.
void QdObjectDrawPlainBorder(QdObject *object, QdDrawContext *context, const QdRectangle &rect,
                             uint32_t width);
// The marching-ants rectangle of a selection drag: black and white dashes.
void QdDrawMarquee(QdDrawContext *context, const QdRectangle &rect);
// The text at (x, y) in the font, right to left when its first strong character is.
void QdObjectDrawString(QdDrawContext *context, int16_t x, int16_t y, QdStringRef text,
                        QdFont *font);
// The object's rectangle moved beside, over or under the reference by the modes (1-5
// horizontal, 6-10 vertical); its size stays, other modes leave the coordinate.
QdRectangle QdObjectPositionRectangle(const QdRectangle &object, const QdRectangle &reference,
                                      uint32_t horizontal, uint32_t vertical);
// The whole pixels inside the float rectangle.
QdRectangle QdGRectangleRoundIn(QdGRectangle rect);

// What the bounding rectangles alone decide of an overlap test at the threshold (an alpha, 0
// counts any covered pixel): kQdOverlapNo, kQdOverlapYes, or kQdOverlapByPixels when the
// masks must be compared.
enum QdOverlapAnswer : uint32_t { kQdOverlapNo, kQdOverlapYes, kQdOverlapByPixels };
QdOverlapAnswer QdObjectsOverlapByBounds(const QdRectangle &a, const QdRectangle &b,
                                         uint32_t threshold);
