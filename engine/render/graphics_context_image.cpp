// Images on the graphics context: a descriptor's image placed at its offset, turned by its
// transform about its top-left corner and shrunk by its density, or stretched in nine slices
// whose borders keep their pixel size and whose inner edges land on whole device pixels.
#include <math.h>

#include <algorithm>

#include "engine/render/graphics_context.h"
#include "engine/render/image_descriptor.h"

namespace {

struct Placement {
  QdGPoint origin;  // where the image's top-left corner goes
  float xScale, yScale;
};

// Undoes the image's density about its corner, so an image made for double density covers
// half as many units.
void ScaleForDensity(QdGContextRef gcontext, const Placement &at) {
  if (at.xScale == 1 && at.yScale == 1) return;
  QdGContextTranslateCTM(gcontext, at.origin.x, at.origin.y);
  QdGContextScaleCTM(gcontext, 1 / at.xScale, 1 / at.yScale);
  QdGContextTranslateCTM(gcontext, -at.origin.x, -at.origin.y);
}

void DrawPlain(QdGContextRef gcontext, const QdImageDescriptor &image, const Placement &at,
               QdGRectangle wanted, bool clip) {
  QdGContextSave(gcontext);
  if (clip) QdGContextClipToRect(gcontext, wanted);
  if ((image.flags & kQdImageDescriptorHasTransform) != 0) {
    QdGAffineTransform about = QdGAffineTransformConcat(
        image.transform, QdGAffineTransformMakeTranslation(-at.origin.x, -at.origin.y));
    QdGContextConcatCTM(gcontext, QdGAffineTransformTranslate(about, at.origin.x, at.origin.y));
  }
  ScaleForDensity(gcontext, at);
  QdGContextDrawImage(gcontext, image.image, {at.origin, QdGImageGetSize(image.image)},
                      image.filter);
  QdGContextRestore(gcontext);
}

// The rectangle grown to whole device pixels, in user space again.
QdGRectangle SnapToDevicePixels(QdGContextRef gcontext, QdGRectangle r) {
  QdGAffineTransform device = QdGContextGetDeviceTransform(gcontext);
  QdGRectangle mapped = QdGRectangleApplyAffineTransform(r, device);
  float left = floorf(mapped.origin.x), top = floorf(mapped.origin.y);
  float right = ceilf(mapped.origin.x + mapped.size.width);
  float bottom = ceilf(mapped.origin.y + mapped.size.height);
  return QdGRectangleApplyAffineTransform({{left, top}, {right - left, bottom - top}},
                                          QdGAffineTransformInvert(device));
}

void DrawNineSlices(QdGContextRef gcontext, const QdImageDescriptor &image, const Placement &at) {
  QdGContextSave(gcontext);
  ScaleForDensity(gcontext, at);
  QdGRectangle centre = image.centre;
  centre.origin.x *= at.xScale;
  centre.size.width *= at.xScale;
  centre.origin.y *= at.yScale;
  centre.size.height *= at.yScale;
  // The cut, widened to whole image pixels: columns e and e + g, rows f and f + k.
  float e = floorf(centre.origin.x), f = floorf(centre.origin.y);
  float g = ceilf(centre.origin.x + centre.size.width) - e;
  float k = ceilf(centre.origin.y + centre.size.height) - f;
  float w = float(QdGImageGetWidth(image.image)), h = float(QdGImageGetHeight(image.image));
  bool stretched = (image.flags & kQdImageDescriptorHasTransform) != 0;
  float a = stretched ? image.transform.a : 1, d = stretched ? image.transform.d : 1;
  float left = fmaxf(0, e), top = fmaxf(0, f);
  float right = fmaxf(0, w - (e + g)), bottom = fmaxf(0, h - (f + k));
  QdGPoint o = at.origin;
  QdGRectangle middle = SnapToDevicePixels(
      gcontext, {{o.x + left, o.y + top}, {w * a - left - right, h * d - top - bottom}});
  // Source and destination edges of the three columns and the three rows. A centre reaching
  // outside the image cuts at the image's edge, so no part reads beyond the pixels.
  float column1 = std::clamp(e, 0.0f, w), row1 = std::clamp(f, 0.0f, h);
  const float sx[4] = {0, column1, std::clamp(e + g, column1, w), w};
  const float sy[4] = {0, row1, std::clamp(f + k, row1, h), h};
  const float dx[4] = {o.x, middle.origin.x, middle.origin.x + middle.size.width, o.x + w * a};
  const float dy[4] = {o.y, middle.origin.y, middle.origin.y + middle.size.height, o.y + h * d};
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++)
      QdGContextDrawRectOfImage(
          gcontext, image.image,
          {{sx[column], sy[row]}, {sx[column + 1] - sx[column], sy[row + 1] - sy[row]}},
          {{dx[column], dy[row]}, {dx[column + 1] - dx[column], dy[row + 1] - dy[row]}},
          image.filter);
  QdGContextRestore(gcontext);
}

}  // namespace

void QdGraphicsContext::drawImage(const QdImageDescriptor &image, int16_t sx, int16_t sy,
                                  uint16_t sw, uint16_t sh, int16_t dx, int16_t dy) {
  if (image.image == nullptr) return;
  Placement at = {{float(dx - sx), float(dy - sy)},
                  image.xScale == 0 ? 1 : image.xScale,
                  image.yScale == 0 ? 1 : image.yScale};
  // A centre only makes sense while the image stays upright.
  bool upright = image.transform.b == 0 && image.transform.c == 0;
  if ((image.flags & kQdImageDescriptorHasCentre) != 0 && upright)
    DrawNineSlices(gcontext, image, at);
  else
    DrawPlain(gcontext, image, at, {{float(dx), float(dy)}, {float(sw), float(sh)}},
              sx != 0 || sy != 0);
}
