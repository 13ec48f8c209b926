// The image on a drawing context: the control's draw, drawing any part of the current frame into
// a rectangle (drawings played back, rasters through the context's image drawing), the
// pre-scaled copy for "best" quality, the transform refresh, icons, the stippled placeholder and
// the magnifier's outline.
#include <math.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/image/image_control.h"
#include "engine/image/paint/editable_rep.h"

namespace {

// The image's effective background colour as a solid paint, the default paint of drawings.
QdGPaintRef CreateBackgroundPaint(QdObject *image) {
  // The pixel is read as red, green, blue from the high byte down, so 0xFF8000 gives 1, about 0.5
  // and 0, always at full alpha. The caller owns the paint and must release it; null means it
  // could not be made.
  const uint32_t pixel = image->getEffectivePixel(kQdColorSlotBack);
  QdGPaintRef paint = nullptr;
  if (!QdGSolidPaintCreate(float((pixel >> 16) & 0xFF) / 255, float((pixel >> 8) & 0xFF) / 255,
                           float(pixel & 0xFF) / 255, 1, &paint))
    return nullptr;
  return paint;
}

// Scales 0..100 to 0..255, rounding down: 50 gives 127 and 100 gives 255. The percentage must not
// exceed 100, since 101 would come to 257 and wrap to 1 in the byte.
uint8_t OpacityByte(uint8_t percent) {
  return uint8_t((uint32_t(percent) * 255) / 100);
}

// The kind of compressed bytes a printer is handed for a stored compression word.
uint32_t EncodedDataKind(uint32_t compression) {
  // Any other word gives the "none" kind, and drawInto then attaches no bytes, leaving the decoded
  // frame as the only source.
  switch (compression) {
    case kQdImageCompressionPng:
      return kQdImageDataPng;
    case kQdImageCompressionGif:
      return kQdImageDataGif;
    case kQdImageCompressionJpeg:
      return kQdImageDataJpeg;
    default:
      return kQdImageDataNone;
  }
}

}  // namespace

// A plain draw sets the ink and opacity from the image. With isolated or sprite set, the context's
// own are used as found; isolated also leaves out the layer, the edit overlay and the magnifier
// outline. The result is true even when nothing was drawn.
bool QdImage::draw(QdDrawContext *dc, const QdRectangle &dirty_in, bool isolated, bool sprite) {
  if (!isolated && !sprite) {
    dc->setFunction(ink);
    dc->setOpacity(OpacityByte(opacity));
  }
  QdRectangle dirty = dirty_in;
  bool layer = false;
  if (!isolated) {
    const bool vector = rep != nullptr && rep->getType() == kQdImageRepTypeVector;
    // Each of these cases draws between a begin and an end on the context. The layer flag
    // remembers that one was opened, so that the end below is called exactly when a begin was.
    if (getFlag(kQdObjectFlagShowBorder) || getStateFlag(kQdObjectStateFocused) || vector ||
        bitmapEffects != nullptr) {
      if (bitmapEffects != nullptr) {
        // A refused begin opens nothing, so leaving here needs no end. After a successful one the
        // area to redraw comes from the context's clip and no longer from the caller's rectangle.
        if (!dc->beginWithEffects(bitmapEffects, rect)) return true;
        dirty = dc->getClip();
      } else {
        dc->begin(false);
      }
      layer = true;
    }
  }
  // Nothing outside the image is asked for. An empty intersection skips the pixels further down,
  // but the border is still drawn.
  dirty = QdRectangleIntersect(dirty, rect);
  QdRectangle source_rect = rect;
  int32_t source_x = 0, source_y = 0;
  if (getStateFlag(kQdImageStateCropResize) &&
      (rect.width != resizeStartWidth || rect.height != resizeStartHeight)) {
    // During a cropping resize the pixels stay where they are on the card.
    getCropResizeGeometry(&source_rect, &source_x, &source_y);
    dirty = QdRectangleIntersect(dirty, source_rect);
  }
  // Source and destination sizes are equal, so this path never scales by itself. With the image at
  // x 100 and a dirty area starting at x 130, the source starts at 30 and the destination at 130.
  if (dirty.width != 0 && dirty.height != 0)
    drawInto(dc, dirty.x - source_rect.x + source_x, dirty.y - source_rect.y + source_y,
             dirty.width, dirty.height, dirty.x, dirty.y, dirty.width, dirty.height);
  if (getFlag(kQdObjectFlagShowBorder)) {
    if (getFlag(kQdObjectFlagThreeD))
      QdObjectDrawThreeDBorder(this, dc, rect, 0, borderWidth);
    else
      QdObjectDrawPlainBorder(this, dc, rect, borderWidth);
  }
  if (!isolated) {
    // The layer is closed first, so the edit overlay and the magnifier outline go straight to the
    // context on top of the finished image.
    if (layer) dc->end();
    if (QdEditableImageRep *editable = getEditableRep()) editable->draw(dc);
    if (getStateFlag(kQdImageStateMagnifying)) drawMagnifyOutline(dc);
  }
  return true;
}

// Draws the source area, in coordinates of the image as it appears on the card, into the
// destination area, scaling when their sizes differ. Without a representation only a non-empty
// file name leaves a trace, the placeholder.
void QdImage::drawInto(QdDrawContext *dc, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                       int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
  if (rep == nullptr) {
    if (filename.get() != nullptr && !QdStringIsEmpty(filename)) drawPlaceholder(dc, dx, dy, dw, dh);
    return;
  }
  const bool printing = dc->getType() == 2;
  // Must come before both branches, which read the transform, and may also drop a stale pre-scaled
  // copy. During a cropping resize it is skipped, so the transform from before the resize stays in
  // force and the pixels are not rescaled.
  if (!getStateFlag(kQdImageStateCropResize)) updateTransform();
  uint32_t pw = 0, ph = 0;
  getNaturalSize(&pw, &ph);
  if (rep->getType() == kQdImageRepTypeVector) {
    QdGAffineTransform t = hasTransform ? transform : QdGAffineTransformMakeIdentity();
    if ((sw != dw || sh != dh) && sw > 0 && sh > 0)
      t = QdGAffineTransformScale(t, float(dw) / float(sw), float(dh) / float(sh));
    const QdRectangle clip = dc->getClip();
    if (sx != 0 && sy != 0)
      dc->setClipToRect({int16_t(dx), int16_t(dy), uint16_t(sw), uint16_t(sh)});
    // Where the image's top left corner falls on the context: a source x of 30 drawn at 130 puts
    // it at 100. The matrix below moves that corner to the origin, applies the transform and moves
    // it back, so scaling and rotation work from the image's corner instead of the context's
    // origin.
    const float ox = float(dx - sx), oy = float(dy - sy);
    const QdGAffineTransform m = QdGAffineTransformTranslate(
        QdGAffineTransformConcat(t, QdGAffineTransformMakeTranslation(-ox, -oy)), ox, oy);
    QdGContextRef context = nullptr;
    if (dc->lockGContext(context)) {
      QdGContextSave(context);
      QdGContextConcatCTM(context, m);
      QdGPaintRef paint = CreateBackgroundPaint(this);
      auto *vector = static_cast<QdVectorImageRep *>(rep);
      QdGContextPlaybackRectOfDrawing(context, vector->bytes, vector->length,
                                      {{0, 0}, {float(pw), float(ph)}},
                                      {{ox, oy}, {float(pw), float(ph)}}, paint);
      if (paint != nullptr) QdGPaintRelease(paint);
      QdGContextRestore(context);
      dc->unlockGContext(context);
    }
    // Put back even when the context could not be locked, because the clip may have been changed
    // before the attempt.
    dc->setClipToRect(clip);
  } else {
    QdImageRep *draw_rep = rep;
    bool has_transform = hasTransform;
    QdGAffineTransform t = transform;
    // Printing bypasses the pre-scaled copy, so a printer gets the original representation with
    // its transform. If a needed copy can't be made, nothing is drawn, but the animation step at
    // the end still runs.
    const bool chosen = printing || chooseDrawRep(&draw_rep, &has_transform, &t);
    if (chosen) {
      if ((sw != dw || sh != dh) && sw > 0 && sh > 0) {
        // Without a transform the matrix in t has no meaning and may be left from an earlier
        // state, so the scale then starts from identity.
        t = QdGAffineTransformScale(has_transform ? t : QdGAffineTransformMakeIdentity(),
                                    float(dw) / float(sw), float(dh) / float(sh));
        has_transform = true;
      }
      const QdGAffineTransform device = dc->getDeviceTransform();
      const QdGAffineTransform m = has_transform ? QdGAffineTransformConcat(device, t) : device;
      // The larger of the two axis scales decides which density to ask for. A device scale of 2
      // with no image transform asks for 2; shrinking the image to half on that device asks for 1.
      // Adding the absolute terms errs upwards under rotation: 45 degrees at scale 1 asks for
      // about 1.41.
      const float density = std::max(fabsf(m.a) + fabsf(m.c), fabsf(m.b) + fabsf(m.d));
      QdImageGFrame frame = {nullptr, 1, 1};
      if (!draw_rep->lockImageFrame(uint32_t(currentFrame), density, frame)) {
        drawPlaceholder(dc, dx, dy, dw, dh);
      } else {
        QdImageDescriptor request = {};
        if (has_transform) {
          request.flags |= kQdImageDescriptorHasTransform;
          request.transform = t;
        }
        request.filter = QdImageResizeQualityToFilter(resizeQuality);
        request.xScale = frame.xScale, request.yScale = frame.yScale;
        request.image = frame.image;
        // A printer may embed the file's own bytes (a PDF keeps a JPEG as DCT data) instead of
        // the decoded pixels.
        if (printing && rep->getType() == kQdImageRepTypeEncoded) {
          auto *encoded = static_cast<QdEncodedImageRep *>(rep);
          request.dataKind = EncodedDataKind(encoded->getCompression());
          // The pixels stay in the request next to the bytes. The bytes are borrowed from the
          // representation, which must live until the drawing call returns.
          if (request.dataKind != kQdImageDataNone) {
            request.data = encoded->bytes;
            request.dataLength = encoded->length;
          }
        }
        // chooseDrawRep never gives the pre-scaled copy when there is a centre rectangle, so the
        // frame paired with it here always comes from the original representation.
        if (hasCenterRect()) {
          request.flags |= kQdImageDescriptorHasCentre;
          request.centre = {{float(centerRect.x), float(centerRect.y)},
                            {float(centerRect.width), float(centerRect.height)}};
        }
        dc->drawImage(request, int16_t(sx), int16_t(sy), uint16_t(sw), uint16_t(sh), int16_t(dx),
                      int16_t(dy));
        // The request borrows the frame's image, so the unlock has to follow the drawing, with the
        // same representation and frame index as the lock.
        draw_rep->unlockImageFrame(uint32_t(currentFrame), frame);
      }
    }
  }
  // The first draw that gets this far after arming starts the animation; clearing the flag keeps
  // later draws from doing so again. A draw without a representation returns earlier and leaves
  // the image armed.
  if (getStateFlag(kQdImageStateArmed)) {
    if (!animationScheduled) scheduleNextFrame();
    state &= ~kQdImageStateArmed;
  }
}

bool QdImage::chooseDrawRep(QdImageRep **r_rep, bool *r_has_transform,
                            QdGAffineTransform *r_transform) {
  // A pre-scaled copy serves only scaling and flipping: b and c must be zero, which rules out
  // rotation. A 400 by 300 image shown at 200 by 150 gets a 200 by 150 copy, drawn without a
  // transform because size and flip are already in its pixels. The image keeps ownership of the
  // copy handed out.
  if (hasTransform && transform.b == 0 && transform.c == 0 && resizeQuality == 2 &&
      !hasCenterRect() && rep != nullptr) {
    const bool flip_h = transform.a == -1, flip_v = transform.d == -1;
    if (drawRep == nullptr || !drawRep->matches(rect.width, rect.height, flip_h, flip_v, rep)) {
      QdImageRep *made = nullptr;
      // The new copy is made before the old one is released, so a failure leaves drawRep valid.
      if (!QdImageRepCreateResampled(rect.width, rect.height, flip_h, flip_v, rep, &made))
        return false;
      QdImageRepReleaseIfSet(drawRep);
      drawRep = static_cast<QdResampledImageRep *>(made);
    }
    *r_rep = drawRep;
    *r_has_transform = false;
    *r_transform = QdGAffineTransformMakeIdentity();
    return true;
  }
  *r_rep = rep;
  *r_has_transform = hasTransform;
  *r_transform = transform;
  return true;
}

void QdImage::updateTransform() {
  uint32_t w = rect.width, h = rect.height;
  // When the representation can't tell its size, the control's own is used, so no scaling follows.
  // Of the cases below the first that applies wins: rotation, then scaling, then flipping.
  if (rep != nullptr && !getRepGeometry(&w, &h)) w = rect.width, h = rect.height;
  if (angle != 0) {
    buildRotationTransform(angle);
  } else if (w != rect.width || h != rect.height) {
    buildScaleTransform();
  } else if (flipFlags != 0) {
    buildFlipTransform();
  } else {
    hasTransform = false;
  }
  if (drawRep != nullptr) {
    // These tests mirror the ones in chooseDrawRep and must change with them. Rotating the image,
    // for one, makes b and c non-zero and frees the copy.
    const bool keep = hasTransform && transform.b == 0 && transform.c == 0 &&
                      drawRep->matches(rect.width, rect.height, transform.a == -1,
                                       transform.d == -1, rep);
    if (!keep) {
      QdImageRepRelease(drawRep);
      drawRep = nullptr;
    }
  }
}

namespace {

// The look an image has on its own card is put aside while it is drawn elsewhere.
struct IconDrawing {
  QdImage *image;
  QdDrawContext *dc;
  bool border;
  uint32_t savedState;
  uint8_t savedInk, savedOpacity;
  IconDrawing(QdImage *image_, QdDrawContext *dc_, bool icon_state)
      : image(image_), dc(dc_), border(image_->getFlag(kQdObjectFlagShowBorder)) {
    constexpr uint32_t kHidden = 0x1 | kQdObjectStateSelected | kQdImageStateMagnifying |
                                 kQdImageStatePaintSelection;
    // Only the bits this object handles are saved, so the destructor can merge them back without
    // touching the others.
    savedState = image->state & (kHidden | kQdImageStateIconDrawing);
    image->state &= ~kHidden;
    if (icon_state) image->state |= kQdImageStateIconDrawing;
    image->setFlag(false, kQdObjectFlagShowBorder);
    savedInk = dc->getFunction(), savedOpacity = dc->getOpacity();
    dc->setFunction(image->ink);
    dc->setOpacity(OpacityByte(image->opacity));
  }
  ~IconDrawing() {
    dc->setOpacity(savedOpacity);
    dc->setFunction(savedInk);
    image->setFlag(border, kQdObjectFlagShowBorder);
    constexpr uint32_t kAll = 0x1 | kQdObjectStateSelected | kQdImageStateMagnifying |
                              kQdImageStatePaintSelection | kQdImageStateIconDrawing;
    // Bits outside the mask keep what the drawing did to them. drawInto clearing the armed flag
    // therefore lasts, where restoring the whole word would arm the image again.
    image->state = (image->state & ~kAll) | savedState;
  }
};

}  // namespace

void QdImage::drawCenteredAt(QdDrawContext *dc, int32_t x, int32_t y, bool icon_state) {
  IconDrawing saved(this, dc, icon_state);
  const int32_t w = rect.width, h = rect.height;
  // The halves round down, so an image 101 wide starts 50 left of x. Equal sizes on both sides
  // mean no scaling.
  drawInto(dc, 0, 0, w, h, x - w / 2, y - h / 2, w, h);
}

// Codes 1 to 4 are the middles of the sides, 5 to 8 the corners, 9 the centre, and 10 to 12 the
// whole area. In an area at x 10, 100 wide, a 40 wide image goes to x 10, 40 or 70. A larger image
// hangs over the edges. Unknown codes give an empty rectangle, which drawAsIcon takes as nothing
// to draw.
QdRectangle QdImage::placeIcon(const QdRectangle &area, uint32_t placement) const {
  const int32_t w = rect.width, h = rect.height;
  const int32_t left = area.x, right = area.x + area.width - w;
  const int32_t centre_x = area.x + area.width / 2 - w / 2;
  const int32_t top = area.y, bottom = area.y + area.height - h;
  const int32_t centre_y = area.y + area.height / 2 - h / 2;
  int32_t x, y;
  switch (placement) {
    case 1: x = left, y = centre_y; break;
    case 2: x = centre_x, y = top; break;
    case 3: x = right, y = centre_y; break;
    case 4: x = centre_x, y = bottom; break;
    case 5: x = left, y = top; break;
    case 6: x = right, y = top; break;
    case 7: x = left, y = bottom; break;
    case 8: x = right, y = bottom; break;
    case 9: x = centre_x, y = centre_y; break;
    case 10:
    case 11:
    case 12:
      return area;
    default:
      return {area.x, area.y, 0, 0};
  }
  return {int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
}

void QdImage::drawAsIcon(QdDrawContext *dc, const QdRectangle &area, uint32_t placement) {
  const QdRectangle placed = placeIcon(area, placement);
  if (placed.width == 0 || placed.height == 0) return;
  IconDrawing saved(this, dc, false);
  // Placements 1 to 9 keep the image's size; 10 to 12 stretch it to the area without keeping its
  // proportions.
  drawInto(dc, 0, 0, rect.width, rect.height, placed.x, placed.y, placed.width, placed.height);
}

// Stands in for a named file with no representation and for a frame that can't be locked. Fill
// style and background are set to fixed values afterwards, not to what they were before, and the
// foreground colour stays changed.
void QdImage::drawPlaceholder(QdDrawContext *dc, int32_t x, int32_t y, int32_t width,
                              int32_t height) {
  QdObjectSetDrawColor(this, dc, kQdColorSlotBack, false);
  dc->setBackground(dc->getWhite());
  dc->setFillStyle(3, nullptr, 0, 0);
  dc->fillRect({int16_t(x), int16_t(y), uint16_t(width), uint16_t(height)}, false);
  dc->setBackground(dc->getWhite());
  dc->setFillStyle(0, nullptr, 0, 0);
}

void QdImage::drawMagnifyOutline(QdDrawContext *dc) {
  QdRectangle r = {int16_t(gMagnifyRect.x + rect.x - 1), int16_t(gMagnifyRect.y + rect.y - 1),
                   uint16_t(gMagnifyRect.width + 2), uint16_t(gMagnifyRect.height + 2)};
  dc->setFillStyle(0, nullptr, 0, 0);
  // Eight one-pixel rings, each a pixel further out than the last. At phase 0 they run black,
  // black, white, white and the same again from the inside; each step of the phase shifts the
  // pattern by one ring, and it repeats after four.
  for (int32_t n = 8; n >= 1; --n) {
    dc->setForeground(((gMarqueePhase + n - 1) & 2) != 0 ? dc->getBlack() : dc->getWhite());
    dc->drawRect(r, false);
    r = {int16_t(r.x - 1), int16_t(r.y - 1), uint16_t(r.width + 2), uint16_t(r.height + 2)};
  }
}
