// Keeping the image's rectangle, transform and animation in step with its picture: fitting the
// rectangle to new content, the rotation, scale and flip transforms, and choosing and stepping
// the current frame.
#include <math.h>
#include <string.h>

#include "engine/app/app.h"
#include "engine/image/image_control.h"

namespace {

// Sine and cosine in degrees, exact at the quarter turns, where the double results would leave
// a trace (cos 90° is about 6e-17) that rounding the bounds up turns into a pixel.
void SinCos(double degrees, double *r_sin, double *r_cos) {
  // fmod keeps the sign of its input, so a negative angle is moved up one turn below: -90 becomes
  // 270.
  const double turns = fmod(degrees, 360.0);
  const double whole = turns < 0 ? turns + 360 : turns;
  // A quarter turn is taken from the tables. For 270 the index is 3, giving sine -1 and cosine 0.
  if (fmod(whole, 90.0) == 0) {
    static const double kSin[] = {0, 1, 0, -1}, kCos[] = {1, 0, -1, 0};
    const int quarter = int(whole / 90) & 3;
    *r_sin = kSin[quarter], *r_cos = kCos[quarter];
    return;
  }
  const double radians = whole * M_PI / 180;
  *r_sin = sin(radians), *r_cos = cos(radians);
}

// Point transforms composed in the order they apply: first, then next.
QdGAffineTransform Then(QdGAffineTransform first, QdGAffineTransform next) {
  return QdGAffineTransformConcat(next, first);
}

// Moves the centre to the origin, mirrors, and moves it back, so the picture stays within its own
// bounds. Bit 1 mirrors x and bit 2 mirrors y. With width 10, x = 2 goes to -3, then 3, then 8.
QdGAffineTransform FlipAbout(double w, double h, uint8_t flips) {
  QdGAffineTransform t = QdGAffineTransformMakeTranslation(float(-w / 2), float(-h / 2));
  t = Then(t, QdGAffineTransformMakeScale((flips & 1) ? -1.0f : 1.0f, (flips & 2) ? -1.0f : 1.0f));
  return Then(t, QdGAffineTransformMakeTranslation(float(w / 2), float(h / 2)));
}

}  // namespace

QdGImageFilter QdImageResizeQualityToFilter(uint32_t quality) {
  return quality == 1 ? 2 : quality == 2 ? 3 : 0;
}

void QdImage::updateGeometry() {
  if (rep == nullptr) return;
  uint32_t w = 0, h = 0;
  getNaturalSize(&w, &h);
  const QdRectangle old = rect;
  if ((w != rect.width || h != rect.height) && !getFlag(kQdObjectFlagLockLocation)) {
    // Keeps the centre in place. The division is done in double and floored, so an odd difference
    // always rounds toward the left: going from 100 to 61 moves x by 19, and from 100 to 161 by
    // -31.
    rect.x = int16_t(rect.x + int32_t(floor((double(old.width) - w) / 2)));
    rect.y = int16_t(rect.y + int32_t(floor((double(old.height) - h) / 2)));
    rect.width = uint16_t(w), rect.height = uint16_t(h);
  }
  const bool on_card = openCount != 0;
  // The layer needs the old rectangle, which is why it was saved before the change.
  if (on_card && memcmp(&old, &rect, sizeof rect) != 0) layerRectChangedFrom(old, false);
  if (rep->getFrameCount() > 1) {
    // Without a stored count the animation repeats endlessly, since advanceFrame counts down only
    // positive values.
    if (!getFlag(kQdImageFlagRepeatCountStored)) repeatCount = -1;
    repeatsLeft = repeatCount;
    state |= kQdImageStateArmed;
  }
  updateTransform();
  if (on_card) layerRedrawAll();
}

void QdImage::buildRotationTransform(uint32_t degrees) {
  uint32_t w = 0, h = 0;
  getNaturalSize(&w, &h);
  const bool locked = getFlag(kQdObjectFlagLockLocation);
  uint32_t new_width = w, new_height = h;
  // The picture can be drawn as it is only if nothing turns or flips it and, when the rectangle is
  // locked, that rectangle already has the natural size.
  if (degrees == 0 && (!locked || (w == rect.width && h == rect.height)) && flipFlags == 0) {
    hasTransform = false;
  } else {
    double s = 0, c = 1;
    SinCos(double(degrees), &s, &c);
    // The bounds of the turned picture: 100 by 50 at 90 degrees gives 50 by 100. This depends on
    // SinCos being exact, because ceil would turn a tiny remainder into an extra pixel.
    const double wr = ceil(h * fabs(s) + w * fabs(c)), hr = ceil(w * fabs(s) + h * fabs(c));
    QdGAffineTransform t = QdGAffineTransformMakeTranslation(float(-double(w) / 2),
                                                             float(-double(h) / 2));
    // A rotation by -degrees: the picture turns counter-clockwise on screen.
    t = Then(t, QdGAffineTransform{float(c), float(-s), float(s), float(c), 0, 0});
    if (flipFlags != 0)
      t = Then(t, QdGAffineTransformMakeScale((flipFlags & 1) ? -1.0f : 1.0f,
                                              (flipFlags & 2) ? -1.0f : 1.0f));
    t = Then(t, QdGAffineTransformMakeTranslation(float(wr / 2), float(hr / 2)));
    new_width = uint32_t(wr), new_height = uint32_t(hr);
    if (locked && wr > 0 && hr > 0) {
      // A locked rectangle keeps its size, so the turned picture is scaled to fill it, even if
      // that changes its proportions.
      t = Then(t, QdGAffineTransformMakeScale(float(rect.width / wr), float(rect.height / hr)));
      new_width = rect.width, new_height = rect.height;
    }
    hasTransform = true;
    transform = t;
  }
  if (new_width != rect.width || new_height != rect.height) {
    QdRectangle next = rect;
    int32_t dx = (int32_t(rect.width) - int32_t(new_width)) >> 1;
    int32_t dy = (int32_t(rect.height) - int32_t(new_height)) >> 1;
    // The shift above rounds down, and this evens it out so that changing back restores the
    // position. Width 5 to 4 moves x by 1, and 4 to 5 moves it by -1.
    if ((rect.width & 1) != 0 && (new_width & 1) == 0) dx += 1;
    if ((rect.height & 1) != 0 && (new_height & 1) == 0) dy += 1;
    next.x = int16_t(rect.x + dx), next.y = int16_t(rect.y + dy);
    next.width = uint16_t(new_width), next.height = uint16_t(new_height);
    rect = next;
  }
}

void QdImage::buildScaleTransform() {
  uint32_t w = 0, h = 0;
  getNaturalSize(&w, &h);
  // A zero natural size must leave here, as it would be a divisor below.
  if ((w == rect.width && h == rect.height && flipFlags == 0) || w == 0 || h == 0) {
    hasTransform = false;
    return;
  }
  // The flip is made in the picture's natural size, before scaling, so its centre is half of w and
  // h and not of the rectangle.
  QdGAffineTransform t =
      flipFlags != 0 ? FlipAbout(w, h, flipFlags) : QdGAffineTransformMakeIdentity();
  transform = Then(t, QdGAffineTransformMakeScale(float(rect.width) / float(w),
                                                  float(rect.height) / float(h)));
  hasTransform = true;
}

void QdImage::buildFlipTransform() {
  if (flipFlags == 0) {
    hasTransform = false;
    return;
  }
  // Uses the rectangle's size for the centre and applies no scaling.
  transform = FlipAbout(rect.width, rect.height, flipFlags);
  hasTransform = true;
}

void QdImage::setCurrentFrame(int32_t frame) {
  QdObject *stack_object = findStack();
  if (stack_object != nullptr && (stack_object->getState() & 0x20000000) != 0) return;
  const uint32_t count = rep != nullptr ? rep->getFrameCount() : 0;
  if (count > 1) {
    // Out-of-range frames are clamped, and a frame that ends up unchanged causes no notice or
    // redraw.
    const int32_t n = frame < 0 ? 0 : frame > int32_t(count) - 1 ? int32_t(count) - 1 : frame;
    if (n == currentFrame) return;
    currentFrame = int16_t(n);
    notifyReferrers(false);
    if (openCount != 0) layerRedrawAll();
  } else {
    currentFrame = 0;
  }
}

void QdImage::advanceFrame() {
  const uint32_t count = rep != nullptr ? rep->getFrameCount() : 0;
  if (count <= 1) return;
  const bool backwards = getStateFlag(kQdImageStateBackwards);
  int32_t next = currentFrame + (backwards ? -1 : 1);
  if (next < 0 || next > int32_t(count) - 1) {
    // Each run past an end uses up one repeat. At zero the animation stays on the frame it has
    // reached, and a negative count never runs out.
    if (repeatsLeft > 0) repeatsLeft--;
    if (repeatsLeft == 0) return;
    if (getFlag(kQdImageFlagPalindrome)) {
      // Turning round skips the end frame, which has just been shown. Four frames run 0 1 2 3 2 1
      // 0 1, and each turn counts as a repeat.
      setStateFlag(!backwards, kQdImageStateBackwards);
      next = backwards ? 1 : int32_t(count) - 2;
    } else {
      next = backwards ? int32_t(count) - 1 : 0;
    }
  }
  setCurrentFrame(next);
}

void QdImage::scheduleNextFrame() {
  uint32_t duration = 0;
  if (rep == nullptr || gScreen == nullptr ||
      !rep->getFrameDuration(uint32_t(currentFrame), duration))
    return;
  // releaseRep clears this flag and cancels the message when a use is given back.
  animationScheduled = true;
  gScreen->addPendingMessage(this, gNameInternal, duration);
}
