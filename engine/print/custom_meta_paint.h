// The PDF writer's paint for a recorded fill: a solid colour, a gradient with its stops, or a
// tiled pattern image. The paint holds what its record points at until it goes.
#pragma once

#include <vector>

#include "engine/print/meta_marks.h"
#include "engine/print/print_library.h"

class QdCustomMetaPaint {
 public:
  explicit QdCustomMetaPaint(const QdMetaFillRecord *fill);
  QdCustomMetaPaint(const QdCustomMetaPaint &) = delete;
  QdCustomMetaPaint &operator=(const QdCustomMetaPaint &) = delete;
  ~QdCustomMetaPaint();

  const QdPrintLibraryPaint &get() const { return paint; }
  // False when a pattern's image could not be had.
  bool isValid() const { return valid; }
  // Moves the paint's placement by (-dx, -dy), for marks whose points are relative to (dx, dy).
  void placeRelativeTo(double dx, double dy);

 private:
  void makeGradient(const QdGradientFill &gradient);
  void makePattern(const QdMetaFillRecord &fill);

  QdPrintLibraryPaint paint = {};
  std::vector<QdPrintLibraryStop> stops;
  QdPattern *pattern = nullptr;
  QdGImageRef patternImage = nullptr;
  bool valid = true;
};

// The writer's kind of an engine gradient kind, or 0 for a kind it has none for.
uint32_t QdCustomGradientKind(const QdGradientFill &gradient);
// Whether a gradient has what it takes to paint; one without stops leaves the fill as it is.
bool QdCustomGradientIsUsable(const QdGradientFill *gradient);
// The writer's pixel type of an image by its transparency.
uint32_t QdCustomImageType(QdGImageRef image);
