// The headless display device: window records with backing rasters in memory, one display
// of 1920 x 1080 unless a test sets others, and input events that tests post.
#include <string.h>

#include <algorithm>

#include "platform/linux-ui/display_device.h"

// Simulates a window system in memory, so that window calls change plain records which can be read
// back. The records stand in one vector ordered bottom to top, and that order is the stacking:
// raising and restacking move entries, readScreen paints forwards and findWindowAt searches
// backwards. Each record's pixel buffer must match its configured size, so a size change goes
// through resize. Calls naming an unknown window do nothing or return false, null or a default.
// Queued events leave one at a time through finishWait, which may redirect pointer events to the
// grabbing window.
struct QdUiHeadlessDevice::Window {
  uint32_t id;
  QdUiWindowConfig config;
  bool visible = false;
  bool iconified = false;
  bool click_through = false;
  // The shape given last; null for none.
  QdGRegionRef shape = nullptr;
  std::vector<QdUiMenuBarMenu> menu_bar;
  uint32_t bar_height = 0;
  QdUiSystemCursor cursor = kQdUiCursorArrow;
  uint32_t image_cursor = 0;
  uint32_t presents = 0;
  uint32_t geometry_requests = 0;
  std::vector<uint32_t> pixels;

  ~Window() { QdGRegionDestroy(shape); }
  // Zeroes the whole buffer, so earlier drawing is lost and a raster obtained before the call must
  // not be used after it. The cast makes the product size_t before it can overflow 32 bits.
  void resize() { pixels.assign(size_t(config.width) * config.height, 0); }
};

// Moves pixels inside the window's own raster, then presents the destination. The bounds are
// clipped in source coordinates: with a raster 100 wide, a source from 0 to 100 and dx = 10, left
// is 0 and right is min(100, 100, 90) = 90, so columns 0 to 89 land on 10 to 99. The 64-bit
// arithmetic keeps sums of large coordinates from overflowing.
void QdUiDisplayDevice::scrollWindow(uint32_t window, const QdGIntegerRectangle &source, int32_t dx,
                                     int32_t dy) {
  QdGRaster raster;
  if (!getWindowRaster(window, &raster)) return;
  // The part of the source whose destination lies inside the raster, walked so that rows and
  // pixels are read before they are overwritten.
  const int64_t left = std::max<int64_t>({source.x, 0, -int64_t(dx)});
  const int64_t top = std::max<int64_t>({source.y, 0, -int64_t(dy)});
  const int64_t right = std::min<int64_t>(
      {int64_t(source.x) + source.width, raster.width, int64_t(raster.width) - dx});
  const int64_t bottom = std::min<int64_t>(
      {int64_t(source.y) + source.height, raster.height, int64_t(raster.height) - dy});
  if (right <= left || bottom <= top) return;
  auto *base = static_cast<uint8_t *>(raster.pixels);
  const size_t bytes = size_t(right - left) * 4;
  // With dy = 0 the source and destination share a row and may overlap, which memmove handles and
  // memcpy would not.
  auto copy_row = [&](int64_t y) {
    memmove(base + size_t(y + dy) * raster.stride + size_t(left + dx) * 4,
            base + size_t(y) * raster.stride + size_t(left) * 4, bytes);
  };
  // Walking down with dy = 1 would write row 0 over row 1 before row 1 was read, and so repeat row
  // 0 all the way down.
  if (dy > 0) {
    for (int64_t y = bottom - 1; y >= top; --y) copy_row(y);
  } else {
    for (int64_t y = top; y < bottom; ++y) copy_row(y);
  }
  // Only the destination is presented. The strip the pixels moved away from keeps its old contents
  // until someone draws there.
  presentWindow(window, QdGIntegerRectangle{int32_t(left + dx), int32_t(top + dy),
                                            uint32_t(right - left), uint32_t(bottom - top)});
}

QdUiHeadlessDevice::QdUiHeadlessDevice() {
  displays_.push_back(QdUiDisplay{true, 0, 0, 1920, 1080, 0, 0, 1920, 1040, 1});
}

QdUiHeadlessDevice::~QdUiHeadlessDevice() = default;

// The id counter is not reset, so windows created afterwards do not reuse the ids of those dropped
// here.
void QdUiHeadlessDevice::close() {
  windows_.clear();
  pending_.clear();
}

// The pointer stays valid while the stacking changes, because the vector moves owning pointers and
// not the records themselves. It ends with destroyWindow or close.
QdUiHeadlessDevice::Window *QdUiHeadlessDevice::find(uint32_t window) {
  for (auto &entry : windows_)
    if (entry->id == window) return entry.get();
  return nullptr;
}

const QdUiHeadlessDevice::Window *QdUiHeadlessDevice::find(uint32_t window) const {
  for (const auto &entry : windows_)
    if (entry->id == window) return entry.get();
  return nullptr;
}

// A new window starts on top of the stack but hidden until showWindow. Width and height are raised
// to at least 1, so the raster is never empty; the size limits first apply in setWindowGeometry.
uint32_t QdUiHeadlessDevice::createWindow(const QdUiWindowConfig &config) {
  auto window = std::make_unique<Window>();
  window->id = next_id_++;
  window->config = config;
  window->config.width = std::max<uint32_t>(config.width, 1);
  window->config.height = std::max<uint32_t>(config.height, 1);
  window->resize();
  windows_.push_back(std::move(window));
  return windows_.back()->id;
}

void QdUiHeadlessDevice::destroyWindow(uint32_t window) {
  // The grab ends with its window, so later pointer events go to the windows they were posted for.
  if (window == grab_window_) grab_window_ = 0;
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                [window](const auto &entry) { return entry->id == window; }),
                 windows_.end());
}

bool QdUiHeadlessDevice::hasWindow(uint32_t window) const {
  return find(window) != nullptr;
}

// Showing also undoes iconifying. Without activate the window keeps its place in the stack.
void QdUiHeadlessDevice::showWindow(uint32_t window, bool activate) {
  if (Window *w = find(window)) {
    w->visible = true;
    w->iconified = false;
    if (activate) raiseWindow(window);
  }
}

void QdUiHeadlessDevice::hideWindow(uint32_t window) {
  if (Window *w = find(window)) w->visible = false;
}

bool QdUiHeadlessDevice::isWindowVisible(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr && w->visible;
}

void QdUiHeadlessDevice::raiseWindow(uint32_t window) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [window](const auto &entry) { return entry->id == window; });
  if (it == windows_.end()) return;
  // The owner is moved out first, since erase would otherwise destroy the record along with its
  // slot.
  std::unique_ptr<Window> raised = std::move(*it);
  windows_.erase(it);
  windows_.push_back(std::move(raised));
}

void QdUiHeadlessDevice::iconifyWindow(uint32_t window, bool iconify) {
  if (Window *w = find(window)) w->iconified = iconify;
}

void QdUiHeadlessDevice::setWindowTitle(uint32_t window, const std::string &title) {
  if (Window *w = find(window)) w->config.title = title;
}

void QdUiHeadlessDevice::setWindowGeometry(uint32_t window, int32_t x, int32_t y, uint32_t width,
                                           uint32_t height) {
  Window *w = find(window);
  if (w == nullptr) return;
  // Requests are counted even when they change nothing; only those for unknown windows are left
  // out.
  ++w->geometry_requests;
  w->config.x = x;
  w->config.y = y;
  // With limits of 200 and 800, a width of 0 becomes 1 and then 200, and 1000 becomes 800.
  // std::clamp needs the minimum not to exceed the maximum, which setWindowSizeLimits ensures and
  // a config given to createWindow must bring along.
  width = std::clamp(std::max<uint32_t>(width, 1), w->config.min_width, w->config.max_width);
  height = std::clamp(std::max<uint32_t>(height, 1), w->config.min_height, w->config.max_height);
  // A pure move keeps the pixels; only a real size change reallocates and clears them.
  if (width != w->config.width || height != w->config.height) {
    w->config.width = width;
    w->config.height = height;
    w->resize();
  }
}

bool QdUiHeadlessDevice::getWindowGeometry(uint32_t window, int32_t *r_x, int32_t *r_y,
                                           uint32_t *r_width, uint32_t *r_height) const {
  const Window *w = find(window);
  if (w == nullptr) return false;
  *r_x = w->config.x;
  *r_y = w->config.y;
  *r_width = w->config.width;
  *r_height = w->config.height;
  return true;
}

void QdUiHeadlessDevice::setWindowSizeLimits(uint32_t window, uint32_t min_width,
                                             uint32_t min_height, uint32_t max_width,
                                             uint32_t max_height) {
  if (Window *w = find(window)) {
    w->config.min_width = min_width;
    w->config.min_height = min_height;
    // The minimum wins over a smaller maximum: 300 and 200 are stored as 300 and 300. The current
    // size is left alone until the next setWindowGeometry.
    w->config.max_width = std::max(max_width, min_width);
    w->config.max_height = std::max(max_height, min_height);
  }
}

void QdUiHeadlessDevice::setWindowOpacity(uint32_t window, uint8_t opacity) {
  if (Window *w = find(window)) w->config.opacity = opacity;
}

void QdUiHeadlessDevice::setWindowTransientFor(uint32_t window, uint32_t owner) {
  if (Window *w = find(window)) w->config.transient_for = owner;
}

void QdUiHeadlessDevice::setWindowShape(uint32_t window, QdGRegionRef region) {
  Window *w = find(window);
  if (w == nullptr) return;
  QdGRegionDestroy(w->shape);
  w->shape = nullptr;
  // The window keeps its own copy, which its destructor frees. A null region removes the shape,
  // and a failed copy likewise leaves the window without one.
  if (region != nullptr && !QdGRegionCopy(region, &w->shape)) w->shape = nullptr;
}

// The region still belongs to the window and is gone after the next setWindowShape or
// destroyWindow.
QdGRegionRef QdUiHeadlessDevice::getShape(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr ? w->shape : nullptr;
}

void QdUiHeadlessDevice::setWindowMenuBar(uint32_t window,
                                          const std::vector<QdUiMenuBarMenu> &menus) {
  Window *w = find(window);
  if (w == nullptr) return;
  w->menu_bar = menus;
  w->bar_height = menus.empty() ? 0 : menu_bar_height_;
}

uint32_t QdUiHeadlessDevice::getWindowMenuBarHeight(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr ? w->bar_height : 0;
}

const std::vector<QdUiMenuBarMenu> *QdUiHeadlessDevice::getMenuBar(uint32_t window) const {
  const Window *w = find(window);
  // The height decides whether there is a bar, so an empty menu list reads as null.
  return w != nullptr && w->bar_height != 0 ? &w->menu_bar : nullptr;
}

QdGIntegerRectangle QdUiHeadlessDevice::getFrameGeometry(uint32_t window) const {
  const Window *w = find(window);
  if (w == nullptr) return {0, 0, 0, 0};
  // The bar lies above the content and outside the configured size: with y = 100, height 300 and a
  // bar of 24, the frame starts at 76 and is 324 high.
  return {w->config.x, w->config.y - int32_t(w->bar_height), w->config.width,
          w->config.height + w->bar_height};
}

void QdUiHeadlessDevice::setWindowClickThrough(uint32_t window, bool through) {
  if (Window *w = find(window)) w->click_through = through;
}

const QdUiWindowConfig *QdUiHeadlessDevice::getWindowConfig(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr ? &w->config : nullptr;
}

// Hands out the window's own buffer, not a copy, with rows packed at width * 4 bytes. What is
// drawn there shows in readScreen at once, and the pointer holds until the window is resized or
// destroyed.
bool QdUiHeadlessDevice::getWindowRaster(uint32_t window, QdGRaster *r_raster) {
  Window *w = find(window);
  if (w == nullptr) return false;
  *r_raster = QdGRaster{kQdGRasterFormatPremultipliedARGB, w->config.width, w->config.height,
                        w->config.width * 4, w->pixels.data()};
  return true;
}

// Nothing needs copying, as the raster is already what readScreen reads; the call is only counted.
void QdUiHeadlessDevice::presentWindow(uint32_t window, const QdGIntegerRectangle &) {
  if (Window *w = find(window)) ++w->presents;
}

bool QdUiHeadlessDevice::listDisplays(std::vector<QdUiDisplay> *r_displays) {
  *r_displays = displays_;
  return !displays_.empty();
}

bool QdUiHeadlessDevice::queryPointer(int32_t *r_x, int32_t *r_y) {
  *r_x = pointer_x_;
  *r_y = pointer_y_;
  return true;
}

void QdUiHeadlessDevice::setPointer(int32_t x, int32_t y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

void QdUiHeadlessDevice::setCursor(uint32_t window, QdUiSystemCursor cursor) {
  if (Window *w = find(window)) {
    w->cursor = cursor;
    // A system cursor replaces the image. The reverse is not so: setImageCursor leaves the system
    // cursor stored, and it is what remains once the image is freed.
    w->image_cursor = 0;
  }
}

// Copies the picture, so the caller may release it afterwards. Returns 0 when there are no pixels
// to copy.
uint32_t QdUiHeadlessDevice::createImageCursor(const QdGRaster &picture, int32_t hot_x,
                                               int32_t hot_y) {
  if (picture.width == 0 || picture.height == 0 || picture.pixels == nullptr) return 0;
  const uint32_t id = next_image_cursor_++;
  ImageCursor made{picture.width, picture.height, hot_x, hot_y, {}};
  made.pixels.resize(size_t(picture.width) * picture.height);
  // Rows are copied one by one because the picture's stride may include padding: at width 3 and
  // stride 16, 12 bytes are kept of each row.
  for (uint32_t y = 0; y < picture.height; ++y)
    memcpy(made.pixels.data() + size_t(y) * picture.width,
           static_cast<const uint8_t *>(picture.pixels) + size_t(y) * picture.stride,
           size_t(picture.width) * 4);
  image_cursors_.emplace_back(id, std::move(made));
  return id;
}

void QdUiHeadlessDevice::freeImageCursor(uint32_t cursor) {
  std::erase_if(image_cursors_, [cursor](const auto &entry) { return entry.first == cursor; });
  // No window may go on naming a cursor that no longer exists.
  for (auto &window : windows_)
    if (window->image_cursor == cursor) window->image_cursor = 0;
}

void QdUiHeadlessDevice::setImageCursor(uint32_t window, uint32_t cursor) {
  // An unknown or freed cursor id leaves the window's present cursor in place.
  if (Window *w = find(window); w != nullptr && findImageCursor(cursor) != nullptr)
    w->image_cursor = cursor;
}

const QdUiHeadlessDevice::ImageCursor *QdUiHeadlessDevice::findImageCursor(uint32_t cursor) const {
  for (const auto &entry : image_cursors_)
    if (entry.first == cursor) return &entry.second;
  return nullptr;
}

uint32_t QdUiHeadlessDevice::getImageCursor(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr ? w->image_cursor : 0;
}

void QdUiHeadlessDevice::prepareWait(std::vector<pollfd> *fds, double *io_timeout) {
  // A queued event is ready now, so the wait must not sleep.
  if (!pending_.empty()) *io_timeout = 0;
  pump_.prepare(fds, io_timeout);
}

// The pump is finished on each wait, even with events queued. The result is true when either the
// pump dispatched something or an event was delivered.
bool QdUiHeadlessDevice::finishWait(const pollfd *fds, size_t count) {
  const bool dispatched = pump_.finish(fds, count);
  if (pending_.empty()) return dispatched;
  // One event per wait, as the native wait takes one message.
  QdUiEvent event = pending_.front();
  // The event is copied and taken off the queue before delivery, so whatever deliver sets off may
  // post further events without disturbing it.
  pending_.erase(pending_.begin());
  const bool pointer = event.kind == kQdUiEventMotion || event.kind == kQdUiEventButtonPress ||
                       event.kind == kQdUiEventButtonDouble ||
                       event.kind == kQdUiEventButtonRelease;
  const Window *from = find(event.window);
  const Window *to = find(grab_window_);
  // During a grab, pointer events move to the grabbing window with the same screen position: x = 5
  // in a window at 100 becomes 65 for a grabbing window at 40. Other events, and those whose
  // window is gone, pass as posted.
  if (pointer && from != nullptr && to != nullptr && from != to) {
    event.x += from->config.x - to->config.x;
    event.y += from->config.y - to->config.y;
    event.window = grab_window_;
  }
  deliver(event);
  return true;
}

uint32_t QdUiHeadlessDevice::getPresentCount(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr ? w->presents : 0;
}

uint32_t QdUiHeadlessDevice::getGeometryRequestCount(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr ? w->geometry_requests : 0;
}

QdUiSystemCursor QdUiHeadlessDevice::getCursor(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr ? w->cursor : kQdUiCursorArrow;
}

bool QdUiHeadlessDevice::isIconified(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr && w->iconified;
}

std::vector<uint32_t> QdUiHeadlessDevice::getStackingOrder() const {
  std::vector<uint32_t> order;
  for (const auto &entry : windows_) order.push_back(entry->id);
  return order;
}

bool QdUiHeadlessDevice::hasShape(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr && w->shape != nullptr;
}

bool QdUiHeadlessDevice::isClickThrough(uint32_t window) const {
  const Window *w = find(window);
  return w != nullptr && w->click_through;
}

// Composes the screen from the window buffers, bottom to top, over opaque black. Hidden and
// iconified windows are left out; shapes, menu bars and the configured opacity play no part. Each
// window is clipped to the area, and one lying outside it gives empty loops.
bool QdUiHeadlessDevice::readScreen(const QdGIntegerRectangle &area,
                                    std::vector<uint32_t> *r_pixels) {
  r_pixels->assign(size_t(area.width) * area.height, 0xFF000000);
  for (const auto &w : windows_) {
    if (!w->visible || w->iconified) continue;
    // Only windows with per-pixel alpha let what is below show through.
    const bool blend = w->config.traits.per_pixel_alpha;
    const int64_t left = std::max<int64_t>(area.x, w->config.x);
    const int64_t top = std::max<int64_t>(area.y, w->config.y);
    const int64_t right = std::min<int64_t>(int64_t(area.x) + area.width,
                                            int64_t(w->config.x) + w->config.width);
    const int64_t bottom = std::min<int64_t>(int64_t(area.y) + area.height,
                                             int64_t(w->config.y) + w->config.height);
    for (int64_t y = top; y < bottom; ++y) {
      for (int64_t x = left; x < right; ++x) {
        const uint32_t s =
            w->pixels[size_t(y - w->config.y) * w->config.width + size_t(x - w->config.x)];
        uint32_t &d = (*r_pixels)[size_t(y - area.y) * area.width + size_t(x - area.x)];
        if (!blend) {
          // The stored alpha is ignored here, so a buffer still all zero paints opaque black.
          d = s | 0xFF000000;
          continue;
        }
        // Premultiplied source over the opaque screen.
        const uint32_t keep = 255 - (s >> 24);
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t channel =
              ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
          out |= std::min<uint32_t>(channel, 255) << shift;
        }
        d = out;
      }
    }
  }
  return true;
}

// Searches from the top down and passes through click-through windows to what lies below. Right
// and bottom edges are exclusive: a window at x = 10 with width 100 is hit from 10 to 109. When
// nothing is hit, r_rect stays untouched.
bool QdUiHeadlessDevice::findWindowAt(int32_t x, int32_t y, QdGIntegerRectangle *r_rect) {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    const Window &w = **it;
    if (!w.visible || w.iconified || w.click_through) continue;
    if (x >= w.config.x && y >= w.config.y && int64_t(x) < int64_t(w.config.x) + w.config.width &&
        int64_t(y) < int64_t(w.config.y) + w.config.height) {
      *r_rect = QdGIntegerRectangle{w.config.x, w.config.y, w.config.width, w.config.height};
      return true;
    }
  }
  return false;
}

// A prepared selection is used up by one call; the next returns false until another is set.
bool QdUiHeadlessDevice::selectScreenRectangle(QdGIntegerRectangle *r_rect) {
  if (!has_selection_) return false;
  has_selection_ = false;
  *r_rect = selection_;
  return true;
}

// With the stack 1, 2, 3, 4 and the list 3, 1, raising gives 2, 4, 3, 1 and lowering gives 3, 1,
// 2, 4. Windows not listed keep their order among themselves.
void QdUiHeadlessDevice::restackWindows(const std::vector<uint32_t> &bottom_to_top, bool raise) {
  // The listed windows leave their places and go, in order, to the top or to the bottom.
  std::vector<std::unique_ptr<Window>> moved;
  for (uint32_t id : bottom_to_top) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [id](const auto &entry) { return entry->id == id; });
    // Unknown ids are skipped, and so is a repeated one, since its window has already left the
    // stack.
    if (it == windows_.end()) continue;
    moved.push_back(std::move(*it));
    windows_.erase(it);
  }
  windows_.insert(raise ? windows_.end() : windows_.begin(),
                  std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
}

void QdUiHeadlessDevice::setStatusIcon(const QdUiStatusIcon *icon) {
  // The device keeps its own copy of the icon; null removes it.
  status_icon_ = icon != nullptr ? std::make_unique<QdUiStatusIcon>(*icon) : nullptr;
}
