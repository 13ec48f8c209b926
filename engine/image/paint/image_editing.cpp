// The image control's side of painting: switching into and out of the editable representation,
// the calls that representation makes back, and the editing commands (cut, copy, clear, select
// all, paste, rotate, flip and the two crops) that scripts and shortcuts apply to an image.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/image/image_control.h"
#include "engine/image/image_export.h"
#include "engine/image/paint/editable_rep.h"
#include "platform/linux-ui/linux_ui.h"

// Moves an image between its stored picture and an editable representation, and applies the
// editing commands to it. beginEditing copies the picture into a working bitmap; commands and
// mouse events then go to that representation through this accessor, and endEditing compresses the
// result back into the image. The accessor gives null while the image is not being edited, so
// callers either test it or make the image editable first. Cropping ends editing before it
// replaces the pixels.
QdEditableImageRep *QdImage::getEditableRep() const {
  return isEditing() ? static_cast<QdEditableImageRep *>(rep) : nullptr;
}

bool QdImage::beginEditing() {
  // Tested before isEditing, so an image that references a file is refused here in either state.
  if (getFlag(kQdImageFlagReferencesFile)) return false;
  if (isEditing()) return true;
  QdImageBitmap *source = nullptr;
  bool owned = false;
  if (rep != nullptr) {
    // A vector picture is refused before the lock is tried, so there is nothing to unlock on this
    // return.
    if (rep->getType() == kQdImageRepTypeVector || !lockBitmap(&source, false, true)) return false;
  } else {
    // An image with no picture yet starts from a transparent bitmap of its rectangle's size, which
    // needs both sides above 0.
    if (rect.width == 0 || rect.height == 0 ||
        !QdImageBitmapCreate(rect.width, rect.height, &source))
      return false;
    QdImageBitmapClear(source);
    owned = true;
  }
  auto *made = new (std::nothrow) QdEditableImageRep(this, source);
  // The source is needed just while the representation is constructed, so it is given back before
  // the outcome is checked. A bitmap created here is destroyed; one locked from the image is
  // unlocked.
  if (owned)
    QdImageBitmapDestroy(source);
  else
    unlockBitmap(source);
  if (made == nullptr) return false;
  if (!made->isValid()) {
    QdImageRepRelease(made);
    return false;
  }
  setRep(made);
  // This drops the reference from creation; the image holds the representation from setRep on.
  QdImageRepRelease(made);
  // The working bitmap counts as the picture at angle 0, so the angle and the flag that marks it
  // as stored are dropped together.
  angle = 0;
  flags &= ~kQdImageFlagAngleStored;
  return true;
}

void QdImage::endEditing() {
  QdEditableImageRep *editable = getEditableRep();
  if (editable == nullptr) return;
  // Nothing painted is lost: a drag in progress ends and a floating selection is dropped in.
  editable->finishTracking();
  if (editable->hasSelection()) editable->endSelection();
  // The global handles must not go on naming this image as the one being painted.
  if (gPaintLastImage.get() == this) gPaintLastImage = QdObjectHandle();
  if (gActivePaintImage.get() == this) gActivePaintImage = QdObjectHandle();
  QdImageBitmap *bitmap = nullptr;
  if (!editable->lockBitmapFrame(0, 1, bitmap)) return;
  // Setting the record may make the image let go of this representation, whose bitmap is still
  // locked. The extra reference keeps it alive until the unlock below.
  QdImageRepRetain(editable);
  QdImageCompressedBitmap *record = nullptr;
  if (QdImageBitmapCompress(bitmap, !getFlag(kQdImageFlagDontDither), &record)) {
    if (setCompressedRecord(record)) {
      angle = 0;
      flags &= ~kQdImageFlagAngleStored;
    }
    QdImageCompressedBitmapDestroy(record);
  }
  editable->unlockBitmapFrame(0, bitmap);
  QdImageRepRelease(editable);
}

// The two flags are cleared after a real commit; an image that is closed or not being edited keeps
// them.
void QdImage::commitEditing() {
  if (openCount == 0 || !isEditing()) return;
  endEditing();
  state &= ~kQdImageStateCropResize;
  flags &= ~kQdImageFlagExtraBlack;
}

// Unlike endEditing, this ends just the selection and leaves the image editable.
void QdImage::finishPaintTool() {
  QdEditableImageRep *editable = getEditableRep();
  if (editable != nullptr && editable->hasSelection()) editable->endSelection();
}

void QdImage::finishTracking() {
  QdEditableImageRep *editable = getEditableRep();
  if (editable != nullptr) editable->finishTracking();
}

bool QdImage::startPaint(uint16_t button) {
  if (!beginEditing()) return false;
  QdEditableImageRep *editable = getEditableRep();
  // A new representation has its points at 0, 0, so it is told where the mouse is before the
  // button goes down.
  editable->mouseMove(lastMouseX, lastMouseY);
  return editable->mouseDown(button);
}

void QdImage::redrawArea(const QdRectangle &area) {
  if (openCount != 0) layerRedrawRect(area);
  if (getStateFlag(kQdImageStateMagnifying)) refreshMagnifier(area);
}

void QdImage::setRectangleKeepingPicture(const QdRectangle &rectangle) {
  const QdRectangle old = rect;
  // The base class is called directly to bypass the image's own handling of a size change. The
  // representation is then given the rectangle as stored, and the old one is kept for the redraw.
  QdControl::setRectangle(rectangle);
  QdEditableImageRep *editable = getEditableRep();
  if (editable != nullptr) editable->setLocation(rect);
  if (openCount != 0) layerRectChangedFrom(old, false);
}

// ---- Editing commands ----

namespace {

// After true, callers use getEditableRep without a null test. An image already being edited passes
// without going through beginEditing's checks.
bool MakeEditable(QdImage *image) {
  return image->isEditing() || image->beginEditing();
}

}  // namespace

void QdImage::copySelection() {
  QdAutoRef<QdDataRef> data;
  QdDataRef made = nullptr;
  bool ok = false;
  if (QdEditableImageRep *editable = getEditableRep()) {
    QdImageBitmap *bitmap = nullptr;
    if (editable->copySelectionBitmap(&bitmap)) {
      // The selection's bitmap belongs to this method, so it is destroyed whether or not the
      // encoding worked.
      ok = QdImageBitmapEncodePngData(bitmap, &made);
      QdImageBitmapDestroy(bitmap);
    }
  } else {
    ok = copyCompressedData(&made);
  }
  if (!ok || made == nullptr) return;
  data = QdAutoRef<QdDataRef>(made);
  // The clipboard is locked and cleared once the data is ready, so a failure before this point
  // leaves its old contents alone.
  if (gClipboard == nullptr || !gClipboard->lock()) return;
  gClipboard->clear();
  gClipboard->addImage(data);
  gClipboard->unlock();
}

void QdImage::cutSelection() {
  // Copying has to come before clearing. It also runs before the switch to editing, so an image
  // not yet edited supplies its compressed data instead of a new PNG.
  copySelection();
  if (MakeEditable(this)) getEditableRep()->clearSelection();
  if (openCount != 0) layerRedrawAll();
}

void QdImage::selectAll() {
  if (MakeEditable(this)) getEditableRep()->selectAll();
}

void QdImage::clearSelection() {
  if (MakeEditable(this)) getEditableRep()->clearSelection();
  if (openCount != 0) layerRedrawAll();
}

void QdImage::pasteFromImage(QdImage *source) {
  if (source == nullptr || !MakeEditable(this)) return;
  uint32_t width = 0, height = 0;
  // The source is taken at its representation's own size, not at the size its rectangle shows.
  if (!source->getRepGeometry(&width, &height) || width == 0 || height == 0) return;
  const QdImageSize size = {width, height};
  QdImageBitmap *bitmap = nullptr;
  if (!source->lockBitmapAtSize(false, true, &size, &bitmap)) return;
  getEditableRep()->pasteBitmap(bitmap);
  source->unlockBitmap(bitmap);
}

// An image that cannot be made editable, such as one that references a file, is left as it is.
void QdImage::rotate(int32_t degrees) {
  if (MakeEditable(this)) getEditableRep()->rotateSelection(degrees);
}

void QdImage::flip(bool horizontal) {
  if (MakeEditable(this)) getEditableRep()->flipSelection(horizontal);
}

namespace {

// The picture as shown at the size, in straight colour, as a bitmap the caller owns. The
// image's rectangle is given that size for the lock only, so that a rectangle already changed
// by the crop does not scale what is copied.
bool CopyShownPicture(QdImage *image, uint32_t width, uint32_t height, QdImageBitmap **r_copy) {
  const QdRectangle saved = image->rect;
  image->rect.width = uint16_t(width), image->rect.height = uint16_t(height);
  QdImageBitmap *locked = nullptr;
  const bool ok = image->lockBitmap(&locked, false, true);
  // The rectangle is restored straight after the lock, on success and failure alike. The transform
  // may still reflect the temporary size, so both paths also update it.
  image->rect = saved;
  if (!ok) {
    image->updateTransform();
    return false;
  }
  const bool copied = QdImageBitmapCopy(locked, r_copy);
  image->unlockBitmap(locked);
  image->updateTransform();
  return copied;
}

}  // namespace

// With an area, the image is cut or extended to that rectangle; with null, it completes a resize
// that has already changed rect. Editing ends first so that the paint work is part of the picture
// being cropped.
bool QdImage::crop(const QdRectangle *area) {
  endEditing();
  if (area != nullptr) {
    const QdRectangle old = rect;
    QdRectangle next = *area;
    next.width = std::max<uint16_t>(next.width, 1), next.height = std::max<uint16_t>(next.height, 1);
    const bool pixels = rep != nullptr && rep->getType() != kQdImageRepTypeVector;
    QdImageBitmap *shown = nullptr;
    if (pixels && !CopyShownPicture(this, old.width, old.height, &shown)) return false;
    // Without pixels to cut, the rectangle takes the area's size but keeps its own position.
    if (!pixels) {
      QdRectangle resized = old;
      resized.width = next.width, resized.height = next.height;
      setRectangle(resized);
      if (openCount != 0) layerRectChangedFrom(old, false);
      return true;
    }
    // On each axis one offset at most is above 0. With the image at x 100, an area at 120 skips 20
    // source columns, while an area at 90 leaves 10 empty columns on the left.
    const int32_t sx = old.x < next.x ? next.x - old.x : 0, dx = old.x < next.x ? 0 : old.x - next.x;
    const int32_t sy = old.y < next.y ? next.y - old.y : 0, dy = old.y < next.y ? 0 : old.y - next.y;
    QdImageBitmap *cropped = nullptr;
    bool ok = QdImageBitmapCreate(next.width, next.height, &cropped);
    if (ok) {
      // Parts of the area outside the old image receive no pixels and must start out transparent.
      QdImageBitmapClear(cropped);
      QdImageBitmapCopyArea(shown, cropped, sx, sy, dx, dy, next.width, next.height);
      QdImageBitmapCheckTransparency(cropped);
      ok = setBitmap(cropped, false);
      QdImageBitmapDestroy(cropped);
    }
    QdImageBitmapDestroy(shown);
    if (!ok) return false;
    // The rectangle changes after the new bitmap is accepted, so a failed crop leaves it as it
    // was.
    setRectangle(next);
    if (openCount != 0) layerRectChangedFrom(old, false);
    return true;
  }
  // After a cropping resize: the pixels stay where they were on the card.
  const uint32_t old_width = resizeStartWidth, old_height = resizeStartHeight;
  const uint32_t new_width = rect.width, new_height = rect.height;
  if (rep == nullptr || rep->getType() == kQdImageRepTypeVector || old_width == 0 ||
      old_height == 0 || new_width == 0 || new_height == 0)
    return false;
  int32_t sx = 0, sy = 0, dx = 0, dy = 0;
  // When the left edge was dragged, the right edge stays put and the offset falls on the left.
  // Going from 100 to 130 wide moves the pixels 30 to the right; going to 70 drops the first 30
  // columns. Otherwise both offsets stay 0 and the change falls on the right.
  if ((state & kQdControlStateResizeLeft) != 0) {
    if (new_width > old_width)
      dx = int32_t(new_width - old_width);
    else
      sx = int32_t(old_width - new_width);
  }
  if ((state & kQdControlStateResizeTop) != 0) {
    if (new_height > old_height)
      dy = int32_t(new_height - old_height);
    else
      sy = int32_t(old_height - new_height);
  }
  QdImageBitmap *shown = nullptr;
  if (!CopyShownPicture(this, old_width, old_height, &shown)) return false;
  QdImageBitmap *cropped = nullptr;
  bool ok = QdImageBitmapCreate(new_width, new_height, &cropped);
  if (ok) {
    // Only a grown picture has new pixels to start from transparent.
    if (shown->width < new_width || shown->height < new_height) QdImageBitmapClear(cropped);
    QdImageBitmapCopyArea(shown, cropped, sx, sy, dx, dy, int32_t(std::min(old_width, new_width)),
                          int32_t(std::min(old_height, new_height)));
    QdImageBitmapCheckTransparency(cropped);
    ok = setBitmap(cropped, false);
    QdImageBitmapDestroy(cropped);
  }
  QdImageBitmapDestroy(shown);
  if (!ok) return false;
  // A hot spot at the centre stays at the centre: 50 of 100 becomes 65 of 130. Any other hot spot
  // keeps its coordinates.
  if (uint32_t(hotSpotX) == old_width / 2) hotSpotX = int16_t(new_width / 2);
  if (uint32_t(hotSpotY) == old_height / 2) hotSpotY = int16_t(new_height / 2);
  return true;
}

// Computes, without changing the image, where the old pixels lie during a cropping resize, with
// the same offsets as crop uses. For a start width of 100 and the left edge dragged out to 130, x
// moves right by 30 and the width is 100; dragged in to 70, x stays and the source starts at 30.
void QdImage::getCropResizeGeometry(QdRectangle *r_rectangle, int32_t *r_source_x,
                                    int32_t *r_source_y) {
  QdRectangle r = rect;
  int32_t sx = 0, sy = 0;
  const int32_t start_width = int32_t(resizeStartWidth), start_height = int32_t(resizeStartHeight);
  if (int32_t(r.width) != start_width && (state & kQdControlStateResizeLeft) != 0) {
    if (int32_t(r.width) > start_width)
      r.x = int16_t(r.x + (int32_t(r.width) - start_width));
    else
      sx = start_width - int32_t(r.width);
  }
  if (int32_t(r.height) != start_height && (state & kQdControlStateResizeTop) != 0) {
    if (int32_t(r.height) > start_height)
      r.y = int16_t(r.y + (int32_t(r.height) - start_height));
    else
      sy = start_height - int32_t(r.height);
  }
  // Cut down last, because the comparisons above need the full new size.
  r.width = uint16_t(std::min<int32_t>(r.width, start_width));
  r.height = uint16_t(std::min<int32_t>(r.height, start_height));
  *r_rectangle = r, *r_source_x = sx, *r_source_y = sy;
}

// ---- The control's events offered to the editable representation ----

bool QdImage::doubleDown(uint16_t button) {
  // The representation is asked first, and the base class gets the click when there is none or it
  // declines.
  QdEditableImageRep *editable = getEditableRep();
  if (editable != nullptr && editable->doubleDown(button)) return true;
  return QdControl::doubleDown(button);
}

bool QdImage::doubleUp(uint16_t button) {
  QdEditableImageRep *editable = getEditableRep();
  if (editable != nullptr && editable->doubleUp(button)) return true;
  return QdControl::doubleUp(button);
}

void QdImage::undo(QdUndoRecord *record) {
  // Paint records stop here even when the image is no longer being edited; the undo bitmap belongs
  // to the editable representation, so without one there is nothing to restore.
  if (record != nullptr && record->kind == kQdUndoKindPaint) {
    if (QdEditableImageRep *editable = getEditableRep()) editable->undo();
    return;
  }
  QdControl::undo(record);
}

void QdImage::freeUndo(QdUndoRecord *record) {
  if (record != nullptr && record->kind == kQdUndoKindPaint) {
    if (QdEditableImageRep *editable = getEditableRep()) editable->freeUndo();
    return;
  }
  QdControl::freeUndo(record);
}
