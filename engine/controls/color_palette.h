// QdColorPalette, the control that shows the display's default colour palette as a grid of
// cells and keeps the colour picked from it with the mouse; the grid follows the screen's
// depth. Its stack-file record is tag 17.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

// The grid for a colour depth: 1 bit shows 1 x 2 cells, 2 bits 2 x 2, 4 bits 4 x 4, 6 bits
// 8 x 8 and every other depth 16 x 16.
struct QdColorPaletteGrid {
  uint32_t rows;
  uint32_t columns;
};
QdColorPaletteGrid QdColorPaletteGridForDepth(uint32_t depth);

class QdColorPalette : public QdControl {
 public:
  QdColorPalette() = default;
  // A copy starts with no colour picked.
  QdColorPalette(const QdColorPalette &source) : QdControl(source) {}

  QdChunkType getChunkType() const override { return kQdChunkTypeColorPalette; }
  const char *getTypeName() const override { return "colorPalette"; }
  bool acceptVisitor(QdObjectVisitor *visitor) override { return visitor->onControl(this); }
  const QdObjectPropertyList *getPropertiesList() const override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;
  bool mouseMove(int32_t x, int32_t y) override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;

  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // The grid on the current screen, and the palette index of the cell under a point of the
  // control's rectangle.
  QdColorPaletteGrid getGrid() const;
  uint32_t cellIndexAt(int32_t x, int32_t y) const;

  // 0xFF in the top byte, then 8-bit red, green and blue; 0 when nothing is picked.
  uint32_t selectedColor = 0;
};

void QdColorPaletteRegisterRecordClass();
