// The stacks' windows on the display device: made from the stack's mode, decorations and
// rectangle through the style decision, kept in step with the stack, painted through the
// stack surfaces, titled, shaped and scrolled; and the window services the stacks call.
#include <math.h>

#include <algorithm>
#include <string>

#include "engine/app/globals.h"
#include "engine/app/input.h"
#include "engine/app/interface_state.h"
#include "engine/app/ui_screen.h"
#include "engine/app/ui_screen_input.h"

namespace {

// The window rectangle the stack's view gives: the stack's rectangle at its scale, or in full
// screen the display it covers.
QdRectangle WindowRectOf(const QdStack *stack) {
  // The result is in logical units; realizeWindow and syncStackWindow pass it through
  // logicalToScreenRect before the device sees it.
  return stack->viewWindowRect;
}

// The first two are tested through getFlag, the last directly against stackFlags.
enum : uint32_t {
  kFlagWindowManagerPlace = 0x100000,
  kFlagResizable = 0x1000000,
  kStackFlagIgnoreMouse = 0x20000,
};

// U+202B, right-to-left embedding, in UTF-8.
const char kRightToLeftEmbedding[] = "\xE2\x80\xAB";

// The ink's operation on one pixel's colour (0xRRGGBB): source s, destination d.
uint32_t ApplyInk(uint32_t ink, uint32_t s, uint32_t d) {
  // Only the low four bits choose the operation, so ink 19 acts like ink 3. The complements also
  // flip the top byte, which the caller has to mask off. With s = 0xFF0000 and d = 0x00FF00, ink 7
  // gives 0xFFFF00 and ink 1 gives 0.
  switch (ink & 15) {
    case 0:
      return 0;
    case 1:
      return s & d;
    case 2:
      return s & ~d;
    case 3:
      return s;
    case 4:
      return ~s & d;
    case 5:
      return d;
    case 6:
      return s ^ d;
    case 7:
      return s | d;
    case 8:
      return ~(s | d);
    case 9:
      return ~(s ^ d);
    case 10:
      return ~d;
    case 11:
      return s | ~d;
    case 12:
      return ~s;
    case 13:
      return ~s | d;
    case 14:
      return ~(s & d);
    // After the mask only 15 gets here; it yields white whatever the two colours are.
    default:
      return 0xFFFFFF;
  }
}

// Draws the stack over the region's bounds in window pixels, as its view does: through its
// tile cache when it renders through one; otherwise the card's background, its controls in
// layer order and its foreground layer, unless the stack draws itself.
void ShowCard(QdStack *stack, QdStackSurface *surface, QdGRegionRef region) {
  if (stack->currentCard == nullptr) return;
  // A true result means the window has been painted already; everything below is the direct path.
  if (QdStackCompositeWindow(stack, surface, region)) return;
  const QdGIntegerRectangle bounds = QdGRegionGetBounds(region);
  QdGContextRef gcontext = nullptr;
  QdGRaster locked;
  // From here on there is no early return, so each successful lock reaches the matching
  // unlockGraphics.
  if (!surface->lockGraphics(bounds, &gcontext, &locked)) return;
  QdGContextSave(gcontext);
  // The locked context starts at the corner of the bounds, not of the window. With bounds at (40,
  // 30), window pixel (45, 32) has to land on (5, 2). The device transform is added afterwards, so
  // card points first become window pixels and are then shifted.
  QdGContextTranslateCTM(gcontext, float(-bounds.x), float(-bounds.y));
  const QdGAffineTransform device = stack->getDeviceTransform();
  QdGContextConcatCTM(gcontext, device);
  {
    // The inner block ends the life of this wrapper before the graphics state is restored and the
    // surface unlocked.
    QdGraphicsContext context(gcontext);
    // The stack wants the dirty area in its own coordinates, hence the inverse transform: at a
    // plain scale of 2, bounds of (40, 30) sized 100 by 60 become (20, 15) sized 50 by 30.
    const QdRectangle dirty = QdRectangleFromGRectangle(
        QdGRectangleApplyAffineTransform(QdGRectangle{{float(bounds.x), float(bounds.y)},
                                                      {float(bounds.width), float(bounds.height)}},
                                         QdGAffineTransformInvert(device)));
    context.setFunction(3);
    context.setOpacity(255);
    // The stack draws what its window shows: its card, or what a panel stack draws itself.
    stack->render(&context, dirty);
  }
  QdGContextRestore(gcontext);
  surface->unlockGraphics(bounds, gcontext, locked);
}

// The screen's constructor installs an instance as gStackWindowServices, which is how calls from
// stacks reach the screen and its device. It keeps no state of its own beyond the screen pointer.
// A stack's window field of 0 means it has no window.
class UiStackWindows : public QdStackWindowServices {
 public:
  explicit UiStackWindows(QdUiScreen *screen) : screen_(screen) {}

  uint32_t realizeWindow(QdStack *stack) override { return screen_->realizeWindow(stack); }
  void destroyWindow(QdStack *stack) override { screen_->destroyStackWindow(stack); }
  // Stack windows that come forward stay in the open-stack order above a backdrop, or with
  // raiseWindows bring the others forward with them.
  void showWindow(QdStack *stack, bool noActivate) override {
    // The device's argument says whether to activate, the opposite of noActivate, so it is
    // negated. Without activation the restacking gets no stack to treat as the one brought
    // forward.
    device()->showWindow(stack->window, !noActivate);
    screen_->restackWindows(noActivate ? nullptr : stack);
  }
  void hideWindow(QdStack *stack) override { device()->hideWindow(stack->window); }
  void raiseWindow(QdStack *stack) override {
    device()->raiseWindow(stack->window);
    screen_->restackWindows(stack);
  }
  void focusWindow(QdStack *stack) override {
    device()->showWindow(stack->window, true);
    screen_->restackWindows(stack);
  }
  void iconifyWindow(QdStack *stack, bool iconify) override {
    device()->iconifyWindow(stack->window, iconify);
  }
  void syncWindow(QdStack *stack) override { screen_->syncStackWindow(stack); }
  void setWindowTitle(QdStack *stack, QdStringRef title) override {
    if (stack->window != 0) screen_->setWindowTitle(stack->window, title);
  }
  void updateWindowStyle(QdStack *stack) override { screen_->applyWindowStyle(stack); }
  void updateMenuBar(QdStack *stack) override { screen_->installMenuBar(stack); }
  void applyWindowShape(QdStack *stack) override {
    screen_->setStackWindowShape(stack, stack->windowShape);
  }
  void redrawWindow(QdStack *stack) override { screen_->redrawStack(stack, nullptr); }
  bool redrawWindowWithCallback(QdStack *stack, const QdGIntegerRectangle &area,
                                void (*callback)(QdStackSurface *, void *),
                                void *context) override {
    if (stack->window == 0 || !device()->hasWindow(stack->window)) return false;
    QdGRegionRef region = nullptr;
    if (!QdGRegionCreate(&region)) return false;
    // The area is in the window's pixels; the redraw takes logical units.
    const float scale = screen_->getPixelScale();
    // Sizes are rounded up when converted: at scale 1.5 a width of 10 is 6.67 logical units and
    // becomes 7.
    QdGRegionSetRect(region, QdGIntegerRectangle{int32_t(area.x / scale), int32_t(area.y / scale),
                                                 uint32_t(area.width / scale + 0.999f),
                                                 uint32_t(area.height / scale + 0.999f)});
    // The screen takes a plain function pointer with one context pointer, so the caller's pair
    // travels in this struct. It can live in this frame because redrawWithCallback paints before
    // it returns and then forgets the pointer.
    struct Call {
      void (*callback)(QdStackSurface *, void *);
      void *context;
    } call{callback, context};
    screen_->redrawWithCallback(
        stack, region,
        [](QdStackSurface *surface, QdGRegionRef, void *data) {
          const Call &c = *static_cast<const Call *>(data);
          c.callback(surface, c.context);
        },
        &call);
    QdGRegionDestroy(region);
    return true;
  }
  void setWindowAlpha(QdStack *stack, uint8_t alpha) override {
    if (stack->window != 0) device()->setWindowOpacity(stack->window, alpha);
  }
  bool getWorkArea(int32_t x, int32_t y, QdRectangle *r_area) override {
    const std::vector<QdDisplayInfo> &displays = screen_->getDisplays(true);
    if (displays.empty()) return false;
    *r_area = displays[0].working_area;
    // The first display stands in when the point lies on none. The test leaves out the right and
    // bottom edges: a viewport at 0 with width 1920 holds x from 0 to 1919, so a neighbour
    // starting at 1920 gets that point.
    for (const QdDisplayInfo &d : displays) {
      const QdRectangle &v = d.viewport;
      if (x >= v.x && y >= v.y && x < v.x + int32_t(v.width) && y < v.y + int32_t(v.height)) {
        *r_area = d.working_area;
        break;
      }
    }
    return true;
  }
  void boundRect(QdRectangle *io_rect, bool title, uint32_t mode) override {
    const std::vector<QdDisplayInfo> &displays = screen_->getDisplays(true);
    if (displays.empty()) return;
    // Modes below 5 are always held to the first display; others use the display chosen for the
    // rectangle. If there is none, the rectangle stays as it was.
    const QdDisplayInfo *display = mode < 5 ? &displays[0] : screen_->getDisplayForRect(*io_rect);
    if (display == nullptr) return;
    const QdRectangle &area = display->working_area;
    int64_t x = io_rect->x, y = io_rect->y;
    // With a title the upper limit moves down by 16: in a working area starting at y = 0, no
    // result lies above 16.
    const int64_t allowance = title ? 16 : 0;
    const int64_t left = area.x, right = int64_t(area.x) + area.width;
    const int64_t top = area.y + allowance, bottom = int64_t(area.y) + area.height;
    // The right edge is corrected before the left, so the left wins when the rectangle is too
    // wide. In an area from 0 to 1000, x = 900 with width 1200 first becomes -200 and then 0.
    // Bottom and top follow the same order, which keeps the top in view.
    if (x + io_rect->width > right) x = right - io_rect->width;
    if (x < left) x = left;
    if (y + io_rect->height > bottom) y = bottom - io_rect->height;
    if (y < top) y = top;
    // The rectangle stores 16-bit positions; clamping first keeps a far-off value from wrapping to
    // the other side.
    io_rect->x = int16_t(std::clamp<int64_t>(x, -32768, 32767));
    io_rect->y = int16_t(std::clamp<int64_t>(y, -32768, 32767));
  }
  bool queryPointer(int32_t *r_x, int32_t *r_y) override {
    int16_t x = 0, y = 0;
    screen_->queryMouse(&x, &y);
    *r_x = x;
    *r_y = y;
    return true;
  }
  int32_t getScreenNumber(const QdRectangle &rect) override {
    const QdDisplayInfo *display = screen_->getDisplayForRect(rect);
    // Numbers start at 1 so that 0 can mean no display.
    return display != nullptr ? int32_t(display->index) + 1 : 0;
  }
  bool getDisplayViewport(const QdRectangle &rect, QdRectangle *r_viewport) override {
    const QdDisplayInfo *display = screen_->getDisplayForRect(rect);
    if (display == nullptr) return false;
    *r_viewport = screen_->getDisplayViewport(*display);
    return true;
  }
  bool platformHandlesFullscreen() override { return screen_->platformHandlesFullscreen(); }
  // Gives the display's viewport field as it stands, whereas getDisplayViewport goes through the
  // screen's method of that name. On false the output is not written.
  bool getDisplayRect(const QdRectangle &rect, QdRectangle *r_display) override {
    const QdDisplayInfo *display = screen_->getDisplayForRect(rect);
    if (display == nullptr) return false;
    *r_display = display->viewport;
    return true;
  }
  bool getScreenSize(uint32_t *r_width, uint32_t *r_height) override {
    *r_width = screen_->getWidth();
    *r_height = screen_->getHeight();
    return true;
  }
  bool getWindowRectangle(QdStack *stack, QdRectangle *r_window) override {
    return screen_->getWindowRectangle(stack, r_window);
  }
  bool runModalPass() override {
    QdInterfaceStateReset(false);
    const bool ended = screen_->wait(10, true, true);
    // The quit flag is read after the wait, so a quit requested while waiting already counts in
    // this pass.
    return !ended || gQuitRequested != 0;
  }
  void waitForScreen(double seconds, bool dispatch) override {
    screen_->wait(seconds, dispatch, false);
  }
  bool isQuitting() override { return gQuitRequested != 0; }
  void windowTakenOver(QdStack *oldStack, QdStack *newStack) override {
    // The new stack must already hold the window id when this is called, since a value of 0 skips
    // the adoption. The mouse stack moves along only if it was the old stack; otherwise it would
    // go on referring to a stack that has lost its window.
    if (gMouseStack.refersTo(oldStack)) gMouseStack = QdObjectHandle(newStack);
    if (newStack->window != 0) screen_->adoptWindow(newStack->window, newStack);
  }
  QdStackCursorSettings getCursorSettings() override {
    return QdStackCursorSettings{gBusyCursor, gCursorSet, gCursorId, gDefaultCursorSet,
                                 gDefaultCursorId};
  }
  void setCursor(QdStack *stack, uint32_t cursor) override {
    screen_->setCursor(stack->window, screen_->getCursorOfId(cursor));
  }
  // A menu's grab: the held pointer leaves no window meanwhile, and a grab the system takes
  // away cancels the menu (as Escape).
  void grabPointer(QdStack *stack, bool grab) override {
    screen_->grabPointer(stack, grab);
    // The grab counts as active only for a stack that has a window; a release, a null stack or a
    // window of 0 turns it off.
    screen_->getEventProcedure()->setGrabActive(grab && stack != nullptr && stack->window != 0);
  }

 private:
  QdUiDisplayDevice *device() const { return screen_->getDevice(); }
  QdUiScreen *screen_;
};

}  // namespace

// Null and failed conversions both give an empty string, and the error is reset so that it does
// not surface in a later check. On success the converted buffer belongs to this function, which
// frees it after copying.
std::string QdUiTextOf(QdStringRef string) {
  char *chars = nullptr;
  if (string == nullptr || !QdStringConvertToUTF8String(string, &chars)) {
    QdErrorReset();
    return std::string();
  }
  std::string text(chars);
  QdMemoryDeallocate(chars);
  return text;
}

// Members are initialised in the order of their declaration, so input_ must be declared before
// procedure_, which takes its pointer.
QdUiScreen::QdUiScreen(std::unique_ptr<QdUiDisplayDevice> device)
    : device_(std::move(device)), input_(std::make_unique<Input>(this)), procedure_(input_.get()) {
  windows_ = std::make_unique<UiStackWindows>(this);
  // Saved before the global is overwritten, or the services installed earlier would be lost.
  previous_windows_ = gStackWindowServices;
  gStackWindowServices = windows_.get();
}

// Returns null for an id that is not in the map. The cast relies on the map holding handles to
// stacks and nothing else.
QdStack *QdUiScreen::findStackByWindow(uint32_t window) const {
  auto it = stacks_.find(window);
  return it != stacks_.end() ? static_cast<QdStack *>(it->second.get()) : nullptr;
}

bool QdUiScreen::getWindowRectangle(QdStack *stack, QdRectangle *r_window) {
  int32_t x, y;
  uint32_t width, height;
  // The device answers in screen pixels, which are narrowed to the rectangle's 16-bit fields and
  // then converted to logical units. Clamping makes an x of 40000 into 32767 instead of wrapping
  // to -25536. On false the output is not written.
  if (stack->window == 0 || !device_->getWindowGeometry(stack->window, &x, &y, &width, &height))
    return false;
  *r_window = screenToLogicalRect(QdRectangle{
      int16_t(std::clamp(x, -32768, 32767)), int16_t(std::clamp(y, -32768, 32767)),
      uint16_t(std::min<uint32_t>(width, 65535)), uint16_t(std::min<uint32_t>(height, 65535))});
  return true;
}

void QdUiScreen::setWindowTitle(uint32_t window, QdStringRef title) {
  std::string text = QdUiTextOf(title);
  // The first strongly directional character decides; digits and spaces before it do not count.
  // The mark makes the whole title read right to left even when it is shown in left-to-right
  // surroundings.
  if (title != nullptr && QdBidiFirstStrongIsRtl(title, 0)) text = kRightToLeftEmbedding + text;
  device_->setWindowTitle(window, text);
}

// Only gathers the stack's settings; QdUiComputeWindowStyle makes the decision. Creation and later
// style updates both come through here, so they judge a stack by the same inputs.
QdUiWindowStyle QdUiScreen::computeStyle(const QdStack *stack) const {
  QdUiWindowStyleInput input;
  input.mode = stack->mode;
  input.decorations_set = stack->getFlag(kQdStackFlagDecorations);
  input.decorations = stack->decorations;
  input.resizable = stack->getFlag(kFlagResizable);
  input.allows_opacity = true;
  // Only a mask shape counts, because redrawStack uses its mask for the alpha of the window's
  // pixels.
  input.alpha_mask_shape = stack->windowShape != nullptr && !stack->windowShape->isRegion();
  input.blend_level = stack->blendLevel;
  input.ignore_mouse_events = (stack->stackFlags & kStackFlagIgnoreMouse) != 0;
  return QdUiComputeWindowStyle(input);
}

// Fills a configuration from the stack, creates the device window, registers it in stacks_ and
// then applies title, click-through and shape. A return of 0 means the device made no window, and
// then nothing is registered. Until the caller stores the result, stack->window does not name the
// new window, so the steps after creation use the local id.
uint32_t QdUiScreen::realizeWindow(QdStack *stack) {
  // The shape decides whether the window shows per-pixel alpha.
  stack->loadWindowShape();
  QdUiWindowConfig config;
  const QdRectangle screen_rect = logicalToScreenRect(WindowRectOf(stack));
  config.x = screen_rect.x;
  config.y = screen_rect.y;
  // An empty stack rectangle still gets a window of one pixel.
  config.width = std::max<uint32_t>(screen_rect.width, 1);
  config.height = std::max<uint32_t>(screen_rect.height, 1);
  // The window manager chooses the position only for a stack that asks for it and has not been
  // placed yet; a placed stack keeps its own rectangle.
  config.place_by_window_manager =
      stack->getFlag(kFlagWindowManagerPlace) && !stack->getStateFlag(kQdStackStatePlaced);
  config.traits = QdUiWindowTraitsFromStyle(computeStyle(stack), stack->mode);
  const float scale = getPixelScale();
  // The limits are logical and the fraction is dropped: a minimum of 101 at scale 1.5 becomes 151
  // pixels.
  config.min_width = uint32_t(stack->minWidth * scale);
  config.min_height = uint32_t(stack->minHeight * scale);
  config.max_width = uint32_t(stack->maxWidth * scale);
  config.max_height = uint32_t(stack->maxHeight * scale);
  // Turns a percentage into a byte: 100 gives 255 and 50 gives 127. The level must stay within 0
  // to 100 to fit.
  config.opacity = uint8_t(stack->blendLevel * 255 / 100);
  // Dialogs, sheets, drawers and palettes stay with the window of the default stack.
  if (stack->mode >= kQdStackModeModeless && stack->mode != 12) {
    QdStack *owner = static_cast<QdStack *>(stack->parentWindowStack.get());
    // A parent that is missing or not open is replaced by the default stack. The test below keeps
    // a stack from being made transient for itself.
    if (owner == nullptr || owner->getOpenCount() == 0) owner = QdStackGetDefault();
    if (owner != nullptr && owner != stack) config.transient_for = owner->window;
  }
  config.title =
      QdUiTextOf(stack->title.get() != nullptr ? stack->title.get()
                                               : static_cast<QdStringRef>(kQdEmptyString));
  const uint32_t window = device_->createWindow(config);
  if (window == 0) return 0;
  // From here findStackByWindow can resolve the id.
  stacks_[window] = QdObjectHandle(stack);
  // The title, else the stack's name.
  QdStringRef title = stack->title.get();
  // The title in the configuration has neither this fallback to the name nor the right-to-left
  // mark, so it is set again now that the window exists.
  if (title == nullptr && stack->getName() != nullptr) title = QdNameGetString(stack->getName());
  setWindowTitle(window, title);
  device_->setWindowClickThrough(window, config.traits.click_through);
  // setStackWindowShape cannot serve here, as it works on stack->window and returns at once when
  // that is 0.
  if (stack->windowShape != nullptr) {
    // The stack's window field is set by the caller, after this returns.
    QdGRegionRef region = nullptr;
    if (QdUiWindowShapeCopyRegion(*stack->windowShape, &region))
      device_->setWindowShape(window, region);
    QdGRegionDestroy(region);
  }
  return window;
}

// The stack's window field is read by both steps and is not cleared here. The map entry goes last,
// so a lookup made while the device destroys the window still finds the stack.
void QdUiScreen::destroyStackWindow(QdStack *stack) {
  if (stack->window == 0) return;
  device_->destroyWindow(stack->window);
  stacks_.erase(stack->window);
}

void QdUiScreen::syncStackWindow(QdStack *stack) {
  const uint32_t window = stack->window;
  if (window == 0) return;
  const QdRectangle r = logicalToScreenRect(WindowRectOf(stack));
  const float scale = getPixelScale();
  // The limits go before the geometry, so that the new size is not set under the old ones.
  device_->setWindowSizeLimits(
      window, uint32_t(stack->minWidth * scale), uint32_t(stack->minHeight * scale),
      uint32_t(stack->maxWidth * scale), uint32_t(stack->maxHeight * scale));
  device_->setWindowGeometry(window, r.x, r.y, std::max<uint32_t>(r.width, 1),
                             std::max<uint32_t>(r.height, 1));
  device_->setWindowOpacity(window, uint8_t(stack->blendLevel * 255 / 100));
}

void QdUiScreen::applyWindowStyle(QdStack *stack) {
  if (stack->window == 0) return;
  const QdUiWindowTraits traits = QdUiWindowTraitsFromStyle(computeStyle(stack), stack->mode);
  // Click-through is the trait applied to an existing window; the full set goes to the device when
  // realizeWindow creates one.
  device_->setWindowClickThrough(stack->window, traits.click_through);
}

// Paints the region, given in logical units, or the whole window when it is null. The region stays
// the caller's; the work is done on a separate one in pixels. If the device has no raster for the
// window, nothing is painted.
void QdUiScreen::redrawStack(QdStack *stack, QdGRegionRef region) {
  if (stack == nullptr || stack->window == 0) return;
  QdGRaster pixels;
  if (!device_->getWindowRaster(stack->window, &pixels)) return;
  QdGRegionRef update = nullptr;
  if (!QdGRegionCreate(&update)) return;
  if (region != nullptr) {
    // Logical to screen pixels: the scaled bounds of each rectangle.
    const float scale = getPixelScale();
    QdGRegionRef scaled = nullptr;
    // At scale 1 no transformed copy is needed. At scale 2 a rectangle at (10, 5) sized 20 by 8
    // becomes (20, 10) sized 40 by 16.
    if (scale != 1 &&
        QdGRegionCopyWithTransform(region, QdGAffineTransformMakeScale(scale, scale), &scaled)) {
      QdGRegionSetRegion(update, scaled);
      QdGRegionDestroy(scaled);
    } else {
      QdGRegionSetRegion(update, region);
    }
  } else {
    // The raster is already measured in pixels, so its size is not scaled.
    QdGRegionSetRect(update, QdGIntegerRectangle{0, 0, pixels.width, pixels.height});
  }
  QdPaintSurface surface(update, pixels, kQdGRasterFormatPremultipliedARGB);
  // An alpha-mask shape gives the window's pixels their alpha.
  const QdUiWindowShape *shape = stack->windowShape;
  if (shape != nullptr && !shape->isRegion() && shape->mask != nullptr)
    surface.attachMask(
        QdGRaster{kQdGRasterFormatA8, shape->width, shape->height, shape->stride, shape->mask});
  if (surface.lock()) {
    // Exactly one painter runs: the callback of redrawWithCallback if set, else the global hook,
    // else the stack's own drawing.
    if (redraw_callback_ != nullptr)
      redraw_callback_(&surface, update, redraw_context_);
    else if (gUiStackRedraw != nullptr)
      gUiStackRedraw(stack, &surface, update);
    else
      ShowCard(stack, &surface, update);
    // The surface is unlocked before its flushed bounds are read, and only those bounds are
    // presented.
    surface.unlock();
    device_->presentWindow(stack->window, surface.getFlushedBounds());
  }
  QdGRegionDestroy(update);
}

// Lends the callback to redrawStack through two members, so region handling, locking and
// presenting stay in one place. The callback and its context are needed only until this returns.
void QdUiScreen::redrawWithCallback(QdStack *stack, QdGRegionRef region,
                                    QdUiRedrawCallback callback, void *context) {
  redraw_callback_ = callback;
  redraw_context_ = context;
  redrawStack(stack, region);
  // Without this reset the next ordinary redraw would call the old callback with a context that
  // may be gone.
  redraw_callback_ = nullptr;
  redraw_context_ = nullptr;
}

// A null shape passes a null region to the device. If no region can be made from a shape, the
// method returns before touching the window, which keeps the shape it had.
bool QdUiScreen::setStackWindowShape(QdStack *stack, const QdUiWindowShape *shape) {
  if (stack->window == 0) return false;
  QdGRegionRef region = nullptr;
  if (shape != nullptr && !QdUiWindowShapeCopyRegion(*shape, &region)) return false;
  device_->setWindowShape(stack->window, region);
  QdGRegionDestroy(region);
  return true;
}

// Moves an area, given in logical units, by (dx, dy). Within one window the device scrolls;
// between two windows the pixels are combined one by one with the ink. If either window is gone,
// nothing happens.
void QdUiScreen::copyArea(uint32_t source, uint32_t destination, const QdRectangle &area,
                          int32_t dx, int32_t dy, uint32_t ink) {
  if (!device_->hasWindow(source) || !device_->hasWindow(destination)) return;
  const QdRectangle r = logicalToScreenRect(area);
  const QdPoint offset = QdUiLogicalToScreenPoint(getPixelScale(), dx, dy);
  if (source == destination) {
    device_->scrollWindow(source, QdGIntegerRectangle{r.x, r.y, r.width, r.height}, offset.x,
                          offset.y);
    return;
  }
  QdGRaster from, to;
  if (!device_->getWindowRaster(source, &from) || !device_->getWindowRaster(destination, &to))
    return;
  // Clipping is done per pixel: a pixel whose source or target lies outside its raster is skipped,
  // so the area may hang over any edge. The 64-bit sums cannot overflow.
  for (int32_t y = 0; y < r.height; ++y) {
    const int64_t sy = int64_t(r.y) + y, ty = sy + offset.y;
    if (sy < 0 || ty < 0 || sy >= from.height || ty >= to.height) continue;
    for (int32_t x = 0; x < r.width; ++x) {
      const int64_t sx = int64_t(r.x) + x, tx = sx + offset.x;
      if (sx < 0 || tx < 0 || sx >= from.width || tx >= to.width) continue;
      // The stride counts bytes and a pixel takes four, hence the division: with a stride of 400,
      // the pixel at x = 3, y = 2 has index 203.
      const uint32_t s = static_cast<uint32_t *>(from.pixels)[sy * (from.stride / 4) + sx];
      uint32_t &d = static_cast<uint32_t *>(to.pixels)[ty * (to.stride / 4) + tx];
      // The ink works on colour only, so its top byte is dropped and the target made opaque. With
      // ink 12, a source of 0xFF112233 gives 0xFFEEDDCC.
      d = 0xFF000000 | (ApplyInk(ink, s, d) & 0xFFFFFF);
    }
  }
  device_->presentWindow(destination,
                         QdGIntegerRectangle{r.x + offset.x, r.y + offset.y, r.width, r.height});
}
