// What the player's controller bar and its popups draw with: the bar's colours, rectangles made
// and tested in engine pixels, and the filled shapes, wells and knobs they are made of, drawn
// through the graphics library.
#pragma once

#include <math.h>
#include <stdint.h>

#include <algorithm>

#include "engine/controls/player.h"
#include "graphics/graphics.h"

namespace qd_player_drawing {

// The bar's colours as 0xRRGGBB.
constexpr uint32_t kBarColor = 0x222222;
constexpr uint32_t kPressedDefault = 0x000080;
constexpr uint32_t kLoadedColor = 0x3D3D3D;
constexpr uint32_t kWellLine = 0x383838;

inline QdRectangle Make(int32_t x, int32_t y, int32_t width, int32_t height) {
  return QdRectangle{int16_t(x), int16_t(y), uint16_t(std::max(0, width)),
                     uint16_t(std::max(0, height))};
}

inline bool Contains(const QdRectangle &r, int32_t x, int32_t y) {
  return r.width != 0 && r.height != 0 && x >= r.x && x < r.x + r.width && y >= r.y &&
         y < r.y + r.height;
}

inline int32_t Bottom(const QdRectangle &r) {
  return r.y + r.height;
}

inline void SetFill(QdGContextRef gc, uint32_t rgb) {
  QdGContextSetFillRGBAColor(gc, ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                             (rgb & 0xFF) / 255.0f, 1.0f);
}

inline void FillRect(QdGContextRef gc, const QdRectangle &r) {
  QdGContextBeginPath(gc);
  QdGContextAddRectangle(gc, QdGRectangle{float(r.x), float(r.y), float(r.width), float(r.height)});
  QdGContextFill(gc);
}

// A rounded rectangle whose corner radius is half the given one, and never more than half
// either side.
inline void FillRounded(QdGContextRef gc, float x, float y, float width, float height,
                        float radius) {
  if (width <= 0 || height <= 0) return;
  QdGContextBeginPath(gc);
  const float r = std::min({radius / 2, width / 2, height / 2});
  QdGContextAddRoundedRectangle(gc, QdGRectangle{x, y, width, height}, QdGSize{r, r});
  QdGContextFill(gc);
}

// A rectangle in user units.
struct Box {
  float x, y, width, height;
};

inline QdGRectangle ToGraphics(const Box &box) {
  return QdGRectangle{{box.x, box.y}, {box.width, box.height}};
}

// A well: a black rounded bar over a soft shadow cast the distance in the direction (radians,
// y down), with its grey inner line.
struct Well {
  Box bar;
  float radius;
  uint32_t shadowColor;  // ARGB
  float direction, distance;
  Box line;
  float lineRadius;
};

inline void DrawWell(QdGContextRef gc, const Well &well) {
  QdGLayerEffects effects = {};
  effects.hasDropShadow = true;
  effects.dropShadow.color = well.shadowColor;
  effects.dropShadow.size = 9;
  effects.dropShadow.offsetX = roundf(cosf(well.direction) * well.distance);
  effects.dropShadow.offsetY = roundf(sinf(well.direction) * well.distance);
  QdGContextBeginWithEffects(gc, ToGraphics(well.bar), &effects);
  SetFill(gc, 0x000000);
  FillRounded(gc, well.bar.x, well.bar.y, well.bar.width, well.bar.height, well.radius);
  QdGContextEnd(gc);
  SetFill(gc, kWellLine);
  FillRounded(gc, well.line.x, well.line.y, well.line.width, well.line.height, well.lineRadius);
}

// A knob: an ellipse round the centre filled with the knob's grey-white-grey gradient, which
// runs from the box's bottom (0) to its top (1).
inline void FillKnob(QdGContextRef gc, QdGPoint centre, QdGSize radii, const Box &box) {
  static const float kOffsets[] = {0, 0.5f, 1};
  static const QdGColor kColors[] = {0xFFB7B7B7, 0xFFFFFFFF, 0xFFB7B7B7};
  const float bottom = box.y + box.height;
  const QdGAffineTransform along = {0, -box.height, box.height, 0, box.x, bottom};
  QdGContextSetFillGradient(gc, kQdGGradientFunctionLinear, kOffsets, kColors, 3, false, false, 1,
                            along, 0);
  QdGContextBeginPath(gc);
  QdGContextAddEllipse(gc, centre, radii, 0);
  QdGContextFill(gc);
}

// A 16-bit colour as the 0xRRGGBB the bar's fills take.
inline uint32_t PackColor(const QdColor &c) {
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

// The colour of a slot the player sets itself, else the default.
inline uint32_t OwnColor(const QdPlayer *player, uint32_t slot, uint32_t fallback) {
  uint16_t index = 0;
  if (!player->getColorIndex(slot, &index) || player->colors == nullptr) return fallback;
  return PackColor(player->colors[index]);
}

}  // namespace qd_player_drawing
