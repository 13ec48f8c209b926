// The graphic's on-card editors: the gradient editor's three handles (from, to, via), where
// dragging from moves the gradient, to turns and scales via with it around from, and via moves
// alone; and the polygon editor's handle per point, where the first point of a closed subpath
// drags its closing point along.
#include <algorithm>

#include "engine/controls/graphic.h"

namespace {

void DrawHandle(QdDrawContext *dc, QdPoint point) {
  dc->fillArc(QdGraphicHandleRect(point), 0, 360, false);
}

// Sets the context afresh, because the graphic may have left its own opacity, ink or gradient in
// it. It may leave quality at 1, so the draw methods set it to 0 when done.
void BeginMarks(QdDrawContext *dc, const QdGraphic *graphic) {
  dc->setOpacity(255);
  dc->setFunction(3);
  dc->setFillStyle(0, nullptr, 0, 0);
  dc->setLineAttributes(1, 0, 1, 2);
  dc->setQuality(graphic->getFlag(kQdGraphicFlagAntialiased) ? 1 : 0);
}

// Edits the graphic's gradient in place. The gradient is looked up anew in each call, so the
// methods simply give up if it has gone. The graphic pointer is borrowed and must outlive the
// tool.
class GradientEditTool : public QdGraphicEditTool {
 public:
  GradientEditTool(QdGraphic *graphic, uint32_t kind) : graphic_(graphic), kind_(kind) {}

  QdGraphicGradient *gradient() const { return graphic_->getGradient(kind_ - 1); }

  int32_t hitTest(int32_t x, int32_t y) override {
    QdGraphicGradient *g = gradient();
    if (g == nullptr) return -1;
    const QdPoint handles[3] = {g->from, g->to, g->via};
    // Tried in reverse of the drawing order, so where handles overlap the one on top wins: via,
    // then to, then from.
    for (int32_t h = 2; h >= 0; --h)
      if (QdRectangleContainsPoint(QdGraphicHandleRect(handles[h]), x, y)) return h;
    return -1;
  }

  bool mouseDown(int32_t x, int32_t y) override {
    QdGraphicGradient *g = gradient();
    if (g == nullptr) return false;
    graphic_->markChangeKind(8);
    active_ = hitTest(x, y);
    if (active_ < 0) return false;
    if (active_ == 1) {
      // The baseline is free while the drag lasts: it keeps to and via as pressed.
      g->clearBaseline();
      g->relative[2] = g->to.x, g->relative[3] = g->to.y;
      g->relative[4] = g->via.x, g->relative[5] = g->via.y;
    }
    const QdPoint p = active_ == 0 ? g->from : active_ == 1 ? g->to : g->via;
    const QdRectangle handle = QdGraphicHandleRect(p);
    const int32_t h = int32_t(gSelectionHandleSize);
    // Remembers how far the press was from the handle's centre, so the handle does not jump on the
    // first move. With size 8 and a point at 100, a press at 98 gives 98 - 96 - 4 = -2.
    dx_ = x - handle.x - h / 2;
    dy_ = y - handle.y - h / 2;
    return true;
  }

  bool mouseMove(int32_t x, int32_t y) override {
    QdGraphicGradient *g = gradient();
    if (g == nullptr) return false;
    // With no drag under way, this only reports whether the pointer is over a handle.
    if (active_ < 0) return hitTest(x, y) >= 0;
    // Called before and after the change, so both the old and the new place of the handles are
    // repainted.
    graphic_->invalidateEditTool();
    const QdPoint target = {QdGraphicClamp16(x - dx_), QdGraphicClamp16(y - dy_)};
    const bool shift = (gModifierState & kQdModifierShift) != 0;
    if (active_ == 0) {
      // The step has to be taken before from is overwritten. Shift moves from alone.
      const int32_t mx = target.x - g->from.x, my = target.y - g->from.y;
      g->from = target;
      if (!shift) {
        g->to = {QdGraphicClamp16(g->to.x + mx), QdGraphicClamp16(g->to.y + my)};
        g->via = {QdGraphicClamp16(g->via.x + mx), QdGraphicClamp16(g->via.y + my)};
      }
    } else if (active_ == 1) {
      g->to = target;
      if (shift) {
        // Shift moves to alone and makes the present positions the new reference, so letting go of
        // shift during the drag carries on from here without a jump.
        g->relative[2] = g->to.x, g->relative[3] = g->to.y;
        g->relative[4] = g->via.x, g->relative[5] = g->via.y;
      } else {
        // via = from + C × B / A as complex numbers: it turns and scales with to.
        const int64_t ax = g->relative[2] - g->from.x, ay = g->relative[3] - g->from.y;
        const int64_t bx = g->to.x - g->from.x, by = g->to.y - g->from.y;
        const int64_t cx = g->relative[4] - g->from.x, cy = g->relative[5] - g->from.y;
        // With from at (0, 0), to pressed at (10, 0) and via at (0, 10), dragging to to (0, 20)
        // gives a2 = 100, w = 0 and u = 200, so via lands on (-20, 0): a quarter turn at twice the
        // distance. Starting from the pressed positions each time keeps rounding from adding up.
        const int64_t a2 = ax * ax + ay * ay;
        // Zero when to was pressed exactly on from; there is no direction to turn from, so via
        // stays put.
        if (a2 > 0) {
          const int64_t w = bx * ax + by * ay, u = by * ax - ay * bx;
          g->via = {QdGraphicClamp16((w * cx - u * cy) / a2 + g->from.x),
                    QdGraphicClamp16((w * cy + u * cx) / a2 + g->from.y)};
        }
      }
    } else {
      g->via = target;
    }
    g->clearBaseline();
    graphic_->invalidateEditTool();
    if (graphic_->getOpenCount() != 0) graphic_->layerRedrawAll();
    QdObjectSendPoint(graphic_, gNameMouseMove, x, y);
    return true;
  }

  bool mouseUp() override {
    graphic_->markChangeKind(16);
    if (active_ < 0) return false;
    active_ = -1;
    return true;
  }

  void draw(QdDrawContext *dc, const QdRectangle &) override {
    QdGraphicGradient *g = gradient();
    if (g == nullptr) return;
    BeginMarks(dc, graphic_);
    dc->setForeground(dc->getBlack());
    dc->drawLine(g->from.x, g->from.y, g->to.x, g->to.y);
    dc->drawLine(g->from.x, g->from.y, g->via.x, g->via.y);
    dc->setForeground(gSelectionHandleDrawColor);
    for (QdPoint p : {g->from, g->to, g->via}) DrawHandle(dc, p);
    dc->setQuality(0);
  }

  QdRectangle getBounds() override {
    QdGraphicGradient *g = gradient();
    if (g == nullptr) return {0, 0, 0, 0};
    // The lines run between the handles' centres, so the union of the three handles covers them
    // too.
    return QdRectangleUnion(
        QdRectangleUnion(QdGraphicHandleRect(g->from), QdGraphicHandleRect(g->to)),
        QdGraphicHandleRect(g->via));
  }

  uint32_t getKind() const override { return kind_; }

 private:
  QdGraphic *graphic_;
  uint32_t kind_;
  // The handle being dragged: 0 is from, 1 is to, 2 is via, and -1 means no drag.
  int32_t active_ = -1;
  int32_t dx_ = 0, dy_ = 0;
};

class PolygonEditTool : public QdGraphicEditTool {
 public:
  explicit PolygonEditTool(QdGraphic *graphic) : graphic_(graphic) {}

  // The lowest index wins. Where a subpath's first and closing points coincide this finds the
  // first one, which mouseDown relies on to pair them.
  int32_t hitTest(int32_t x, int32_t y) override {
    const std::vector<QdPoint> &list = graphic_->points;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].x != kQdPointBreak &&
          QdRectangleContainsPoint(QdGraphicHandleRect(list[i]), x, y))
        return int32_t(i);
    return -1;
  }

  bool mouseDown(int32_t x, int32_t y) override {
    active_ = paired_ = -1;
    const int32_t hit = hitTest(x, y);
    if (hit < 0) return false;
    const std::vector<QdPoint> &list = graphic_->points;
    active_ = hit;
    dx_ = x - list[hit].x;
    dy_ = y - list[hit].y;
    const bool starts = hit == 0 || list[hit - 1].x == kQdPointBreak;
    if (starts) {
      // Walks to the last point before the next break or the end of the list.
      size_t last = size_t(hit);
      while (last + 1 < list.size() && list[last + 1].x != kQdPointBreak) ++last;
      // A subpath counts as closed only if a different point at its end has the same position. The
      // closing point then becomes the active one and the first point its partner.
      if (last != size_t(hit) && list[last].x == list[hit].x && list[last].y == list[hit].y) {
        paired_ = hit;
        active_ = int32_t(last);
      }
    }
    return true;
  }

  bool mouseMove(int32_t x, int32_t y) override {
    if (active_ < 0) return !graphic_->points.empty() && hitTest(x, y) >= 0;
    const int16_t px = QdGraphicClamp16(x - dx_), py = QdGraphicClamp16(y - dy_);
    graphic_->invalidateEditTool();
    // Both points of a pair get the same position, so the subpath stays closed. The last argument
    // is true only for the final setPoint of a move.
    graphic_->setPoint(uint32_t(active_), px, py, paired_ < 0);
    if (paired_ >= 0) graphic_->setPoint(uint32_t(paired_), px, py, true);
    graphic_->invalidateEditTool();
    return true;
  }

  bool mouseUp() override {
    if (active_ < 0) return false;
    active_ = paired_ = -1;
    return true;
  }

  void draw(QdDrawContext *dc, const QdRectangle &) override {
    if (graphic_->points.empty()) return;
    BeginMarks(dc, graphic_);
    dc->setForeground(gSelectionHandleDrawColor);
    for (QdPoint p : graphic_->points)
      if (p.x != kQdPointBreak) DrawHandle(dc, p);
    dc->setQuality(0);
  }

  QdRectangle getBounds() override {
    // Starting the union from this empty rectangle would pull the origin into the bounds, so the
    // first handle replaces it instead.
    QdRectangle bounds = {0, 0, 0, 0};
    bool any = false;
    for (QdPoint p : graphic_->points) {
      if (p.x == kQdPointBreak) continue;
      bounds = any ? QdRectangleUnion(bounds, QdGraphicHandleRect(p)) : QdGraphicHandleRect(p);
      any = true;
    }
    return bounds;
  }

  uint32_t getKind() const override { return kQdGraphicEditPolygon; }

 private:
  QdGraphic *graphic_;
  // Indexes into the points, -1 for none; paired_ is set only while a closed subpath's first point
  // is dragged.
  int32_t active_ = -1, paired_ = -1;
  int32_t dx_ = 0, dy_ = 0;
};

}  // namespace

// The square centred on a point that hit tests, drawing and bounds all share, so what is seen is
// what can be grabbed.
QdRectangle QdGraphicHandleRect(QdPoint point) {
  const int32_t h = int32_t(gSelectionHandleSize);
  return {QdGraphicClamp16(point.x - h / 2), QdGraphicClamp16(point.y - h / 2), uint16_t(h),
          uint16_t(h)};
}

std::unique_ptr<QdGraphicEditTool> QdGraphicEditToolCreate(QdGraphic *graphic, uint32_t mode) {
  switch (mode) {
    case kQdGraphicEditFillGradient:
    case kQdGraphicEditStrokeGradient:
      // The mode less one is the gradient's index, as in GradientEditTool::gradient, so the two
      // mode values cannot be renumbered freely. Without a gradient there is no tool, and the
      // caller gets null.
      if (graphic->getGradient(mode - 1) == nullptr) return nullptr;
      return std::make_unique<GradientEditTool>(graphic, mode);
    case kQdGraphicEditPolygon:
      return std::make_unique<PolygonEditTool>(graphic);
    default:
      return nullptr;
  }
}
