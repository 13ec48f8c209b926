// The image's reactions to the mouse by tool, its two timers (the animation and the moving
// outlines) and the magnifier, which shows an enlarged part of the image in the "Magnify"
// palette stack when there is one.
#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/image/image_control.h"
#include "engine/image/paint/editable_rep.h"

// Mouse events on an image are routed by the effective tool: to script messages, to an edit drag,
// to the editable rep that paints, or to the magnifier. A Command-click with some paint tools runs
// startMagnify, which sizes and opens the palette; the magnify control then passes its own mouse
// events to the magnify methods, which map them back to the card, and drawMagnified paints its
// picture. The globals here are shared by all images, so one image is magnified at a time. The
// state bits tie the steps together: mouseDown sets the pressed and drag bits that mouseUp tests,
// and the timers keep posting themselves while their bit is set.
QdObjectHandle gMagnifiedImage;
QdObjectHandle gMagnifyWindow;
// The magnified area, in unscaled image pixels relative to the image's top left corner. Card
// coordinates need rect.x and rect.y added, and palette coordinates need the zoom applied.
QdRectangle gMagnifyRect = {0, 0, 0, 0};
uint16_t gMagnifyZoom = 8;
// The pointer's position at the last step of a magnifier drag, in the same image coordinates as
// the area. Each move is measured from here.
QdPoint gMagnifyDragOrigin = {0, 0};
// Step of the moving outlines, running 0 to 7 and back to 0. Both timers in takeTimerMessage can
// advance it, and they avoid doing so together.
uint8_t gMarqueePhase = 0;
QdRectangle gPaintSelectionRect = {0, 0, 0, 0};

namespace {

QdObject *FindMagnifyStack(QdObject *image) {
  QdObject *stack_object = image->findStack();
  QdStack *stack = stack_object != nullptr ? stack_object->asStack() : nullptr;
  return stack != nullptr ? stack->findStackByName(QdNAME("Magnify")) : nullptr;
}

// Sends the button number as the message's parameter in decimal text, so button 3 arrives as "3".
void SendButton(QdObject *object, QdNameRef message, uint16_t button) {
  const std::string text = std::to_string(button);
  QdObjectSendMessageWithCString(object, message, text.c_str());
}

// The tools whose Command-click on the image turns the magnifier on or off. They are four of the
// eight in PaintsAtMagnification; the others start painting even with Command down.
bool IsPaintMagnifierTool(uint32_t tool) {
  return tool == 2 || tool == 7 || tool == 15 || tool == 25;
}

// The tools that paint at magnification: brush, bucket, curve, eraser, pencil, polygon,
// select and spray.
bool PaintsAtMagnification(uint32_t tool) {
  switch (tool) {
    case 2:
    case 3:
    case 5:
    case 7:
    case 15:
    case 17:
    case 24:
    case 25:
      return true;
    default:
      return false;
  }
}

constexpr uint32_t kDropperTool = 6;
constexpr uint32_t kPolygonTool = 17;

// Replaces a zoom of 0 by 8. Callers divide by the result, so they must come through here and not
// read gMagnifyZoom directly.
uint32_t MagnifyZoom() {
  return gMagnifyZoom != 0 ? gMagnifyZoom : 8;
}

// The current card of the object's stack.
QdCard *CurrentCardOf(QdObject *object) {
  QdObject *stack_object = object->findStack();
  QdStack *stack = stack_object != nullptr ? stack_object->asStack() : nullptr;
  return stack != nullptr ? stack->currentCard : nullptr;
}

// The stack the magnify control shows in.
QdStack *MagnifyControlStack() {
  QdObject *window = gMagnifyWindow.get();
  QdObject *stack = window != nullptr ? window->findStack() : nullptr;
  return stack != nullptr ? stack->asStack() : nullptr;
}

// The image rectangle clipped to its card, in the image's own coordinates.
QdRectangle VisiblePart(QdImage *image) {
  // An image at x -20, 100 wide, on a card that starts at 0 and is 400 wide, intersects to x 0 and
  // width 80. Relative to the image that is x 20, width 80. A card of width 0 does not clip.
  QdRectangle area = image->rect;
  QdObject *card = image->getCard(0);
  if (card != nullptr && card->rect.width != 0) area = QdRectangleIntersect(area, card->rect);
  return {int16_t(area.x - image->rect.x), int16_t(area.y - image->rect.y), area.width,
          area.height};
}

// Moves the rectangle without resizing it. In bounds from 0 to 100, a 32 wide rectangle at 80
// would end at 112 and is moved to 68. The left and top tests come last, so a rectangle larger
// than the bounds lines up with their left and top edges.
QdRectangle KeepInside(QdRectangle r, const QdRectangle &bounds) {
  if (r.x + r.width > bounds.x + bounds.width) r.x = int16_t(bounds.x + bounds.width - r.width);
  if (r.y + r.height > bounds.y + bounds.height) r.y = int16_t(bounds.y + bounds.height - r.height);
  if (r.x < bounds.x) r.x = bounds.x;
  if (r.y < bounds.y) r.y = bounds.y;
  return r;
}

}  // namespace

// startMagnify and endMagnify look the palette up through this pointer, so assigning another
// function changes the lookup for both.
QdObject *(*gImageFindMagnifyStack)(QdObject *image) = FindMagnifyStack;

// The pressed bit is set before the tool is looked at, because mouseUp ignores a release without
// it. A second press before the release is refused.
bool QdImage::mouseDown(uint16_t button) {
  if (getStateFlag(kQdObjectStatePressed)) return false;
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseDown(button);
  state |= kQdObjectStatePressed;
  // Button 2 sends its message whatever the tool is, and starts neither a drag nor painting.
  if (button == 2) {
    QdObjectSendMessageWithCString(this, gNameMouseDown, "2");
    return true;
  }
  if (button != 1 && button != 3) return true;
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberBrowse) {
    SendButton(this, gNameMouseDown, button);
  } else if (tool == kQdToolNumberHelp) {
  } else if (tool == kQdToolNumberImage || tool == kQdToolNumberPointer) {
    if (button == 1) {
      // The magnifier and any paint edit are ended before the drag starts, so the rectangle is not
      // moved or resized under them.
      if (getStateFlag(kQdImageStateMagnifying)) endMagnify(true);
      endEditing();
      startEditDrag(true);
      // Tested after startEditDrag, once the drag has been set up. With Command down the resize is
      // marked as a crop, and mouseUp carries the crop out when the size has changed.
      if ((state & kQdControlStateResizing) != 0 && (gModifierState & kQdModifierCommand) != 0) {
        state |= kQdImageStateCropResize;
        resizeStartWidth = rect.width, resizeStartHeight = rect.height;
      }
    } else {
      SendButton(this, gNameMouseDown, 3);
    }
  } else {
    // The pointer is made relative to the image, to compare it with the magnified area.
    const int32_t px = lastMouseX - rect.x, py = lastMouseY - rect.y;
    const bool inside = px >= gMagnifyRect.x && py >= gMagnifyRect.y &&
                        px < gMagnifyRect.x + gMagnifyRect.width &&
                        py < gMagnifyRect.y + gMagnifyRect.height;
    const bool in_band = px >= gMagnifyRect.x - 8 && py >= gMagnifyRect.y - 8 &&
                         px < gMagnifyRect.x + gMagnifyRect.width + 8 &&
                         py < gMagnifyRect.y + gMagnifyRect.height + 8;
    // The magnified area is dragged by a band 8 pixels wide around its outside. For an area from
    // 10 to 42, x values 2 to 9 and 42 to 49 grab it, while a press inside still goes to the paint
    // tool.
    if (getStateFlag(kQdImageStateMagnifying) && !inside && in_band) {
      gMagnifyDragOrigin = {int16_t(px), int16_t(py)};
      state |= kQdImageStateMagnifying | kQdImageStateMagnifierDrag;
      layerRedrawAll();
    } else if (IsPaintMagnifierTool(tool) && (gModifierState & kQdModifierCommand) != 0) {
      if (getStateFlag(kQdImageStateMagnifying))
        endMagnify(true);
      else
        startMagnify(px, py);
    } else {
      // An editable rep already in place gets the press first, so an action in progress can go on.
      // startPaint runs when there is no such rep or it declines.
      QdEditableImageRep *editable = getEditableRep();
      if (editable == nullptr || !editable->mouseDown(button)) startPaint(button);
    }
  }
  return true;
}

bool QdImage::mouseMove(int32_t x, int32_t y) {
  // A quiet miss still records the position, since later code reads lastMouseX and lastMouseY
  // without a new move.
  if (isQuietMiss(x, y)) {
    recordMove(x, y);
    return false;
  }
  if (!isVisible(true) && !showsInvisibleObjects()) return false;
  const uint32_t tool = getEffectiveTool();
  if (getFlag(kQdObjectFlagDisabled) && tool == kQdToolNumberBrowse) return false;
  recordMove(x, y);
  // Both bits must be set: magnifying alone is the normal state, and a drag has meaning only while
  // magnifying.
  if ((state & (kQdImageStateMagnifying | kQdImageStateMagnifierDrag)) ==
      (kQdImageStateMagnifying | kQdImageStateMagnifierDrag)) {
    const int32_t px = x - rect.x, py = y - rect.y;
    QdRectangle moved = gMagnifyRect;
    moved.x = int16_t(moved.x + px - gMagnifyDragOrigin.x);
    moved.y = int16_t(moved.y + py - gMagnifyDragOrigin.y);
    const QdRectangle kept = KeepInside(moved, VisiblePart(this));
    // The origin is shifted by the amount the area was held back, which keeps the grip point
    // constant. With the area at 60 and the origin at 70, a move to 90 asks for 80. If the bounds
    // allow 68, the origin becomes 90 - 12 = 78, still 10 from the area's edge. Without this the
    // area would start back before the pointer had returned to it.
    gMagnifyDragOrigin = {int16_t(px - (moved.x - kept.x)), int16_t(py - (moved.y - kept.y))};
    gMagnifyRect = kept;
    // The outline on the image and the picture in the palette both depend on the area, so both are
    // redrawn.
    layerRedrawAll();
    refreshMagnifier(rect);
    return true;
  }
  if (QdEditableImageRep *editable = getEditableRep();
      editable != nullptr && editable->mouseMove(x, y))
    return true;
  switch (tool) {
    case kQdToolNumberBrowse:
    case kQdToolNumberHelp:
    case kQdToolNumberImage:
    case kQdToolNumberPointer:
      return QdControl::mouseMove(x, y);
    case kQdToolNumberButton:
    case 6:
    case kQdToolNumberField:
    case kQdToolNumberGraphic:
    case kQdToolNumberScrollbar:
    case kQdToolNumberPlayer:
    case 23:
      return false;
    default:
      if (tool < 1 || tool > 26) return false;
      // For the remaining tools from 1 to 26, an image without a file name reports moves inside
      // its rectangle to its script. An image with a file name lets the move pass.
      if ((filename.get() == nullptr || QdStringIsEmpty(filename)) && x >= rect.x && y >= rect.y &&
          x < rect.x + rect.width && y < rect.y + rect.height) {
        QdObjectSendPoint(this, gNameMouseMove, x, y);
        return true;
      }
      return false;
  }
}

bool QdImage::mouseUp(uint16_t button, bool release) {
  if (!getStateFlag(kQdObjectStatePressed)) return false;
  // Handled before the pressed bit is cleared, so the base class sees the state as the press left
  // it.
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseUp(button, release);
  state &= ~kQdObjectStatePressed;
  // A one-time request: the bit is cleared and this release goes to the script as a message, ahead
  // of the tool's own handling.
  if (getStateFlag(kQdImageStateSendsMouseUp)) {
    state &= ~kQdImageStateSendsMouseUp;
    SendButton(this, release ? gNameMouseRelease : gNameMouseUp, button);
    return true;
  }
  // The release ends the drag of the area alone. Magnifying stays on, and neither the paint code
  // nor the script hears of this release.
  if (getStateFlag(kQdImageStateMagnifierDrag)) {
    state &= ~kQdImageStateMagnifierDrag;
    return true;
  }
  if (QdEditableImageRep *editable = getEditableRep();
      editable != nullptr && editable->mouseUp(button))
    return true;
  const uint32_t tool = getEffectiveTool();
  const QdRectangle point = {lastMouseX, lastMouseY, 1, 1};
  // Tests the last recorded position as a 1 by 1 rectangle. A call with release set counts as
  // outside, so it leads to mouseRelease and not mouseUp.
  const bool over = !release && isInRectangle(point);
  if (tool == kQdToolNumberBrowse) {
    SendButton(this, over ? gNameMouseUp : gNameMouseRelease, button);
  } else if (tool == kQdToolNumberHelp) {
    QdObjectSendMessageWithCString(this, gNameHelp, nullptr);
  } else if (tool == kQdToolNumberImage || tool == kQdToolNumberPointer) {
    if (button == 1) {
      uint32_t natural_width = 0, natural_height = 0;
      getNaturalSize(&natural_width, &natural_height);
      // A crop is due only when the drag left the rectangle at a size other than the natural one.
      // The crop bit is cleared either way, so the next plain resize does not crop.
      if (getStateFlag(kQdImageStateCropResize) &&
          (natural_width != rect.width || natural_height != rect.height))
        crop(nullptr);
      state &= ~kQdImageStateCropResize;
      finishEditDrag(false, release);
      if (getStateFlag(kQdImageStateMagnifying)) refreshMagnifier(rect);
      SendButton(this, over ? gNameMouseUp : gNameMouseRelease, button);
    } else {
      SendButton(this, release ? gNameMouseRelease : gNameMouseUp, button);
    }
  }
  return true;
}

// Takes the point to centre on, relative to the image. Without a Magnify stack it returns before
// changing any state, so callers can test the magnifying bit afterwards.
void QdImage::startMagnify(int32_t x, int32_t y) {
  QdObject *magnify = gImageFindMagnifyStack(this);
  if (magnify == nullptr) return;
  QdObject *previous = gMagnifiedImage.get();
  // The other image gives up the magnifier without closing the palette, because the palette is
  // about to be used for this one.
  if (previous != nullptr && previous != this) static_cast<QdImage *>(previous)->endMagnify(false);
  gMagnifiedImage = QdObjectHandle(this);
  state |= kQdImageStateMagnifying;
  const uint32_t zoom = MagnifyZoom();
  // The palette holds at most the image at the zoom, and opens on at most 32 by 32 of its
  // pixels; the area magnified is what its size holds at the zoom.
  QdStack *palette = magnify->asStack();
  // At zoom 8 an image 100 wide lets the palette grow to 800 and opens it at 32 * 8 = 256, while
  // one 20 wide opens at 160. The cap at 65535 keeps the sizes within the 16-bit fields.
  const uint32_t most_width = std::min<uint32_t>(rect.width * zoom, 65535);
  const uint32_t most_height = std::min<uint32_t>(rect.height * zoom, 65535);
  uint32_t width = std::min<uint32_t>(rect.width, 32) * zoom;
  uint32_t height = std::min<uint32_t>(rect.height, 32) * zoom;
  if (palette != nullptr) {
    palette->maxWidth = uint16_t(most_width);
    palette->maxHeight = uint16_t(most_height);
    palette->rect.width = uint16_t(std::min<uint32_t>(width, 65535));
    palette->rect.height = uint16_t(std::min<uint32_t>(height, 65535));
    width = palette->rect.width, height = palette->rect.height;
  }
  // Computed back from the palette's size, so a capped palette gives a smaller area. At zoom 3000,
  // 32 * 3000 = 96000 is capped to 65535, which holds 21 whole pixels.
  gMagnifyRect.width = uint16_t(width / zoom), gMagnifyRect.height = uint16_t(height / zoom);
  gMagnifyRect.x = int16_t(x - gMagnifyRect.width / 2);
  gMagnifyRect.y = int16_t(y - gMagnifyRect.height / 2);
  gMagnifyRect = KeepInside(gMagnifyRect, VisiblePart(this));
  if (palette != nullptr) {
    QdObject *own = findStack();
    QdStack *reference = own != nullptr ? own->asStack() : nullptr;
    // The image may be gone once the window has opened. The handle is checked before any member is
    // used again.
    QdObjectHandle self(this);
    palette->openWindow(reference != nullptr ? reference->rect : palette->rect, kQdStackModePalette,
                        nullptr, 0, 0);
    if (!self.isValid()) return;
  }
  // Starts the outline timer. takeTimerMessage posts it again until the magnifying bit is cleared,
  // so nothing has to cancel it.
  if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal2, gMoveSpeed);
  if (openCount != 0) layerRedrawAll();
}

// The bits are cleared before the palette is closed, so code that runs during the close finds the
// image no longer magnifying. With close_stack false the palette stays open for another image.
void QdImage::endMagnify(bool close_stack) {
  state &= ~(kQdImageStateMagnifying | kQdImageStateMagnifierDrag);
  if (openCount != 0) layerRedrawAll();
  if (gMagnifiedImage.get() == this) gMagnifiedImage = QdObjectHandle();
  if (close_stack) {
    QdObject *magnify = gImageFindMagnifyStack(this);
    if (magnify != nullptr && magnify->getOpenCount() != 0) magnify->close();
  }
}

// Takes a changed area in card coordinates and redraws the matching blocks of the magnify control.
// With the image at 50, the magnified area at 10 and a change at 65 that is 4 wide, the offset is
// 65 - 50 - 10 = 5. At zoom 8 that gives a redraw 40 from the control's left edge, 32 wide.
void QdImage::refreshMagnifier(const QdRectangle &area) {
  QdObject *window = gMagnifyWindow.get();
  if (window == nullptr || gMagnifyRect.width == 0 || gMagnifyRect.height == 0) return;
  QdControl *control = static_cast<QdControl *>(window);
  QdRectangle inside = QdRectangleIntersect(
      QdRectangleOffset(area, -rect.x - gMagnifyRect.x, -rect.y - gMagnifyRect.y),
      QdRectangle{0, 0, gMagnifyRect.width, gMagnifyRect.height});
  if (inside.width == 0 || inside.height == 0) return;
  const int32_t zoom = int32_t(MagnifyZoom());
  control->layerRedrawRect(QdRectangle{int16_t(control->rect.x + inside.x * zoom),
                                       int16_t(control->rect.y + inside.y * zoom),
                                       uint16_t(std::min<int32_t>(inside.width * zoom, 65535)),
                                       uint16_t(std::min<int32_t>(inside.height * zoom, 65535))});
}

// A point of the magnify control, relative to its rectangle, back in card coordinates; the
// paint action in progress goes on there.
bool QdImage::magnifyMouseMove(int32_t x, int32_t y) {
  const int32_t zoom = int32_t(MagnifyZoom());
  QdObject *window = gMagnifyWindow.get();
  const int32_t left = window != nullptr ? window->rect.x : 0;
  const int32_t top = window != nullptr ? window->rect.y : 0;
  // The inverse of the scaling in refreshMagnifier: 40 pixels into the control at zoom 8 is image
  // pixel 5 of the area. The division drops the remainder, so all 8 screen pixels of a block give
  // the same point.
  lastMouseX = int16_t((x - left) / zoom + rect.x + gMagnifyRect.x);
  lastMouseY = int16_t((y - top) / zoom + rect.y + gMagnifyRect.y);
  if (QdEditableImageRep *editable = getEditableRep()) editable->mouseMove(lastMouseX, lastMouseY);
  return true;
}

bool QdImage::magnifyMouseDown(uint16_t button) {
  if (getStateFlag(kQdObjectStatePressed)) return false;
  const uint32_t tool = getEffectiveTool();
  if (tool == kDropperTool) {
    // The colour under the pointer in the magnifier's window becomes the paint colour.
    const int32_t zoom = int32_t(MagnifyZoom());
    // lastMouseX and lastMouseY hold card coordinates from magnifyMouseMove. They are scaled up
    // again to the top left corner of the enlarged block, which has the picked pixel's colour
    // throughout.
    QdObject *window = gMagnifyWindow.get();
    const int32_t left = window != nullptr ? window->rect.x : 0;
    const int32_t top = window != nullptr ? window->rect.y : 0;
    if (gScreen != nullptr)
      gScreen->getPixelColorAt(MagnifyControlStack(),
                               left + (lastMouseX - rect.x - gMagnifyRect.x) * zoom,
                               top + (lastMouseY - rect.y - gMagnifyRect.y) * zoom, nullptr);
    QdObject *card = getCard(0);
    if (card == nullptr) card = CurrentCardOf(this);
    if (card != nullptr) QdObjectSendMessage(card, gNameColorChanged);
    return true;
  }
  if ((gModifierState & kQdModifierCommand) != 0) {
    endMagnify(true);
    return false;
  }
  // The rep is asked for after beginEditing, which has to succeed before the press can be painted.
  // If the rep declines, the press is handled below as an ordinary one.
  if (PaintsAtMagnification(tool) && beginEditing()) {
    QdEditableImageRep *editable = getEditableRep();
    if (editable != nullptr && editable->mouseDown(button)) return true;
  }
  state |= kQdObjectStatePressed;
  if (button == 2) return false;
  // The polygon takes every point until it closes, inside the magnifier or not.
  if (tool == kPolygonTool) QdPaintGrabPointer(MagnifyControlStack(), true);
  return true;
}

bool QdImage::magnifyMouseUp(uint16_t button) {
  state &= ~kQdObjectStatePressed;
  QdEditableImageRep *editable = getEditableRep();
  return editable != nullptr && editable->mouseUp(button);
}

bool QdImage::magnifyDoubleDown(uint16_t button) {
  QdEditableImageRep *editable = getEditableRep();
  return editable != nullptr && editable->doubleDown(button);
}

bool QdImage::magnifyDoubleUp(uint16_t button) {
  QdEditableImageRep *editable = getEditableRep();
  return editable != nullptr && editable->doubleUp(button);
}

// The magnifier enlarges what the card shows under its area: the image with whatever lies over
// it. A magnify control on that same card is left out of its own picture.
void QdImage::drawMagnified(QdDrawContext *dc, const QdRectangle &dirty, const QdRectangle &into) {
  // Taking the snapshot draws the card, and a magnify control on that card would call this method
  // again. The flag makes that inner call return at once.
  static bool drawing = false;
  if (drawing) return;
  // The magnify control is gone, so the image stops counting as magnified and is redrawn without
  // its outline.
  if (!gMagnifyWindow.isValid()) {
    state &= ~(kQdImageStateMagnifying | kQdImageStateMagnifierDrag);
    if (openCount != 0) layerRedrawAll();
    if (gMagnifiedImage.refersTo(this)) gMagnifiedImage = QdObjectHandle();
  }
  if (gMagnifyRect.width == 0 || gMagnifyRect.height == 0) return;
  const int32_t zoom = int32_t(MagnifyZoom());
  QdCard *card = CurrentCardOf(this);
  const QdRectangle under = {int16_t(rect.x + gMagnifyRect.x), int16_t(rect.y + gMagnifyRect.y),
                             gMagnifyRect.width, gMagnifyRect.height};
  // A closed card shows nothing, and opening it for the picture would close the magnifier.
  if (card == nullptr || card->getOpenCount() == 0) return;
  drawing = true;
  QdGImageRef picture = QdObjectSnapshot(card, &under, nullptr, 1, true);
  drawing = false;
  QdGRaster raster;
  if (picture == nullptr || !QdGImageGetRaster(picture, &raster)) {
    QdGImageRelease(picture);
    return;
  }
  // The snapshot covers the part of the area inside the card.
  const QdRectangle shown = QdRectangleIntersect(under, card->rect);
  // How far the snapshot starts inside the area. If the area begins 5 pixels left of the card,
  // offset_x is 5: columns 0 to 4 get a negative sx and stay white, and column 5 reads snapshot
  // column 0.
  const int32_t offset_x = shown.x - under.x, offset_y = shown.y - under.y;
  QdImageBitmap frame = {};
  frame.width = raster.width, frame.height = raster.height, frame.stride = raster.stride;
  frame.pixels = static_cast<uint32_t *>(raster.pixels);
  QdImageBitmap *bitmap = &frame;
  const QdRectangle area = QdRectangleIntersect(dirty, into);
  for (int32_t row = 0; row < gMagnifyRect.height; row++) {
    const int32_t top = into.y + row * zoom;
    // Blocks that do not touch the dirty part are skipped, which spares a fill for each of them.
    // The same test is made for columns.
    if (top + zoom <= area.y || top >= area.y + area.height) continue;
    const int32_t sy = row - offset_y;
    for (int32_t column = 0; column < gMagnifyRect.width; column++) {
      const int32_t left = into.x + column * zoom;
      if (left + zoom <= area.x || left >= area.x + area.width) continue;
      const int32_t sx = column - offset_x;
      uint32_t pixel = 0xFFFFFFFF;
      if (sx >= 0 && sy >= 0 && uint32_t(sx) < bitmap->width && uint32_t(sy) < bitmap->height) {
        // The stride is in bytes and the pixels are 32-bit, hence the division by 4.
        pixel = bitmap->pixels[size_t(sy) * (bitmap->stride / 4) + size_t(sx)];
        // Transparent pixels show as the white a paint surface has.
        if ((pixel >> 24) == 0) pixel = 0xFFFFFFFF;
      }
      // Multiplying by 257 spreads 8 bits over 16 with both ends exact: 0 stays 0, 0xFF becomes
      // 0xFFFF and 0x80 becomes 0x8080.
      dc->setForeground(QdColor{uint16_t(((pixel >> 16) & 0xFF) * 257),
                                uint16_t(((pixel >> 8) & 0xFF) * 257),
                                uint16_t((pixel & 0xFF) * 257)});
      dc->fillRect(QdRectangle{int16_t(left), int16_t(top), uint16_t(zoom), uint16_t(zoom)}, false);
    }
  }
  QdGImageRelease(picture);
}

// Returns whether the message was one of the image's two timers, even when the timer then has
// nothing to do.
bool QdImage::takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &) {
  if (message == gNameInternal) {
    // One message serves both the selection outline and the animation. While a selection is shown
    // the outline takes it, and no frame is advanced.
    if (getStateFlag(kQdImageStatePaintSelection)) {
      gMarqueePhase = uint8_t((gMarqueePhase + 1) % 8);
      layerRedrawAll();
      if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal, gMoveSpeed);
      return true;
    }
    // The pending message has arrived, so none is outstanding until scheduleNextFrame runs again.
    animationScheduled = false;
    if (repeatsLeft == 0 || getFrameCount() <= 1) return true;
    if (!isVisible(true) && referrers.count() == 0) {
      // Nothing shows the frames: stop, and let the next draw of the image start again.
      state |= kQdImageStateArmed;
      return true;
    }
    advanceFrame();
    // Tested again because advanceFrame can use up the last repeat, in which case no further frame
    // is scheduled.
    if (repeatsLeft == 0) return true;
    scheduleNextFrame();
    return true;
  }
  if (message == gNameInternal2) {
    if (!getStateFlag(kQdImageStateMagnifying)) return true;
    const uint32_t tool = getEffectiveTool();
    // Changing to one of these tools, or to a number outside 1 to 26, ends the magnifier at the
    // next tick.
    if (tool == 4 || tool == 8 || tool == 9 || tool == 10 || tool == 21 || tool == 22 ||
        tool == 23 || tool < 1 || tool > 26) {
      endMagnify(true);
      return true;
    }
    // With a paint selection the other timer already steps the phase; stepping it here too would
    // run the outline at double speed.
    if (!getStateFlag(kQdImageStatePaintSelection))
      gMarqueePhase = uint8_t((gMarqueePhase + 1) % 8);
    if (openCount != 0) layerRedrawAll();
    if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal2, gMoveSpeed);
    return true;
  }
  return false;
}
