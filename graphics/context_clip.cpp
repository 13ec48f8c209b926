// Clips of the context: rectangles, paths and regions intersected with (or replacing) the clip
// of the top layer's Cairo state, which save and restore keep; and the clip bounds in device
// pixels and in user space.
#include <math.h>

#include "graphics/affine_transform.h"
#include "graphics/context_record.h"

namespace {

cairo_t *PrepareClip(QdGContextRef ctx, bool antialias) {
  cairo_t *cairo = ctx->layer->cairo;
  QdGContextLayerForgetSettings(ctx->layer);
  QdGContextLayerNoteClip(ctx->layer);
  cairo_new_path(cairo);
  cairo_set_antialias(cairo, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
  return cairo;
}

// Whether the rectangle, in device pixels as Cairo would take its corners, holds every pixel
// of the layer's surface.
bool CoversSurface(const QdGContextLayer *layer, QdGRectangle rect,
                   const QdGAffineTransform &device) {
  if (device.b != 0 || device.c != 0) return false;
  double x0, y0, x1, y1;
  QdGFedPoint(rect.origin, device, &x0, &y0);
  QdGFedPoint({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, device, &x1,
              &y1);
  if (!isfinite(x0) || !isfinite(y0) || !isfinite(x1) || !isfinite(y1)) return false;
  double offset_x, offset_y;
  cairo_surface_get_device_offset(layer->surface, &offset_x, &offset_y);
  return fmin(x0, x1) + offset_x <= 0 && fmin(y0, y1) + offset_y <= 0 &&
         fmax(x0, x1) + offset_x >= cairo_image_surface_get_width(layer->surface) &&
         fmax(y0, y1) + offset_y >= cairo_image_surface_get_height(layer->surface);
}

void ClipToUserRect(QdGContextRef ctx, QdGRectangle rect, bool replace) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGContextLayer *layer = ctx->layer;
  // On the base layer, where no clip is inherited, a rectangle over every pixel narrows
  // nothing: the clip stays as it is, or, replaced, is no clip at all.
  if (layer->below == nullptr &&
      CoversSurface(layer, rect, QdGContextStateDeviceTransform(ctx->state))) {
    if (replace && layer->clipDepth >= 0) {
      QdGContextLayerSaveCairo(layer);
      cairo_reset_clip(layer->cairo);
    }
    return;
  }
  cairo_t *cairo = PrepareClip(ctx, ctx->state->antialias);
  if (replace) cairo_reset_clip(cairo);
  // A rectangle needs no path of its own: its corners go to Cairo as the path's would.
  QdGFeedRectangle(cairo, rect, QdGContextStateDeviceTransform(ctx->state));
  cairo_clip(cairo);
  QdGContextCheckCairo(ctx);
}

bool AddRegionRect(void *context, const QdGIntegerRectangle &rect) {
  cairo_rectangle(static_cast<cairo_t *>(context), rect.x, rect.y, rect.width, rect.height);
  return true;
}

void ClipToDeviceRegion(QdGContextRef ctx, QdGRegionRef region, bool replace) {
  cairo_t *cairo = PrepareClip(ctx, false);
  if (replace) cairo_reset_clip(cairo);
  // Cairo's coordinates stop short of 2^23; a region is clipped to that range first.
  QdGRegionRef bounded;
  if (!QdGRegionCopy(region, &bounded)) {
    ctx->isValid = false;
    return;
  }
  QdGRegionIntersectRect(bounded, {-4194304, -4194304, 8388608, 8388608});
  QdGRegionIterate(bounded, AddRegionRect, cairo);
  QdGRegionDestroy(bounded);
  cairo_clip(cairo);
  QdGContextCheckCairo(ctx);
}

}  // namespace

void QdGContextClipToRect(QdGContextRef ctx, QdGRectangle rect) {
  ClipToUserRect(ctx, rect, false);
}

void QdGContextSetClipToRect(QdGContextRef ctx, QdGRectangle rect) {
  ClipToUserRect(ctx, rect, true);
}

void QdGContextClipToPath(QdGContextRef ctx, QdGPathRef path) {
  if (!QdGContextIsUsable(ctx) || !QdGPathIsValid(path)) return;
  cairo_t *cairo = PrepareClip(ctx, ctx->state->antialias);
  QdGFeedPath(cairo, path, QdGContextStateDeviceTransform(ctx->state));
  cairo_clip(cairo);
  QdGContextCheckCairo(ctx);
}

void QdGContextClipToRegion(QdGContextRef ctx, QdGRegionRef region) {
  if (!QdGContextIsUsable(ctx) || region == nullptr) return;
  QdGAffineTransform device = QdGContextStateDeviceTransform(ctx->state);
  if (QdGAffineTransformIsIdentity(device)) {
    ClipToDeviceRegion(ctx, region, false);
    return;
  }
  QdGRegionRef mapped;
  if (!QdGRegionCopyWithTransform(region, device, &mapped)) {
    ctx->isValid = false;
    return;
  }
  ClipToDeviceRegion(ctx, mapped, false);
  QdGRegionDestroy(mapped);
}

void QdGContextClipToDeviceRegion(QdGContextRef ctx, QdGRegionRef region) {
  if (QdGContextIsUsable(ctx) && region != nullptr) ClipToDeviceRegion(ctx, region, false);
}

void QdGContextSetClipToDeviceRegion(QdGContextRef ctx, QdGRegionRef region) {
  if (QdGContextIsUsable(ctx) && region != nullptr) ClipToDeviceRegion(ctx, region, true);
}

QdGIntegerRectangle QdGContextGetDeviceClipBounds(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return {0, 0, 0, 0};
  double x1, y1, x2, y2;
  cairo_clip_extents(ctx->layer->cairo, &x1, &y1, &x2, &y2);
  int32_t left = int32_t(floor(x1)), top = int32_t(floor(y1));
  int32_t right = int32_t(ceil(x2)), bottom = int32_t(ceil(y2));
  if (right <= left || bottom <= top) return {0, 0, 0, 0};
  return {left, top, uint32_t(right - left), uint32_t(bottom - top)};
}

QdGRectangle QdGContextGetClipBounds(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return {{0, 0}, {0, 0}};
  QdGIntegerRectangle device_bounds = QdGContextGetDeviceClipBounds(ctx);
  QdGRectangle bounds = {{float(device_bounds.x), float(device_bounds.y)},
                         {float(device_bounds.width), float(device_bounds.height)}};
  QdGAffineTransform device = QdGContextStateDeviceTransform(ctx->state);
  if (QdGAffineTransformIsIdentity(device)) return bounds;
  if (!QdGTransformIsInvertible(device)) return {{0, 0}, {0, 0}};
  return QdGRectangleApplyAffineTransform(bounds, QdGAffineTransformInvert(device));
}
