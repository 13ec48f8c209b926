// The overlap test behind the intersect function: the objects' rectangles in their windows,
// then their pixels. An object known only by its drawing is drawn into a mask over the
// overlap, opened for the time when it is closed; two masks meet where both alphas reach the
// threshold.
#include <vector>

#include "engine/stack/card_render.h"
#include "engine/stack/object_drawing.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view_geometry.h"

namespace {

QdRectangle Map(QdStack *stack, const QdRectangle &rect, bool device) {
  if (stack == nullptr) return rect;
  return QdRectangleTransform(rect, device ? stack->getDeviceTransform()
                                           : stack->getViewTransform());
}

// The part of the shape that can hold pixels, in card coordinates.
QdRectangle ShapeBounds(const QdObjectShape &shape) {
  switch (shape.kind) {
    case 1: return QdRectangleIntersect(shape.bounds, shape.covered);
    case 2: {
      const float scale = shape.scale != 0 ? shape.scale : 1;
      const QdRectangle mask{shape.maskX, shape.maskY, uint16_t(shape.mask.width / scale),
                             uint16_t(shape.mask.height / scale)};
      return QdRectangleIntersect(shape.bounds, mask);
    }
    default: return shape.bounds;
  }
}

// The object's alpha over the area (device pixels), one byte a pixel, row by row.
std::vector<uint8_t> RenderMask(QdObject *object, QdStack *stack, const QdObjectShape &shape,
                                const QdRectangle &area) {
  const size_t count = size_t(area.width) * area.height;
  std::vector<uint8_t> alpha(count, 0);
  if (shape.kind == 2) {
    // Each device pixel takes the mask sample at or below its card position.
    const float scale = shape.scale != 0 ? shape.scale : 1;
    const QdGAffineTransform to_card =
        stack != nullptr ? QdGAffineTransformInvert(stack->getDeviceTransform())
                         : QdGAffineTransformMakeIdentity();
    for (uint32_t y = 0; y < area.height; ++y)
      for (uint32_t x = 0; x < area.width; ++x) {
        const QdGPoint p = QdGPointApplyAffineTransform(
            QdGPoint{float(area.x + int32_t(x)), float(area.y + int32_t(y))}, to_card);
        const int32_t mx = int32_t((p.x - shape.maskX) * scale);
        const int32_t my = int32_t((p.y - shape.maskY) * scale);
        if (mx < 0 || my < 0 || uint32_t(mx) >= shape.mask.width ||
            uint32_t(my) >= shape.mask.height)
          continue;
        const uint32_t *row = reinterpret_cast<const uint32_t *>(
            static_cast<const uint8_t *>(shape.mask.pixels) + size_t(my) * shape.mask.stride);
        alpha[size_t(y) * area.width + x] = uint8_t(row[mx] >> 24);
      }
    return alpha;
  }
  QdControl *control = object->asControl();
  if (control == nullptr) return alpha;
  std::vector<uint32_t> pixels(count, 0);
  QdGContextRef gcontext = nullptr;
  if (!QdGContextCreateWithPixels(area.width, area.height, area.width * 4, pixels.data(), true,
                                  &gcontext))
    return alpha;
  QdGContextTranslateCTM(gcontext, float(-area.x), float(-area.y));
  if (stack != nullptr) QdGContextConcatCTM(gcontext, stack->getDeviceTransform());
  // A closed control is opened for the drawing and closed again.
  const bool opened = control->getOpenCount() == 0;
  if (opened) control->open();
  {
    QdGraphicsContext context(gcontext);
    context.setFunction(3);
    context.setOpacity(255);
    control->draw(&context, control->rect, false, false);
  }
  if (opened) control->close();
  QdGContextRelease(gcontext);
  for (size_t i = 0; i < count; ++i) alpha[i] = uint8_t(pixels[i] >> 24);
  return alpha;
}

}  // namespace

bool QdObjectsIntersect(QdObject *a, QdObject *b, uint32_t threshold) {
  QdStack *stack_a = QdObjectFindStack(a), *stack_b = QdObjectFindStack(b);
  const QdOverlapAnswer by_bounds = QdObjectsOverlapByBounds(
      Map(stack_a, a->rect, false), Map(stack_b, b->rect, false), threshold);
  if (by_bounds != kQdOverlapByPixels) return by_bounds == kQdOverlapYes;

  QdObjectShape shape_a, shape_b;
  a->getShape(shape_a);
  b->getShape(shape_b);
  const QdRectangle area = QdRectangleIntersect(Map(stack_a, ShapeBounds(shape_a), true),
                                                Map(stack_b, ShapeBounds(shape_b), true));
  bool meet = false;
  if (area.width == 0 || area.height == 0) {
    meet = false;
  } else if (shape_a.kind == 1 && shape_b.kind == 1) {
    meet = true;
  } else if (shape_a.kind == 1 || shape_b.kind == 1) {
    // The covered rectangle takes the whole overlap: any pixel of the other above the
    // threshold meets it.
    const bool first_covers = shape_a.kind == 1;
    const std::vector<uint8_t> mask =
        first_covers ? RenderMask(b, stack_b, shape_b, area) : RenderMask(a, stack_a, shape_a, area);
    for (uint8_t alpha : mask)
      if (alpha > threshold) {
        meet = true;
        break;
      }
  } else {
    const std::vector<uint8_t> mask_a = RenderMask(a, stack_a, shape_a, area);
    const std::vector<uint8_t> mask_b = RenderMask(b, stack_b, shape_b, area);
    for (size_t i = 0; i < mask_a.size() && !meet; ++i)
      meet = mask_a[i] >= threshold && mask_b[i] >= threshold;
  }
  a->releaseShape(shape_a);
  b->releaseShape(shape_b);
  return meet;
}
