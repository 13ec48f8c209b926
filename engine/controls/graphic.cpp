// The graphic control's model: construction and copies, the flag-held styles, point edits and
// closing sub-polygons, how the points and gradients follow a new rectangle through the
// reference copy, drawing a new graphic with the mouse, and the mouse in the tools.
#include "engine/controls/graphic.h"

#include <math.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/controls/control_record.h"
#include "engine/script/script.h"

namespace {

const uint32_t kDefaultSlices = 16;

// origin + relative × extent / reference, in 64 bits; an axis without reference extent keeps
// the value it had.
int16_t Scale(int16_t current, int32_t origin, int32_t relative, int32_t extent,
              int32_t reference) {
  // Without this test the division below would be by zero.
  if (reference == 0) return current;
  // With origin 100, relative 30, extent 200 and reference 60 the result is 100 + 6000 / 60 = 200.
  // The division truncates toward zero, so callers scale from a kept reference and not from an
  // earlier result.
  return QdGraphicClamp16(origin + int64_t(relative) * extent / reference);
}

}  // namespace

// Points at the constant from the start, so a Shift drag has a value to read before the pointer is
// redirected.
const uint32_t *gGraphicSlices = &kDefaultSlices;

QdGraphic::QdGraphic() {
  flags |= kQdGraphicFlagAntialiased | kQdGraphicFlagRoundEnds | kQdGraphicFlagFillRuleNone;
  // The alignment is a two-bit field, so it is cleared before the new value is put in; a plain OR
  // could merge two alignments.
  flags = (flags & ~kQdGraphicFlagAlignment) | kQdGraphicFlagAlignCentre;
  flags &= ~(kQdGraphicFlagFilled | kQdObjectFlagShowBorder | kQdObjectFlagTraversalOn);
}

// The reference copy, the regular-point cache and the edit tool are left out on purpose of this
// list and start empty in the copy. The gradients are duplicated, so the two graphics share
// neither, and they arrive without a baseline; the copy's first resize measures new ones.
QdGraphic::QdGraphic(const QdGraphic &source)
    : QdControl(source),
      lineSize(source.lineSize),
      angle(source.angle),
      startAngle(source.startAngle),
      arcAngle(source.arcAngle),
      roundRadius(source.roundRadius),
      arrowSize(source.arrowSize),
      polySides(source.polySides),
      markerLineSize(source.markerLineSize),
      dashes(source.dashes),
      points(source.points),
      markerPoints(source.markerPoints),
      label(source.label),
      fillGradient(QdGradientFillCopy(source.fillGradient.get())),
      strokeGradient(QdGradientFillCopy(source.strokeGradient.get())),
      miterLimit(source.miterLimit) {}

QdGraphic::~QdGraphic() = default;

bool QdGraphic::acceptVisitor(QdObjectVisitor *visitor) {
  return visitor->onGraphic(this);
}

QdControl *QdGraphic::clone(bool place, uint32_t placement, bool offset) {
  // The copy is allocated here and handed back as a raw pointer. When it is placed, a true offset
  // replaces the caller's placement with 11.
  auto *copy = new QdGraphic(*this);
  if (place) copy->placeNew(offset ? 11 : placement, false);
  return copy;
}

// The round flag wins when both cap flags are set, and butt is the absence of both. setCapBits
// writes both flags each time, so it leaves at most one set.
uint32_t QdGraphic::getCapStyle() const {
  if (getFlag(kQdGraphicFlagRoundEnds)) return kQdGraphicCapRound;
  return getFlag(kQdGraphicFlagSquareCap) ? kQdGraphicCapSquare : kQdGraphicCapButt;
}

void QdGraphic::setCapBits(uint32_t cap) {
  setFlag(cap == kQdGraphicCapRound, kQdGraphicFlagRoundEnds);
  setFlag(cap == kQdGraphicCapSquare, kQdGraphicFlagSquareCap);
}

// The mask doubles as a value: both bits (0x18000) mean bevel, 0x10000 alone means miter, and
// 0x8000 or no bit reads as round. A test of a single bit would confuse bevel with the other two.
uint32_t QdGraphic::getJoinStyle() const {
  switch (flags & kQdGraphicFlagJoin) {
    case kQdGraphicFlagJoinMiter:
      return kQdGraphicJoinMiter;
    case kQdGraphicFlagJoin:
      return kQdGraphicJoinBevel;
    default:
      return kQdGraphicJoinRound;
  }
}

void QdGraphic::setJoinBits(uint32_t join) {
  const uint32_t bits = join == kQdGraphicJoinMiter   ? kQdGraphicFlagJoinMiter
                        : join == kQdGraphicJoinBevel ? kQdGraphicFlagJoin
                                                      : kQdGraphicFlagJoinRound;
  flags = (flags & ~kQdGraphicFlagJoin) | bits;
}

// Coded like the join: both bits (0x30000000) mean even-odd, 0x20000000 means non-zero, and
// 0x10000000 or an empty field reads as none.
uint32_t QdGraphic::getFillRule() const {
  switch (flags & kQdGraphicFlagFillRule) {
    case kQdGraphicFlagFillRuleNonZero:
      return kQdGraphicFillRuleNonZero;
    case kQdGraphicFlagFillRule:
      return kQdGraphicFillRuleEvenOdd;
    default:
      return kQdGraphicFillRuleNone;
  }
}

void QdGraphic::setFillRuleBits(uint32_t rule) {
  const uint32_t bits = rule == kQdGraphicFillRuleNonZero   ? kQdGraphicFlagFillRuleNonZero
                        : rule == kQdGraphicFillRuleEvenOdd ? kQdGraphicFlagFillRule
                                                            : kQdGraphicFlagFillRuleNone;
  flags = (flags & ~kQdGraphicFlagFillRule) | bits;
}

QdStringRef QdGraphic::getLabelOrName() const {
  if (label.get() != nullptr && !QdStringIsEmpty(label.get())) return label.get();
  return name.get() != nullptr ? QdNameGetString(name.get()) : kQdEmptyString;
}

// Splits the list at its break points and repeats a run's first point at its end unless the two
// already match. A, B, C, break, D, E becomes A, B, C, A, break, D, E, D. A run of one point is
// its own first and last, so it gains nothing.
bool QdGraphic::closeSubpaths(std::vector<QdPoint> *x_points) {
  std::vector<QdPoint> &list = *x_points;
  if (list.size() <= 1) return true;
  // A trailing break is set aside and appended again at the end, so the walk does not see it as a
  // separator.
  const bool trailing = QdGraphicPointIsBreak(list.back());
  const size_t end = trailing ? list.size() - 1 : list.size();
  std::vector<QdPoint> closed;
  closed.reserve(end + 8);
  size_t start = 0;
  while (start <= end) {
    size_t stop = start;
    while (stop < end && !QdGraphicPointIsBreak(list[stop])) ++stop;
    for (size_t i = start; i < stop; ++i) closed.push_back(list[i]);
    if (stop > start) {
      const QdPoint first = list[start], last = list[stop - 1];
      if (first.x != last.x || first.y != last.y) closed.push_back(first);
    }
    if (stop < end) closed.push_back(list[stop]);
    start = stop + 1;
  }
  if (trailing) closed.push_back(list.back());
  // The work was done in a separate list, so giving up here leaves the caller's points as they
  // were.
  if (closed.size() > kQdGraphicMaxPoints) return false;
  list.swap(closed);
  return true;
}

bool QdGraphic::closeSubpolygons() {
  if (getStyle() != kQdGraphicStylePolygon || points.size() <= 1) return true;
  if (!closeSubpaths(&points)) return false;
  // Closing may insert points, and setRectangle pairs points and referencePoints by index, so the
  // old reference copy can't be kept.
  referencePoints.clear();
  return true;
}

void QdGraphic::setPoint(uint32_t index, int16_t x, int16_t y, bool recompute) {
  if (index >= points.size()) return;
  if (points[index].x == x && points[index].y == y) return;
  points[index] = {x, y};
  // The reference copy still holds the old position; if it stayed, the next resize would undo this
  // edit.
  referencePoints.clear();
  if (!recompute) return;
  if (getFlag(kQdGraphicFlagFilled) && !closeSubpolygons()) return;
  const QdRectangle old = rect;
  recomputeRectangle();
  // The gradient baselines were measured against a rectangle that no longer applies. Clearing them
  // makes followRectangle measure again at the next resize.
  if (!QdRectangleIsEqual(old, rect)) {
    if (fillGradient) fillGradient->clearBaseline();
    if (strokeGradient) strokeGradient->clearBaseline();
  }
  geometryChanged(old);
}

// Expects rect to hold the new rectangle already, with the old one passed in. When
// updateParentGroupBounds returns true the work ends there, and the layer is not told separately.
void QdGraphic::geometryChanged(const QdRectangle &oldRect) {
  const bool open = getOpenCount() != 0;
  if (open && !QdRectangleIsEqual(oldRect, rect) &&
      (getStateFlag(kQdObjectStateSelected) || editTool)) {
    invalidateRect(oldRect);
    invalidateRect(rect);
  }
  if (updateParentGroupBounds()) return;
  if (open) layerRectChangedFrom(oldRect, false);
}

void QdGraphic::invalidateEditTool() {
  if (editTool && getOpenCount() != 0) invalidateRect(editTool->getBounds());
}

void QdGraphic::setEditTool(uint32_t mode) {
  if (editTool && editTool->getKind() == mode) return;
  // The old tool's bounds must be invalidated while it still exists, and the new tool's after it
  // is created. Asking for the kind already active returns earlier and keeps the present tool.
  invalidateEditTool();
  editTool.reset();
  editTool = QdGraphicEditToolCreate(this, mode);
  invalidateEditTool();
}

void QdGraphic::followRectangle(QdGraphicGradient *gradient, const QdRectangle &oldRect,
                                const QdRectangle &newRect) {
  if (gradient == nullptr) return;
  QdPoint *corners[3] = {&gradient->from, &gradient->to, &gradient->via};
  // A pure move shifts the three points and leaves the baseline alone: it holds offsets from the
  // area's corner, which a move does not change.
  if (oldRect.width == newRect.width && oldRect.height == newRect.height) {
    const int32_t dx = newRect.x - oldRect.x, dy = newRect.y - oldRect.y;
    for (QdPoint *p : corners) *p = {QdGraphicClamp16(p->x + dx), QdGraphicClamp16(p->y + dy)};
    return;
  }
  const QdRectangle target = pointArea(newRect);
  // The baseline is taken once and reused by later resizes, so rounding does not build up. A point
  // at offset 50 of 100 shrinks to offset 1 at width 3, and back at width 100 it returns to 50;
  // scaled from the rounded 1 it would land at 33.
  if (!gradient->hasBaseline()) {
    const QdRectangle area = pointArea(oldRect);
    for (int i = 0; i < 3; ++i) {
      gradient->relative[2 * i] = QdGraphicClamp16(corners[i]->x - area.x);
      gradient->relative[2 * i + 1] = QdGraphicClamp16(corners[i]->y - area.y);
    }
    gradient->reference = area;
  }
  for (int i = 0; i < 3; ++i) {
    corners[i]->x = Scale(corners[i]->x, target.x, gradient->relative[2 * i], target.width,
                          gradient->reference.width);
    corners[i]->y = Scale(corners[i]->y, target.y, gradient->relative[2 * i + 1], target.height,
                          gradient->reference.height);
  }
}

// Throughout this method rect is still the old rectangle; the base class call near the end
// replaces it. The points and gradients must therefore be moved or scaled before that call.
void QdGraphic::setRectangle(const QdRectangle &rectangle) {
  invalidateEditTool();
  if (!points.empty()) {
    if (rectangle.width == rect.width && rectangle.height == rect.height) {
      const int32_t dx = rectangle.x - rect.x, dy = rectangle.y - rect.y;
      // A break is marked by its x value, so shifting it would turn the separator into an ordinary
      // point and join two sub-polygons.
      for (QdPoint &p : points)
        if (!QdGraphicPointIsBreak(p)) p = {QdGraphicClamp16(p.x + dx), QdGraphicClamp16(p.y + dy)};
    } else {
      const QdRectangle target = pointArea(rectangle);
      if (referencePoints.empty()) {
        QdRectangle area = pointArea(rect);
        referencePoints = points;
        for (QdPoint &p : referencePoints)
          if (!QdGraphicPointIsBreak(p))
            p = {QdGraphicClamp16(p.x - area.x), QdGraphicClamp16(p.y - area.y)};
        // A two-point shape on one axis would scale by a zero extent.
        if (referencePoints.size() == 2 && !QdGraphicPointIsBreak(referencePoints[0]) &&
            !QdGraphicPointIsBreak(referencePoints[1])) {
          // For a vertical line the offsets 0 and 0 become 0 and 1, and an area width of 0 becomes
          // 1. At a target width of 20 the second point then lands 20 to the right of the first,
          // so the line can leave its axis.
          if (referencePoints[0].x == referencePoints[1].x) {
            referencePoints[1].x = QdGraphicClamp16(referencePoints[1].x + 1);
            area.width = uint16_t(area.width + 1);
          }
          if (referencePoints[0].y == referencePoints[1].y) {
            referencePoints[1].y = QdGraphicClamp16(referencePoints[1].y + 1);
            area.height = uint16_t(area.height + 1);
          }
        }
        referenceRect = area;
      }
      for (size_t i = 0; i < points.size() && i < referencePoints.size(); ++i) {
        const QdPoint ref = referencePoints[i];
        if (QdGraphicPointIsBreak(ref)) {
          points[i] = ref;
          continue;
        }
        points[i].x = Scale(points[i].x, target.x, ref.x, target.width, referenceRect.width);
        points[i].y = Scale(points[i].y, target.y, ref.y, target.height, referenceRect.height);
      }
    }
  }
  // Both calls need the old and the new rectangle, so they come before the base class stores the
  // new one.
  followRectangle(fillGradient.get(), rect, rectangle);
  followRectangle(strokeGradient.get(), rect, rectangle);
  dropRegularCache();
  QdControl::setRectangle(rectangle);
  invalidateEditTool();
}

// Mirrors the kept offsets within the reference width, so 30 of 100 becomes 70, and later resizes
// scale from the flipped shape. The points and gradient corners themselves are not touched here.
void QdGraphic::flipHorizontally() {
  for (QdPoint &p : referencePoints)
    if (!QdGraphicPointIsBreak(p)) p.x = QdGraphicClamp16(int32_t(referenceRect.width) - p.x);
  for (QdGraphicGradient *g : {fillGradient.get(), strokeGradient.get()})
    if (g != nullptr && g->hasBaseline())
      for (int i = 0; i < 3; ++i)
        g->relative[2 * i] = QdGraphicClamp16(int32_t(g->reference.width) - g->relative[2 * i]);
}

void QdGraphic::flipVertically() {
  for (QdPoint &p : referencePoints)
    if (!QdGraphicPointIsBreak(p)) p.y = QdGraphicClamp16(int32_t(referenceRect.height) - p.y);
  for (QdGraphicGradient *g : {fillGradient.get(), strokeGradient.get()})
    if (g != nullptr && g->hasBaseline())
      for (int i = 0; i < 3; ++i)
        g->relative[2 * i + 1] =
            QdGraphicClamp16(int32_t(g->reference.height) - g->relative[2 * i + 1]);
}

bool QdGraphic::mouseMove(int32_t x, int32_t y) {
  if (isQuietMiss(x, y)) {
    recordMove(x, y);
    return false;
  }
  if (!isVisible(false) && !showsInvisibleObjects()) return false;
  if (getFlag(kQdObjectFlagDisabled) && getEffectiveTool() == kQdToolNumberBrowse) return false;
  if ((state & kQdControlStateResizing) != 0) dropRegularCache();
  const uint32_t style = getStyle();
  // The first move of a creation seeds the list. A polygon or line gets the snapped start twice:
  // the first entry stays and the second follows the mouse. A curve starts empty and collects
  // points as the mouse moves.
  if (getStateFlag(kQdControlStateCreating) && points.empty() && isPointStyle()) {
    int16_t sx = rect.x, sy = rect.y;
    QdSnapToGrid(&sx);
    QdSnapToGrid(&sy);
    const uint32_t room = gScreen != nullptr ? gScreen->getMaxPoints() : 1;
    points.reserve(std::min<uint32_t>(std::max<uint32_t>(room, 2), kQdGraphicMaxPoints));
    if (style != kQdGraphicStyleCurve) points = {{sx, sy}, {sx, sy}};
    state |= kQdGraphicStateBeingCreated;
  }
  if (!getStateFlag(kQdGraphicStateBeingCreated)) {
    if (editTool && editTool->mouseMove(x, y)) {
      recordMove(x, y);
      return true;
    }
    return QdControl::mouseMove(x, y);
  }
  if (style == kQdGraphicStyleCurve) {
    const uint32_t room = gScreen != nullptr ? gScreen->getMaxPoints() : 1;
    // At the limit further points are dropped, but the move is still recorded and reported.
    if (points.size() < std::min<uint32_t>(std::max<uint32_t>(room, 2), kQdGraphicMaxPoints))
      points.push_back({QdGraphicClamp16(x), QdGraphicClamp16(y)});
    recordMove(x, y);
  } else {
    int16_t px = QdGraphicClamp16(x), py = QdGraphicClamp16(y);
    QdSnapToGrid(&px);
    QdSnapToGrid(&py);
    recordMove(px, py);
    const QdPoint start = points.front();
    if ((gModifierState & kQdModifierShift) != 0) {
      // The floor of 2 keeps a setting of 0 from dividing by zero in the step.
      const uint32_t slices = std::max<uint32_t>(2, gGraphicSlices ? *gGraphicSlices : 16);
      const double dx = px - start.x, dy = py - start.y;
      const double distance = sqrt(dx * dx + dy * dy);
      const double step = 2 * M_PI / slices;
      // Rounds the direction to a whole step and keeps the length. With 16 slices a step is 22.5
      // degrees, so a drag of (100, 30), at about 16.7 degrees and 104.4 long, becomes (96, 40).
      const double snapped = round(atan2(dy, dx) / step) * step;
      px = QdGraphicClamp16(start.x + lround(cos(snapped) * distance));
      py = QdGraphicClamp16(start.y + lround(sin(snapped) * distance));
    }
    points.back() = {px, py};
  }
  const QdRectangle old = rect;
  recomputeRectangle();
  geometryChanged(old);
  // The script gets the raw mouse position, not the snapped or constrained one.
  QdObjectSendPoint(this, gNameMouseMove, x, y);
  markPropertyChanged(kQdPropertyIdPoints);
  return true;
}

bool QdGraphic::mouseDown(uint16_t button) {
  // Each click during a polygon's creation fixes the moving last point by appending a copy that
  // follows the mouse next: S, P becomes S, P, P. A click with the last point back on the first
  // ends the creation once there are more than two points. At the point limit the click is
  // consumed without adding.
  if (getStateFlag(kQdGraphicStateBeingCreated) && getStyle() == kQdGraphicStylePolygon) {
    const QdPoint first = points.front(), last = points.back();
    if (points.size() > 2 && first.x == last.x && first.y == last.y) {
      state &= ~kQdGraphicStateBeingCreated;
      finishEditDrag(false, false);
    } else if (points.size() < kQdGraphicMaxPoints) {
      points.push_back(last);
    }
    markPropertyChanged(kQdPropertyIdPoints);
    return true;
  }
  if ((state & kQdObjectStatePressed) != 0) return false;
  state |= kQdObjectStatePressed;
  if (button != 1) {
    QdObjectSendMessageWithCString(this, gNameMouseDown, button == 2 ? "2" : "3");
    return true;
  }
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberBrowse) {
    // In the browse tool the script comes first, and the edit tool gets the press only if the
    // message did not end with normal status.
    if (QdObjectSendMessageWithCString(this, gNameMouseDown, "1") != kQdExecStatusNormal &&
        editTool)
      editTool->mouseDown(lastMouseX, lastMouseY);
  } else if (tool == kQdToolNumberGraphic || tool == kQdToolNumberPointer) {
    // A press the edit tool takes, such as one on a handle, must not also start a drag of the
    // whole graphic.
    if (!editTool || !editTool->mouseDown(lastMouseX, lastMouseY)) startEditDrag(true);
  } else if (tool != kQdToolNumberHelp) {
    // The pressed bit is taken back, so the matching mouseUp returns false as well.
    state &= ~kQdObjectStatePressed;
    return false;
  }
  return true;
}

bool QdGraphic::mouseUp(uint16_t button, bool release) {
  // Releases do not end a polygon, which grows click by click; a closing click or doubleUp does. A
  // curve or line being created ends below, where both state bits are cleared.
  if (getStateFlag(kQdGraphicStateBeingCreated) && getStyle() == kQdGraphicStylePolygon)
    return true;
  if ((state & kQdObjectStatePressed) == 0) return false;
  state &= ~(kQdObjectStatePressed | kQdGraphicStateBeingCreated);
  // The release is tested as a one-pixel area at the last recorded mouse position, so it depends
  // on mouseMove having recorded it.
  const bool outside = release || !isInRectangle(QdRectangle{lastMouseX, lastMouseY, 1, 1});
  QdNameRef ending = outside ? gNameMouseRelease : gNameMouseUp;
  if (button != 1) {
    QdObjectSendMessageWithCString(this, ending, button == 2 ? "2" : "3");
    return true;
  }
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberBrowse) {
    if (editTool) editTool->mouseUp();
    QdObjectSendMessageWithCString(this, ending, "1");
  } else if (tool == kQdToolNumberGraphic || tool == kQdToolNumberPointer) {
    if (editTool) editTool->mouseUp();
    finishEditDrag(true, release);
  } else if (tool == kQdToolNumberHelp) {
    QdObjectSendMessage(this, gNameHelp);
  } else {
    return false;
  }
  return true;
}

bool QdGraphic::doubleUp(uint16_t button) {
  if (!getStateFlag(kQdGraphicStateBeingCreated)) return QdControl::doubleUp(button);
  state &= ~(kQdObjectStatePressed | kQdGraphicStateBeingCreated);
  // The last point followed the mouse as a rubber band.
  if (!points.empty()) points.pop_back();
  // Runs after the moving point is removed, so the final rectangle covers only the points that
  // were fixed.
  const QdRectangle old = rect;
  recomputeRectangle();
  geometryChanged(old);
  finishEditDrag(false, false);
  return true;
}

void QdGraphicRegisterRecordClass() {
  QdControlsRegisterRecordClass<QdGraphic>(kQdObjectTagGraphic, kQdChunkTypeGraphic);
}
