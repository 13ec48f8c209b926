// The selection handles of a control and the drags that use them: which handle lies under a
// point, one step of a handle drag (keeping the aspect ratio, flipping past the opposite edge,
// keeping the centre), and the scripted grab.
#include <algorithm>

#include "engine/object/control.h"
#include "engine/object/object_input.h"
#include "graphics/graphics.h"

uint32_t gSelectionHandleSize = 8;
int16_t gGrabOffsetX = 0;
int16_t gGrabOffsetY = 0;
double gResizeAspectRatio = 1.0;
bool gCentered = false;
QdColor gSelectionHandleDrawColor = {0, 0, 0};

namespace {

// The edges each handle drags, handles numbered left to right and top to bottom.
constexpr uint16_t kHandleEdges[8] = {
    kQdControlStateResizeTop | kQdControlStateResizeLeft,
    kQdControlStateResizeTop,
    kQdControlStateResizeTop | kQdControlStateResizeRight,
    kQdControlStateResizeLeft,
    kQdControlStateResizeRight,
    kQdControlStateResizeBottom | kQdControlStateResizeLeft,
    kQdControlStateResizeBottom,
    kQdControlStateResizeBottom | kQdControlStateResizeRight,
};

// A side computed from the aspect ratio, kept within what a rectangle can hold.
int32_t SideFromRatio(double side) {
  return int32_t(std::clamp(side, 0.0, 32767.0));
}

int16_t Snapped(int32_t value) {
  int16_t snapped = int16_t(value);
  QdSnapToGrid(&snapped);
  return snapped;
}

// One axis of a handle drag: the new start and length of the span [start, start + length)
// when its low or high edge follows the mouse coordinate.
void DragSpan(bool low, bool high, int32_t mouse, int16_t offset, int32_t *io_start,
              int32_t *io_length) {
  const int32_t end = *io_start + *io_length;
  if (low) {
    *io_start = std::min<int32_t>(Snapped(mouse - offset), end);
    *io_length = end - *io_start;
  } else if (high) {
    const int32_t new_end = Snapped(mouse + offset);
    *io_length = new_end < *io_start ? 0 : new_end - *io_start;
  }
}

// When the mouse passed the edge opposite the one dragged on an axis, the drag switches to
// that edge; true when it did.
bool CrossedEdge(uint32_t *io_state, int32_t mouse, int32_t start, int32_t length, uint32_t low,
                 uint32_t high) {
  uint32_t from = 0, to = 0;
  if (mouse < start && (*io_state & high) != 0) {
    from = high;
    to = low;
  } else if (mouse > start + length && (*io_state & low) != 0) {
    from = low;
    to = high;
  } else {
    return false;
  }
  *io_state = (*io_state & ~from) | to;
  return true;
}

}  // namespace

void QdControl::computeHandleRects(const QdRectangle &area, QdRectangle r_handles[8]) {
  const int32_t d = int32_t(gSelectionHandleSize);
  const int32_t columns[3] = {area.x - d / 2, area.x + ((int32_t(area.width) - d) >> 1),
                              area.x + area.width - d / 2};
  const int32_t rows[3] = {area.y - d / 2, area.y + ((int32_t(area.height) - d) >> 1),
                           area.y + area.height - d / 2};
  // The middle row has no centre handle.
  static constexpr int kCells[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1},
                                       {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  for (int i = 0; i < 8; ++i)
    r_handles[i] = {int16_t(columns[kCells[i][0]]), int16_t(rows[kCells[i][1]]), uint16_t(d),
                    uint16_t(d)};
}

uint16_t QdControl::getHandleAt(int32_t x, int32_t y) {
  if (getFlag(kQdObjectFlagLockLocation)) return 0;
  QdRectangle handles[8];
  computeHandleRects(rect, handles);
  for (int i = 7; i >= 0; --i) {
    if (!QdRectangleContainsPoint(QdRectangleInset(handles[i], -1), x, y)) continue;
    const uint16_t edges = kHandleEdges[i];
    if ((edges & kQdControlStateResizeLeft) != 0) gGrabOffsetX = int16_t(x - rect.x);
    if ((edges & kQdControlStateResizeRight) != 0) gGrabOffsetX = int16_t(rect.x + rect.width - x);
    if ((edges & kQdControlStateResizeTop) != 0) gGrabOffsetY = int16_t(y - rect.y);
    if ((edges & kQdControlStateResizeBottom) != 0)
      gGrabOffsetY = int16_t(rect.y + rect.height - y);
    return edges;
  }
  return 0;
}

void QdControl::resizeDrag(int32_t x, int32_t y) {
  const bool left = getStateFlag(kQdControlStateResizeLeft);
  const bool right = getStateFlag(kQdControlStateResizeRight);
  const bool top = getStateFlag(kQdControlStateResizeTop);
  const bool bottom = getStateFlag(kQdControlStateResizeBottom);
  int32_t nx = rect.x, ny = rect.y, nw = rect.width, nh = rect.height;
  DragSpan(left, right, x, gGrabOffsetX, &nx, &nw);
  DragSpan(top, bottom, y, gGrabOffsetY, &ny, &nh);

  if ((gModifierState & kQdModifierShift) != 0) {
    // The ratio recorded when the drag began; a zero width counts as one.
    if (double(nh) / double(nw == 0 ? 1 : nw) > gResizeAspectRatio) {
      const int32_t height = SideFromRatio(nw * gResizeAspectRatio);
      if (top) ny += nh - height;
      nh = height;
    } else if (gResizeAspectRatio != 0) {
      const int32_t width = SideFromRatio(nh / gResizeAspectRatio);
      if (left) nx += nw - width;
      nw = width;
    }
  } else if ((gModifierState & kQdModifierOption) != 0) {
    if (nh > nw) {
      if (top) ny += nh - nw;
      nh = nw;
    } else {
      if (left) nx += nw - nh;
      nw = nh;
    }
  }
  recordMove(x, y);

  // Crossing the opposite edge turns the drag to that edge and mirrors the content.
  if (CrossedEdge(&state, x, nx, nw, kQdControlStateResizeLeft, kQdControlStateResizeRight))
    flipHorizontally();
  if (CrossedEdge(&state, y, ny, nh, kQdControlStateResizeTop, kQdControlStateResizeBottom))
    flipVertically();

  if (gCentered) {
    // The opposite edge moves as far as the dragged one, so the centre stays.
    if (nx == rect.x) nx -= nw - int32_t(rect.width);
    nw += int32_t(rect.x) - nx;
    if (ny == rect.y) ny -= nh - int32_t(rect.height);
    nh += int32_t(rect.y) - ny;
  }
  layerSetRect({int16_t(nx), int16_t(ny), uint16_t(std::max<int32_t>(nw, 0)),
                uint16_t(std::max<int32_t>(nh, 0))},
               true);
  updateParentGroupBounds();
}

void QdControl::startGrab() {
  if (!getStateFlag(kQdObjectStatePressed)) return;
  state |= kQdControlStateGrabbed;
  grabOffsetX = int16_t(lastMouseX - rect.x);
  grabOffsetY = int16_t(lastMouseY - rect.y);
}
