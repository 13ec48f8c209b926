// The view geometry of a stack. Stack rectangles are scaled into the window; in full screen the
// mode fits the scaled stack into the display, stretched, letterboxed, cropped or centred.
#include "engine/stack/stack_view_geometry.h"

#include <math.h>
#include <strings.h>

#include <algorithm>

namespace {

// Indexed by mode minus kQdFullscreenModeNone, so the order must follow the enum: "letterbox" at
// index 2 is mode 3. QdFullscreenModeFromName walks the table with a literal count of 6, which has
// to change along with it.
const char *const kModeNames[] = {"", "exactFit", "letterbox", "noBorder", "noScale", "showAll"};

// Kept in double so that fractions and values beyond 16 bits survive until FromEdges clamps them.
struct Edges {
  double left, top, right, bottom;
};

// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined. The cast drops any fraction, so callers round first.
int16_t Coordinate(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }
uint16_t Size(double v) { return uint16_t(std::clamp(v, 0.0, 65535.0)); }

QdRectangle FromEdges(double left, double top, double right, double bottom) {
  return QdRectangle{Coordinate(left), Coordinate(top), Size(right - left), Size(bottom - top)};
}

// Single-precision transforms land a hair off whole pixels (400 x 4.8 gives 1920.0001); an edge
// that close to a whole pixel is taken as on it before rounding outwards.
constexpr double kPixelSnap = 1e-3;

// The snap moves left and top up and right and bottom down: a right edge of 1920.0001 stays 1920
// instead of growing to 1921, while 1920.5 still becomes 1921.
QdRectangle RoundedOutwards(const QdGRectangle &r) {
  return FromEdges(floor(r.origin.x + kPixelSnap), floor(r.origin.y + kPixelSnap),
                   ceil(double(r.origin.x) + r.size.width - kPixelSnap),
                   ceil(double(r.origin.y) + r.size.height - kPixelSnap));
}

// Each edge to the nearest integer, halves away from zero.
QdRectangle RoundedToNearest(double left, double top, double right, double bottom) {
  // Rounding edges rather than sizes keeps touching rectangles touching: edges 0.4 and 1.6 give 0
  // and 2, a width of 2.
  return FromEdges(round(left), round(top), round(right), round(bottom));
}

QdGRectangle ToG(const QdRectangle &r) {
  return QdGRectangle{{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
}

// The mode's fit of a stack of e's size into a window of w's size, in window-local terms.
QdGAffineTransform ModeTransform(int32_t mode, const QdRectangle &e, const QdRectangle &w) {
  const double ew = e.width, eh = e.height, ww = w.width, wh = w.height;
  // An empty stack has no ratio to fit by; this avoids dividing by zero.
  if (ew == 0 || eh == 0) return QdGAffineTransformMakeIdentity();
  switch (mode) {
    case kQdFullscreenModeExactFit:
      return QdGAffineTransformMakeScale(float(ww / ew), float(wh / eh));
    case kQdFullscreenModeLetterbox:
    case kQdFullscreenModeShowAll:
    case kQdFullscreenModeNoBorder: {
      // For 400 x 300 in 1920 x 1080 the ratios are 4.8 and 3.6. The larger covers the window
      // (1920 x 1440, cropped); the smaller fits inside it (1440 x 1080). Letterbox and showAll
      // share this transform and differ only in how the visible part is clipped later.
      const double c = mode == kQdFullscreenModeNoBorder ? std::max(ww / ew, wh / eh)
                                                         : std::min(ww / ew, wh / eh);
      QdGAffineTransform t = QdGAffineTransformMakeTranslation(float(-ew / 2), float(-eh / 2));
      t = QdGAffineTransformScale(t, float(c), float(c));
      return QdGAffineTransformTranslate(t, float(ww / 2), float(wh / 2));
    }
    case kQdFullscreenModeNoScale:
      // The floor keeps the offset on whole pixels, also when it is negative because the stack is
      // larger than the window.
      return QdGAffineTransformMakeTranslation(float(floor((ww - ew) / 2)),
                                               float(floor((wh - eh) / 2)));
    default:
      return QdGAffineTransformMakeIdentity();
  }
}

}  // namespace

const char *QdFullscreenModeName(int32_t mode) {
  if (mode < kQdFullscreenModeNone || mode > kQdFullscreenModeShowAll) return nullptr;
  return kModeNames[mode - kQdFullscreenModeNone];
}

// On false r_mode is left untouched. The name must not be null.
bool QdFullscreenModeFromName(const char *name, int32_t *r_mode) {
  for (int32_t i = 0; i < 6; ++i)
    if (strcasecmp(name, kModeNames[i]) == 0) {
      *r_mode = kQdFullscreenModeNone + i;
      return true;
    }
  return false;
}

QdRectangle QdRectangleTransform(const QdRectangle &rect, const QdGAffineTransform &transform) {
  // A whole-pixel shift, the common case at scale 1, moves the edges exactly.
  if (transform.a == 1 && transform.d == 1 && transform.b == 0 && transform.c == 0 &&
      transform.tx == floorf(transform.tx) && transform.ty == floorf(transform.ty) &&
      fabsf(transform.tx) < 65536 && fabsf(transform.ty) < 65536) {
    // Doubles hold these sums exactly, so no snapping or rounding is needed, only the clamp in
    // FromEdges.
    const double x = rect.x + double(transform.tx), y = rect.y + double(transform.ty);
    return FromEdges(x, y, x + rect.width, y + rect.height);
  }
  return RoundedOutwards(QdGRectangleApplyAffineTransform(ToG(rect), transform));
}

QdRectangle QdRectangleTransformToNearest(const QdRectangle &rect,
                                         const QdGAffineTransform &transform) {
  const QdGRectangle r = QdGRectangleApplyAffineTransform(ToG(rect), transform);
  return RoundedToNearest(r.origin.x, r.origin.y, double(r.origin.x) + r.size.width,
                          double(r.origin.y) + r.size.height);
}

bool QdStackIsValidTileSize(uint32_t size) {
  // Subtracting one flips the lowest set bit and those below it, so only a power of two gives
  // zero: 64 & 63 is 0, but 48 & 47 is 32.
  return size >= 16 && size <= 256 && (size & (size - 1)) == 0;
}

QdViewGeometry QdStackComputeViewGeometry(const QdViewGeometryInput &in) {
  const double s = in.scaleFactor;
  QdRectangle r = in.requested;
  if (in.resizable) {
    r.width = std::min(r.width, in.maxWidth);
    r.height = std::min(r.height, in.maxHeight);
  }
  Edges e{r.x * s, r.y * s, (r.x + double(r.width)) * s, (r.y + double(r.height)) * s};
  const QdRectangle v = in.displayViewport;
  // Stays 0 outside full screen whatever in.mode holds, so ModeTransform returns the identity and
  // the visible part is not clipped.
  int32_t f = 0;
  if (in.fullscreen) {
    f = in.mode;
    switch (in.mode) {
      case kQdFullscreenModeNone:
        e = {double(v.x), double(v.y), double(v.x) + v.width, double(v.y) + v.height};
        break;
      case kQdFullscreenModeExactFit:
      case kQdFullscreenModeLetterbox:
      case kQdFullscreenModeNoBorder:
      case kQdFullscreenModeShowAll:
        break;
      case kQdFullscreenModeNoScale: {
        const double w = e.right - e.left, h = e.bottom - e.top;
        // Centring can land on half pixels: a width of 401 in a viewport 1920 wide at 0 spans
        // 759.5 to 1160.5, which e_int widens to 759 to 1161.
        const double x = v.x + v.width / 2.0 - w / 2, y = v.y + v.height / 2.0 - h / 2;
        e = {x, y, x + w, y + h};
        break;
      }
      default:
        // An unknown mode leaves the adjusted rectangle empty, though the window still fills the
        // viewport.
        e = {0, 0, 0, 0};
        break;
    }
  }
  QdViewGeometry g;
  const QdRectangle e_int = FromEdges(floor(e.left), floor(e.top), ceil(e.right), ceil(e.bottom));
  g.window = in.fullscreen ? v : e_int;
  // Back to stack units, each edge to the nearest integer, halves away from zero.
  g.adjusted = s != 0 ? RoundedToNearest(e.left / s, e.top / s, e.right / s, e.bottom / s)
                      : QdRectangle{0, 0, 0, 0};
  const QdGAffineTransform scale = QdGAffineTransformMakeScale(float(s), float(s));
  g.transform = QdGAffineTransformConcat(ModeTransform(f, e_int, g.window), scale);
  QdRectangle visible = QdRectangleTransform(QdRectangle{0, 0, g.window.width, g.window.height},
                                             QdGAffineTransformInvert(g.transform));
  if (f == kQdFullscreenModeLetterbox || f == kQdFullscreenModeNoScale)
    visible = QdRectangleIntersect(visible, QdRectangle{0, 0, g.adjusted.width, g.adjusted.height});
  // At scale 1 the 400-wide stack above, fitted at 3.6, leaves the window over 533 units wide.
  // ShowAll keeps that whole width visible; letterbox cuts it back to the stack's 400.
  g.visible = visible;
  return g;
}
