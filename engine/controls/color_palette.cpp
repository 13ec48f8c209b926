// The colour palette control: the grid of the display's palette, picking a cell with the mouse
// under the browse tool (moving the control under the pointer tool), drawing, and its record.
#include "engine/controls/color_palette.h"

#include <iterator>

#include "engine/app/app.h"
#include "engine/controls/control_record.h"
#include "engine/properties/properties.h"

namespace {

// Without a screen every index gives black, so drawing still has a colour for each cell.
QdColor PaletteColor(uint32_t index) {
  QdColor color{0, 0, 0};
  if (gScreen != nullptr) gScreen->getPaletteColor(index, &color);
  return color;
}

// Keeps the high byte of each 16-bit channel under a top byte of 0xFF: red 0xFFFF, green 0x8000
// and blue 0 give 0xFFFF8000. The result is therefore never 0, which leaves 0 free to mean that no
// colour is selected.
uint32_t PackedColor(const QdColor &color) {
  return 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 |
         uint32_t(color.blue >> 8);
}

const char *ButtonText(uint16_t button) {
  return button == 1 ? "1" : button == 2 ? "2" : "3";
}

}  // namespace

// Rows come first, then columns. For the depths 1, 2, 4 and 6 the cells number two to the power of
// the depth; any other depth, including the 0 that getGrid passes when there is no screen, gets
// 256 cells.
QdColorPaletteGrid QdColorPaletteGridForDepth(uint32_t depth) {
  switch (depth) {
    case 1:
      return {1, 2};
    case 2:
      return {2, 2};
    case 4:
      return {4, 4};
    case 6:
      return {8, 8};
    default:
      return {16, 16};
  }
}

QdColorPaletteGrid QdColorPalette::getGrid() const {
  return QdColorPaletteGridForDepth(gScreen != nullptr ? gScreen->getDepth() : 0);
}

// Maps a point to a palette index, counted row by row as draw does. With a 160 by 160 rect at (10,
// 0) and a 16 by 16 grid, the point (35, 50) gives column 25 * 16 / 160 = 2 and row 5, so index
// 82. The 64-bit arithmetic keeps the products from overflowing.
uint32_t QdColorPalette::cellIndexAt(int32_t x, int32_t y) const {
  const QdColorPaletteGrid grid = getGrid();
  if (rect.width == 0 || rect.height == 0) return 0;
  const int64_t row = (int64_t(y) - rect.y) * grid.rows / rect.height;
  const int64_t column = (int64_t(x) - rect.x) * grid.columns / rect.width;
  // Points outside the rect take the nearest edge cell, so the index stays inside the grid.
  const auto clamp = [](int64_t v, uint32_t n) { return uint32_t(v < 0 ? 0 : v >= n ? n - 1 : v); };
  return clamp(row, grid.rows) * grid.columns + clamp(column, grid.columns);
}

// The properties the "properties" array gives for a colour palette.
const QdObjectPropertyName kColorPalettePropertiesEntries[] = {
    {"name", kQdPropertyIdShortName},
    {"id", kQdPropertyIdId},
    {"selectedColor", kQdPropertyIdSelectedcolor},
    {"rect", kQdPropertyIdRectangle},
};

const QdObjectPropertyList *QdColorPalette::getPropertiesList() const {
  static const QdObjectPropertyList list = {uint32_t(std::size(kColorPalettePropertiesEntries)),
                                            kColorPalettePropertiesEntries};
  return &list;
}

// The copy is allocated with new and handed to the caller; only the copy is placed, and only when
// place is set. With offset set, the placement argument is ignored.
QdControl *QdColorPalette::clone(bool place, uint32_t placement, bool offset) {
  auto *copy = new QdColorPalette(*this);
  if (place) copy->placeNew(offset ? 11 : placement, false);
  return copy;
}

bool QdColorPalette::mouseMove(int32_t x, int32_t y) {
  if ((flags & kQdObjectFlagVisible) == 0 && !showsInvisibleObjects()) return false;
  // While any of these state bits is set, the base class handles the whole move, and neither
  // recordMove nor the hit test below runs here.
  if ((state & 0xF80) != 0) return QdControl::mouseMove(x, y);
  recordMove(x, y);
  // Outside the rect the move still counts as handled while a button is held, so a press that
  // began here keeps its moves.
  if (!QdRectangleContainsPoint(rect, x, y)) return (state & kQdObjectStatePressed) != 0;
  const uint32_t tool = getEffectiveTool();
  return tool == kQdToolNumberBrowse || tool == kQdToolNumberPointer;
}

// The pressed state pairs this with mouseUp: a second press is refused until mouseUp clears it.
// Buttons other than 1 only send the message, whatever the tool; with button 1 the tool decides.
bool QdColorPalette::mouseDown(uint16_t button) {
  if ((state & kQdObjectStatePressed) != 0) return false;
  state |= kQdObjectStatePressed;
  if (button != 1) {
    QdObjectSendMessageWithCString(this, gNameMouseDown, ButtonText(button));
    return true;
  }
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberBrowse) {
    // The press carries no position, so the cell comes from the last recorded mouse position. The
    // colour is stored before the message is sent, so a handler finds the new selection.
    selectedColor = PackedColor(PaletteColor(cellIndexAt(lastMouseX, lastMouseY)));
    layerRedrawAll();
    QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
  } else if (tool == kQdToolNumberPointer) {
    startEditDrag(true);
  } else {
    return false;
  }
  return true;
}

// Refuses a release that had no press here. The pressed state is cleared before any message goes
// out or the drag is finished.
bool QdColorPalette::mouseUp(uint16_t button, bool release) {
  if ((state & kQdObjectStatePressed) == 0) return false;
  state &= ~kQdObjectStatePressed;
  if (button != 1) {
    QdObjectSendMessageWithCString(this, gNameMouseUp, ButtonText(button));
    return true;
  }
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberBrowse)
    QdObjectSendMessageWithCString(this, gNameMouseUp, "1");
  else if (tool == kQdToolNumberPointer)
    finishEditDrag(true, release);
  else
    return false;
  return true;
}

bool QdColorPalette::draw(QdDrawContext *context, const QdRectangle &, bool, bool) {
  const QdColorPaletteGrid grid = getGrid();
  const int32_t border = borderWidth;
  const int64_t left = int64_t(rect.x) + border, top = int64_t(rect.y) + border;
  const int64_t width = int64_t(rect.width) - 2 * border;
  const int64_t height = int64_t(rect.height) - 2 * border;
  if (width > 0 && height > 0) {
    for (uint32_t row = 0; row < grid.rows; ++row) {
      // Each edge is computed from the whole height rather than by adding up a rounded cell size,
      // so neighbouring cells share an edge and the last one ends exactly at the border. A height
      // of 100 in 16 rows gives edges 0, 6, 12, 18, 25 and so on up to 100.
      const int64_t y0 = top + height * row / grid.rows, y1 = top + height * (row + 1) / grid.rows;
      for (uint32_t column = 0; column < grid.columns; ++column) {
        const int64_t x0 = left + width * column / grid.columns;
        const int64_t x1 = left + width * (column + 1) / grid.columns;
        const QdColor color = PaletteColor(row * grid.columns + column);
        const QdRectangle cell{int16_t(x0), int16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0)};
        context->setForeground(color);
        context->fillRect(cell, false);
        // The selection is kept as a colour, not an index, so every cell whose colour packs to the
        // same value is outlined.
        if (selectedColor != 0 && PackedColor(color) == selectedColor)
          QdObjectDrawThreeDBorder(this, context, cell, 2, uint32_t(border));
      }
    }
  }
  // Drawn after the cells, and also when the border leaves no room for any cell.
  if (getFlag(kQdObjectFlagShowBorder)) {
    if (getFlag(kQdObjectFlagThreeD))
      QdObjectDrawThreeDBorder(this, context, rect, 0, uint32_t(border));
    else
      QdObjectDrawPlainBorder(this, context, rect, uint32_t(border));
  }
  return true;
}

QdIoStatus QdColorPalette::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  return QdControlsSavePlainRecord(this, kQdObjectTagColorPalette, stream, part, version);
}

QdIoStatus QdColorPalette::load(QdFileHandle *stream, QdStackFileReader &reader) {
  return QdControlsLoadPlainRecord(this, stream, reader);
}

void QdColorPaletteRegisterRecordClass() {
  // Uses the same tag that save passes for its record, so the two have to change together.
  QdControlsRegisterRecordClass<QdColorPalette>(kQdObjectTagColorPalette,
                                                kQdChunkTypeColorPalette);
}
