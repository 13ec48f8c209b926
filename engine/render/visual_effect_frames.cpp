// The twelve renderers of the visual effects. Bands and offsets are whole pixels, computed in
// unsigned 32-bit arithmetic so that every frame of an effect lands on the same pixels however
// fast the machine runs; p is the step as a fraction of the duration.
#include "engine/render/visual_effect_frames.h"

namespace {

// The effect's rectangle in whole pixels. x and y place it in the context, while w and h also
// serve as the size of the part taken from either image, counted from the image's own origin.
struct Area {
  int32_t x, y, w, h;
};

constexpr int32_t kCheckerCell = 64;
constexpr int32_t kBlindSize = 64;

// Draws the source part of the image into the destination (stretched when the sizes differ).
void Put(QdGContextRef context, QdGImageRef image, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
         int32_t sx, int32_t sy, int32_t sw, int32_t sh, float opacity = 1,
         uint32_t blend = kQdGBlendModeCopy) {
  // Bands that are empty at the start or end of an effect are dropped here, so the renderers can
  // pass zero widths and heights without testing them. A missing image likewise draws nothing.
  if (image == nullptr || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // The save and restore pair keeps the opacity and blend mode set here from carrying over to the
  // next draw.
  QdGContextSave(context);
  QdGContextSetOpacity(context, opacity);
  QdGContextSetBlendMode(context, blend);
  QdGContextDrawRectOfImage(
      context, image, QdGRectangle{{float(sx), float(sy)}, {float(sw), float(sh)}},
      QdGRectangle{{float(dx), float(dy)}, {float(dw), float(dh)}}, 0);
  QdGContextRestore(context);
}

// The same part of the image, in place.
void PutPart(QdGContextRef context, QdGImageRef image, const Area &a, int32_t x, int32_t y,
             int32_t w, int32_t h) {
  // x and y count from the area's corner for the destination and from the image's origin for the
  // source. With a.x = 100 and x = 300, column 300 of the image lands on column 400 of the
  // context.
  Put(context, image, a.x + x, a.y + y, w, h, x, y, w, h);
}

void PutFull(QdGContextRef context, QdGImageRef image, const Area &a, int32_t dx = 0,
             int32_t dy = 0) {
  // dx and dy slide the whole image, which may then reach past the area; nothing here clips it.
  Put(context, image, a.x + dx, a.y + dy, a.w, a.h, 0, 0, a.w, a.h);
}

// The distance moved so far along the effect's axis: e = (w × s) / T or (h × s) / T.
uint32_t Travel(const QdVisualEffectState &s, const Area &a) {
  const uint32_t d = s.effect->direction;
  const uint32_t length = d == kQdVisualDirectionLeft || d == kQdVisualDirectionRight
                              ? uint32_t(a.w)
                              : uint32_t(a.h);
  // Multiplying before dividing keeps the precision: 800 pixels at step 250 of 1000 give 200,
  // while 250 / 1000 first would give 0. The duration must not be zero, which
  // QdVisualEffectDrawFrame sees to.
  return length * s.step / s.duration;
}

float Fraction(const QdVisualEffectState &s) { return float(s.step) / float(s.duration); }

// A full-height band centred in the area, drawn over the other image. Unless the direction is
// close, the band shows the target and widens; for close it shows the start and narrows. At a
// quarter of the way, 800 pixels open to a band 200 wide at offset 400 × 3/4 = 300.
void BarnDoor(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  const uint32_t w = uint32_t(a.w), t = s.duration, st = s.step;
  if (s.effect->direction != kQdVisualDirectionClose) {
    PutFull(c, s.start, a);
    const int32_t width = int32_t(w * st / t), o = int32_t((w >> 1) * (t - st) / t);
    PutPart(c, s.target, a, o, 0, width, a.h);
  } else {
    PutFull(c, s.target, a);
    const int32_t width = int32_t((t - st) * w / t), o = int32_t((w >> 1) * st / t);
    PutPart(c, s.start, a, o, 0, width, a.h);
  }
}

void Checkerboard(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  PutFull(c, s.start, a);
  // Each band grows to two cells, the distance between bands in a column, so at the last step the
  // bands meet. Odd columns begin one cell above the area, so their first band enters it only once
  // m passes 64, in the second half of the effect.
  const int16_t m = int16_t(uint32_t(2 * kCheckerCell) * s.step / s.duration);
  int column = 0;
  for (int32_t cx = 0; cx < a.w; cx += kCheckerCell, ++column)
    for (int32_t yy = column % 2 == 0 ? 0 : -kCheckerCell; yy < a.h; yy += 2 * kCheckerCell)
      PutPart(c, s.target, a, cx, yy, kCheckerCell, m);
}

// The order matters: the target is blended over the start with opacity p. With opaque images, p =
// 0.25 shows a quarter of the target and three quarters of the start.
void Dissolve(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  Put(c, s.start, a.x, a.y, a.w, a.h, 0, 0, a.w, a.h, 1, kQdGBlendModeSourceOver);
  Put(c, s.target, a.x, a.y, a.w, a.h, 0, 0, a.w, a.h, Fraction(s), kQdGBlendModeSourceOver);
}

// A centred rectangle of the image drawn over the other one, p of the area's size.
void Centred(QdGContextRef c, QdGImageRef image, const Area &a, float p) {
  const int32_t w = int32_t(float(a.w) * p), h = int32_t(float(a.h) * p);
  // The offset shrinks as the size grows, which keeps the rectangle centred: for a width of 800
  // and p = 0.25 it is 200 wide at 400 × 0.75 = 300, leaving 300 on the right.
  const int32_t ox = int32_t(float(a.w >> 1) * (1 - p)), oy = int32_t(float(a.h >> 1) * (1 - p));
  PutPart(c, image, a, ox, oy, w, h);
}

void Iris(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  const float p = Fraction(s);
  if (s.effect->direction != kQdVisualDirectionClose) {
    PutFull(c, s.start, a);
    Centred(c, s.target, a, p);
  } else {
    PutFull(c, s.target, a);
    Centred(c, s.start, a, 1 - p);
  }
}

// Where the start image stands as it moves out in the effect's direction; false for no
// direction of the four.
bool Moved(const QdVisualEffectState &s, int32_t e, int32_t *r_dx, int32_t *r_dy) {
  *r_dx = *r_dy = 0;
  switch (s.effect->direction) {
    case kQdVisualDirectionDown: *r_dy = e; return true;
    case kQdVisualDirectionLeft: *r_dx = -e; return true;
    case kQdVisualDirectionRight: *r_dx = e; return true;
    case kQdVisualDirectionUp: *r_dy = -e; return true;
    default: return false;
  }
}

void Push(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  const int32_t e = uint16_t(Travel(s, a));
  int32_t dx, dy;
  // A direction outside the four draws nothing at all, not even the start image.
  if (!Moved(s, e, &dx, &dy)) return;
  PutFull(c, s.start, a, dx, dy);
  // The target follows the start in from the side it left.
  const int32_t tx = dx > 0 ? dx - a.w : dx < 0 ? dx + a.w : 0;
  const int32_t ty = dy > 0 ? dy - a.h : dy < 0 ? dy + a.h : 0;
  PutFull(c, s.target, a, tx, ty);
}

// The start image slides out while the target stays in place, drawn only in the strip the start
// has left. The strip's width is the distance e, so the two never overlap.
void Reveal(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  const int32_t e = uint16_t(Travel(s, a));
  int32_t dx, dy;
  if (!Moved(s, e, &dx, &dy)) return;
  PutFull(c, s.start, a, dx, dy);
  switch (s.effect->direction) {
    case kQdVisualDirectionDown: PutPart(c, s.target, a, 0, 0, a.w, e); break;
    case kQdVisualDirectionLeft: PutPart(c, s.target, a, a.w - e, 0, e, a.h); break;
    case kQdVisualDirectionRight: PutPart(c, s.target, a, 0, 0, e, a.h); break;
    // Only up gets here, as Moved has already turned away the directions other than the four.
    default: PutPart(c, s.target, a, 0, a.h - e, a.w, e); break;
  }
}

// The start image stays put and the target slides in over it. Moving down with a height of 600 and
// p = 0.25, ph is 150 and the target stands at -450, so its lowest 150 rows show. Other directions
// leave just the start image.
void Scroll(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  PutFull(c, s.start, a);
  const float p = Fraction(s);
  const int32_t pw = int32_t(float(a.w) * p), ph = int32_t(float(a.h) * p);
  switch (s.effect->direction) {
    case kQdVisualDirectionDown: PutFull(c, s.target, a, 0, ph - a.h); break;
    case kQdVisualDirectionLeft: PutFull(c, s.target, a, a.w - pw, 0); break;
    case kQdVisualDirectionRight: PutFull(c, s.target, a, pw - a.w, 0); break;
    case kQdVisualDirectionUp: PutFull(c, s.target, a, 0, a.h - ph); break;
    default: break;
  }
}

// The top of a band of height n squeezed or stretched towards the direction's edge; a
// direction other than bottom, center and top keeps the band at the top.
int32_t BandOffset(uint32_t direction, int32_t h, int32_t n) {
  if (direction == kQdVisualDirectionBottom) return h - n;
  // An odd remainder rounds down: h = 600 and n = 451 give 74 rows above the band and 75 below.
  if (direction == kQdVisualDirectionCenter) return (h - n) / 2;
  return 0;
}

void Shrink(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  // The whole start image is squeezed into n rows, and the target fills what is left above and
  // below in place. For 600 rows at a quarter of the way n is 450, with the offset 150 for bottom,
  // 75 for center and 0 for top. At the last step n is 0 and the target alone covers the area.
  const int32_t n = uint16_t(uint32_t(a.h) - uint32_t(a.h) * s.step / s.duration);
  const int32_t offset = BandOffset(s.effect->direction, a.h, n);
  Put(c, s.start, a.x, a.y + offset, a.w, n, 0, 0, a.w, a.h);
  if (offset != 0) PutPart(c, s.target, a, 0, 0, a.w, offset);
  if (n + offset < a.h) PutPart(c, s.target, a, 0, n + offset, a.w, a.h - n - offset);
}

void Stretch(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  const int32_t n = uint16_t(uint32_t(a.h) * s.step / s.duration);
  const int32_t offset = BandOffset(s.effect->direction, a.h, n);
  PutFull(c, s.start, a);
  // The source is the full image whatever n is, so the target appears squashed at first and
  // reaches its true height at the last step.
  Put(c, s.target, a.x, a.y + offset, a.w, n, 0, 0, a.w, a.h);
}

void VenetianBlinds(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  PutFull(c, s.start, a);
  // Every blind uncovers its first k rows, at a quarter of the way 16 of 64. At the last step k
  // equals the blind's size and the bands join without gaps.
  const int32_t k = int32_t(uint32_t(kBlindSize) * s.step / s.duration);
  for (int32_t yy = 0; yy <= a.h; yy += kBlindSize) PutPart(c, s.target, a, 0, yy, a.w, k);
}

void Wipe(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  // Neither image moves; only the border between them does. The two parts share the edge at e and
  // together fill the area, so no full image is needed underneath.
  const int32_t e = int16_t(Travel(s, a));
  switch (s.effect->direction) {
    case kQdVisualDirectionDown:
      PutPart(c, s.start, a, 0, e, a.w, a.h - e);
      PutPart(c, s.target, a, 0, 0, a.w, e);
      break;
    case kQdVisualDirectionLeft:
      PutPart(c, s.start, a, 0, 0, a.w - e, a.h);
      PutPart(c, s.target, a, a.w - e, 0, e, a.h);
      break;
    case kQdVisualDirectionRight:
      PutPart(c, s.start, a, e, 0, a.w - e, a.h);
      PutPart(c, s.target, a, 0, 0, e, a.h);
      break;
    case kQdVisualDirectionUp:
      PutPart(c, s.start, a, 0, 0, a.w, a.h - e);
      PutPart(c, s.target, a, 0, a.h - e, a.w, e);
      break;
    default: break;
  }
}

void Zoom(QdGContextRef c, const QdVisualEffectState &s, const Area &a) {
  const uint32_t d = s.effect->direction;
  // Open and out grow the target over the start. Any other direction shrinks the start over the
  // target, with p running from 1 down to 0.
  const bool out = d == kQdVisualDirectionOpen || d == kQdVisualDirectionOut;
  const float p = out ? Fraction(s) : 1 - Fraction(s);
  QdGImageRef under = out ? s.start : s.target, over = out ? s.target : s.start;
  PutFull(c, under, a);
  const int32_t nw = int32_t(float(a.w) * p), nh = int32_t(float(a.h) * p);
  // The whole image is scaled to nw by nh and centred: for a width of 800 and p = 0.25 it is 200
  // wide, (800 - 200) >> 1 = 300 from the left.
  Put(c, over, a.x + ((a.w - nw) >> 1), a.y + ((a.h - nh) >> 1), nw, nh, 0, 0, a.w, a.h);
}

}  // namespace

// Shows the start image alone, whatever the effect's kind, step or duration, and reports success
// in every case.
bool QdVisualEffectDrawStart(QdGContextRef context, const QdVisualEffectState &state) {
  const Area a{state.area.x, state.area.y, state.area.width, state.area.height};
  PutFull(context, state.start, a);
  return true;
}

bool QdVisualEffectDrawFrame(QdGContextRef context, const QdVisualEffectState &state) {
  typedef void (*Renderer)(QdGContextRef, const QdVisualEffectState &, const Area &);
  Renderer renderer = nullptr;
  switch (state.effect->kind) {
    case kQdVisualKindBarnDoor: renderer = BarnDoor; break;
    case kQdVisualKindCheckerboard: renderer = Checkerboard; break;
    case kQdVisualKindDissolve: renderer = Dissolve; break;
    case kQdVisualKindIris: renderer = Iris; break;
    case kQdVisualKindPush: renderer = Push; break;
    case kQdVisualKindReveal: renderer = Reveal; break;
    case kQdVisualKindScroll: renderer = Scroll; break;
    case kQdVisualKindShrink: renderer = Shrink; break;
    case kQdVisualKindStretch: renderer = Stretch; break;
    case kQdVisualKindVenetianBlinds: renderer = VenetianBlinds; break;
    case kQdVisualKindWipe: renderer = Wipe; break;
    case kQdVisualKindZoom: renderer = Zoom; break;
    // An unknown kind is refused before anything is drawn, so the context is left as it was.
    default: return false;
  }
  // A zero duration would divide by zero; an effect always lasts at least a millisecond.
  QdVisualEffectState bounded = state;
  if (bounded.duration == 0) bounded.duration = 1;
  // Holding the step to the duration keeps p at most 1 and the distance travelled within the
  // area's size; a larger step would make remainders such as t - st wrap around in unsigned
  // arithmetic. A late frame thus draws the effect's last step.
  if (bounded.step > bounded.duration) bounded.step = bounded.duration;
  const Area a{state.area.x, state.area.y, state.area.width, state.area.height};
  renderer(context, bounded, a);
  return true;
}
