// The display device behind the engine's display services. Two devices keep the same window
// records: the GTK device shows real windows, the headless device keeps them in memory for
// tests and engines without a display. Each window has a backing raster in screen pixels
// that the stack's redraw draws into; presenting an area puts it on the screen. Input comes
// out of the device as events for the event procedure.
#pragma once

#include <poll.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "platform/linux-ui/cursor_table.h"
#include "platform/linux-ui/drag_drop.h"
#include "platform/linux-ui/event_procedure.h"
#include "platform/linux-ui/glib_pump.h"
#include "platform/linux-ui/status_menu.h"
#include "platform/linux-ui/window_style.h"

// One display, in screen pixels.
struct QdUiDisplay {
  bool primary;
  int32_t x, y, width, height;
  int32_t work_x, work_y, work_width, work_height;
  float scale;
};

// What a window is made with; rectangles in screen pixels.
struct QdUiWindowConfig {
  std::string title;  // UTF-8
  int32_t x = 0, y = 0;
  uint32_t width = 1, height = 1;
  // Let the window manager place it.
  bool place_by_window_manager = false;
  QdUiWindowTraits traits = {};
  uint32_t min_width = 0, min_height = 0;
  uint32_t max_width = 65535, max_height = 65535;
  // The window it stays above (sheets, drawers, dialogs), 0 for none.
  uint32_t transient_for = 0;
  uint8_t opacity = 255;
};

// The icon in the desktop's notification area: its picture (opaque or premultiplied ARGB
// words, row by row), its tooltip and its popup menu (empty for none).
struct QdUiStatusIcon {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::string tooltip;  // UTF-8
  std::vector<QdStatusMenuItem> menu;
};

// What the user did to the status icon: a button's release, a double click, the menu button's
// press (the menu opens after the handler answers) and a pick of a menu item.
struct QdUiStatusIconEvent {
  enum Kind { kRelease, kDoubleClick, kMenuRequest, kMenuPick } kind;
  uint32_t button;      // 1 left, 2 right, 3 middle
  uint32_t command_id;  // of the item picked
};

// One menu of a window's menu bar: its title and its items in the status menu's form.
struct QdUiMenuBarMenu {
  std::string title;  // UTF-8
  bool disabled = false;
  std::vector<QdStatusMenuItem> items;
};

// An item picked in a window's menu bar: the menu's index (from 0) and the item's command id.
struct QdUiMenuBarPick {
  uint32_t window;
  uint32_t menu;
  uint32_t command_id;
};

class QdUiDisplayDevice {
 public:
  virtual ~QdUiDisplayDevice() = default;
  virtual const char *getName() const = 0;
  virtual bool open() = 0;
  virtual void close() = 0;

  // Window ids start at 1; 0 is a failure.
  virtual uint32_t createWindow(const QdUiWindowConfig &config) = 0;
  virtual void destroyWindow(uint32_t window) = 0;
  virtual bool hasWindow(uint32_t window) const = 0;
  virtual void showWindow(uint32_t window, bool activate) = 0;
  virtual void hideWindow(uint32_t window) = 0;
  virtual bool isWindowVisible(uint32_t window) const = 0;
  virtual void raiseWindow(uint32_t window) = 0;
  virtual void iconifyWindow(uint32_t window, bool iconify) = 0;
  virtual void setWindowTitle(uint32_t window, const std::string &title) = 0;
  // The content area in screen pixels.
  virtual void setWindowGeometry(uint32_t window, int32_t x, int32_t y, uint32_t width,
                                 uint32_t height) = 0;
  virtual bool getWindowGeometry(uint32_t window, int32_t *r_x, int32_t *r_y, uint32_t *r_width,
                                 uint32_t *r_height) const = 0;
  virtual void setWindowSizeLimits(uint32_t window, uint32_t min_width, uint32_t min_height,
                                   uint32_t max_width, uint32_t max_height) = 0;
  // Changes in place; no window is made again.
  virtual void setWindowOpacity(uint32_t window, uint8_t opacity) = 0;
  virtual void setWindowTransientFor(uint32_t window, uint32_t owner) = 0;
  // The visible and clickable part; null for the whole window.
  virtual void setWindowShape(uint32_t window, QdGRegionRef region) = 0;
  // Lets pointer events through the window (an empty input shape) or not.
  virtual void setWindowClickThrough(uint32_t window, bool through) = 0;
  virtual const QdUiWindowConfig *getWindowConfig(uint32_t window) const = 0;

  // The window's backing pixels (premultiplied ARGB, screen pixels); false without them.
  virtual bool getWindowRaster(uint32_t window, QdGRaster *r_raster) = 0;
  // Shows what was drawn in the area of the backing raster.
  virtual void presentWindow(uint32_t window, const QdGIntegerRectangle &area) = 0;
  // Moves pixels inside the window's backing raster (a scroll), then presents the area.
  virtual void scrollWindow(uint32_t window, const QdGIntegerRectangle &source, int32_t dx,
                            int32_t dy);

  virtual bool listDisplays(std::vector<QdUiDisplay> *r_displays) = 0;
  virtual float getPixelScale() = 0;
  virtual bool queryPointer(int32_t *r_x, int32_t *r_y) = 0;
  virtual void setPointer(int32_t x, int32_t y) = 0;
  virtual void setCursor(uint32_t window, QdUiSystemCursor cursor) = 0;
  // Cursors made from a picture (premultiplied ARGB, screen pixels) with its hot spot: the
  // device's id for one, 0 when none can be made; shown over a window like a system cursor.
  virtual uint32_t createImageCursor(const QdGRaster &picture, int32_t hot_x, int32_t hot_y) = 0;
  virtual void freeImageCursor(uint32_t cursor) = 0;
  virtual void setImageCursor(uint32_t window, uint32_t cursor) = 0;
  // What image cursors may be: the largest side, and whether they may have partial alpha and
  // colours other than black and white.
  virtual uint32_t getMaxCursorSize() { return 32; }
  virtual bool supportsCursorAlpha() { return true; }
  virtual bool supportsCursorColor() { return true; }
  virtual void beep() = 0;
  virtual void grabPointer(uint32_t window, bool grab) {}
  // Text input for the window's focused field: the input method takes the window's keys while
  // it is on and shows its candidates by the area (screen pixels inside the window);
  // cancelling drops an unfinished composition.
  virtual void setTextInput(uint32_t window, bool on) {}
  virtual void setTextInputArea(uint32_t window, const QdGIntegerRectangle &area) {}
  virtual void cancelTextComposition(uint32_t window) {}
  // The GTK container over the window's content that native child views go into; null where
  // the device shows none.
  virtual void *getWindowLayerHost(uint32_t window) { return nullptr; }
  // The display the windows are on (a GdkDisplay); null where the device has none.
  virtual void *getNativeDisplay() { return nullptr; }
  // Drag and drop where the device has it. Drags over the windows go to the sink and show
  // their offer on the drag board. A drag out of a window offers the drag board's item with
  // the allowed actions and the image (null for none; its pixel at the offset lies under the
  // pointer), runs until it ends and answers the action it ended with, none when cancelled.
  virtual void setDragTarget(QdUiDragSink *sink, QdRawClipboardBase *drag_board) {}
  virtual uint32_t doDragDrop(uint32_t window, uint32_t allowed_actions, const QdGRaster *image,
                              int32_t offset_x, int32_t offset_y) {
    return kQdUiDragActionNone;
  }

  // Desktop services. The screen's pixels in the area (screen pixels, inside the displays) as
  // opaque ARGB words, row by row; false when the screen cannot be read.
  virtual bool readScreen(const QdGIntegerRectangle &area, std::vector<uint32_t> *r_pixels) {
    return false;
  }
  // The content rectangle of the topmost visible window at the screen point; false for none.
  virtual bool findWindowAt(int32_t x, int32_t y, QdGIntegerRectangle *r_rect) { return false; }
  // Lets the user drag out a rectangle over the whole screen with a rubber band, until the
  // button goes up; false when Escape cancels it or no selection can run.
  virtual bool selectScreenRectangle(QdGIntegerRectangle *r_rect) { return false; }
  // Stacks the windows in the order given, the first lowest, the others keeping their places:
  // with raise the last goes to the top and the rest below it, else the first goes to the
  // bottom and the rest above it.
  virtual void restackWindows(const std::vector<uint32_t> &bottom_to_top, bool raise) {}
  // Shows the status icon, replacing the one shown (and its menu); null removes it.
  virtual void setStatusIcon(const QdUiStatusIcon *icon) {}
  void setStatusIconHandler(std::function<void(const QdUiStatusIconEvent &)> handler) {
    status_handler_ = std::move(handler);
  }
  // Shows the menus in a bar at the top of the window, above the area the stack draws in,
  // which keeps its size and place; no menus take the bar away.
  virtual void setWindowMenuBar(uint32_t window, const std::vector<QdUiMenuBarMenu> &menus) {}
  // The height of the bar above the window's area in screen pixels, 0 while it shows none.
  virtual uint32_t getWindowMenuBarHeight(uint32_t window) const { return 0; }
  void setMenuBarHandler(std::function<void(const QdUiMenuBarPick &)> handler) {
    menu_bar_handler_ = std::move(handler);
  }

  // The native wait. Before a sleep the device appends what it watches and may shorten the
  // sleep (to 0 when events are ready); after it, it serves what was reported, calling the
  // event handler with each input event. True when something was served.
  virtual void prepareWait(std::vector<pollfd> *fds, double *io_timeout) = 0;
  virtual bool finishWait(const pollfd *fds, size_t count) = 0;
  void setEventHandler(std::function<void(const QdUiEvent &)> handler) {
    handler_ = std::move(handler);
  }
  // Told when the application as a whole becomes active (one of the device's windows has the
  // keyboard) or inactive (none has any more).
  void setActivationHandler(std::function<void(bool active)> handler) {
    activation_handler_ = std::move(handler);
  }

 protected:
  void deliver(const QdUiEvent &event) {
    if (handler_) handler_(event);
  }
  void deliverStatusIconEvent(const QdUiStatusIconEvent &event) {
    if (status_handler_) status_handler_(event);
  }
  void deliverActivation(bool active) {
    if (activation_handler_) activation_handler_(active);
  }
  void deliverMenuBarPick(const QdUiMenuBarPick &pick) {
    if (menu_bar_handler_) menu_bar_handler_(pick);
  }

 private:
  std::function<void(const QdUiEvent &)> handler_;
  std::function<void(const QdUiStatusIconEvent &)> status_handler_;
  std::function<void(bool)> activation_handler_;
  std::function<void(const QdUiMenuBarPick &)> menu_bar_handler_;
};

// The device tests drive: windows in memory, synthetic input, a fixed display list.
class QdUiHeadlessDevice : public QdUiDisplayDevice {
 public:
  QdUiHeadlessDevice();
  ~QdUiHeadlessDevice() override;
  const char *getName() const override { return "headless"; }
  bool open() override { return true; }
  void close() override;
  uint32_t createWindow(const QdUiWindowConfig &config) override;
  void destroyWindow(uint32_t window) override;
  bool hasWindow(uint32_t window) const override;
  void showWindow(uint32_t window, bool activate) override;
  void hideWindow(uint32_t window) override;
  bool isWindowVisible(uint32_t window) const override;
  void raiseWindow(uint32_t window) override;
  void iconifyWindow(uint32_t window, bool iconify) override;
  void setWindowTitle(uint32_t window, const std::string &title) override;
  void setWindowGeometry(uint32_t window, int32_t x, int32_t y, uint32_t width,
                         uint32_t height) override;
  bool getWindowGeometry(uint32_t window, int32_t *r_x, int32_t *r_y, uint32_t *r_width,
                         uint32_t *r_height) const override;
  void setWindowSizeLimits(uint32_t window, uint32_t min_width, uint32_t min_height,
                           uint32_t max_width, uint32_t max_height) override;
  void setWindowOpacity(uint32_t window, uint8_t opacity) override;
  void setWindowTransientFor(uint32_t window, uint32_t owner) override;
  void setWindowShape(uint32_t window, QdGRegionRef region) override;
  void setWindowClickThrough(uint32_t window, bool through) override;
  const QdUiWindowConfig *getWindowConfig(uint32_t window) const override;
  bool getWindowRaster(uint32_t window, QdGRaster *r_raster) override;
  void presentWindow(uint32_t window, const QdGIntegerRectangle &area) override;
  bool listDisplays(std::vector<QdUiDisplay> *r_displays) override;
  float getPixelScale() override { return scale_; }
  bool queryPointer(int32_t *r_x, int32_t *r_y) override;
  void setPointer(int32_t x, int32_t y) override;
  void setCursor(uint32_t window, QdUiSystemCursor cursor) override;
  uint32_t createImageCursor(const QdGRaster &picture, int32_t hot_x, int32_t hot_y) override;
  void freeImageCursor(uint32_t cursor) override;
  void setImageCursor(uint32_t window, uint32_t cursor) override;
  uint32_t getMaxCursorSize() override { return max_cursor_size_; }
  bool supportsCursorAlpha() override { return cursor_alpha_; }
  bool supportsCursorColor() override { return cursor_color_; }
  void beep() override { ++beeps_; }
  // While a window holds the grab, pointer events posted for other windows come to it, their
  // points moved into its content area.
  void grabPointer(uint32_t window, bool grab) override { grab_window_ = grab ? window : 0; }
  uint32_t getGrabWindow() const { return grab_window_; }
  void prepareWait(std::vector<pollfd> *fds, double *io_timeout) override;
  bool finishWait(const pollfd *fds, size_t count) override;
  // The visible windows over black, from their backing pixels.
  bool readScreen(const QdGIntegerRectangle &area, std::vector<uint32_t> *r_pixels) override;
  bool findWindowAt(int32_t x, int32_t y, QdGIntegerRectangle *r_rect) override;
  // The rectangle a test set, once; cancelled without one.
  bool selectScreenRectangle(QdGIntegerRectangle *r_rect) override;
  void restackWindows(const std::vector<uint32_t> &bottom_to_top, bool raise) override;
  void setStatusIcon(const QdUiStatusIcon *icon) override;
  // The bar takes the fixed height that setMenuBarHeight gives (24 unless a test sets another)
  // above the area, which keeps its size and place.
  void setWindowMenuBar(uint32_t window, const std::vector<QdUiMenuBarMenu> &menus) override;
  uint32_t getWindowMenuBarHeight(uint32_t window) const override;

  // Test controls.
  void setNextSelection(const QdGIntegerRectangle &rect) {
    selection_ = rect;
    has_selection_ = true;
  }
  // The status icon shown, null for none.
  const QdUiStatusIcon *getStatusIcon() const { return status_icon_.get(); }
  void postStatusIconEvent(const QdUiStatusIconEvent &event) { deliverStatusIconEvent(event); }
  void postEvent(const QdUiEvent &event) { pending_.push_back(event); }
  void setPixelScale(float scale) { scale_ = scale; }
  void setDisplays(std::vector<QdUiDisplay> displays) { displays_ = std::move(displays); }
  uint32_t getBeepCount() const { return beeps_; }
  uint32_t getPresentCount(uint32_t window) const;
  // The setWindowGeometry calls the window has had since it was made.
  uint32_t getGeometryRequestCount(uint32_t window) const;
  // The system cursor shown over the window; with an image cursor shown, its id (else 0).
  QdUiSystemCursor getCursor(uint32_t window) const;
  uint32_t getImageCursor(uint32_t window) const;
  // The cursor limits the device answers (32, alpha and colour unless a test sets others).
  void setCursorLimits(uint32_t max_size, bool alpha, bool color) {
    max_cursor_size_ = max_size, cursor_alpha_ = alpha, cursor_color_ = color;
  }
  // The image cursors made and not yet freed, by id: their size, hot spot and pixels
  // (premultiplied ARGB, rows without padding).
  struct ImageCursor {
    uint32_t width, height;
    int32_t hot_x, hot_y;
    std::vector<uint32_t> pixels;
  };
  const ImageCursor *findImageCursor(uint32_t cursor) const;
  size_t getImageCursorCount() const { return image_cursors_.size(); }
  bool isIconified(uint32_t window) const;
  uint32_t getWindowCount() const { return uint32_t(windows_.size()); }
  // The ids in stacking order, bottom first.
  std::vector<uint32_t> getStackingOrder() const;
  bool hasShape(uint32_t window) const;
  // The shape given last (window pixels), null for none; the window keeps it.
  QdGRegionRef getShape(uint32_t window) const;
  bool isClickThrough(uint32_t window) const;
  // The menus of the window's bar, null while it shows none.
  const std::vector<QdUiMenuBarMenu> *getMenuBar(uint32_t window) const;
  void setMenuBarHeight(uint32_t height) { menu_bar_height_ = height; }
  // The user picks the item of the bar's menu (from 0), as a click on it would.
  void pickMenuBarItem(uint32_t window, uint32_t menu, uint32_t command_id) {
    deliverMenuBarPick({window, menu, command_id});
  }
  // The toplevel's rectangle: the area with the bar above it.
  QdGIntegerRectangle getFrameGeometry(uint32_t window) const;

 private:
  struct Window;
  Window *find(uint32_t window);
  const Window *find(uint32_t window) const;

  std::vector<std::unique_ptr<Window>> windows_;  // in stacking order, bottom first
  uint32_t next_id_ = 1;
  std::vector<QdUiEvent> pending_;
  std::vector<QdUiDisplay> displays_;
  float scale_ = 1;
  uint32_t beeps_ = 0;
  int32_t pointer_x_ = 0, pointer_y_ = 0;
  QdGIntegerRectangle selection_ = {};
  bool has_selection_ = false;
  std::unique_ptr<QdUiStatusIcon> status_icon_;
  std::vector<std::pair<uint32_t, ImageCursor>> image_cursors_;
  uint32_t next_image_cursor_ = 1;
  uint32_t max_cursor_size_ = 32;
  bool cursor_alpha_ = true, cursor_color_ = true;
  uint32_t menu_bar_height_ = 24;
  uint32_t grab_window_ = 0;
  // Serves GLib's sources (the media players' bus and timer) without a display.
  QdGlibPump pump_;
};
