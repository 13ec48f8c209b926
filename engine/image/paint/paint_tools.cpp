// The paint tools' begin, continue and end steps on the editable representation: shapes drawn
// from a snapshot through a graphics context over the working bitmap, the pencil, the brush,
// eraser and spray stamping their shape into the A8 mask along a Bresenham line and painting
// through it, the bucket fill, the polygon and curve vertex list, and the select tool.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/app/app.h"
#include "engine/image/image_control.h"
#include "engine/image/paint/editable_rep.h"
#include "engine/image/paint/paint_settings.h"
#include "engine/image/paint/paint_shapes.h"
#include "engine/render/render.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// What a stroke or fill paints with: transparent pixels while erasing, else a pattern when one
// is set, else a colour.
struct Paint {
  bool transparent = false;
  QdColor color = {0, 0, 0};
  QdPattern *pattern = nullptr;
};

// Erasing is tested first, so it also overrides the Option key, which otherwise swaps the pen for
// the brush. Pattern and colour are both filled in, because ApplyPaint falls back to the colour
// when the pattern cannot be locked.
Paint StrokePaint() {
  Paint paint;
  if (gPaintErasing) {
    paint.transparent = true;
  } else if ((gModifierState & kQdModifierOption) != 0) {
    paint.pattern = gPaintSettings->getBrushPattern();
    paint.color = gPaintSettings->getBrushColor();
  } else {
    paint.pattern = gPaintSettings->getPenPattern();
    paint.color = gPaintSettings->getPenColor();
  }
  return paint;
}

// The Option key plays no part here. paintThroughMask takes its paint from here too, so the brush,
// the spray and the bucket lay down the brush's pattern or colour and not the pen's.
Paint FillPaint() {
  Paint paint;
  if (gPaintErasing) {
    paint.transparent = true;
  } else {
    paint.pattern = gPaintSettings->getBrushPattern();
    paint.color = gPaintSettings->getBrushColor();
  }
  return paint;
}

// Maps the 16-bit channel onto 0 to 1: 0 gives 0, 0xFFFF gives exactly 1.
float Component(uint16_t value) {
  return float(value) / 65535.0f;
}

// A graphics context over the working bitmap, aliased as the paint tools draw; the bitmap's
// transparency flags are rescanned when it goes.
class WorkingContext {
 public:
  // The context draws straight into the bitmap's own pixels, so the bitmap must outlive this
  // object. When no context can be made get() answers null, and callers have to test it before
  // drawing.
  explicit WorkingContext(QdImageBitmap *bitmap) : bitmap_(bitmap) {
    if (!QdGContextCreateWithPixels(int32_t(bitmap->width), int32_t(bitmap->height), bitmap->stride,
                                    bitmap->pixels, true, &ctx_))
      ctx_ = nullptr;
    if (ctx_ != nullptr) QdGContextSetShouldAntialias(ctx_, false);
  }
  ~WorkingContext() {
    if (ctx_ != nullptr) {
      QdGContextGetPixelPtr(ctx_);
      QdGContextRelease(ctx_);
    }
    // Runs after the context is released, and also when none was made. Callers that close a scope
    // around this object do so to have the flags up to date before they go on.
    QdImageBitmapCheckTransparency(bitmap_);
  }
  QdGContextRef get() const { return ctx_; }

 private:
  QdImageBitmap *bitmap_;
  QdGContextRef ctx_ = nullptr;
};

// Applies the paint as the stroke or the fill of the context; the pattern's image is given
// back by the caller through ReleasePaint once the drawing is done.
QdGImageRef ApplyPaint(QdGContextRef ctx, const Paint &paint, bool stroke) {
  if (paint.transparent) {
    // Clearing under an opaque paint leaves the transparent colour (0, 0, 0, 0) behind.
    QdGContextSetBlendMode(ctx, kQdGBlendModeClear);
    if (stroke)
      QdGContextSetStrokeRGBAColor(ctx, 0, 0, 0, 1);
    else
      QdGContextSetFillRGBAColor(ctx, 0, 0, 0, 1);
    return nullptr;
  }
  QdGContextSetBlendMode(ctx, kQdGBlendModeSourceOver);
  // A pattern that fails to lock is not an error: control drops to the colour below and null is
  // returned, so ReleasePaint has nothing to unlock.
  if (paint.pattern != nullptr) {
    QdGImageRef image = nullptr;
    QdGAffineTransform transform = {1, 0, 0, 1, 0, 0};
    QdGImageFilter filter = 0;
    QdPatternGetFilter(paint.pattern, filter);
    if (QdPatternLockForContextTransform(paint.pattern, QdGContextGetDeviceTransform(ctx), image,
                                         transform)) {
      if (stroke)
        QdGContextSetStrokePattern(ctx, image, transform, filter);
      else
        QdGContextSetFillPattern(ctx, image, transform, filter);
      return image;
    }
  }
  const float r = Component(paint.color.red), g = Component(paint.color.green),
              b = Component(paint.color.blue);
  if (stroke)
    QdGContextSetStrokeRGBAColor(ctx, r, g, b, 1);
  else
    QdGContextSetFillRGBAColor(ctx, r, g, b, 1);
  return nullptr;
}

// Must get the same Paint that ApplyPaint was given, since the image is unlocked on that paint's
// pattern. A null image means a colour or the clearing paint was used.
void ReleasePaint(const Paint &paint, QdGImageRef image) {
  if (image != nullptr) QdPatternUnlock(paint.pattern, image);
}

// A size of 0 still strokes one pixel wide. Lines, polygon edges and curves therefore stay visible
// at size 0, while the closed shapes skip their outline through a test of their own in drawShape.
uint32_t LineWidth() {
  const uint32_t size = gPaintSettings->getLineSize();
  return size == 0 ? 1 : size;
}

void ApplyStrokeSettings(QdGContextRef ctx) {
  const uint32_t count = gPaintSettings->getDashCount();
  const uint32_t *dashes = gPaintSettings->getDashes();
  if (count != 0 && dashes != nullptr) {
    float lengths[64];
    // The local array bounds the dash list: of 70 dash lengths the first 64 are used and the rest
    // are ignored.
    const uint32_t used = std::min<uint32_t>(count, 64);
    for (uint32_t i = 0; i < used; ++i) lengths[i] = float(dashes[i]);
    QdGContextSetStrokeDashes(ctx, 0, lengths, used);
  }
  if (gPaintSettings->getRoundEnds()) {
    QdGContextSetStrokeCapStyle(ctx, kQdGCapStyleRound);
    QdGContextSetStrokeJoinStyle(ctx, kQdGJoinStyleRound);
  } else {
    QdGContextSetStrokeCapStyle(ctx, kQdGCapStyleSquare);
    QdGContextSetStrokeJoinStyle(ctx, kQdGJoinStyleMiter);
    QdGContextSetStrokeMiterLimit(ctx, 1);
  }
  QdGContextSetStrokeWidth(ctx, float(LineWidth()));
}

// The centre of a pixel, where aliased strokes of odd widths land on whole pixels.
QdGPoint Centre(int32_t x, int32_t y) {
  // Pixel 3 becomes 3.5, so a stroke one wide runs from 3 to 4 and covers just that pixel.
  return {float(x) + 0.5f, float(y) + 0.5f};
}

// The path is built by the caller's function after the paint is set, once for each of the
// fill and the stroke, since each consumes it.
template <typename Build>
void StrokePath(QdGContextRef ctx, Build build) {
  const Paint paint = StrokePaint();
  // The save and restore pair keeps the dashes, caps, width and blend mode of this stroke from
  // leaking into the next path drawn on the same context.
  QdGContextSave(ctx);
  ApplyStrokeSettings(ctx);
  QdGImageRef image = ApplyPaint(ctx, paint, true);
  build();
  QdGContextStroke(ctx);
  // The pattern's image has to stay locked until the stroke has been drawn, so the release comes
  // after it.
  ReleasePaint(paint, image);
  QdGContextRestore(ctx);
}

// Follows the same order as StrokePath, without the line settings, which a fill does not use.
template <typename Build>
void FillPath(QdGContextRef ctx, Build build) {
  const Paint paint = FillPaint();
  QdGContextSave(ctx);
  QdGImageRef image = ApplyPaint(ctx, paint, false);
  build();
  QdGContextFill(ctx);
  ReleasePaint(paint, image);
  QdGContextRestore(ctx);
}

template <typename Build>
void FillAndStroke(QdGContextRef ctx, bool fill, bool stroke, Build build) {
  // The fill goes first so that the outline lies on top of it. With both flags set, build runs
  // twice and has to produce the same path each time.
  if (fill) FillPath(ctx, build);
  if (stroke) StrokePath(ctx, build);
}

// Pushes each side out by the given amount: {10, 10, 5, 5} grown by 2 is {8, 8, 9, 9}. A negative
// amount shrinks, and the sizes stop at 0 instead of wrapping round in the unsigned fields.
QdRectangle Grow(QdRectangle r, int32_t by) {
  return {int16_t(r.x - by), int16_t(r.y - by), uint16_t(std::max<int32_t>(0, r.width + 2 * by)),
          uint16_t(std::max<int32_t>(0, r.height + 2 * by))};
}

// Steps that changed nothing answer {0, 0, 0, 0}. Leaving an empty rectangle out of the union
// keeps its position from stretching the area to be redrawn.
QdRectangle UnionOrFirst(QdRectangle a, QdRectangle b) {
  if (a.width == 0 || a.height == 0) return b;
  if (b.width == 0 || b.height == 0) return a;
  return QdRectangleUnion(a, b);
}

void Snap(QdPoint &point) {
  QdSnapToGrid(&point.x);
  QdSnapToGrid(&point.y);
}

bool Shift() {
  return (gModifierState & kQdModifierShift) != 0;
}

// The point moved so that the rectangle from the anchor is square: the larger distance is
// brought to the smaller one, on its own side.
QdPoint Square(QdPoint anchor, QdPoint point) {
  const int32_t dx = point.x - anchor.x, dy = point.y - anchor.y;
  // With the anchor at (10, 10) and the point at (30, 15) the distances are 20 and 5, so x is
  // brought in to 15 and the result is (15, 15). When one distance is 0 the side is 0 and the
  // point falls on the anchor.
  const int32_t side = std::min(std::abs(dx), std::abs(dy));
  if (std::abs(dx) > std::abs(dy))
    point.x = int16_t(anchor.x + (dx < 0 ? -side : side));
  else
    point.y = int16_t(anchor.y + (dy < 0 ? -side : side));
  return point;
}

double SliceStep() {
  // At least two slices are assumed, which also keeps a setting of 0 from dividing by zero. The
  // default of 16 gives steps of 22.5 degrees.
  const uint32_t slices = std::max<uint32_t>(gPaintSettings->getSlices(), 2);
  return 360.0 / double(slices);
}

double SnapAngle(double degrees) {
  const double step = SliceStep();
  // Adding half a step before the floor rounds to the nearest multiple. With steps of 22.5, 30
  // gives 22.5 and 35 gives 45. The floor, unlike truncation, also works for the negative angles
  // of atan2: -30 gives -22.5.
  return std::floor((degrees + step / 2) / step) * step;
}

// The point at the same distance from the anchor, at the nearest slice angle.
QdPoint SnapToSlice(QdPoint anchor, QdPoint point) {
  const double dx = point.x - anchor.x, dy = point.y - anchor.y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double angle = SnapAngle(std::atan2(dy, dx) * 180 / kPi) * kPi / 180;
  // Truncation brings each coordinate towards the anchor, so the result may lie slightly closer
  // than the pointer. With 16 slices, (10, 3) seen from (0, 0) is about 10.44 away at 16.7
  // degrees; it snaps to 22.5 degrees and becomes (9, 3).
  return {int16_t(anchor.x + int32_t(std::trunc(distance * std::cos(angle)))),
          int16_t(anchor.y + int32_t(std::trunc(distance * std::sin(angle))))};
}

// A cairo surface over the mask's A8 pixels, or null.
cairo_surface_t *MaskSurface(const QdPaintMask &mask) {
  // The surface borrows the mask's pixels, so it must be destroyed by the caller before the mask
  // is freed. A mask that was not allocated gives null, which makes the stamping and painting
  // steps do nothing.
  if (mask.raster.pixels == nullptr) return nullptr;
  cairo_surface_t *surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char *>(mask.raster.pixels), CAIRO_FORMAT_A8, int(mask.raster.width),
      int(mask.raster.height), int(mask.raster.stride));
  // Cairo reports failure through an error surface and not through null, and that surface has to
  // be destroyed as well.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

// A cairo surface over the working bitmap's premultiplied pixels.
cairo_surface_t *WorkingSurface(QdImageBitmap *bitmap) {
  // The caller destroys the surface, after a flush so that the bitmap's pixels hold what was
  // drawn. On failure Cairo hands back an error surface, on which later drawing has no effect.
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(bitmap->pixels),
                                             CAIRO_FORMAT_ARGB32, int(bitmap->width),
                                             int(bitmap->height), int(bitmap->stride));
}

// Without a screen the limit is 1, which makes curveStep refuse to add points.
uint32_t MaxPoints() {
  return gScreen != nullptr ? gScreen->getMaxPoints() : 1;
}

}  // namespace

bool QdPaintMaskPrepare(uint32_t width, uint32_t height, QdPaintMask *r_mask) {
  // Whatever the mask held is released first. If a later test fails, the mask is left empty, with
  // null pixels, and not half set up.
  QdPaintMaskFree(r_mask);
  // The width is capped before it is cast to int, and Cairo answers a negative stride for widths
  // it cannot handle. Rows are padded to Cairo's alignment, so the stride can exceed the width: 10
  // pixels take 12 bytes.
  const int stride =
      cairo_format_stride_for_width(CAIRO_FORMAT_A8, int(std::min<uint32_t>(width, INT32_MAX / 4)));
  if (stride <= 0 || width == 0 || height == 0) return false;
  void *pixels = nullptr;
  // The product is formed in 64 bits, so that a large stride times a large height is compared with
  // the limit before it is narrowed to size_t.
  const uint64_t size = uint64_t(stride) * height;
  if (size > SIZE_MAX / 2 || !QdMemoryAllocate(size_t(size), &pixels)) return false;
  // Zero means no coverage; stamps and the bucket fill add to it from there.
  memset(pixels, 0, size_t(size));
  r_mask->raster = {kQdGRasterFormatA8, width, height, uint32_t(stride), pixels};
  return true;
}

void QdPaintMaskFree(QdPaintMask *mask) {
  QdMemoryDeallocate(mask->raster.pixels);
  // The null pixels left here are what MaskSurface takes as the sign that there is no mask.
  mask->raster = {kQdGRasterFormatA8, 0, 0, 0, nullptr};
}

// ---- Begin, continue, end ----

void QdEditableImageRep::beginTool() {
  gPaintLastImage = QdObjectHandle(image);
  // Starting with both points equal makes the first step a line of zero length: the brush stamps
  // once and the pencil fills one pixel.
  previousPoint = currentPoint;
  const uint32_t tool = getTool();
  QdObject *active = gActivePaintImage.get();
  // One image at a time holds the active selection. Starting the select tool on another image
  // therefore finishes the tool on the first one, before this image's undo entry is added.
  if (tool == kQdPaintToolSelect && active != nullptr && active != image)
    static_cast<QdImage *>(active)->finishPaintTool();
  // Comes before the switch because several cases below change the working bitmap at once.
  addUndoEntry();
  QdRectangle area = {0, 0, 0, 0};
  switch (tool) {
    case kQdPaintToolBrush:
    case kQdPaintToolEraser:
    case kQdPaintToolSpray:
      // The mask has to exist before brushStep stamps into it. The result is not tested: without a
      // mask the stroke's painting steps find no surface and leave the picture alone.
      QdPaintMaskPrepare(workingBitmap->width, workingBitmap->height, &paintMask);
      area = brushStep(tool);
      state |= kQdEditableStateTracking;
      break;
    case kQdPaintToolBucket:
      // The whole fill is done on the press. No tracking bit is set here, so continueTool and
      // endTool have nothing to carry on. The whole picture is redrawn, as the fill may reach any
      // part of it.
      if (QdRectangleContainsPoint(location, currentPoint.x, currentPoint.y)) bucketFill();
      area = pictureBounds();
      break;
    case kQdPaintToolLine:
      beginShape();
      area = stepAndDraw(tool, true, false);
      break;
    case kQdPaintToolOval:
    case kQdPaintToolRectangle:
    case kQdPaintToolRegularPolygon:
    case kQdPaintToolRoundRect:
      beginShape();
      area = stepAndDraw(tool, false, false);
      break;
    case kQdPaintToolPencil:
      state |= kQdEditableStateTracking;
      area = pencilStep();
      break;
    case kQdPaintToolPolygon:
    case kQdPaintToolCurve:
      // The polygon needs a snapshot, since its current edge is a rubber band that is wiped at
      // each step. The curve's segments stay where they are drawn, so it takes none.
      if (tool == kQdPaintToolPolygon) {
        beginShape();
        area = stepAndDraw(tool, true, false);
      }
      QdPaintPointListFree(&gPaintPoints);
      {
        // The list's capacity is a 16-bit field, hence the ceiling of 65535; the floor of 1 leaves
        // room for the first point.
        const uint32_t capacity = std::min<uint32_t>(std::max<uint32_t>(MaxPoints(), 1), 65535);
        void *points = nullptr;
        // If the allocation fails the list keeps null points, which curveStep and finishCurve both
        // test for.
        if (QdMemoryAllocate(capacity * sizeof(QdPoint), &points)) {
          gPaintPoints.points = static_cast<QdPoint *>(points);
          gPaintPoints.capacity = uint16_t(capacity);
          // The list holds points in the coordinates of currentPoint, not relative to the picture;
          // finishCurve converts them. For a polygon beginShape has already snapped this first
          // vertex to the grid.
          gPaintPoints.points[0] = currentPoint;
          gPaintPoints.count = 1;
        }
      }
      state |= kQdEditableStateTracking;
      break;
    case kQdPaintToolSelect:
      beginSelect();
      break;
    default:
      break;
  }
  redrawPictureArea(area);
}

QdRectangle QdEditableImageRep::continueTool() {
  const uint32_t tool = getTool();
  // Tested ahead of the tracking bit, because a selection being dragged is moved whatever that bit
  // says. continueSelect makes the tracking test itself when it comes to marking out a new
  // selection.
  if ((state & kQdEditableStateDraggingSelection) != 0 || tool == kQdPaintToolSelect)
    return continueSelect();
  if (!isTracking()) return {0, 0, 0, 0};
  switch (tool) {
    case kQdPaintToolBrush:
    case kQdPaintToolEraser:
    case kQdPaintToolSpray:
      return brushStep(tool);
    case kQdPaintToolCurve:
      return curveStep();
    case kQdPaintToolLine:
    case kQdPaintToolPolygon:
      // The flag picks what Shift does: lines and polygon edges turn to the nearest slice angle,
      // while the shapes below are made square.
      return stepAndDraw(tool, true, false);
    case kQdPaintToolOval:
    case kQdPaintToolRectangle:
    case kQdPaintToolRegularPolygon:
    case kQdPaintToolRoundRect:
      return stepAndDraw(tool, false, false);
    case kQdPaintToolPencil:
      return pencilStep();
    default:
      return {0, 0, 0, 0};
  }
}

void QdEditableImageRep::endTool() {
  const uint32_t tool = getTool();
  if (tool == kQdPaintToolSelect || (state & kQdEditableStateDraggingSelection) != 0) {
    state &= ~kQdEditableStateTracking;
    endSelect();
    return;
  }
  // Ending a tool that is not tracking does nothing, so a second call neither draws nor frees
  // again.
  if (!isTracking()) return;
  state &= ~kQdEditableStateTracking;
  QdRectangle area = {0, 0, 0, 0};
  switch (tool) {
    case kQdPaintToolBrush:
    case kQdPaintToolEraser:
    case kQdPaintToolSpray:
      // The mask lives for one stroke, so coverage gathered in it does not carry over to the next.
      QdPaintMaskFree(&paintMask);
      break;
    case kQdPaintToolLine:
      // While erasing, the line stays as the last step left it. The snapshot is freed after this
      // call, since the step still restores from it.
      if (!gPaintErasing) area = stepAndDraw(tool, true, true);
      freeSnapshot();
      break;
    case kQdPaintToolOval:
    case kQdPaintToolRectangle:
    case kQdPaintToolRegularPolygon:
    case kQdPaintToolRoundRect:
      area = stepAndDraw(tool, false, true);
      freeSnapshot();
      break;
    case kQdPaintToolPolygon:
      // The rubber band from the last vertex goes; the whole outline is drawn below.
      restoreSnapshot(pictureBounds());
      freeSnapshot();
      QdPaintGrabPointer(image->findStack(), false);
      // Draws the edges through all stored vertices in one path, with the fill if there is one,
      // then frees the list and redraws the whole picture.
      finishCurve();
      break;
    case kQdPaintToolCurve:
      finishCurve();
      break;
    default:
      break;
  }
  redrawPictureArea(area);
}

// ---- Shapes ----

void QdEditableImageRep::beginShape() {
  state |= kQdEditableStateTracking;
  Snap(currentPoint);
  // The dirty rectangle starts as the one pixel under the pointer, in picture coordinates, so the
  // first step does not join in the bounds of an earlier shape.
  gPaintDirtyRect = {int16_t(currentPoint.x - location.x), int16_t(currentPoint.y - location.y), 1,
                     1};
  // The snapped point becomes the anchor that stepShape measures from; it stays put for the whole
  // drag.
  previousPoint = currentPoint;
  // During a scripted drag no new snapshot is taken here, so the steps restore from the one
  // already held, if there is one.
  if (!gPaintScriptDragging) replaceSnapshot();
}

void QdEditableImageRep::replaceSnapshot() {
  freeSnapshot();
  QdImageBitmapCopy(workingBitmap, &snapshotBitmap);
}

void QdEditableImageRep::freeSnapshot() {
  if (snapshotBitmap != nullptr) QdImageBitmapDestroy(snapshotBitmap);
  // Null tells restoreSnapshot that there is nothing to copy from, and makes a repeated free
  // harmless.
  snapshotBitmap = nullptr;
}

void QdEditableImageRep::restoreSnapshot(const QdRectangle &area) {
  if (snapshotBitmap == nullptr) return;
  // Callers pass areas widened by the line size, which may reach past the picture's edge. The clip
  // keeps the copy inside both bitmaps, which share the same coordinates.
  const QdRectangle clipped = QdRectangleIntersect(area, pictureBounds());
  if (clipped.width == 0 || clipped.height == 0) return;
  QdImageBitmapCopyArea(snapshotBitmap, workingBitmap, clipped.x, clipped.y, clipped.x, clipped.y,
                        clipped.width, clipped.height);
}

QdRectangle QdEditableImageRep::stepShape(bool angle_snapping) {
  const uint32_t tool = getTool();
  Snap(currentPoint);
  QdPoint anchor = previousPoint;
  QdPoint point = currentPoint;
  // The regular polygon is left out because drawShape applies Shift to it in its own way, by
  // snapping the angle of its first vertex.
  if (Shift() && tool != kQdPaintToolRegularPolygon)
    point = angle_snapping ? SnapToSlice(anchor, point) : Square(anchor, point);
  const bool centring =
      gCentered && tool != kQdPaintToolPolygon && tool != kQdPaintToolRegularPolygon;
  // The anchor is mirrored through its own position, so the original press stays in the middle:
  // anchor (50, 50) and point (60, 55) give the corners (40, 45) and (60, 55). The change is made
  // to a local copy; previousPoint must keep the centre for the next step.
  if (centring) anchor = {int16_t(2 * anchor.x - point.x), int16_t(2 * anchor.y - point.y)};
  shapeAnchor = {int16_t(anchor.x - location.x), int16_t(anchor.y - location.y)};
  shapePoint = {int16_t(point.x - location.x), int16_t(point.y - location.y)};
  const QdRectangle old = gPaintDirtyRect;
  if (tool == kQdPaintToolRegularPolygon) {
    // The polygon's own bounds are known only once its vertices are; drawShape restores.
    return {0, 0, 0, 0};
  }
  gPaintDirtyRect = QdRectangleFromPoints(shapeAnchor.x, shapeAnchor.y, shapePoint.x, shapePoint.y);
  // The old bounds are joined in so that a shrinking shape leaves no trace of its larger self. The
  // margin covers the part of the outline outside the bounds: a line size of 5 adds 3 pixels on
  // each side.
  QdRectangle area =
      Grow(QdRectangleUnion(old, gPaintDirtyRect), int32_t(gPaintSettings->getLineSize() / 2 + 1));
  area.width = uint16_t(area.width + 1), area.height = uint16_t(area.height + 1);
  restoreSnapshot(area);
  return area;
}

// The snapshot is restored under the shape before the shape is drawn again.
QdRectangle QdEditableImageRep::stepAndDraw(uint32_t tool, bool angle_snapping, bool final_step) {
  // Kept as a statement of its own so that the restore comes before the drawing. For a regular
  // polygon the restored area is empty and the one from drawShape is used.
  const QdRectangle restored = stepShape(angle_snapping);
  return UnionOrFirst(restored, drawShape(tool, final_step));
}

QdRectangle QdEditableImageRep::drawShape(uint32_t tool, bool) {
  WorkingContext context(workingBitmap);
  QdGContextRef ctx = context.get();
  if (ctx == nullptr) return {0, 0, 0, 0};
  const bool filled = gPaintSettings->getFilled();
  const bool outlined = gPaintSettings->getLineSize() != 0;
  const QdRectangle r = gPaintDirtyRect;
  switch (tool) {
    case kQdPaintToolLine:
    case kQdPaintToolPolygon:
      // Lines skip the test of outlined, so a line size of 0 still draws them one pixel wide.
      StrokePath(ctx, [&] {
        QdGContextBeginPath(ctx);
        QdGContextMoveTo(ctx, Centre(shapeAnchor.x, shapeAnchor.y));
        QdGContextLineTo(ctx, Centre(shapePoint.x, shapePoint.y));
      });
      return {0, 0, 0, 0};
    case kQdPaintToolRectangle:
    case kQdPaintToolRoundRect: {
      const float radius =
          tool == kQdPaintToolRoundRect ? float(gPaintSettings->getRoundRadius()) : 0;
      // Fill and outline are two calls because their boxes differ. With x 10 and width 5 the fill
      // spans 10 to 15, while the outline runs from 10.5 to 14.5, so a stroke one wide covers the
      // outermost pixels of the fill.
      FillAndStroke(ctx, filled, false, [&] {
        QdGContextBeginPath(ctx);
        const QdGRectangle box = {{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
        if (radius > 0)
          QdGContextAddRoundedRectangle(ctx, box, {radius, radius});
        else
          QdGContextAddRectangle(ctx, box);
      });
      FillAndStroke(ctx, false, outlined, [&] {
        QdGContextBeginPath(ctx);
        const QdGRectangle box = {{float(r.x) + 0.5f, float(r.y) + 0.5f},
                                  {float(r.width) - 1, float(r.height) - 1}};
        if (radius > 0)
          QdGContextAddRoundedRectangle(ctx, box, {radius, radius});
        else
          QdGContextAddRectangle(ctx, box);
      });
      return {0, 0, 0, 0};
    }
    case kQdPaintToolOval: {
      const uint32_t arc = gPaintSettings->getArcAngle(), start = gPaintSettings->getStartAngle();
      // The settings' angles run in the opposite direction to the ones passed on, so the range is
      // mirrored: a start of 90 with an arc of 90 becomes 180 to 270.
      const float from = float(360.0 - double(start) - double(arc)),
                  to = float(360.0 - double(start));
      // A full turn, or a multiple of one, is drawn as a plain ellipse; other arcs, 0 among them,
      // go through the sector path.
      const bool whole = arc != 0 && arc % 360 == 0;
      auto build = [&](float inset) {
        QdGContextBeginPath(ctx);
        const QdGPoint centre = {float(r.x) + float(r.width) / 2, float(r.y) + float(r.height) / 2};
        // The radii stop at 0, since the outline's inset of half a pixel would turn them negative
        // for an empty rectangle.
        const QdGSize radii = {std::max(0.0f, float(r.width) / 2 - inset),
                               std::max(0.0f, float(r.height) / 2 - inset)};
        if (whole)
          QdGContextAddArc(ctx, centre, radii, 0, from, to);
        else
          QdGContextAddSector(ctx, centre, radii, 0, from, to);
      };
      FillAndStroke(ctx, filled, false, [&] { build(0); });
      FillAndStroke(ctx, false, outlined, [&] { build(0.5f); });
      return {0, 0, 0, 0};
    }
    case kQdPaintToolRegularPolygon: {
      const QdPoint centre = shapeAnchor, point = shapePoint;
      const double dx = point.x - centre.x, dy = point.y - centre.y;
      const double radius = std::sqrt(dx * dx + dy * dy);
      double start = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx) * 180 / kPi;
      // The upper bound matches the size of the vertex array, and fewer than three sides would
      // enclose nothing.
      const uint32_t sides = std::clamp<uint32_t>(gPaintSettings->getPolySides(), 3, 64);
      QdGPoint vertices[64];
      // Without Shift the first vertex is the pointer's own position, untouched by the truncation
      // that the computed vertices go through.
      QdPoint first = point;
      if (Shift()) {
        // The start angle has to be snapped before the loop, because the other vertices are
        // counted from it.
        start = SnapAngle(start);
        first = {int16_t(centre.x + int32_t(std::trunc(radius * std::cos(start * kPi / 180)))),
                 int16_t(centre.y + int32_t(std::trunc(radius * std::sin(start * kPi / 180))))};
      }
      int32_t left = first.x, right = first.x, top = first.y, bottom = first.y;
      vertices[0] = Centre(first.x, first.y);
      for (uint32_t i = 1; i < sides; ++i) {
        // With four sides, a start of 0, a radius of 10 and the centre at (0, 0), the angles 90,
        // 180 and 270 give (0, 10), (-10, 0) and (0, -10) after the first vertex at (10, 0).
        const double angle = (start + double(i) * 360.0 / double(sides)) * kPi / 180;
        const int32_t x = centre.x + int32_t(std::trunc(radius * std::cos(angle)));
        const int32_t y = centre.y + int32_t(std::trunc(radius * std::sin(angle)));
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        vertices[i] = Centre(x, y);
      }
      const QdRectangle old = gPaintDirtyRect;
      gPaintDirtyRect = QdRectangleFromPoints(left, top, right, bottom);
      const QdRectangle area = Grow(QdRectangleUnion(old, gPaintDirtyRect),
                                    int32_t(gPaintSettings->getLineSize() / 2 + 1));
      // The restore that stepShape left out. It needs the new bounds, so it follows the vertices,
      // and it has to come before the drawing, which it would otherwise wipe out.
      restoreSnapshot(area);
      FillAndStroke(ctx, filled, outlined, [&] {
        QdGContextBeginPath(ctx);
        QdGContextAddPolygon(ctx, vertices, sides);
      });
      return area;
    }
    default:
      return {0, 0, 0, 0};
  }
}

// ---- Pencil, curve, brush ----

QdRectangle QdEditableImageRep::pencilStep() {
  // The pencil works from the pen colour alone: patterns, line size, dashes and the Option key
  // have no effect on it.
  const int32_t x0 = previousPoint.x - location.x, y0 = previousPoint.y - location.y;
  const int32_t x1 = currentPoint.x - location.x, y1 = currentPoint.y - location.y;
  {
    WorkingContext context(workingBitmap);
    QdGContextRef ctx = context.get();
    if (ctx != nullptr) {
      QdGContextSave(ctx);
      if (gPaintErasing) {
        QdGContextSetBlendMode(ctx, kQdGBlendModeClear);
        QdGContextSetStrokeRGBAColor(ctx, 0, 0, 0, 1);
        QdGContextSetFillRGBAColor(ctx, 0, 0, 0, 1);
      } else {
        const QdColor pen = gPaintSettings->getPenColor();
        QdGContextSetStrokeRGBAColor(ctx, Component(pen.red), Component(pen.green),
                                     Component(pen.blue), 1);
        QdGContextSetFillRGBAColor(ctx, Component(pen.red), Component(pen.green),
                                   Component(pen.blue), 1);
      }
      // The context's default stroke settings, with the width spelled out: a width left at 0
      // draws a hairline that ignores the blend mode.
      QdGContextSetStrokeWidth(ctx, 1);
      QdGContextSetStrokeCapStyle(ctx, kQdGCapStyleSquare);
      QdGContextBeginPath(ctx);
      // A press without movement fills one whole pixel, since the path would otherwise be a line
      // of no length.
      if (x0 == x1 && y0 == y1) {
        QdGContextAddRectangle(ctx, {{float(x0), float(y0)}, {1, 1}});
        QdGContextFill(ctx);
      } else {
        QdGContextMoveTo(ctx, Centre(x0, y0));
        QdGContextLineTo(ctx, Centre(x1, y1));
        QdGContextStroke(ctx);
      }
      QdGContextRestore(ctx);
    }
  }
  // The next step starts where this one ended, which keeps the drawn line unbroken.
  previousPoint = currentPoint;
  return QdRectangleFromPoints(x0, y0, x1, y1);
}

QdRectangle QdEditableImageRep::curveStep() {
  // Once the limit is reached, further points are neither stored nor drawn. With a maximum of 100
  // the list stops at 99 points. A list that was not allocated ends here too.
  if (gPaintPoints.points == nullptr || gPaintPoints.count == 0 ||
      gPaintPoints.count >= MaxPoints() - 1 || gPaintPoints.count >= gPaintPoints.capacity)
    return {0, 0, 0, 0};
  const QdPoint last = gPaintPoints.points[gPaintPoints.count - 1];
  gPaintPoints.points[gPaintPoints.count++] = currentPoint;
  const int32_t x0 = last.x - location.x, y0 = last.y - location.y;
  const int32_t x1 = currentPoint.x - location.x, y1 = currentPoint.y - location.y;
  {
    WorkingContext context(workingBitmap);
    QdGContextRef ctx = context.get();
    if (ctx != nullptr) {
      // The segment is drawn directly over the picture with nothing to restore it from;
      // finishCurve later strokes the whole list on top as one path.
      StrokePath(ctx, [&] {
        QdGContextBeginPath(ctx);
        QdGContextMoveTo(ctx, Centre(x0, y0));
        QdGContextLineTo(ctx, Centre(x1, y1));
      });
    }
  }
  return Grow(QdRectangleFromPoints(x0, y0, x1, y1),
              int32_t(gPaintSettings->getLineSize() / 2 + 1));
}

void QdEditableImageRep::finishCurve() {
  if (gPaintPoints.points != nullptr && gPaintPoints.count != 0) {
    // Converts the stored points in place to picture coordinates. This can be done once only,
    // which holds because the list is freed at the end of this method.
    QdPointsOffset(gPaintPoints.points, gPaintPoints.count, -location.x, -location.y);
    WorkingContext context(workingBitmap);
    QdGContextRef ctx = context.get();
    if (ctx != nullptr) {
      const uint32_t count = gPaintPoints.count;
      auto build = [&](bool close) {
        QdGContextBeginPath(ctx);
        QdGContextMoveTo(ctx, Centre(gPaintPoints.points[0].x, gPaintPoints.points[0].y));
        for (uint32_t i = 1; i < count; ++i)
          QdGContextLineTo(ctx, Centre(gPaintPoints.points[i].x, gPaintPoints.points[i].y));
        if (close) QdGContextCloseSubpath(ctx);
      };
      // An area needs at least three points. The outline is closed just when the shape is filled,
      // so an unfilled curve or polygon keeps its ends open.
      const bool fill = gPaintSettings->getFilled() && count > 2;
      if (fill) FillPath(ctx, [&] { build(true); });
      StrokePath(ctx, [&] { build(fill); });
    }
  }
  QdPaintPointListFree(&gPaintPoints);
  // The list may span any part of the picture, so all of it is redrawn. By now the context's scope
  // has ended and the transparency flags have been rescanned.
  redrawPicture();
}

namespace {

// Draws a shape's image into the A8 mask, its alpha accumulating; one Cairo context serves all
// the stamps of a step.
class MaskStamper {
 public:
  MaskStamper(const QdPaintMask &mask, QdGImageRef shape)
      : mask_(MaskSurface(mask)),
        source_(QdGImageGetSurface(shape)),
        width_(double(QdGImageGetWidth(shape))),
        height_(double(QdGImageGetHeight(shape))) {
    // Without a mask or an image surface cr_ stays null and stamp does nothing. The image's
    // surface is borrowed and not destroyed here, so the shape must outlive the stamper.
    if (mask_ != nullptr && source_ != nullptr) cr_ = cairo_create(mask_);
  }
  ~MaskStamper() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (mask_ != nullptr) {
      // The flush makes the stamped coverage visible in the mask's raw pixels, so the stamper has
      // to be gone before the mask is painted through.
      cairo_surface_flush(mask_);
      cairo_surface_destroy(mask_);
    }
  }
  // The image's top-left at (left, top).
  void stamp(int32_t left, int32_t top) {
    if (cr_ == nullptr) return;
    // The source is placed at the same spot as the rectangle, so the image's first pixel lands on
    // its corner. Cairo's default operator adds coverage to what is there: two stamps of half
    // alpha give three quarters.
    cairo_set_source_surface(cr_, source_, double(left), double(top));
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr_, double(left), double(top), width_, height_);
    cairo_fill(cr_);
  }

 private:
  cairo_surface_t *mask_;
  cairo_surface_t *source_;
  cairo_t *cr_ = nullptr;
  double width_, height_;
};

}  // namespace

void QdEditableImageRep::stampShape(int32_t x, int32_t y, QdGImageRef shape, int32_t hot_x,
                                    int32_t hot_y) {
  MaskStamper stamper(paintMask, shape);
  // The hot spot counts from 1, so a hot spot of 1 puts the image's left edge at x itself, and
  // with x 20 a hot spot of 5 puts it at 16.
  stamper.stamp(x + 1 - hot_x, y + 1 - hot_y);
}

// The whole mask is painted at every step, as it has grown so far. The transparency flags are
// kept as a safe summary rather than rescanned (painting can only add partial alpha where
// there was transparency); every lock of the picture rescans them.
void QdEditableImageRep::paintThroughMask(const QdRectangle &) {
  cairo_surface_t *mask = MaskSurface(paintMask);
  if (mask == nullptr) return;
  cairo_surface_t *target = WorkingSurface(workingBitmap);
  cairo_t *cr = cairo_create(target);
  const Paint paint = FillPaint();
  QdGImageRef pattern_image = nullptr;
  QdGAffineTransform transform = {1, 0, 0, 1, 0, 0};
  // The working bitmap is drawn in its own pixels: its device transform is the identity.
  if (paint.pattern != nullptr &&
      QdPatternLockForContextTransform(paint.pattern, QdGAffineTransformMakeIdentity(),
                                       pattern_image, transform)) {
    cairo_pattern_t *tile = cairo_pattern_create_for_surface(QdGImageGetSurface(pattern_image));
    cairo_pattern_set_extend(tile, CAIRO_EXTEND_REPEAT);
    // A Cairo pattern matrix leads from the drawing to the pattern, the reverse of the transform
    // given by the lock, hence the inversion. If it cannot be inverted the tile keeps Cairo's
    // identity matrix.
    cairo_matrix_t matrix = {transform.a, transform.b,  transform.c,
                             transform.d, transform.tx, transform.ty};
    if (cairo_matrix_invert(&matrix) == CAIRO_STATUS_SUCCESS)
      cairo_pattern_set_matrix(tile, &matrix);
    cairo_set_source(cr, tile);
    // The context holds its own reference to the tile, so this one can be dropped before the
    // painting.
    cairo_pattern_destroy(tile);
  } else {
    cairo_set_source_rgb(cr, Component(paint.color.red), Component(paint.color.green),
                         Component(paint.color.blue));
  }
  // The mask was prepared at the bitmap's size, so the two line up without an offset.
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  // The pattern's image is unlocked after the context and the target are gone, as the tile draws
  // from its surface until then.
  if (pattern_image != nullptr) QdPatternUnlock(paint.pattern, pattern_image);
  cairo_surface_destroy(mask);
  if (workingBitmap->hasTransparency) workingBitmap->hasPartialAlpha = 1;
}

void QdEditableImageRep::eraseThroughMask(const QdRectangle &) {
  cairo_surface_t *mask = MaskSurface(paintMask);
  if (mask == nullptr) return;
  cairo_surface_t *target = WorkingSurface(workingBitmap);
  cairo_t *cr = cairo_create(target);
  // Clearing through a mask takes away pixels in proportion to its coverage: full coverage leaves
  // them transparent, half leaves half. The source colour set below does not affect the result.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  cairo_surface_destroy(mask);
  // Both flags are set without a scan, since erasing can leave fully as well as partly transparent
  // pixels.
  workingBitmap->hasTransparency = workingBitmap->hasPartialAlpha = 1;
}

QdRectangle QdEditableImageRep::brushStep(uint32_t tool) {
  const QdPaintToolShape *shape = QdPaintToolGetShape(tool);
  if (shape == nullptr || shape->image == nullptr) {
    // The point moves on even when there is nothing to stamp, so a later step does not draw a line
    // from a stale position.
    previousPoint = currentPoint;
    return {0, 0, 0, 0};
  }
  const int32_t x0 = previousPoint.x - location.x, y0 = previousPoint.y - location.y;
  const int32_t x1 = currentPoint.x - location.x, y1 = currentPoint.y - location.y;
  if (tool == kQdPaintToolSpray) {
    // The spray stamps once per step, at the new point, so a fast drag leaves separate spots where
    // the brush would draw a joined line.
    stampShape(x1, y1, shape->image, shape->hotX, shape->hotY);
  } else {
    MaskStamper stamper(paintMask, shape->image);
    // Bresenham from the left end point, every step of the longer axis stamping once.
    const bool from_first = x0 < x1 || (x0 == x1 && y0 <= y1);
    const int32_t sx = from_first ? x0 : x1, sy = from_first ? y0 : y1;
    const int32_t ex = from_first ? x1 : x0, ey = from_first ? y1 : y0;
    const int32_t dx = ex - sx, dy = std::abs(ey - sy), step_y = ey >= sy ? 1 : -1;
    const int32_t longer = std::max(dx, dy), shorter = std::min(dx, dy);
    int32_t x = sx, y = sy, decision = 2 * shorter - longer;
    // Both ends are included, so a step without movement stamps once. From (0, 0) to (4, 2) the
    // decision starts at 0 and the stamps fall at (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2).
    for (int32_t i = 0; i <= longer; ++i) {
      stamper.stamp(x + 1 - shape->hotX, y + 1 - shape->hotY);
      if (decision > 0) {
        if (dx >= dy)
          y += step_y;
        else
          ++x;
        decision += 2 * shorter - 2 * longer;
      } else {
        decision += 2 * shorter;
      }
      if (dx >= dy)
        ++x;
      else
        y += step_y;
    }
  }
  const QdRectangle line = QdRectangleFromPoints(x0, y0, x1, y1);
  const int32_t sw = int32_t(QdGImageGetWidth(shape->image)),
                sh = int32_t(QdGImageGetHeight(shape->image));
  // The bounds of the line are shifted by the hot spot and widened by the stamp's size, to cover
  // the stamps at both ends; the picture's edge then cuts them.
  QdRectangle area = {int16_t(line.x + 1 - shape->hotX), int16_t(line.y + 1 - shape->hotY),
                      uint16_t(line.width + sw), uint16_t(line.height + sh)};
  area = QdRectangleIntersect(area, pictureBounds());
  // The eraser tool erases whether or not gPaintErasing is set; that flag turns the brush and the
  // spray into erasers as well.
  if (tool == kQdPaintToolEraser || gPaintErasing)
    eraseThroughMask(area);
  else
    paintThroughMask(area);
  previousPoint = currentPoint;
  return area;
}

// ---- Bucket ----

void QdEditableImageRep::bucketFill() {
  QdCursorSetBusy();
  const int32_t x = currentPoint.x - location.x, y = currentPoint.y - location.y;
  // The signs are tested before the casts, which would turn a negative position into a huge one.
  // The mask comes last in the condition, so it is allocated just for points inside the bitmap.
  if (x >= 0 && y >= 0 && uint32_t(x) < workingBitmap->width &&
      uint32_t(y) < workingBitmap->height &&
      QdPaintMaskPrepare(workingBitmap->width, workingBitmap->height, &paintMask)) {
    const uint32_t seed = QdImageBitmapGetPixel(workingBitmap, uint32_t(x), uint32_t(y));
    // The fill marks its region in the mask and the paint goes on through it, so the bucket shares
    // its patterns and erasing with the brush.
    if (QdImageBitmapBucketFill(workingBitmap, seed, &paintMask.raster, x, y)) {
      if (gPaintErasing)
        eraseThroughMask(pictureBounds());
      else
        paintThroughMask(pictureBounds());
    }
    QdPaintMaskFree(&paintMask);
  }
  QdCursorClearBusy();
}

// ---- Select ----

void QdEditableImageRep::beginSelect() {
  if (hasSelection()) {
    Snap(currentPoint);
    const QdPoint at = {int16_t(currentPoint.x - location.x), int16_t(currentPoint.y - location.y)};
    // The selection is kept in picture coordinates, so the snapped point is converted before the
    // test. A press inside it starts a drag and leaves the selection as it is.
    if (QdRectangleContainsPoint(selection, at.x, at.y)) {
      previousPoint = currentPoint;
      startSelectionDrag();
      return;
    }
    // Copied before endSelection runs, so that the test below sees the value from before the call.
    const uint32_t previous = gPaintPreviousTool;
    endSelection();
    // A press outside the selection drops it and goes back to the earlier tool without starting a
    // new selection. With no earlier tool, control runs on and marks a new one from this point.
    if (previous != 0) {
      gEngineSettings.tool = previous;
      if (gScreen != nullptr) gScreen->updateCursors();
      return;
    }
  }
  Snap(currentPoint);
  previousPoint = currentPoint;
  const QdRectangle one = {int16_t(currentPoint.x - location.x),
                           int16_t(currentPoint.y - location.y), 1, 1};
  const QdRectangle bounds = pictureBounds();
  // Begins as a single pixel held inside the picture; continueSelect stretches it from
  // previousPoint.
  selection = QdRectangleConstrain(one, 0, 0, bounds.width, bounds.height);
  state |= kQdEditableStateHasSelection | kQdEditableStateTracking;
  // This handle is how beginTool finds the image whose selection must be finished when the select
  // tool starts on another one.
  gActivePaintImage = QdObjectHandle(image);
  image->state |= kQdImageStatePaintSelection;
  if (gScreen != nullptr) gScreen->addPendingMessage(image, gNameInternal, gMoveSpeed);
}

QdRectangle QdEditableImageRep::continueSelect() {
  Snap(currentPoint);
  const QdRectangle old = selection;
  const QdRectangle bounds = pictureBounds();
  if ((state & kQdEditableStateDraggingSelection) != 0) {
    const int32_t dx = currentPoint.x - previousPoint.x, dy = currentPoint.y - previousPoint.y;
    const QdRectangle moved = QdRectangleOffset(selection, dx, dy);
    selection = QdRectangleConstrain(moved, 0, 0, bounds.width, bounds.height);
    // The reference point advances by the distance the selection really moved, not by the
    // pointer's. With the selection at x 2, a move from 50 to 40 is stopped at the edge after 2
    // pixels and the point becomes 48, so the selection stays at the edge until the pointer is
    // back past 48.
    previousPoint.x = int16_t(previousPoint.x + (selection.x - old.x));
    previousPoint.y = int16_t(previousPoint.y + (selection.y - old.y));
    return QdRectangleUnion(old, selection);
  }
  if (!isTracking()) return {0, 0, 0, 0};
  QdPoint anchor = previousPoint, point = currentPoint;
  // Squaring comes before the mirroring, so that a selection drawn with both Shift and centring is
  // square as well.
  if (Shift()) point = Square(anchor, point);
  if (gCentered) anchor = {int16_t(2 * anchor.x - point.x), int16_t(2 * anchor.y - point.y)};
  const QdRectangle marked = QdRectangleFromPoints(anchor.x - location.x, anchor.y - location.y,
                                                   point.x - location.x, point.y - location.y);
  // A rectangle marked wholly outside the picture leaves an empty selection, which is why the area
  // below is joined with UnionOrFirst.
  selection = QdRectangleIntersect(marked, bounds);
  return UnionOrFirst(old, selection);
}

void QdEditableImageRep::endSelect() {
  // The end of a drag keeps the selection where it was dropped; the size test below is for one
  // that has just been marked.
  if ((state & kQdEditableStateDraggingSelection) != 0) {
    state &= ~kQdEditableStateDraggingSelection;
    return;
  }
  // A selection under 3 pixels in either direction is dropped, so a plain click, which leaves one
  // pixel selected, selects nothing.
  if (hasSelection() && (selection.width < 3 || selection.height < 3)) endSelection();
}
