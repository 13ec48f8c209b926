// The player's controller bar along the bottom of its content rectangle: the rectangles of its
// parts, the part under a point, its drawing through the graphics library, and what presses,
// drags, releases and keys on it do; with the player's mouse, key and drawing operations that
// lead there.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/controls/player.h"
#include "engine/controls/player_drawing.h"
#include "engine/controls/player_popups.h"
#include "engine/render/render.h"

namespace {

using namespace qd_player_drawing;

// The drawing context type of a printout, which replays what was drawn after the drawing.
constexpr int32_t kPrintContextType = 2;

// Movie time at a fraction of a length, in 64-bit integers as the bar computes it.
int64_t Scale(int64_t length, uint64_t time, uint64_t duration) {
  // A movie that reports no duration puts every time at offset 0, and the division below never
  // sees a zero divisor.
  if (duration == 0) return 0;
  // The product is formed in 128 bits because length times time can pass 64 bits, and the result
  // is cut toward zero: Scale(183, 500, 2000) is 45, not 45.75. A negative length gives a negative
  // result, so callers must watch for a well narrower than the thumb.
  return int64_t((__int128)length * (__int128)std::min(time, uint64_t(INT64_MAX)) /
                 (__int128)duration);
}

// A shape of the part given as fractions of its width and height.
void FillShape(QdGContextRef gc, const QdRectangle &part, std::initializer_list<float> fractions) {
  // The fractions are read as x, y pairs, so a list must have an even count. Points past the
  // eighth are dropped; the longest shape drawn here has six.
  QdGPoint points[8];
  uint32_t count = 0;
  for (auto it = fractions.begin(); it != fractions.end() && count < 8; it += 2)
    points[count++] = {part.x + it[0] * part.width, part.y + it[1] * part.height};
  QdGContextBeginPath(gc);
  QdGContextAddPolygon(gc, points, count);
  QdGContextFill(gc);
}

// The four fractions are of the part's own size: 0.3, 0.3, 0.15, 0.4 in a 26 by 26 button gives a
// bar 3.9 wide and 10.4 high, 7.8 in from the left and top.
void FillBar(QdGContextRef gc, const QdRectangle &part, float x, float y, float w, float h) {
  QdGContextBeginPath(gc);
  QdGContextAddRectangle(gc, QdGRectangle{part.x + x * part.width, part.y + y * part.height,
                                          w * part.width, h * part.height});
  QdGContextFill(gc);
}

// Draws with whatever stroke colour and width the context holds, so the caller sets both first.
void StrokeLine(QdGContextRef gc, const QdRectangle &part, float x, float y1, float y2) {
  QdGContextBeginPath(gc);
  QdGContextAddLine(gc, QdGPoint{part.x + x * part.width, part.y + y1 * part.height},
                    QdGPoint{part.x + x * part.width, part.y + y2 * part.height});
  QdGContextStroke(gc);
}

}  // namespace

// The bar is measured up from the bottom edge of the content, across its full width. The content's
// height is not consulted, so in content lower than 26 the bar starts above the content's top.
QdRectangle QdPlayer::getControllerRectangle() const {
  QdRectangle area = getContentRectangle();
  const int32_t bottom = Bottom(area);
  return Make(area.x, bottom - kQdControllerHeight, area.width, kQdControllerHeight);
}

// Drawing, hit testing and dragging all take their geometry from here, which keeps what is seen
// and what is pressed in step. Nothing is cached: the parts that follow time ask for the current
// playback state on each call, and a part that has no room or does not apply comes back as an
// all-zero rectangle.
QdRectangle QdPlayer::getControllerPartRect(int32_t part, const QdRectangle &c) {
  const uint64_t duration = getDuration();
  const int32_t width = c.width;
  auto well = [&]() {
    // The well begins after the volume and play buttons (52). From a width of 156 it also leaves
    // 52 at the right for the step buttons, and below 78 there is no well. A bar 300 wide gets a
    // well of 196, one 100 wide gets 48.
    if (width < 78) return Make(0, 0, 0, 0);
    return Make(c.x + 52, c.y, width >= 156 ? width - 104 : width - 52, kQdControllerHeight);
  };
  // The thumb and the markers share this width, so a position along the well runs over the well's
  // width less 13, which keeps a part at the last position from hanging over the end.
  constexpr int32_t kThumb = 13;
  switch (part) {
    case kQdControllerPartVolume:
      return Make(c.x, c.y, 26, 26);
    case kQdControllerPartVolumeArea:
      return Make(c.x, c.y - 78, 26, 78);
    case kQdControllerPartVolumeWell:
      // The slider's well is the 26 by 78 area above the volume button, inset by 10 on each side.
      return Make(c.x + 10, c.y - 68, 6, 58);
    case kQdControllerPartVolumeKnob: {
      const QdRectangle w = Make(c.x + 10, c.y - 68, 6, 58);
      // The knob travels 45, the well's 58 less its own 13. At loudness 0 it rests on the well's
      // bottom, at 100 its top meets the well's top, and at 50 it sits 45 * 50 / 100 = 22 above
      // the lowest position.
      return Make(c.x + 6, Bottom(w) - 13 - (int32_t(w.height) - 13) * playLoudness / 100, 13, 13);
    }
    case kQdControllerPartPlay:
      return Make(c.x + 26, c.y, 26, 26);
    case kQdControllerPartStepBack:
      // The limit matches the 156 at which the well gives up room at its right; changing one
      // without the other would lay the buttons over the well or leave a gap.
      return width > 155 ? Make(c.x + width - 52, c.y, 26, 26) : Make(0, 0, 0, 0);
    case kQdControllerPartStepForward:
      return width > 155 ? Make(c.x + width - 26, c.y, 26, 26) : Make(0, 0, 0, 0);
    case kQdControllerPartThumb: {
      const QdRectangle w = well();
      // Without a platform player there is no position to show, so the thumb disappears while the
      // rest of the bar stays.
      if (platformPlayer == nullptr || w.width == 0) return Make(0, 0, 0, 0);
      // With a well of 196 the travel is 183, so time 500 of 2000 gives 45 and the thumb starts 47
      // from the well's left, counting the fixed 2 added below.
      const int64_t f = Scale(int32_t(w.width) - kThumb, getCurrentTime(), duration);
      return Make(int32_t(w.x + f + 2), w.y, kThumb, w.height);
    }
    case kQdControllerPartWell:
      return well();
    case kQdControllerPartSelectionStart:
    case kQdControllerPartSelectionEnd: {
      const QdRectangle w = well();
      const int32_t range = int32_t(w.width) - kThumb;
      const bool start = part == kQdControllerPartSelectionStart;
      // While the duration is 0 the markers stand at the two ends of the well instead of both
      // falling on offset 0.
      int64_t offset = start ? 0 : range;
      if (duration != 0) offset = Scale(range, start ? startTime : endTime, duration);
      return Make(int32_t(w.x + offset), w.y, kThumb, w.height);
    }
    case kQdControllerPartSelectionBand: {
      const QdRectangle w = well();
      const int32_t range = int32_t(w.width) - kThumb;
      int64_t a = 0, b = range;
      if (duration != 0) {
        a = Scale(range, startTime, duration);
        b = Scale(range, endTime, duration);
      }
      // Half a thumb is added because each marker is centred in its 13 wide rectangle; the band
      // therefore runs from the middle of one marker to the middle of the other.
      return Make(int32_t(w.x + kThumb / 2 + a), w.y, int32_t(b - a), w.height);
    }
    case kQdControllerPartVolumeFill: {
      const QdRectangle w = Make(c.x + 10, c.y - 68, 6, 58);
      const QdRectangle knob = getControllerPartRect(kQdControllerPartVolumeKnob, c);
      return Make(w.x, knob.y + 2, w.width, Bottom(w) - knob.y);
    }
    case kQdControllerPartPlayedRange: {
      const QdRectangle w = well();
      // An empty or half-set selection counts as none, and the range then covers the whole movie.
      const bool selection = getFlag(kQdPlayerFlagShowSelection) && startTime != endTime &&
                             startTime != kQdPlayerNoTime && endTime != kQdPlayerNoTime;
      const uint64_t lo = selection ? startTime : 0, hi = selection ? endTime : duration;
      uint64_t t = getCurrentTime();
      if (t == 0) t = lo;
      // The time is held inside the range, so playback past the selection fills it and no further.
      // With a selection of 500 to 1000 in a duration of 2000 and a travel of 183, time 1500
      // counts as 1000 and the fill runs from 45 to 91.
      t = std::max(std::min(t, hi), lo);
      const int32_t r = int32_t(w.width) - kThumb;
      const int64_t from = Scale(r, lo, duration), to = Scale(r, t, duration);
      return Make(int32_t(w.x + kThumb / 2 + from), w.y, int32_t(to - from), w.height);
    }
    case kQdControllerPartLoadedRange: {
      const QdRectangle w = well();
      return Make(w.x + kThumb / 2, w.y,
                  int32_t(Scale(int32_t(w.width) - kThumb, getLoadedTime(), duration)), w.height);
    }
    default:
      return Make(0, 0, 0, 0);
  }
}

// Takes a point in the same coordinates as the player's rectangle and answers with one part. The
// bands and fills are never returned, since they are only drawn.
int32_t QdPlayer::hitTestController(int32_t x, int32_t y) {
  const QdRectangle c = getControllerRectangle();
  const QdRectangle thumb = getControllerPartRect(kQdControllerPartThumb, c);
  const QdRectangle start = getControllerPartRect(kQdControllerPartSelectionStart, c);
  const QdRectangle end = getControllerPartRect(kQdControllerPartSelectionEnd, c);
  const bool markers = getFlag(kQdPlayerFlagShowSelection) && startTime != endTime;
  if (markers && Contains(thumb, x, y) && (Contains(start, x, y) || Contains(end, x, y))) {
    // Where a marker and the thumb overlap, the thumb keeps only its knob.
    if (Contains(Make(thumb.x, thumb.y + 7, 8, 11), x, y)) return kQdControllerPartThumb;
    // Where both markers lie under the point, the start marker wins.
    return Contains(start, x, y) ? kQdControllerPartSelectionStart : kQdControllerPartSelectionEnd;
  }
  // The first match wins, so parts lying on top come before those beneath: the thumb and markers
  // before the well, the volume knob before its well and that before the area around both. Moving
  // the well forward would make the thumb impossible to grab.
  static const int32_t kOrder[] = {
      kQdControllerPartPlay,         kQdControllerPartVolume,    kQdControllerPartStepBack,
      kQdControllerPartStepForward,  kQdControllerPartThumb,     kQdControllerPartSelectionStart,
      kQdControllerPartSelectionEnd, kQdControllerPartWell,      kQdControllerPartVolumeKnob,
      kQdControllerPartVolumeWell,   kQdControllerPartVolumeArea};
  for (int32_t part : kOrder) {
    const bool volume = part == kQdControllerPartVolumeKnob ||
                        part == kQdControllerPartVolumeWell || part == kQdControllerPartVolumeArea;
    // The volume slider is only there while it is open; the markers only with a selection.
    if (volume && (controllerState & kQdControllerVolumeOpen) == 0) continue;
    if (!markers &&
        (part == kQdControllerPartSelectionStart || part == kQdControllerPartSelectionEnd))
      continue;
    if (Contains(getControllerPartRect(part, c), x, y)) return part;
  }
  return kQdControllerPartNone;
}

// With the bar hidden there is nothing to repaint, so callers need not check the flag themselves.
void QdPlayer::redrawController() {
  if (getFlag(kQdPlayerFlagShowController)) layerRedrawRect(getControllerRectangle());
}

// Paints back to front, each step covering the ones before it. It needs the graphics context for
// all of it and draws nothing when the lock fails.
void QdPlayer::drawController(QdDrawContext *context) {
  const QdRectangle c = getControllerRectangle();
  context->save();
  // The extra pixel lies at the left and top only; the right and bottom edges stay those of the
  // bar.
  context->clipToRect(Make(c.x - 1, c.y - 1, c.width + 1, 27));
  QdGContextRef gc = nullptr;
  // The clip was set after save, so this way out must restore too, or the clip would stay on the
  // context.
  if (!context->lockGContext(gc)) {
    context->restore();
    return;
  }
  QdGContextSetShouldAntialias(gc, true);
  const uint32_t glyph = OwnColor(this, 1, 0xFFFFFF);
  const uint32_t pressed = OwnColor(this, 2, kPressedDefault);
  // The band follows the selection handles unless the player has a foreColor of its own.
  const uint32_t selection = OwnColor(this, 0, PackColor(gSelectionHandleDrawColor));
  SetFill(gc, kBarColor);
  FillRect(gc, Make(c.x - 1, c.y - 1, c.width + 1, 27));

  const QdRectangle volume = getControllerPartRect(kQdControllerPartVolume, c);
  if ((controllerState & kQdControllerVolumeOpen) != 0) {
    SetFill(gc, pressed);
    FillRect(gc, volume);
  }
  SetFill(gc, glyph);
  FillShape(gc, volume, {0.28f, 0.4f, 0.28f, 0.6f, 0.4f, 0.6f, 0.5f, 0.7f, 0.5f, 0.3f, 0.4f, 0.4f});
  // The stroke colour is separate from the fill colour, so the packed glyph colour is split into
  // its red, green and blue bytes and scaled to 0 to 1 for the sound lines.
  QdGContextSetStrokeRGBAColor(gc, ((glyph >> 16) & 0xFF) / 255.0f, ((glyph >> 8) & 0xFF) / 255.0f,
                               (glyph & 0xFF) / 255.0f, 1.0f);
  QdGContextSetStrokeWidth(gc, volume.width / 20.0f);
  // The lines beside the speaker show the loudness in steps: none up to 30, one from 31, two from
  // 61 and all three from 96.
  if (playLoudness > 30) StrokeLine(gc, volume, 0.6f, 0.4f, 0.6f);
  if (playLoudness > 60) StrokeLine(gc, volume, 0.7f, 0.35f, 0.65f);
  if (playLoudness >= 96) StrokeLine(gc, volume, 0.8f, 0.3f, 0.7f);

  const QdRectangle play = getControllerPartRect(kQdControllerPartPlay, c);
  // The button shows what a press would do: the triangle while paused, the two bars while playing.
  if (isPaused()) {
    FillShape(gc, play, {0.35f, 0.3f, 0.35f, 0.7f, 0.68f, 0.5f});
  } else {
    FillBar(gc, play, 0.3f, 0.3f, 0.15f, 0.4f);
    FillBar(gc, play, 0.55f, 0.3f, 0.15f, 0.4f);
  }

  const QdRectangle well = getControllerPartRect(kQdControllerPartWell, c);
  // The ranges inside must not be asked for without a well: its width of 0 less the thumb's 13
  // would give them a negative length.
  if (well.width != 0) {
    DrawWell(gc, Well{{well.x + 4.0f, well.y + 10.0f, well.width - 10.0f, 5},
                      10,
                      0x38383838,
                      float(3 * M_PI / 2),
                      1,
                      {well.x + 5.0f, well.y + 13.0f, well.width - 12.0f, 2},
                      10});
    const QdRectangle loaded = getControllerPartRect(kQdControllerPartLoadedRange, c);
    SetFill(gc, kLoadedColor);
    FillRounded(gc, loaded.x - 1, loaded.y + 11, loaded.width, 3, 30);
  }
  // An end that is not set holds 0xFFFFFFFF, which for an ordinary duration would scale to a place
  // far beyond the well, so both ends are required here.
  const bool markers = getFlag(kQdPlayerFlagShowSelection) && startTime != endTime &&
                       startTime != kQdPlayerNoTime && endTime != kQdPlayerNoTime;
  if (markers && well.width != 0) {
    const QdRectangle band = getControllerPartRect(kQdControllerPartSelectionBand, c);
    SetFill(gc, selection);
    FillRect(gc, Make(band.x, band.y + 11, band.width, 3));
  }
  for (int32_t part : {kQdControllerPartStepForward, kQdControllerPartStepBack}) {
    const QdRectangle r = getControllerPartRect(part, c);
    // On a bar narrower than 156 both step buttons have the all-zero rectangle and are left out.
    if (r.width == 0) continue;
    const bool forward = part == kQdControllerPartStepForward;
    if ((controllerState &
         (forward ? kQdControllerStepForwardPressed : kQdControllerStepBackPressed)) != 0) {
      SetFill(gc, pressed);
      FillRect(gc, r);
    }
    SetFill(gc, glyph);
    if (forward) {
      FillBar(gc, r, 0.3f, 0.3f, 0.15f, 0.4f);
      FillShape(gc, r, {0.55f, 0.3f, 0.55f, 0.7f, 0.75f, 0.5f});
    } else {
      FillShape(gc, r, {0.2f, 0.5f, 0.4f, 0.3f, 0.4f, 0.7f});
      FillBar(gc, r, 0.5f, 0.3f, 0.15f, 0.4f);
    }
  }
  // The played range goes over the loaded range and the selection band, then the markers, and last
  // the thumb, which has to stay visible on top of all of them.
  if (well.width != 0) {
    const QdRectangle played = getControllerPartRect(kQdControllerPartPlayedRange, c);
    SetFill(gc, pressed);
    FillRounded(gc, played.x - 1, played.y + 11, played.width, 3, 30);
    if (markers) {
      SetFill(gc, glyph);
      for (int32_t part : {kQdControllerPartSelectionStart, kQdControllerPartSelectionEnd}) {
        const QdRectangle m = getControllerPartRect(part, c);
        FillShape(gc, m, {0.3f, 0.05f, 0.7f, 0.05f, 0.7f, 0.1f, 0.5f, 0.25f, 0.3f, 0.1f});
        FillShape(gc, m, {0.3f, 0.93f, 0.7f, 0.93f, 0.7f, 0.88f, 0.5f, 0.73f, 0.3f, 0.88f});
      }
    }
    const QdRectangle thumb = getControllerPartRect(kQdControllerPartThumb, c);
    if (thumb.width != 0) {
      // The visible knob is 8 by 11, 7 below the top of the thumb's rectangle. hitTestController
      // uses the same box where a marker overlaps the thumb, so the two must change together.
      const Box box = {float(thumb.x), thumb.y + 7.0f, 8, 11};
      FillKnob(gc, QdGPoint{box.x + box.width / 2, box.y + box.height / 2},
               QdGSize{9.6f / 2, 8.8f / 2}, box);
    }
  }
  context->unlockGContext(gc);
  context->restore();
}

// The engine paints the movie frame only while the player has no native layer. The bar and border
// are drawn in either case, over the frame, and the dirty rectangle is not used to limit the work.
bool QdPlayer::draw(QdDrawContext *context, const QdRectangle &dirty, bool, bool) {
  const QdRectangle movie = getNativeLayerRectangle(rect);
  if (hasMovie() && getNativeLayer() == nullptr && movie.width != 0 && movie.height != 0) {
    QdPlatformPlayerBitmap area = {movie.width, movie.height, 0, nullptr};
    QdPlatformPlayerBitmap *frame = nullptr;
    QdGContextRef gc = nullptr;
    if (context->lockGContext(gc)) {
      bool drawn = false;
      if (QdPlatformPlayerLockBitmap(platformPlayer, &area, &frame) && frame != nullptr) {
        // The frame stays the platform player's until it is given back: drawing now shares
        // it, while a printout, which draws later, keeps a copy.
        const QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, frame->width, frame->height,
                                  frame->stride, frame->pixels};
        QdGImageRef image = nullptr;
        const bool made = context->getType() == kPrintContextType
                              ? QdGImageCreateWithRaster(&raster, &image)
                              : QdGImageCreateWithRasterNoCopy(&raster, &image);
        if (made) {
          QdGContextDrawImage(
              gc, image,
              QdGRectangle{float(movie.x), float(movie.y), float(movie.width), float(movie.height)},
              1);
          // The image may point straight into the frame's pixels, so it has to be released before
          // the frame is given back below.
          QdGImageRelease(image);
          drawn = true;
        }
        QdPlatformPlayerUnlockBitmap(platformPlayer, frame);
      }
      // Black stands in for the movie whether the frame could not be locked, came back null or
      // could not be made into an image.
      if (!drawn) {
        SetFill(gc, 0x000000);
        FillRect(gc, movie);
      }
      context->unlockGContext(gc);
    }
  }
  if (getFlag(kQdPlayerFlagShowController)) drawController(context);
  // A border width of 0 draws no border even with the 3D flag, though that flag otherwise fixes
  // the thickness at 2 whatever the width says.
  if (getFlag(kQdObjectFlagShowBorder) && borderWidth != 0) {
    QdGContextRef gc = nullptr;
    if (context->lockGContext(gc)) {
      const uint32_t border = OwnColor(this, 3, 0x000000);
      SetFill(gc, border);
      const int32_t w = getFlag(kQdObjectFlagThreeD) ? 2 : borderWidth;
      FillRect(gc, Make(rect.x, rect.y, rect.width, w));
      FillRect(gc, Make(rect.x, Bottom(rect) - w, rect.width, w));
      FillRect(gc, Make(rect.x, rect.y, w, rect.height));
      FillRect(gc, Make(rect.x + rect.width - w, rect.y, w, rect.height));
      context->unlockGContext(gc);
    }
  }
  (void)dirty;
  return true;
}

void QdPlayer::setLoudnessFromY(int32_t y) {
  const QdRectangle w =
      getControllerPartRect(kQdControllerPartVolumeWell, getControllerRectangle());
  // Loudness grows upwards, measured from the well's bottom: 29 above it in a well 58 high is 29 *
  // 100 / 58 = 50.
  const int32_t value = w.height != 0 ? (Bottom(w) - y) * 100 / int32_t(w.height) : 0;
  // Dragging above or below the well gives a value over 100 or under 0; clamping comes before the
  // cast, as a negative value would otherwise wrap to a large unsigned one.
  setPlayLoudness(uint16_t(std::clamp(value, 0, 100)));
  syncPlayLoudness();
  layerRedrawAll();
}

uint64_t QdPlayer::timeAtX(int32_t x) {
  const QdRectangle w = getControllerPartRect(kQdControllerPartWell, getControllerRectangle());
  if (w.width == 0) return 0;
  // Positions beyond either end count as that end, so the result stays between 0 and the duration
  // however far a drag goes.
  const int32_t offset = std::clamp(x - w.x, 0, int32_t(w.width));
  // Scale is used the other way round here, with the duration as its second argument and the
  // well's width as the divisor: 49 into a well of 196 with a duration of 2000 gives 49 * 2000 /
  // 196 = 500.
  return Scale(offset, getDuration(), w.width) >= 0
             ? uint64_t(Scale(offset, getDuration(), w.width))
             : 0;
}

// Acts on the part under the last mouse position. Only parts that react while the button is held
// set trackedPart, which controllerMouseMove, controllerRepeat and controllerMouseUp then follow;
// the others finish their work here.
void QdPlayer::controllerMouseDown() {
  if (!getFlag(kQdPlayerFlagShowController)) return;
  controllerState |= kQdControllerMouseDown;
  const int32_t part = hitTestController(lastMouseX, lastMouseY);
  const bool control = (gModifierState & kQdModifierCommand) != 0;
  const bool alt = (gModifierState & kQdModifierOption) != 0;
  switch (part) {
    case kQdControllerPartVolume:
      // The volume slider opens in its popup above the bar's volume button.
      controllerState ^= kQdControllerVolumeOpen;
      // The bit was toggled just before, so the popup opens on the press that sets it and a second
      // press only clears it.
      if ((controllerState & kQdControllerVolumeOpen) != 0) QdPlayerVolumeStack::openFor(this);
      layerRedrawAll();
      return;
    case kQdControllerPartVolumeArea:
    case kQdControllerPartVolumeWell:
      if ((controllerState & kQdControllerVolumeOpen) != 0) setLoudnessFromY(lastMouseY);
      return;
    case kQdControllerPartPlay:
      // Starting from a stop or a pause goes back to normal speed. While the movie plays, the
      // press is about to pause it and the rate is left alone.
      if ((state & kQdPlayerStatePrepared) == 0 || isPaused()) playRate = 1.0;
      if ((state & kQdPlayerStatePrepared) != 0)
        playPause(!isPaused());
      else
        playStart();
      layerRedrawRect(getControllerPartRect(part, getControllerRectangle()));
      return;
    case kQdControllerPartStepBack:
    case kQdControllerPartStepForward: {
      const bool forward = part == kQdControllerPartStepForward;
      const bool named = fileName.get() != nullptr && !QdStringIsEmpty(fileName);
      // The Command and Option shortcuts need a file; without one the press is handled as a plain
      // step.
      if (named && control) {
        double rate = forward ? 1.0 : -1.0;
        // The rate goes straight to the platform player and playRate keeps its value. Returning
        // here also leaves trackedPart unset, so the hold and the release do not act on it as a
        // step.
        QdPlatformPlayerSetProperty(platformPlayer, kQdPlatformPlayerPropertyPlayRate, 0, &rate);
        return;
      }
      if (named && alt) {
        setCurrentTime(forward ? getDuration() : 0, true);
        return;
      }
      controllerState |= forward ? kQdControllerStepForwardPressed : kQdControllerStepBackPressed;
      // Whether the movie was paused is taken before the step and kept in the state, because
      // controllerMouseUp uses it to go on playing or stay paused.
      const bool paused = isPaused();
      if (paused)
        controllerState |= kQdControllerWasPaused;
      else
        controllerState &= uint8_t(~kQdControllerWasPaused);
      playStep(forward ? 1 : -1);
      if (!paused) playPause(true);
      trackedPart = part;
      layerRedrawRect(getControllerPartRect(part, getControllerRectangle()));
      return;
    }
    case kQdControllerPartWell: {
      // A click in the well empties the selection but keeps startTime, which still limits the new
      // time below.
      endTime = startTime;
      syncSelection(true);
      uint64_t time = timeAtX(lastMouseX);
      // While playing only the selection, a click before its start goes to the start: with
      // startTime 500, a click at 200 seeks to 500.
      if (!isPaused() && getFlag(kQdPlayerFlagPlaySelection) && startTime != kQdPlayerNoTime &&
          time < startTime)
        time = startTime;
      setCurrentTime(time, true);
      layerRedrawAll();
      return;
    }
    case kQdControllerPartVolumeKnob:
    case kQdControllerPartThumb:
    case kQdControllerPartSelectionStart:
    case kQdControllerPartSelectionEnd:
      trackedPart = part;
      return;
    default:
      return;
  }
}

// The shifted press edits the selection or opens the rate popup. Where selections are not shown,
// play, thumb and well fall back to the plain press.
void QdPlayer::controllerShiftMouseDown() {
  if (!getFlag(kQdPlayerFlagShowController)) return;
  const int32_t part = hitTestController(lastMouseX, lastMouseY);
  switch (part) {
    case kQdControllerPartPlay:
      if (getFlag(kQdPlayerFlagShowSelection))
        shiftPlay();
      else
        controllerMouseDown();
      return;
    case kQdControllerPartStepBack:
    case kQdControllerPartStepForward:
      QdPlayerRateStack::openFor(this);
      layerRedrawAll();
      return;
    case kQdControllerPartThumb:
    case kQdControllerPartWell: {
      if (!getFlag(kQdPlayerFlagShowSelection)) {
        controllerMouseDown();
        return;
      }
      const uint64_t now = getCurrentTime();
      const bool none =
          startTime == kQdPlayerNoTime || endTime == kQdPlayerNoTime || startTime == endTime;
      // With no usable selection both ends begin at the current time, so one stays there while the
      // other follows the mouse.
      if (none) startTime = endTime = now;
      const QdRectangle c = getControllerRectangle();
      if (part == kQdControllerPartThumb) {
        const QdRectangle k = getControllerPartRect(kQdControllerPartThumb, c);
        // The half of the thumb that was pressed decides which end the drag moves: left for the
        // start, right for the end.
        trackedPart = lastMouseX < k.x + k.width / 2 ? kQdControllerPartSelectionStart
                                                     : kQdControllerPartSelectionEnd;
      } else {
        const uint64_t at = timeAtX(lastMouseX);
        // The nearer end moves, judged by the midpoint. For 400 to 1000 that is 700, so a click at
        // 600 moves the start and one at 800 the end; a click exactly on it moves the start.
        // Either way the start stays at or before the end.
        if ((startTime + endTime) / 2 >= at) {
          startTime = at;
          trackedPart = kQdControllerPartSelectionStart;
        } else {
          endTime = at;
          trackedPart = kQdControllerPartSelectionEnd;
        }
      }
      if (fileName.get() != nullptr && !QdStringIsEmpty(fileName)) syncSelection(true);
      redrawController();
      return;
    }
    default:
      return;
  }
}

void QdPlayer::shiftPlay() {
  controllerState |= kQdControllerShiftPlay;
  const uint64_t now = getCurrentTime();
  // A real selection keeps its ends; an empty or unset one is collapsed onto the current time
  // before playback is toggled.
  if (startTime == endTime || startTime == kQdPlayerNoTime || endTime == kQdPlayerNoTime)
    startTime = endTime = now;
  if (fileName.get() == nullptr || QdStringIsEmpty(fileName)) return;
  if ((state & kQdPlayerStatePrepared) != 0)
    playPause(!isPaused());
  else
    playStart();
  // This has to follow the toggle: only when the movie is now paused does the selection end at the
  // position it stopped at.
  if (isPaused()) endTime = getCurrentTime();
  syncSelection(true);
}

void QdPlayer::controllerMouseMove(int32_t x, int32_t y) {
  // Moves count only during a press that mouseDown accepted; the bit is cleared again in mouseUp.
  if ((state & kQdObjectStatePressed) == 0) return;
  switch (trackedPart) {
    case kQdControllerPartVolumeKnob:
      setLoudnessFromY(y);
      return;
    case kQdControllerPartStepBack:
    case kQdControllerPartStepForward: {
      const QdRectangle r = getControllerPartRect(trackedPart, getControllerRectangle());
      // Sliding off a held step button clears the bit, which makes controllerRepeat set the rate
      // to 0; sliding back on sets it again. The button stays tracked throughout.
      if (Contains(r, x, y))
        controllerState |= kQdControllerMouseDown;
      else
        controllerState &= uint8_t(~kQdControllerMouseDown);
      return;
    }
    case kQdControllerPartThumb:
      setCurrentTime(timeAtX(x), true);
      layerRedrawAll();
      return;
    case kQdControllerPartSelectionStart:
      // The start can be dragged neither past the end nor past the duration: with an end of 1000,
      // a drag to 1200 leaves it at 1000.
      startTime = std::min({timeAtX(x), endTime, getDuration()});
      syncSelection(true);
      return;
    case kQdControllerPartSelectionEnd:
      // The end stops at the start in the same way, so crossing it gives an empty selection and
      // not a reversed one.
      endTime = std::min(std::max(timeAtX(x), startTime), getDuration());
      syncSelection(true);
      return;
    default:
      return;
  }
}

void QdPlayer::controllerMouseUp() {
  if (trackedPart == kQdControllerPartStepBack || trackedPart == kQdControllerPartStepForward) {
    controllerState &=
        uint8_t(~(trackedPart == kQdControllerPartStepBack ? kQdControllerStepBackPressed
                                                           : kQdControllerStepForwardPressed));
    // Puts playback back to how it was before the press: paused if it was paused, otherwise
    // playing.
    playPause((controllerState & kQdControllerWasPaused) != 0);
    layerRedrawAll();
  } else if (trackedPart == kQdControllerPartSelectionStart ||
             trackedPart == kQdControllerPartSelectionEnd) {
    syncSelection(true);
    redrawController();
  }
  controllerState &= uint8_t(~kQdControllerMouseDown);
  // Cleared last, since the branches above read it; a part left here would be taken for the target
  // of the next drag.
  trackedPart = 0;
}

// Runs while a button is held. A held step button plays at double speed in its direction, with
// playRate untouched; for other tracked parts nothing happens.
void QdPlayer::controllerRepeat() {
  double rate = 0;
  if (trackedPart == kQdControllerPartStepBack)
    rate = (controllerState & kQdControllerMouseDown) != 0 ? -2.0 : 0;
  else if (trackedPart == kQdControllerPartStepForward)
    rate = (controllerState & kQdControllerMouseDown) != 0 ? 2.0 : 0;
  else
    return;
  setPlatform(kQdPlatformPlayerPropertyPlayRate, &rate);
}

bool QdPlayer::controllerKeyDown(uint32_t key) {
  // Without a prepared movie the key is left unhandled, so keyDown can pass it on.
  if ((state & kQdPlayerStatePrepared) == 0) return false;
  bool handled = true;
  if (key == ' ' || key == 0xFF0D) {
    playPause(!isPaused());
  } else if (key == 0xFF51) {
    // The state is read before the step, and a movie that was playing is paused after it, so
    // stepping by key leaves the movie paused.
    const bool playing = !isPaused();
    playStep(-1);
    if (playing) playPause(true);
  } else if (key == 0xFF53) {
    const bool playing = !isPaused();
    playStep(1);
    if (playing) playPause(true);
  } else {
    handled = false;
  }
  redrawController();
  return handled;
}

// Reports each key as handled, though only the space does anything, so no shifted key goes on to
// QdObject::keyDown.
bool QdPlayer::controllerShiftKeyDown(uint32_t key) {
  if (key == ' ') {
    shiftPlay();
    redrawController();
  }
  return true;
}

bool QdPlayer::keyDown(QdStringRef text, uint32_t key) {
  if ((gModifierState & kQdModifierShift) != 0) return controllerShiftKeyDown(key);
  // The bar's keys come before the script's message. They work with the bar hidden too, as only a
  // prepared movie is required.
  if (controllerKeyDown(key)) return true;
  if ((state & kQdObjectStateNoMessages) != 0) return false;
  return QdObject::keyDown(text, key);
}

bool QdPlayer::mouseDown(uint16_t button) {
  // A second button pressed during a press is refused, so one press at a time owns the tracking
  // state.
  if ((state & kQdObjectStatePressed) != 0 || getFlag(kQdObjectFlagDisabled)) return false;
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseDown(button);
  state |= kQdObjectStatePressed;
  const uint32_t tool = getEffectiveTool();
  if (button == 1) {
    if (tool == kQdToolNumberBrowse) {
      // The bar's action and the message can each bring about the player's deletion, so the handle
      // is checked after both before the object is touched again.
      QdObjectHandle self(this);
      if ((gModifierState & kQdModifierShift) != 0)
        controllerShiftMouseDown();
      else
        controllerMouseDown();
      if (!self.isValid()) return true;
      QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
      // Queued for any press with the browse tool; mouseUp cancels it.
      if (self.isValid() && gScreen != nullptr)
        gScreen->addPendingMessage(this, gNameInternal, gBlinkRate);
    } else if (tool == kQdToolNumberPointer || tool == kQdToolNumberPlayer) {
      startEditDrag(true);
      // With an editing tool the press moves or sizes the player, and the movie is paused
      // meanwhile.
      playPause(true);
    } else if (tool != kQdToolNumberHelp) {
      // A tool that does not handle players gets the pressed bit taken back, or the next press
      // would be refused as a second one.
      state &= ~kQdObjectStatePressed;
      return false;
    }
    return true;
  }
  QdObjectSendMessageWithCString(this, gNameMouseDown, button == 2 ? "2" : "3");
  return true;
}

bool QdPlayer::mouseUp(uint16_t button, bool release) {
  if ((state & kQdObjectStatePressed) == 0) return false;
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseUp(button, release);
  state &= ~kQdObjectStatePressed;
  const uint32_t tool = getEffectiveTool();
  // A release forced by the caller counts as outside even with the pointer over the player, and
  // the script then gets mouseRelease in place of mouseUp.
  const bool outside = release || !isInRectangle(QdRectangle{lastMouseX, lastMouseY, 1, 1});
  const char *number = button == 1 ? "1" : button == 2 ? "2" : "3";
  if (button == 1 && (tool == kQdToolNumberPointer || tool == kQdToolNumberPlayer)) {
    finishEditDrag(true, release);
    return true;
  }
  if (button == 1 && tool == kQdToolNumberBrowse) {
    QdObjectHandle self(this);
    QdObjectSendMessageWithCString(this, outside ? gNameMouseRelease : gNameMouseUp, number);
    if (!self.isValid()) return true;
    // The pending repeat is cancelled before the release is handled, so it cannot change the rate
    // again after playback has been put back.
    if (gScreen != nullptr) gScreen->cancelPendingMessage(this, gNameInternal, nullptr);
    controllerMouseUp();
    return true;
  }
  if (button != 1)
    QdObjectSendMessageWithCString(this, outside ? gNameMouseRelease : gNameMouseUp, number);
  return true;
}

bool QdPlayer::mouseMove(int32_t x, int32_t y) {
  if (isIgnoringMouse()) return false;
  // The bar follows the mouse only when the common handling accepts the move.
  if (!QdControl::mouseMove(x, y)) return false;
  controllerMouseMove(x, y);
  return true;
}
