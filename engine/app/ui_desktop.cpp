// The display's desktop services over the device: snapshots of a rectangle, a window or a
// rectangle the user drags out; the backdrop window behind the stacks with its colour,
// pattern and presentation image, and the stacks kept above it; the status icon with its menu
// and the messages its clicks and picks send to the default stack's current card.
#include <algorithm>
#include <string>

#include "engine/app/globals.h"
#include "engine/app/interface_state.h"
#include "engine/app/message.h"
#include "engine/app/ui_screen.h"
#include "engine/render/render.h"

namespace {

// Opaque icons of this size go to the notification area, which scales them as it needs.
constexpr uint32_t kStatusIconSize = 48;
// A dragged-out selection this small, both ways, is a click.
constexpr uint32_t kLargestClick = 3;
// The presentation image's corner lies this far in from the left and the bottom.
constexpr float kImageInset = 32;
constexpr QdGImageFilter kFilterNone = 0, kFilterMedium = 2;
// Custom decorations with this bit keep their window's own place in the stacking order.
constexpr uint16_t kDecorationSystem = 0x100;

QdGIntegerRectangle ToInteger(const QdRectangle &r) {
  return QdGIntegerRectangle{r.x, r.y, r.width, r.height};
}

// The part of a inside b; an empty rectangle when they do not meet.
QdGIntegerRectangle Intersect(const QdGIntegerRectangle &a, const QdGIntegerRectangle &b) {
  // Edges are computed in 64 bits because a 32-bit position plus a width can pass the 32-bit
  // range.
  const int64_t left = std::max<int64_t>(a.x, b.x), top = std::max<int64_t>(a.y, b.y);
  const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
  const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
  // Rectangles that only touch count as not meeting: x 0 with width 100 against x 100 gives left
  // 100 and right 100, so the result is empty.
  if (right <= left || bottom <= top) return QdGIntegerRectangle{int32_t(left), int32_t(top), 0, 0};
  return QdGIntegerRectangle{int32_t(left), int32_t(top), uint32_t(right - left),
                             uint32_t(bottom - top)};
}

// The union of every display, in screen pixels.
bool VirtualScreen(QdUiDisplayDevice *device, QdGIntegerRectangle *r_screen) {
  std::vector<QdUiDisplay> displays;
  if (!device->listDisplays(&displays) || displays.empty()) return false;
  // The union starts from the first display rather than from zero, so a desktop lying wholly away
  // from the origin isn't stretched to include it. Displays at x 0 and x -1920, both 1920 wide,
  // give left -1920 and width 3840. It is a bounding box, so with uneven displays it can cover
  // areas that no display shows.
  int64_t left = displays[0].x, top = displays[0].y;
  int64_t right = left + displays[0].width, bottom = top + displays[0].height;
  for (const QdUiDisplay &d : displays) {
    left = std::min<int64_t>(left, d.x);
    top = std::min<int64_t>(top, d.y);
    right = std::max<int64_t>(right, int64_t(d.x) + d.width);
    bottom = std::max<int64_t>(bottom, int64_t(d.y) + d.height);
  }
  *r_screen = QdGIntegerRectangle{int32_t(left), int32_t(top), uint32_t(right - left),
                                  uint32_t(bottom - top)};
  return true;
}

// An image of the pixels, stretched to the size when it differs.
QdGImageRef ImageOfPixels(std::vector<uint32_t> &pixels, uint32_t width, uint32_t height,
                          uint32_t out_width, uint32_t out_height) {
  // The raster borrows the caller's pixels, with rows of four bytes per pixel and no padding, so
  // the vector must hold width times height values.
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, width, height, width * 4, pixels.data()};
  QdGImageRef image = nullptr;
  if (!QdGImageCreateWithRaster(&raster, &image)) return nullptr;
  if (out_width == width && out_height == height) return image;
  QdGContextRef context = nullptr;
  QdGImageRef stretched = nullptr;
  if (QdGContextCreate(int32_t(out_width), int32_t(out_height), true, &context)) {
    QdGContextDrawImage(context, image, QdGRectangle{{0, 0}, {float(out_width), float(out_height)}},
                        kFilterMedium);
    QdGContextCopyImage(context, &stretched);
    QdGContextRelease(context);
  }
  // The unscaled image is released whether or not the stretching worked; if the context could not
  // be made, stretched is still null and the caller gets null. Otherwise the caller owns the image
  // returned.
  QdGImageRelease(image);
  return stretched;
}

// Wraps the number as a script value for the message's parameter; if it can't be made, nothing is
// sent and the error status comes back.
QdExecStatus SendToCard(QdNameRef message, uint32_t number) {
  QdAutoRef<QdNumberRef> value;
  if (!QdNumberCreateWithUnsignedInteger(number, &value)) return kQdExecStatusError;
  return QdEngineSendToDefaultCard(message, value);
}

QdExecStatus SendTextToCard(QdNameRef message, const std::string &text) {
  QdAutoRef<QdStringRef> value;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                               uint32_t(text.size()), kQdStringEncodingUTF8, false, &value))
    return kQdExecStatusError;
  return QdEngineSendToDefaultCard(message, value);
}

// The image with the id, drawn opaque-or-alpha into an icon of the notification area's size;
// false when there is no such image.
bool IconOfImage(uint32_t id, QdUiStatusIcon *r_icon) {
  QdPatternListNode *list = nullptr;
  QdPattern *pattern = QdPatternListAcquire(list, id, gDefaultStack.get());
  if (pattern == nullptr) return false;
  QdGImageRef image = nullptr;
  QdGAffineTransform transform;
  bool made = false;
  // The identity transform asks for the image unscaled; fitting it to the icon is left to the draw
  // call below, which stretches it to the square whatever its proportions.
  if (QdPatternLockForContextTransform(pattern, QdGAffineTransform{1, 0, 0, 1, 0, 0}, image,
                                       transform)) {
    r_icon->width = r_icon->height = kStatusIconSize;
    // Zeroed premultiplied pixels are fully transparent, so the see-through parts of the image
    // stay see-through in the icon.
    r_icon->pixels.assign(size_t(kStatusIconSize) * kStatusIconSize, 0);
    // The context draws straight into the icon's own vector, which must not be resized until the
    // context is released.
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, kStatusIconSize, kStatusIconSize,
                        kStatusIconSize * 4, r_icon->pixels.data()};
    QdGContextRef context = nullptr;
    if (QdGContextCreateWithRaster(&raster, &context)) {
      QdGContextDrawImage(context, image,
                          QdGRectangle{{0, 0}, {float(kStatusIconSize), float(kStatusIconSize)}},
                          kFilterMedium);
      QdGContextRelease(context);
      made = true;
    }
    // The lock, the pattern and the list are given back in the reverse order of being taken, also
    // when no context could be made; made is then still false.
    QdPatternUnlock(pattern, image);
  }
  QdPatternListRelease(list, pattern);
  QdPatternListFree(list);
  return made;
}

}  // namespace

// Works out the cursor id for the backdrop as for a stack using the browse tool: the default
// cursor feeds the browse cursor, which is then weighed against the busy state and the script's
// cursor. A null pointer means that cursor is not set.
uint32_t QdUiBackdropCursor(bool busy, const uint32_t *cursor, const uint32_t *default_cursor) {
  const uint32_t browse =
      QdStackToolCursor(kQdToolNumberBrowse, false, default_cursor != nullptr,
                        default_cursor != nullptr ? *default_cursor : 0);
  return QdStackShownCursor(busy, cursor, browse);
}

// Decides without touching the window, so the caller supplies its real visibility. With both the
// setting and the backdrop on, inactive and visible gives hide, active and hidden gives show; when
// the window is already in the right state it is left alone.
QdUiBackdropChange QdUiBackdropForActivation(bool hide_backdrop, bool backdrop_on, bool active,
                                             bool visible) {
  if (!hide_backdrop || !backdrop_on) return kQdUiBackdropKeep;
  if (!active && visible) return kQdUiBackdropHide;
  if (active && !visible) return kQdUiBackdropShow;
  return kQdUiBackdropKeep;
}

// Takes a picture of the screen and returns an image the caller owns, or null on failure or when
// nothing is left to take. An io_rect.x of -32768 means no rectangle was given: with no window the
// user drags one out, with a window its whole content is taken. On success io_rect holds the area
// taken, in logical coordinates; it may also have changed when null is returned.
QdGImageRef QdUiScreen::snapshot(QdRectangle &io_rect, uint32_t window, QdStringRef,
                                 const QdPoint *size) {
  QdGIntegerRectangle screen;
  if (!VirtualScreen(device_.get(), &screen)) return nullptr;
  QdGIntegerRectangle taken;
  if (window == 0 && io_rect.x == -32768) {
    if (!device_->selectScreenRectangle(&taken)) return nullptr;
    // Both sides must be small for it to count as a click: 3 by 3 is dropped, while a thin strip
    // of 3 by 40 is kept.
    if (taken.width <= kLargestClick && taken.height <= kLargestClick) return nullptr;
  } else {
    // The marker is replaced before the conversion below, which would otherwise treat it as a real
    // coordinate.
    if (io_rect.x == -32768) io_rect = QdRectangle{0, 0, 0, 0};
    const QdGIntegerRectangle asked = ToInteger(logicalToScreenRect(io_rect));
    const bool sized = asked.width != 0 && asked.height != 0;
    // With neither a window nor a size, the rectangle is just a point, and the window found there
    // is taken whole.
    if (window == 0 && sized) {
      taken = asked;
    } else {
      QdGIntegerRectangle content;
      int32_t x = 0, y = 0;
      uint32_t width = 0, height = 0;
      if (window != 0) {
        if (!device_->getWindowGeometry(window, &x, &y, &width, &height)) return nullptr;
        content = QdGIntegerRectangle{x, y, width, height};
      } else if (!device_->findWindowAt(asked.x, asked.y, &content)) {
        return nullptr;
      }
      // Here the rectangle counts from the content's corner, not the screen's: content at 200,100
      // and a request for 10,20 sized 50 by 40 takes 210,120 sized 50 by 40.
      taken = sized ? QdGIntegerRectangle{content.x + asked.x, content.y + asked.y, asked.width,
                                          asked.height}
                    : content;
    }
  }
  // Parts outside the displays are cut off, so the image can be smaller than what was asked for.
  taken = Intersect(taken, screen);
  if (taken.width == 0 || taken.height == 0) return nullptr;
  // The script-side rectangle has 16-bit fields, so values are clamped instead of wrapping; taken
  // keeps its full values for the reading below.
  io_rect = screenToLogicalRect(QdRectangle{int16_t(std::clamp(taken.x, -32768, 32767)),
                                            int16_t(std::clamp(taken.y, -32768, 32767)),
                                            uint16_t(std::min<uint32_t>(taken.width, 65535)),
                                            uint16_t(std::min<uint32_t>(taken.height, 65535))});
  // Without a requested size the image gets the logical size, not the pixel count: if 800 pixels
  // read correspond to 400 logical units, the result is shrunk to 400 wide.
  uint32_t out_width = io_rect.width, out_height = io_rect.height;
  if (size != nullptr) {
    // A negative size becomes 0 and so ends in null below, instead of turning into a huge unsigned
    // number.
    out_width = uint32_t(std::max<int16_t>(size->x, 0));
    out_height = uint32_t(std::max<int16_t>(size->y, 0));
  }
  if (out_width == 0 || out_height == 0) return nullptr;
  std::vector<uint32_t> pixels;
  if (!device_->readScreen(taken, &pixels)) return nullptr;
  return ImageOfPixels(pixels, taken.width, taken.height, out_width, out_height);
}

// Two switches, one for the presentation and one for the ordinary backdrop, share a single window.
// Turning on the second one destroys that window and builds it anew. Turning on a switch that is
// already on does nothing.
void QdUiScreen::enableBackdrop(bool presentation) {
  bool &on = presentation ? presentation_backdrop_on_ : backdrop_on_;
  if (on) return;
  // The switch is set before the window is painted and stacked, because both steps read it; it
  // stays set even if no window can be made.
  on = true;
  if (backdrop_window_ != 0) device_->destroyWindow(backdrop_window_);
  std::vector<QdUiDisplay> displays;
  if (!device_->listDisplays(&displays) || displays.empty()) {
    // The old window is already destroyed, so its id must not be kept.
    backdrop_window_ = 0;
    return;
  }
  // The primary display moves to the front and the others keep their order; if none is marked
  // primary, the first one listed is used.
  std::stable_partition(displays.begin(), displays.end(),
                        [](const QdUiDisplay &d) { return d.primary; });
  QdUiWindowConfig config;
  config.x = displays[0].work_x;
  config.y = displays[0].work_y;
  config.width = uint32_t(std::max(displays[0].work_width, 1));
  config.height = uint32_t(std::max(displays[0].work_height, 1));
  config.traits.skip_taskbar = true;
  backdrop_window_ = device_->createWindow(config);
  if (backdrop_window_ == 0) return;
  // Painting comes before showing, so the window already has its content when it appears. The
  // stacks are then put above it and its cursor is set, as a new window has neither from the old
  // one.
  paintBackdrop();
  device_->showWindow(backdrop_window_, false);
  restackWindows();
  updateCursors();
}

// Turns one of the two switches off. If the other still holds the backdrop on, the window is only
// repainted, which removes the presentation image when that switch was the one cleared.
void QdUiScreen::disableBackdrop(bool presentation) {
  bool &on = presentation ? presentation_backdrop_on_ : backdrop_on_;
  if (!on) return;
  on = false;
  if (backdrop_window_ == 0) return;
  // The window stays, hidden, until the display closes.
  if (isBackdropOn())
    paintBackdrop();
  else
    device_->hideWindow(backdrop_window_);
}

// Takes its own references to the pattern and the image, either of which may be null. They are
// compared by identity, so a pattern or image changed in place under the same pointer causes no
// repaint.
void QdUiScreen::configureBackdrop(const QdColor &color, QdPattern *pattern, QdGImageRef image) {
  if (QdColorIsEqual(color, backdrop_color_) && pattern == backdrop_pattern_ &&
      image == backdrop_image_)
    return;
  backdrop_color_ = color;
  // The new reference is taken before the old one is dropped: when only the colour changes, both
  // are the same object, and releasing first could destroy it.
  if (pattern != nullptr) QdPatternRetain(pattern);
  if (backdrop_pattern_ != nullptr) QdPatternRelease(backdrop_pattern_);
  backdrop_pattern_ = pattern;
  if (image != nullptr) QdGImageRetain(image);
  if (backdrop_image_ != nullptr) QdGImageRelease(backdrop_image_);
  backdrop_image_ = image;
  if (isBackdropOn()) paintBackdrop();
}

// The colour, or the pattern, over the whole window; with the presentation backdrop its image
// in the lower left corner.
void QdUiScreen::paintBackdrop() {
  QdGRaster raster;
  if (backdrop_window_ == 0 || !device_->getWindowRaster(backdrop_window_, &raster)) return;
  QdGContextRef context = nullptr;
  if (!QdGContextCreateWithRaster(&raster, &context)) return;
  const float scale = getPixelScale();
  // From here on drawing is in logical units: a raster 3840 wide at scale 2 is filled as 1920.
  QdGContextScaleCTM(context, scale, scale);
  const float width = float(raster.width) / scale, height = float(raster.height) / scale;
  QdGImageRef tile = nullptr;
  QdGAffineTransform transform;
  if (backdrop_pattern_ != nullptr &&
      QdPatternLockForContextTransform(backdrop_pattern_, QdGContextGetDeviceTransform(context),
                                       tile, transform)) {
    QdGContextSetFillPattern(context, tile, transform, kFilterNone);
  } else {
    // A null tile records that no lock is held, so the unlock after the fill is skipped.
    tile = nullptr;
    QdGContextSetFillRGBAColor(context, backdrop_color_.red / 65535.0f,
                               backdrop_color_.green / 65535.0f, backdrop_color_.blue / 65535.0f,
                               1);
  }
  QdGContextAddRectangle(context, QdGRectangle{{0, 0}, {width, height}});
  QdGContextFill(context);
  // The tile must stay locked until the fill has drawn from it.
  if (tile != nullptr) QdPatternUnlock(backdrop_pattern_, tile);
  if (presentation_backdrop_on_ && backdrop_image_ != nullptr) {
    const QdGSize size = QdGImageGetSize(backdrop_image_);
    // The y axis runs downwards, so the lower corner is found from the height: a window 1080 high
    // and an image 200 high put the top at 1080 - 200 - 32 = 848.
    QdGContextDrawImage(context, backdrop_image_,
                        QdGRectangle{{kImageInset, height - size.height - kImageInset}, size},
                        kFilterMedium);
  }
  QdGContextRelease(context);
  // The context is released before the window is presented. The area is given in raster pixels,
  // not in the logical units used for drawing.
  device_->presentWindow(backdrop_window_, QdGIntegerRectangle{0, 0, raster.width, raster.height});
}

// Showing again keeps the window where it was in size, place and stacking.
void QdUiScreen::updateBackdropForActivation(bool active) {
  if (backdrop_window_ == 0) return;
  switch (QdUiBackdropForActivation(gHideBackdrop, isBackdropOn(), active,
                                    device_->isWindowVisible(backdrop_window_))) {
    case kQdUiBackdropHide:
      device_->hideWindow(backdrop_window_);
      break;
    case kQdUiBackdropShow:
      device_->showWindow(backdrop_window_, false);
      updateCursors();
      break;
    case kQdUiBackdropKeep:
      break;
  }
}

// Windows kept above all others, iconified ones and those whose custom decorations ask for
// it keep their places.
void QdUiScreen::restackWindows(QdStack *forward) {
  // Without a backdrop and with window raising off, this returns before the reorder, so the order
  // of the open stacks doesn't change either.
  const bool backdrop = isBackdropOn() && backdrop_window_ != 0;
  if (!backdrop && !gRaiseWindows) return;
  // A stack that isn't open is ignored rather than added to the order.
  if (forward != nullptr && gOpenStacks.contains(forward)) gOpenStacks.reorder(forward);
  std::vector<uint32_t> order;
  // The list runs from back to front, so the backdrop goes in first to lie beneath the stacks.
  if (backdrop) order.push_back(backdrop_window_);
  for (QdStack *stack : gOpenStacks.getStacksBackToFront()) {
    // The decorations value counts only when the stack's flag says it has custom ones.
    const bool own_order =
        stack->getFlag(kQdStackFlagDecorations) && (stack->decorations & kDecorationSystem) != 0;
    const QdUiWindowConfig *config =
        stack->window != 0 ? device_->getWindowConfig(stack->window) : nullptr;
    if (config == nullptr || own_order || config->traits.keep_above || stack->isIconified() ||
        !device_->isWindowVisible(stack->window))
      continue;
    order.push_back(stack->window);
  }
  // Over a backdrop the stacks stay where it is; alone they come forward together.
  device_->restackWindows(order, !backdrop);
}

// A press on the backdrop brings the top stack's window (else the first open stack's with a
// window) forward, then tells the default card with 1 for the left button and 2 for another.
bool QdUiScreen::handleBackdropEvent(const QdUiEvent &event) {
  // True means the event is used up. Events of other windows, and kinds other than press and
  // release, are left to the caller.
  if (backdrop_window_ == 0 || event.window != backdrop_window_) return false;
  if (event.kind != kQdUiEventButtonPress && event.kind != kQdUiEventButtonRelease) return false;
  // While dispatching is off, backdrop clicks are swallowed: no window is raised and no message is
  // sent.
  if (!dispatching_) return true;
  const uint32_t button = event.button == 1 ? 1 : 2;
  if (event.kind == kQdUiEventButtonRelease) {
    SendToCard(gNameMouseUpInBackdrop, button);
    return true;
  }
  QdStack *front = dynamic_cast<QdStack *>(gTopStack.get());
  if (front == nullptr || front->window == 0 || !device_->isWindowVisible(front->window)) {
    front = nullptr;
    const std::vector<QdStack *> stacks = gOpenStacks.getStacksBackToFront();
    // The list runs back to front, so it is walked in reverse to find the frontmost stack with a
    // visible window.
    for (auto it = stacks.rbegin(); it != stacks.rend() && front == nullptr; ++it)
      if ((*it)->window != 0 && device_->isWindowVisible((*it)->window)) front = *it;
  }
  if (front != nullptr) {
    device_->showWindow(front->window, true);
    restackWindows(front);
  }
  // Sent last, since the handler can run any script, even one that deletes the stack; front is not
  // used after this.
  SendToCard(gNameMouseDownInBackdrop, button);
  return true;
}

// Replaces the whole status icon. An id of 0, or an image that can't be drawn, removes it; the
// menu is cleared first, so a late menu event then finds nothing to send.
void QdUiScreen::configureStatusIcon(uint32_t icon_id, QdStringRef menu, QdStringRef tooltip) {
  QdUiStatusIcon icon;
  status_menu_.clear();
  if (icon_id == 0 || !IconOfImage(icon_id, &icon)) {
    device_->setStatusIcon(nullptr);
    return;
  }
  icon.tooltip = QdStatusIconTooltip(QdUiTextOf(tooltip));
  icon.menu = QdStatusMenuParse(QdUiTextOf(menu));
  // The parsed menu is kept because a pick reports only a command id, which is looked up here
  // later.
  status_menu_ = icon.menu;
  device_->setStatusIcon(&icon);
}

void QdUiScreen::handleStatusIconEvent(const QdUiStatusIconEvent &event) {
  switch (event.kind) {
    case QdUiStatusIconEvent::kRelease:
      // A double click is followed by one more release, which must not count as another click. For
      // release, double click, release, the card gets a click and then a double click, and the
      // last release only clears the flag.
      if (suppress_next_release_) {
        suppress_next_release_ = false;
        return;
      }
      SendToCard(gNameStatusIconClick, event.button);
      return;
    case QdUiStatusIconEvent::kDoubleClick:
      suppress_next_release_ = true;
      SendToCard(gNameStatusIconDoubleClick, event.button);
      return;
    case QdUiStatusIconEvent::kMenuRequest:
      // Sent before a pick so that the card hears of the opening; with an empty menu there is
      // nothing to announce.
      if (!status_menu_.empty()) QdEngineSendToDefaultCard(gNameStatusIconMenuOpening);
      return;
    case QdUiStatusIconEvent::kMenuPick: {
      const std::string path = QdStatusMenuFindTag(status_menu_, event.command_id);
      // An id with no tag in the menu gives an empty text, and no message is sent.
      if (!path.empty()) SendTextToCard(gNameStatusIconMenuPick, path);
      return;
    }
  }
}
