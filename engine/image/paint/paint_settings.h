// The paint settings the tools read (line size, shapes of polygons, angles, colours and
// patterns, the grid), reached through one object that the library keeping the global
// properties installs at start-up, and the reset of those settings and of the tools' own state.
#pragma once

#include <cstdint>

#include "engine/render/render.h"
#include "graphics/graphics.h"

class QdExecContext;

class QdPaintSettings {
 public:
  virtual ~QdPaintSettings() = default;
  // Width of outlines; 0 draws no outline of a closed shape.
  virtual uint32_t getLineSize() { return lineSize; }
  virtual uint32_t getPolySides() { return polySides; }
  virtual uint32_t getRoundRadius() { return roundRadius; }
  virtual uint32_t getStartAngle() { return startAngle; }
  virtual uint32_t getArcAngle() { return arcAngle; }
  virtual uint32_t getSlices() { return slices; }
  virtual bool getFilled() { return filled; }
  virtual bool getRoundEnds() { return roundEnds; }
  // The dash lengths; none draws solid lines.
  virtual uint32_t getDashCount() { return dashCount; }
  virtual const uint32_t *getDashes() { return dashes; }
  virtual QdColor getBrushColor() { return brushColor; }
  virtual QdColor getPenColor() { return penColor; }
  // The patterns, null when a colour paints.
  virtual QdPattern *getBrushPattern() { return brushPattern; }
  virtual QdPattern *getPenPattern() { return penPattern; }
  // Puts the settings back to their defaults (the reset paint command).
  virtual void reset(QdExecContext *ctx);

  // The values the defaults above answer; tests and a program without properties set them.
  uint32_t lineSize = 1, polySides = 4, roundRadius = 15, startAngle = 0, arcAngle = 360;
  uint32_t slices = 16;
  bool filled = false, roundEnds = false;
  uint32_t dashCount = 0;
  const uint32_t *dashes = nullptr;
  QdColor brushColor = {0xFFFF, 0xFFFF, 0xFFFF}, penColor = {0, 0, 0};
  QdPattern *brushPattern = nullptr, *penPattern = nullptr;
};

extern QdPaintSettings *gPaintSettings;

// The reset paint command: drops the last painted image, puts the magnifier's zoom back to 8,
// the grid and centring off (grid size 8), and the settings object's values to their defaults.
void QdPaintSettingsReset(QdExecContext *ctx);
