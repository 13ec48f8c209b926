// The editable representation's bitmaps, its frame locks, undo and the paint selection. All
// of its bitmaps hold premultiplied pixels, the form the tools' graphics contexts draw in;
// pixels handed out through a bitmap lock or a selection copy are unpremultiplied first.
#include "engine/image/paint/editable_rep.h"

#include <algorithm>
#include <cstring>

#include "engine/app/app.h"
#include "engine/image/bitmap_transform.h"
#include "engine/image/image_control.h"
#include "engine/image/paint/paint_settings.h"

// Keeps a picture being painted as a working bitmap, with separate bitmaps for a floating
// selection, one undo step and a locked copy. Mouse events record the current point and drive
// beginTool, continueTool and endTool, sharing the point list and the erasing flag below. A
// selection starts as a rectangle over the working pixels, may be lifted or pasted as a floating
// bitmap, and is blended back when it ends. The state bits say which of these stages holds.
// Selection and points are in picture coordinates, and location is added for drawing and redraws.
QdObjectHandle gPaintLastImage;
// The tool that was current before select was chosen for a selection; 0 when there is none to
// remember.
uint32_t gPaintPreviousTool = 0;
// Set by pressing button 3 while nothing is being tracked, and cleared when the stroke ends.
bool gPaintErasing = false;
QdRectangle gPaintDirtyRect = {0, 0, 0, 0};
QdPaintPointList gPaintPoints;
// While set, draw still shows the floating pixels but leaves out the marquee.
bool gPaintScriptDragging = false;

namespace {

// The slot owns its bitmap: the old one is destroyed and the new one taken over, so bitmap must
// not be the one already in the slot. Passing null just empties the slot.
void Replace(QdImageBitmap *&x_slot, QdImageBitmap *bitmap) {
  if (x_slot != nullptr) QdImageBitmapDestroy(x_slot);
  x_slot = bitmap;
}

// A copy of the bitmap, or null when memory runs out.
QdImageBitmap *CopyOf(const QdImageBitmap *bitmap) {
  QdImageBitmap *copy = nullptr;
  return bitmap != nullptr && QdImageBitmapCopy(bitmap, &copy) ? copy : nullptr;
}

// A cleared bitmap of the size, or null.
QdImageBitmap *ClearedBitmap(uint32_t width, uint32_t height) {
  QdImageBitmap *bitmap = nullptr;
  // A side of 0 is raised to 1, so a request for 0 by 5 gives a bitmap of 1 by 5.
  if (!QdImageBitmapCreate(std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1), &bitmap))
    return nullptr;
  QdImageBitmapClear(bitmap);
  return bitmap;
}

// Source-over of premultiplied pixels, the source placed at (x, y) of the destination and
// clipped to it.
void CompositeOver(const QdImageBitmap *source, QdImageBitmap *destination, int32_t x, int32_t y) {
  // Clipping example: a source 10 wide at x = -3 on a destination 100 wide gives x0 = 0 and x1 =
  // 7, and reading starts at source column 3.
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min<int32_t>(x + int32_t(source->width), int32_t(destination->width));
  const int32_t y1 = std::min<int32_t>(y + int32_t(source->height), int32_t(destination->height));
  for (int32_t row = y0; row < y1; ++row) {
    const uint32_t *s = QdImageBitmapRow(source, uint32_t(row - y)) + (x0 - x);
    uint32_t *d = QdImageBitmapRow(destination, uint32_t(row)) + x0;
    for (int32_t column = x0; column < x1; ++column, ++s, ++d) {
      // An opaque source pixel replaces the destination and an all-zero one leaves it alone, so
      // the blending arithmetic runs just for the rest.
      const uint32_t sp = *s, sa = sp >> 24;
      if (sa == 255) {
        *d = sp;
      } else if (sa != 0 || sp != 0) {
        const uint32_t inverse = 255 - sa, dp = *d;
        uint32_t out = 0;
        for (uint32_t shift = 0; shift < 32; shift += 8) {
          const uint32_t sc = (sp >> shift) & 0xFF, dc = (dp >> shift) & 0xFF;
          // Divides by 255 with rounding, using shifts. With sa 128 the inverse is 127; for dc
          // 200, v is 25528, and (25528 + 99) >> 8 gives 100, where the exact value is about 99.6.
          const uint32_t v = dc * inverse + 128;
          // The source channel is added unscaled because it is already premultiplied. The limit of
          // 255 stops a sum from carrying into the next channel.
          out |= std::min<uint32_t>(255, sc + ((v + (v >> 8)) >> 8)) << shift;
        }
        *d = out;
      }
    }
  }
  QdImageBitmapCheckTransparency(destination);
}

}  // namespace

void QdPaintPointListFree(QdPaintPointList *list) {
  QdMemoryDeallocate(list->points);
  *list = QdPaintPointList{};
}

// The incoming bitmap is copied, so the caller keeps its own unchanged. If the copy fails
// workingBitmap stays null, which the locks and getGeometry report as failure.
QdEditableImageRep::QdEditableImageRep(QdImage *owner, const QdImageBitmap *bitmap)
    : image(owner), location(owner->rect) {
  workingBitmap = CopyOf(bitmap);
  if (workingBitmap != nullptr) QdImageBitmapPremultiply(workingBitmap);
}

QdEditableImageRep::~QdEditableImageRep() {
  Replace(workingBitmap, nullptr);
  Replace(floatingBitmap, nullptr);
  Replace(undoBitmap, nullptr);
  Replace(snapshotBitmap, nullptr);
  Replace(lockedCopy, nullptr);
  QdPaintMaskFree(&paintMask);
}

bool QdEditableImageRep::getFrameDuration(uint32_t index, uint32_t &r_duration) {
  if (index != 0) return false;
  r_duration = 0;
  return true;
}

// One bitmap lock can be out at a time, with lockedCopy as its mark, so a second request fails
// until the first is unlocked. The scale is ignored.
bool QdEditableImageRep::lockBitmapFrame(uint32_t index, float, QdImageBitmap *&r_bitmap) {
  if (index != 0 || lockedCopy != nullptr) return false;
  // A copy is needed because unpremultiplying in place would change the pixels the tools draw on.
  lockedCopy = CopyOf(workingBitmap);
  if (lockedCopy == nullptr) return false;
  QdImageBitmapUnpremultiply(lockedCopy);
  QdImageBitmapCheckTransparency(lockedCopy);
  // Keeps this object alive while the caller holds the bitmap; unlockBitmapFrame gives the
  // reference back.
  QdImageRepRetain(this);
  r_bitmap = lockedCopy;
  return true;
}

void QdEditableImageRep::unlockBitmapFrame(uint32_t index, QdImageBitmap *bitmap) {
  // Only the exact bitmap that was lent is accepted, so a repeated unlock cannot release the
  // reference twice.
  if (index != 0 || bitmap == nullptr || bitmap != lockedCopy) return;
  Replace(lockedCopy, nullptr);
  // The release comes last because it may destroy this object.
  QdImageRepRelease(this);
}

// Unlike lockBitmapFrame, this wraps the working pixels themselves, still premultiplied, without
// copying them. The frame therefore must not outlive the working bitmap it was made from.
bool QdEditableImageRep::lockImageFrame(uint32_t index, float, QdImageGFrame &r_frame) {
  if (index != 0 || workingBitmap == nullptr) return false;
  QdImageBitmapCheckTransparency(workingBitmap);
  QdGRaster raster = QdImageBitmapGetRaster(workingBitmap, true);
  QdGImageRef gimage = nullptr;
  if (!QdGImageCreateWithRasterNoCopy(&raster, &gimage)) return false;
  QdImageRepRetain(this);
  r_frame = {gimage, 1, 1};
  return true;
}

void QdEditableImageRep::unlockImageFrame(uint32_t index, QdImageGFrame &frame) {
  if (index != 0 || frame.image == nullptr) return;
  QdGImageRelease(frame.image);
  // Clearing the pointer turns a second unlock of the same frame into a no-op.
  frame.image = nullptr;
  QdImageRepRelease(this);
}

bool QdEditableImageRep::getGeometry(uint32_t &r_width, uint32_t &r_height) {
  if (workingBitmap == nullptr) return false;
  r_width = workingBitmap->width, r_height = workingBitmap->height;
  return true;
}

// Needs a working bitmap. Rectangle sides are 16 bits wide, so the picture's sides must fit in
// that range.
QdRectangle QdEditableImageRep::pictureBounds() const {
  return {0, 0, uint16_t(workingBitmap->width), uint16_t(workingBitmap->height)};
}

// Lifted or pasted pixels are not in the working bitmap, so a floating selection is copied from
// its own bitmap. The caller owns the result and must destroy it.
bool QdEditableImageRep::copySelectionBitmap(QdImageBitmap **r_bitmap) {
  QdImageBitmap *copy = nullptr;
  bool ok;
  if (!hasSelection())
    ok = QdImageBitmapCopy(workingBitmap, &copy);
  else if ((state & kQdEditableStateFloating) != 0 && floatingBitmap != nullptr)
    ok = QdImageBitmapCopy(floatingBitmap, &copy);
  else
    ok = QdImageBitmapCopyRect(workingBitmap, selection, &copy);
  if (!ok) return false;
  QdImageBitmapUnpremultiply(copy);
  QdImageBitmapCheckTransparency(copy);
  *r_bitmap = copy;
  return true;
}

uint32_t QdEditableImageRep::getTool() {
  return image->getPaintTool();
}

void QdEditableImageRep::redrawPictureArea(const QdRectangle &area) {
  if (area.width == 0 || area.height == 0) return;
  image->redrawArea(QdRectangleOffset(area, location.x, location.y));
}

void QdEditableImageRep::redrawPicture() {
  redrawPictureArea(pictureBounds());
}

// Call this before changing pixels, since it saves the working bitmap as it stands. The list is
// cleared first and undoBitmap is overwritten, so one step is kept.
void QdEditableImageRep::addUndoEntry() {
  state |= kQdEditableStateModified;
  QdUndoListClear(&gUndoList);
  auto *record = new (std::nothrow) QdUndoRecord;
  if (record != nullptr) {
    record->kind = kQdUndoKindPaint;
    addingUndo = true;
    QdUndoListAdd(&gUndoList, image, record);
    addingUndo = false;
  }
  // The pixels live here rather than in the undo record. If the copy fails the slot is null and
  // undo does nothing.
  Replace(undoBitmap, CopyOf(workingBitmap));
}

void QdEditableImageRep::undo() {
  if (isTracking() || undoBitmap == nullptr) return;
  // Swapping keeps the undone pixels in undoBitmap, so a second undo brings them back.
  std::swap(workingBitmap, undoBitmap);
  if (workingBitmap->width != undoBitmap->width || workingBitmap->height != undoBitmap->height) {
    // A rotation changed the picture's size: the image takes the restored size again.
    QdRectangle next = location;
    // After the swap undoBitmap has the size being left. Going from 100 wide back to 60 moves x
    // right by 20, which keeps the picture's centre in place.
    next.x = int16_t(location.x + (int32_t(undoBitmap->width) - int32_t(workingBitmap->width)) / 2);
    next.y =
        int16_t(location.y + (int32_t(undoBitmap->height) - int32_t(workingBitmap->height)) / 2);
    next.width = uint16_t(workingBitmap->width), next.height = uint16_t(workingBitmap->height);
    location = next;
    // The selection was laid out for the other size, so it is dropped and its floating pixels are
    // discarded, not stamped.
    state &= ~(kQdEditableStateHasSelection | kQdEditableStateFloating);
    Replace(floatingBitmap, nullptr);
    image->setRectangleKeepingPicture(next);
  }
  redrawPicture();
}

void QdEditableImageRep::freeUndo() {
  Replace(undoBitmap, nullptr);
}

// ---- Events ----

bool QdEditableImageRep::mouseMove(int32_t x, int32_t y) {
  // mouseDown is given no coordinates and reads this point, so a move to the position must come
  // before the press.
  currentPoint = {int16_t(x), int16_t(y)};
  if ((state & (kQdEditableStateTracking | kQdEditableStateDraggingSelection)) != 0) {
    redrawPictureArea(continueTool());
    return true;
  }
  if (!hasSelection()) return false;
  if (getTool() == kQdPaintToolSelect) return true;
  // The tool has been changed away from select while a selection was open, so the next move ends
  // it and stamps any floating pixels.
  endSelection();
  return false;
}

bool QdEditableImageRep::mouseDown(uint16_t button) {
  if (button == 3) {
    // A press during tracking leaves the flag alone, because the test for the other button below
    // compares against the stroke's original mode.
    if (!isTracking()) gPaintErasing = true;
  } else if (button != 1) {
    return false;
  }
  // Still tracking at a new press means a shape built from several clicks. A click exactly on the
  // first point, or with the other button, finishes it; a click elsewhere adds a point.
  if (isTracking()) {
    const QdPoint first = gPaintPoints.count != 0 ? gPaintPoints.points[0] : currentPoint;
    const bool on_first =
        gPaintPoints.count != 0 && first.x == currentPoint.x && first.y == currentPoint.y;
    const bool other_button = (button == 1 && gPaintErasing) || (button == 3 && !gPaintErasing);
    if (on_first || other_button) {
      // Repeats the first point at the end of the list to close the outline, if there is room for
      // it.
      if (on_first && gPaintPoints.count < gPaintPoints.capacity)
        gPaintPoints.points[gPaintPoints.count++] = first;
      endTool();
      gPaintErasing = false;
      return true;
    }
    // Stops one short of the screen's limit to leave room for the closing point: with a limit of
    // 100, clicks add up to 99 points. Once full, further clicks are accepted but add nothing.
    if (gPaintPoints.points != nullptr && gScreen != nullptr &&
        gPaintPoints.count < gScreen->getMaxPoints() - 1 &&
        gPaintPoints.count < gPaintPoints.capacity) {
      gPaintPoints.points[gPaintPoints.count++] = currentPoint;
      replaceSnapshot();
      previousPoint = currentPoint;
    }
    return true;
  }
  // A polygon goes on between clicks, with no button held, so the pointer is grabbed before it
  // begins.
  if (getTool() == kQdPaintToolPolygon) QdPaintGrabPointer(image->findStack(), true);
  beginTool();
  return true;
}

bool QdEditableImageRep::mouseUp(uint16_t button) {
  const uint32_t tool = getTool();
  if (tool == kQdToolNumberBrowse || tool == kQdToolNumberHelp || tool == kQdToolNumberImage ||
      tool == kQdToolNumberPointer)
    return false;
  // Releasing the button does not end a polygon; mouseDown, doubleUp or finishTracking does.
  if (tool == kQdPaintToolPolygon && isTracking()) return true;
  if ((state & (kQdEditableStateTracking | kQdEditableStateDraggingSelection)) != 0) endTool();
  gPaintErasing = false;
  return true;
}

// Changes nothing, so doubleUp can use the same test before it ends the polygon. Button 3 counts
// only for a polygon begun in erasing mode.
bool QdEditableImageRep::doubleDown(uint16_t button) {
  return isTracking() && (button == 1 || (button == 3 && gPaintErasing)) &&
         getTool() == kQdPaintToolPolygon;
}

bool QdEditableImageRep::doubleUp(uint16_t button) {
  if (!doubleDown(button)) return false;
  endTool();
  gPaintErasing = false;
  return true;
}

void QdEditableImageRep::finishTracking() {
  if (isTracking()) endTool();
}

// Draws what lies over the picture, not the picture itself: the floating pixels, which are not yet
// in the working bitmap, and then the marquee.
void QdEditableImageRep::draw(QdDrawContext *dc) {
  if (!hasSelection()) return;
  const QdRectangle at = QdRectangleOffset(selection, location.x, location.y);
  if ((state & kQdEditableStateFloating) != 0 && floatingBitmap != nullptr) {
    QdGRaster raster = QdImageBitmapGetRaster(floatingBitmap, true);
    QdGImageRef gimage = nullptr;
    if (QdGImageCreateWithRasterNoCopy(&raster, &gimage)) {
      QdImageDescriptor descriptor = {};
      descriptor.image = gimage;
      dc->drawImage(descriptor, 0, 0, at.width, at.height, at.x, at.y);
      QdGImageRelease(gimage);
    }
  }
  if (gPaintScriptDragging) return;
  static const uint8_t kMarqueeDashes[2] = {4, 4};
  dc->setLineAttributes(0, 2, 1, 2);
  dc->setForeground({0, 0, 0});
  dc->setBackground({0xFFFF, 0xFFFF, 0xFFFF});
  // The phase shifts the dash pattern, so redrawing with a changed phase makes the marquee appear
  // to move.
  dc->setDashes(gMarqueePhase, kMarqueeDashes, 2);
  dc->drawRect(at, true);
  // Line style and background belong to dc and would otherwise carry over into whatever is drawn
  // with it next.
  dc->setLineAttributes(0, 0, 1, 2);
  dc->setBackground({0, 0, 0});
}

// ---- The selection ----

namespace {

// Makes select the current tool, remembering the one it replaces.
void ChooseSelectTool(QdEditableImageRep *rep) {
  const uint32_t tool = rep->getTool();
  // Returning here keeps select from being remembered as the tool to go back to.
  if (tool == kQdPaintToolSelect) return;
  gPaintPreviousTool = tool;
  gEngineSettings.tool = kQdPaintToolSelect;
  if (gScreen != nullptr) gScreen->updateCursors();
}

// The image's timer moves the marquee while the image's paint-selection bit is set.
void ScheduleMarquee(QdImage *image, uint32_t delay) {
  // endSelection clears this bit, which is what stops the marquee.
  image->state |= kQdImageStatePaintSelection;
  if (gScreen != nullptr) gScreen->addPendingMessage(image, gNameInternal, delay);
}

}  // namespace

void QdEditableImageRep::selectAll() {
  ChooseSelectTool(this);
  // Ending the old selection stamps its floating pixels at the old rectangle, so it must happen
  // before selection is overwritten.
  if (hasSelection()) endSelection();
  state |= kQdEditableStateHasSelection | kQdEditableStateModified;
  // Nothing is lifted yet; the pixels stay in the working bitmap until a drag or a rotation lifts
  // them.
  selection = pictureBounds();
  ScheduleMarquee(image, gRepeatRate);
  gActivePaintImage = QdObjectHandle(image);
  gPaintLastImage = QdObjectHandle(image);
  addUndoEntry();
  redrawPicture();
}

// A floating selection is emptied but stays selected and floating. Otherwise the rectangle is
// cleared in the working bitmap itself.
void QdEditableImageRep::clearSelection() {
  if ((state & kQdEditableStateFloating) != 0 && floatingBitmap != nullptr) {
    QdImageBitmapClear(floatingBitmap);
  } else if (hasSelection()) {
    QdImageBitmapClearRect(workingBitmap, selection);
  } else {
    return;
  }
  state |= kQdEditableStateModified;
  redrawPictureArea(selection);
}

void QdEditableImageRep::pasteBitmap(const QdImageBitmap *bitmap) {
  // Copying first means that a failure leaves the tool and the current selection as they were. The
  // copy is then premultiplied, as stamping expects.
  QdImageBitmap *copy = CopyOf(bitmap);
  if (copy == nullptr) return;
  QdImageBitmapPremultiply(copy);
  ChooseSelectTool(this);
  QdRectangle target = pictureBounds();
  if (hasSelection()) {
    // The paste is centred on the old selection if there is one, otherwise on the picture. A paste
    // larger than the picture may overhang it, and stamping clips the overhang.
    target = selection;
    endSelection();
  }
  const QdRectangle size = {0, 0, uint16_t(copy->width), uint16_t(copy->height)};
  selection = QdRectangleCenterSize(target, size);
  state |= kQdEditableStateHasSelection | kQdEditableStateFloating | kQdEditableStateModified;
  Replace(floatingBitmap, copy);
  gActivePaintImage = QdObjectHandle(image);
  ScheduleMarquee(image, gMoveSpeed);
  redrawPicture();
}

void QdEditableImageRep::startSelectionDrag() {
  state |= kQdEditableStateDraggingSelection;
  const bool control = (gModifierState & kQdModifierCommand) != 0;
  // A plain drag lifts the pixels and leaves a hole; with the modifier it lifts a copy. If the
  // selection already floats, the modifier stamps a copy where it lies and the drag carries on.
  if ((state & kQdEditableStateFloating) == 0)
    liftSelection(!control);
  else if (control)
    stampFloating();
}

// The copy must succeed before the hole is cleared or the floating bit set, so a failure leaves
// the picture and the state unchanged.
void QdEditableImageRep::liftSelection(bool clear_hole) {
  QdImageBitmap *lifted = nullptr;
  if (!QdImageBitmapCopyRect(workingBitmap, selection, &lifted)) return;
  Replace(floatingBitmap, lifted);
  if (clear_hole)
    QdImageBitmapClearRect(workingBitmap, QdRectangleIntersect(selection, pictureBounds()));
  state |= kQdEditableStateFloating | kQdEditableStateModified;
}

// Blends the pixels in but keeps them floating, so startSelectionDrag can leave repeated copies.
// endSelection is what drops the floating bitmap afterwards.
void QdEditableImageRep::stampFloating() {
  if (floatingBitmap == nullptr) return;
  CompositeOver(floatingBitmap, workingBitmap, selection.x, selection.y);
  state |= kQdEditableStateModified;
}

void QdEditableImageRep::endSelection() {
  if ((state & kQdEditableStateFloating) != 0) stampFloating();
  Replace(floatingBitmap, nullptr);
  state &= ~(kQdEditableStateHasSelection | kQdEditableStateFloating |
             kQdEditableStateDraggingSelection);
  // Cleared only if it names this image, so ending a selection here does not disturb one in
  // another image.
  if (gActivePaintImage.get() == image) gActivePaintImage = QdObjectHandle();
  image->state &= ~kQdImageStatePaintSelection;
  // The flags are gone but the rectangle is still held, so this redraw can remove the marquee.
  redrawPictureArea(selection);
  gPaintPreviousTool = 0;
}

void QdEditableImageRep::flipSelection(bool horizontal) {
  const bool floating = (state & kQdEditableStateFloating) != 0 && floatingBitmap != nullptr;
  // The selection may reach past the picture's edge, so it is clipped before working pixels are
  // read and written back.
  const QdRectangle area =
      hasSelection() ? QdRectangleIntersect(selection, pictureBounds()) : pictureBounds();
  QdImageBitmap *source = nullptr;
  if (floating)
    source = CopyOf(floatingBitmap);
  else if (!QdImageBitmapCopyRect(workingBitmap, area, &source))
    source = nullptr;
  if (source == nullptr) return;
  QdImageBitmap *flipped = nullptr;
  const bool ok = horizontal ? QdImageBitmapCopyFlippedHorizontal(source, &flipped)
                             : QdImageBitmapCopyFlippedVertical(source, &flipped);
  // The flip wrote to a bitmap of its own, so the source is finished with whether or not it
  // succeeded.
  QdImageBitmapDestroy(source);
  if (!ok) return;
  if (floating)
    QdImageBitmapCopyArea(flipped, floatingBitmap, 0, 0, 0, 0, int32_t(flipped->width),
                          int32_t(flipped->height));
  else
    QdImageBitmapCopyArea(flipped, workingBitmap, 0, 0, area.x, area.y, area.width, area.height);
  QdImageBitmapDestroy(flipped);
  state |= kQdEditableStateModified;
  redrawPictureArea(hasSelection() ? selection : area);
}

void QdEditableImageRep::rotateSelection(int32_t angle) {
  const bool had_selection = hasSelection();
  // Borrows the rectangle for the centring below without setting the selection bit, so
  // had_selection still tells the two cases apart.
  if (!had_selection) selection = pictureBounds();
  const bool whole = !had_selection;
  // Lifting with a hole keeps the unrotated pixels from showing beneath the rotated ones.
  if (had_selection && (state & kQdEditableStateFloating) == 0) liftSelection(true);
  QdImageBitmap *source = whole ? CopyOf(workingBitmap) : CopyOf(floatingBitmap);
  if (source == nullptr) return;
  if (whole)
    QdImageBitmapClear(workingBitmap);
  else
    QdImageBitmapClear(floatingBitmap);
  state |= kQdEditableStateModified;
  QdImageBitmap *rotated = nullptr;
  const bool smooth = image->resizeQuality != 0;
  const bool ok = QdImageBitmapRotate(source, double(angle), smooth, 0, &rotated);
  QdImageBitmapDestroy(source);
  if (!ok) return;
  // Turning leaves transparent margins, so the result is trimmed to the area that holds visible
  // pixels.
  const QdRectangle bounds = QdImageBitmapGetOpaqueBounds(rotated, 0);
  if (bounds.width == 0 || bounds.height == 0) {
    QdImageBitmapDestroy(rotated);
    redrawPicture();
    return;
  }
  const uint32_t pw = workingBitmap->width, ph = workingBitmap->height;
  const QdRectangle old_location = location;
  QdRectangle trimmed = bounds;
  bool resized = false;
  // A locked location or a selection keeps the picture's size. Otherwise the picture itself takes
  // the size of the trimmed result.
  if (image->getFlag(kQdObjectFlagLockLocation) || had_selection) {
    // The picture keeps its size: the middle of a result larger than it is kept.
    if (trimmed.width > pw) {
      // With a picture 100 wide and a result 140 wide starting at 0, x becomes 20 and the width
      // 100, cutting 20 from each side.
      trimmed.x = int16_t(trimmed.x + (trimmed.width - pw) / 2);
      trimmed.width = uint16_t(pw);
    }
    if (trimmed.height > ph) {
      trimmed.y = int16_t(trimmed.y + (trimmed.height - ph) / 2);
      trimmed.height = uint16_t(ph);
    }
    const QdRectangle old = selection;
    // Centres the result on the old rectangle, then keeps it inside the picture. With old.x 10,
    // old width 40 and a result 60 wide, x is 10 + (40 - 60) / 2 = 0. The trimming above ensures
    // the upper limit is not negative, which std::clamp requires.
    const int32_t x = std::clamp<int32_t>(old.x + (int32_t(old.width) - trimmed.width) / 2, 0,
                                          int32_t(pw) - trimmed.width);
    const int32_t y = std::clamp<int32_t>(old.y + (int32_t(old.height) - trimmed.height) / 2, 0,
                                          int32_t(ph) - trimmed.height);
    selection = {int16_t(x), int16_t(y), trimmed.width, trimmed.height};
    if (whole) {
      // A locked whole picture: the rotated pixels go straight back into it.
      QdImageBitmapCopyArea(rotated, workingBitmap, trimmed.x, trimmed.y, selection.x, selection.y,
                            trimmed.width, trimmed.height);
      selection = pictureBounds();
    } else {
      // A floating bitmap that is large enough is reused; the clear below removes old pixels
      // outside the new area.
      if (floatingBitmap == nullptr || floatingBitmap->width < trimmed.width ||
          floatingBitmap->height < trimmed.height)
        Replace(floatingBitmap, ClearedBitmap(trimmed.width, trimmed.height));
      if (floatingBitmap == nullptr) {
        QdImageBitmapDestroy(rotated);
        // The floating bit must not stay set without a bitmap behind it, so the selection is given
        // up.
        state &= ~(kQdEditableStateHasSelection | kQdEditableStateFloating);
        return;
      }
      QdImageBitmapClear(floatingBitmap);
      QdImageBitmapCopyArea(rotated, floatingBitmap, trimmed.x, trimmed.y, 0, 0, trimmed.width,
                            trimmed.height);
    }
  } else {
    QdRectangle next = location;
    // Keeps the centre in place: a picture going from 100 to 60 wide moves right by 20.
    next.x = int16_t(location.x + (int32_t(pw) - int32_t(trimmed.width)) / 2);
    next.y = int16_t(location.y + (int32_t(ph) - int32_t(trimmed.height)) / 2);
    next.width = trimmed.width, next.height = trimmed.height;
    if (trimmed.width != pw || trimmed.height != ph) {
      QdImageBitmap *fresh = ClearedBitmap(trimmed.width, trimmed.height);
      if (fresh == nullptr) {
        QdImageBitmapDestroy(rotated);
        return;
      }
      Replace(workingBitmap, fresh);
      Replace(undoBitmap, nullptr);
      resized = true;
    }
    QdImageBitmapCopyArea(rotated, workingBitmap, trimmed.x, trimmed.y, 0, 0, trimmed.width,
                          trimmed.height);
    location = next;
    selection = pictureBounds();
  }
  QdImageBitmapDestroy(rotated);
  QdImageBitmapCheckTransparency(workingBitmap);
  if (resized) addUndoEntry();
  // The branch that keeps the picture's size never alters location, so this reaches the image only
  // after the other branch moved or resized it.
  if (location.x != old_location.x || location.y != old_location.y ||
      location.width != old_location.width || location.height != old_location.height)
    image->setRectangleKeepingPicture(location);
  redrawPicture();
}
