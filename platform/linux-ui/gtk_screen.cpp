// The GTK display device.
#include "platform/linux-ui/gtk_screen.h"

#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux-ui/glib_pump.h"
#include "platform/linux-ui/gtk_drag.h"
#include "platform/linux-ui/gtk_status_icon.h"
#include "platform/linux-ui/key_codes.h"
#include "platform/linux-ui/rubber_band.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/extensions/shape.h>
// clang-format on

namespace {

// Runs the engine's windows on GTK 3: each is a toplevel whose drawing area paints a cairo image
// the engine draws into, with a layer of native child views over it and perhaps a menu bar above.
// GDK's events enter through handleEvent, which turns those of our windows into engine events and
// delivers them, or leaves them to GTK. Windows are known by ids in windows_, and the geometry in
// a window's config is that of the area below the menu bar, so code that talks to the toplevel
// adds the bar's height and code that listens to it takes it off. Input method, held keys and last
// press are shared by all windows. An image is drawn by taking getWindowRaster, writing the
// pixels, then calling presentWindow.
class QdGtkScreen : public QdUiDisplayDevice {
 public:
  QdGtkScreen();
  ~QdGtkScreen() override;
  const char *getName() const override { return "GTK"; }
  bool open() override { return true; }
  void close() override;
  uint32_t createWindow(const QdUiWindowConfig &config) override;
  void destroyWindow(uint32_t window) override;
  bool hasWindow(uint32_t window) const override { return windows_.count(window) != 0; }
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
  float getPixelScale() override { return 1; }
  bool queryPointer(int32_t *r_x, int32_t *r_y) override;
  void setPointer(int32_t x, int32_t y) override;
  void setCursor(uint32_t window, QdUiSystemCursor cursor) override;
  uint32_t createImageCursor(const QdGRaster &picture, int32_t hot_x, int32_t hot_y) override;
  // The limit is given as one side of a square, so the smaller side counts: 128 by 64 gives 64. A
  // display that reports zero gets 32.
  uint32_t getMaxCursorSize() override {
    guint width = 0, height = 0;
    gdk_display_get_maximal_cursor_size(gdk_display_get_default(), &width, &height);
    const guint side = std::min(width, height);
    return side != 0 ? side : 32;
  }
  bool supportsCursorAlpha() override {
    return gdk_display_supports_cursor_alpha(gdk_display_get_default());
  }
  bool supportsCursorColor() override {
    return gdk_display_supports_cursor_color(gdk_display_get_default());
  }
  void freeImageCursor(uint32_t cursor) override;
  void setImageCursor(uint32_t window, uint32_t cursor) override;
  void beep() override { gdk_display_beep(gdk_display_get_default()); }
  void grabPointer(uint32_t window, bool grab) override;
  void setTextInput(uint32_t window, bool on) override;
  void setTextInputArea(uint32_t window, const QdGIntegerRectangle &area) override;
  void cancelTextComposition(uint32_t window) override;
  void *getWindowLayerHost(uint32_t window) override;
  void *getNativeDisplay() override { return gdk_display_get_default(); }
  void setDragTarget(QdUiDragSink *sink, QdRawClipboardBase *drag_board) override {
    drag_.setTarget(sink, drag_board);
  }
  uint32_t doDragDrop(uint32_t window, uint32_t allowed_actions, const QdGRaster *image,
                      int32_t offset_x, int32_t offset_y) override;
  void prepareWait(std::vector<pollfd> *fds, double *io_timeout) override;
  bool finishWait(const pollfd *fds, size_t count) override;
  bool readScreen(const QdGIntegerRectangle &area, std::vector<uint32_t> *r_pixels) override;
  bool findWindowAt(int32_t x, int32_t y, QdGIntegerRectangle *r_rect) override;
  bool selectScreenRectangle(QdGIntegerRectangle *r_rect) override;
  void restackWindows(const std::vector<uint32_t> &bottom_to_top, bool raise) override;
  void setStatusIcon(const QdUiStatusIcon *icon) override { status_icon_.configure(icon); }
  void setWindowMenuBar(uint32_t window, const std::vector<QdUiMenuBarMenu> &menus) override;
  uint32_t getWindowMenuBarHeight(uint32_t window) const override {
    const Window *entry = find(window);
    return entry != nullptr ? entry->bar_height : 0;
  }

  // Handles GDK's events: ours become input events, the rest go on to GTK.
  void handleEvent(GdkEvent *event);
  void commitText(const char *text);
  void preeditChanged();

 private:
  // The draw and map handlers hold the address of this struct. It lives in a std::map, which
  // leaves its elements in place while others come and go; a container that moves its elements
  // would leave those handlers with stale pointers.
  struct Window {
    GtkWidget *window = nullptr;
    GtkWidget *area = nullptr;
    // Over the area: the containers of native child views.
    GtkWidget *layer_host = nullptr;
    // Above the area: the menu bar, its height, and the pick handler of each of its menus.
    GtkWidget *box = nullptr;
    GtkWidget *menu_bar = nullptr;
    uint32_t bar_height = 0;
    std::vector<std::unique_ptr<std::function<void(uint32_t)>>> menu_picks;
    cairo_surface_t *backing = nullptr;
    // The toplevel's size last asked for, and while that request is pending the size it had
    // before, which a configure may still report.
    uint32_t placed_width = 0, placed_height = 0;
    uint32_t stale_width = 0, stale_height = 0;
    bool resize_pending = false;
    // The shape of the area (null for none) and whether clicks pass through the window.
    QdGRegionRef shape = nullptr;
    bool click_through = false;
    QdUiWindowConfig config;
  };
  Window *find(uint32_t window);
  bool isBlockedByModalWindow(GdkEvent *event, Window *entry);
  const Window *find(uint32_t window) const;
  uint32_t findByGdkWindow(GdkWindow *window) const;
  static bool isInNativeView(const GdkEvent *event, const Window *entry);
  static bool isInMenuBar(const GdkEvent *event, const Window *entry);
  // Moves and sizes the toplevel so that the area below the menu bar has the geometry.
  void placeToplevel(Window *entry);
  // Gives the toplevel the area's shape and the input shape that goes with it.
  static void applyShapes(Window *entry);
  void resizeBacking(Window *window, uint32_t width, uint32_t height);
  void deliverKey(GdkEventKey *key, uint32_t window);
  // Looks, once the pending focus changes are served, whether any window is still active.
  void scheduleActivationCheck();

  std::map<uint32_t, Window> windows_;
  // Ids start at 1 and are not handed out again after a window goes, so 0 can stand for no window
  // in findByGdkWindow, im_window_ and transient_for.
  uint32_t next_id_ = 1;
  // Cursors made from pictures, each held until it is freed.
  std::map<uint32_t, GdkCursor *> image_cursors_;
  uint32_t next_image_cursor_ = 1;
  GtkIMContext *im_ = nullptr;
  // The window and key event the input method is filtering, while it does.
  uint32_t im_window_ = 0;
  GdkEventKey *im_key_ = nullptr;
  // Set by commitText while the input method filters a key, and read by handleEvent right after,
  // to tell a key that produced text from one that was only swallowed.
  bool im_committed_ = false;
  // Hardware key codes held, to tell an auto-repeated press from a fresh one.
  std::vector<uint16_t> keys_held_;
  QdGlibPump pump_;
  QdGtkDragSupport drag_;
  // The last press on one of our windows, which a drag out of it starts from.
  GdkEvent *last_press_ = nullptr;
  // The application's activation as last told, and the pending look at it: focus leaves one
  // window before it reaches the next, so the look waits until both have happened.
  bool application_active_ = false;
  guint activation_check_ = 0;
  QdGtkStatusIcon status_icon_{
      [this](const QdUiStatusIconEvent &event) { deliverStatusIconEvent(event); }};
};

uint16_t Modifiers(guint state) {
  // AltGr is the ISO level-3 shift, reported as Mod5.
  return QdUiModifiersFromGdkState(state, (state & GDK_MOD5_MASK) != 0);
}

// Walks the UTF-8 text one character at a time and appends its code points without clearing the
// list first. Null or empty text adds nothing. The step trusts the lead byte, so the text has to
// be valid UTF-8.
void UnicodeEvents(const char *text, std::vector<uint32_t> *r_code_points) {
  for (const char *p = text; p != nullptr && *p != 0; p = g_utf8_next_char(p))
    r_code_points->push_back(g_utf8_get_char(p));
}

QdGtkScreen::QdGtkScreen() {
  // This replaces GTK's handler for the whole process, so events of dialogs and menus arrive here
  // too, and handleEvent has to pass on what is not ours. The data pointer is this object, which
  // is why the destructor puts a plain forwarding handler back.
  gdk_event_handler_set(
      [](GdkEvent *event, gpointer data) { static_cast<QdGtkScreen *>(data)->handleEvent(event); },
      this, nullptr);
  // The simple context handles dead keys and compose sequences inside the process. Its two signals
  // carry this object, and commit fires from within the filter call in handleEvent.
  im_ = gtk_im_context_simple_new();
  g_signal_connect(im_, "commit", G_CALLBACK(+[](GtkIMContext *, gchar *text, gpointer data) {
                     static_cast<QdGtkScreen *>(data)->commitText(text);
                   }),
                   this);
  g_signal_connect(im_, "preedit-changed", G_CALLBACK(+[](GtkIMContext *, gpointer data) {
                     static_cast<QdGtkScreen *>(data)->preeditChanged();
                   }),
                   this);
}

QdGtkScreen::~QdGtkScreen() {
  // Closing comes first because destroyWindow still uses the input context. Windows that go may
  // also schedule an activation check, so the pending one is removed after this; left in place, it
  // would run with a dead pointer.
  close();
  if (activation_check_ != 0) g_source_remove(activation_check_);
  // GTK's own handler again.
  gdk_event_handler_set([](GdkEvent *event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
  if (im_ != nullptr) g_object_unref(im_);
  if (last_press_ != nullptr) gdk_event_free(last_press_);
}

void QdGtkScreen::close() {
  // The loops below take the first element each time instead of iterating, because destroyWindow
  // and freeImageCursor erase the entry they are given.
  status_icon_.configure(nullptr);
  while (!windows_.empty()) destroyWindow(windows_.begin()->first);
  while (!image_cursors_.empty()) freeImageCursor(image_cursors_.begin()->first);
}

QdGtkScreen::Window *QdGtkScreen::find(uint32_t window) {
  auto it = windows_.find(window);
  return it != windows_.end() ? &it->second : nullptr;
}

const QdGtkScreen::Window *QdGtkScreen::find(uint32_t window) const {
  auto it = windows_.find(window);
  return it != windows_.end() ? &it->second : nullptr;
}

void *QdGtkScreen::getWindowLayerHost(uint32_t window) {
  Window *entry = find(window);
  return entry != nullptr ? entry->layer_host : nullptr;
}

// Pointer input over a native child view is the view's own.
bool QdGtkScreen::isInMenuBar(const GdkEvent *event, const Window *entry) {
  if (entry == nullptr || entry->menu_bar == nullptr) return false;
  gpointer widget = nullptr;
  // GDK keeps the owning widget as a window's user data, so the bar's own window and those of its
  // items both lead back to the bar. No event type is looked at here: whatever arrives on those
  // windows goes to GTK.
  gdk_window_get_user_data(event->any.window, &widget);
  return widget != nullptr && (GTK_WIDGET(widget) == entry->menu_bar ||
                               gtk_widget_is_ancestor(GTK_WIDGET(widget), entry->menu_bar));
}

void QdGtkScreen::placeToplevel(Window *entry) {
  // With a bar 25 high, an area of 800 by 600 at (100, 100) asks for a toplevel of 800 by 625 at
  // (100, 75), so the area itself stays where the config says.
  const QdUiWindowConfig &c = entry->config;
  const uint32_t height = c.height + entry->bar_height;
  if (c.width != entry->placed_width || height != entry->placed_height) {
    // Requests made before any configure answers keep the size the toplevel had before the
    // first of them: that is the size a configure may still report.
    if (!entry->resize_pending) {
      // Say the toplevel is 800 by 600 and two requests follow, for 900 by 600 and 1000 by 600,
      // with no configure between them. The stale size stays 800 by 600 and the placed one ends at
      // 1000 by 600.
      entry->stale_width = entry->placed_width;
      entry->stale_height = entry->placed_height;
    }
    entry->placed_width = c.width;
    entry->placed_height = height;
    entry->resize_pending = true;
  }
  // The move goes before the resize, and a configure that answers the move alone still has the old
  // size. The GDK_CONFIGURE case in handleEvent relies on the stale size to recognise it.
  gtk_window_move(GTK_WINDOW(entry->window), c.x, c.y - int32_t(entry->bar_height));
  gtk_window_resize(GTK_WINDOW(entry->window), int(c.width), int(height));
}

void QdGtkScreen::setWindowMenuBar(uint32_t window, const std::vector<QdUiMenuBarMenu> &menus) {
  Window *entry = find(window);
  // A window without a bar that gets none is left where it is.
  if (entry == nullptr || (entry->menu_bar == nullptr && menus.empty())) return;
  if (entry->menu_bar != nullptr) {
    // The bar goes before menu_picks is cleared, because its menu items were built with raw
    // pointers to those handlers.
    gtk_widget_destroy(entry->menu_bar);
    entry->menu_bar = nullptr;
    entry->bar_height = 0;
    entry->menu_picks.clear();
  }
  if (!menus.empty()) {
    GtkWidget *bar = gtk_menu_bar_new();
    for (uint32_t index = 0; index < menus.size(); ++index) {
      const QdUiMenuBarMenu &menu = menus[index];
      GtkWidget *title = gtk_menu_item_new_with_label(menu.title.c_str());
      gtk_widget_set_sensitive(title, !menu.disabled);
      // Each handler has a heap object of its own, so the pointer given to the menu stays good
      // when menu_picks grows. It captures the window's id and the menu's index, not the entry, so
      // a pick is delivered by number.
      auto pick =
          std::make_unique<std::function<void(uint32_t)>>([this, window, index](uint32_t id) {
            deliverMenuBarPick({window, index, id});
          });
      GtkWidget *items = QdGtkStatusMenuCreate(menu.items, pick.get());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), items);
      // The title item holds the menu from here on, so the reference this method had is dropped.
      g_object_unref(items);
      entry->menu_picks.push_back(std::move(pick));
      gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
    }
    gtk_box_pack_start(GTK_BOX(entry->box), bar, FALSE, FALSE, 0);
    // The overlay is packed from the end and takes the spare room, so the bar, moved to the first
    // position, sits above the area at its natural height.
    gtk_box_reorder_child(GTK_BOX(entry->box), bar, 0);
    gtk_widget_show_all(bar);
    gint minimum = 0, natural = 0;
    // Measured only after show_all, since a menu bar counts just its visible items. The natural
    // height found here is what placement, limits, shapes and configure events add or take off.
    gtk_widget_get_preferred_height(bar, &minimum, &natural);
    entry->menu_bar = bar;
    entry->bar_height = uint32_t(std::max(natural, 0));
  }
  // Both the limits and the placement include the bar's height, so they are set again after any
  // change. The area keeps its size and the toplevel takes up the difference: with an area 600
  // high, a bar of 25 makes it 625, and removing the bar makes it 600 again.
  setWindowSizeLimits(window, entry->config.min_width, entry->config.min_height,
                      entry->config.max_width, entry->config.max_height);
  placeToplevel(entry);
  if (entry->shape != nullptr) applyShapes(entry);
}

bool QdGtkScreen::isInNativeView(const GdkEvent *event, const Window *entry) {
  // Only pointer events can belong to a native view here. Keys, focus changes and configures stay
  // with the engine even when a view lies over the area.
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
      break;
    default:
      return false;
  }
  gpointer widget = nullptr;
  gdk_window_get_user_data(event->any.window, &widget);
  // The layer host itself is left out: it covers the whole area, and input on its bare parts is
  // the engine's.
  return widget != nullptr && GTK_WIDGET(widget) != entry->layer_host &&
         gtk_widget_is_ancestor(GTK_WIDGET(widget), entry->layer_host);
}

uint32_t QdGtkScreen::findByGdkWindow(GdkWindow *window) const {
  if (window == nullptr) return 0;
  // Events can arrive on a child's GDK window, so the search goes by the toplevel above it.
  // Dialogs, popups and anything else not in windows_ give 0, which sends their events to GTK.
  GdkWindow *top = gdk_window_get_toplevel(window);
  for (const auto &[id, entry] : windows_)
    if (gtk_widget_get_window(entry.window) == top) return id;
  return 0;
}

void QdGtkScreen::resizeBacking(Window *window, uint32_t width, uint32_t height) {
  if (window->backing != nullptr) {
    // The same size keeps the surface with its pixels. Another size starts a fresh, cleared image
    // without copying the old one, and a raster obtained earlier from getWindowRaster then points
    // at freed memory.
    if (uint32_t(cairo_image_surface_get_width(window->backing)) == width &&
        uint32_t(cairo_image_surface_get_height(window->backing)) == height)
      return;
    cairo_surface_destroy(window->backing);
  }
  window->backing = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
}

GdkWindowTypeHint TypeHint(QdUiWindowHint hint) {
  switch (hint) {
    case kQdUiHintDialog:
      return GDK_WINDOW_TYPE_HINT_DIALOG;
    case kQdUiHintUtility:
      return GDK_WINDOW_TYPE_HINT_UTILITY;
    case kQdUiHintPopupMenu:
      return GDK_WINDOW_TYPE_HINT_POPUP_MENU;
    case kQdUiHintDropdownMenu:
      return GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU;
    case kQdUiHintCombo:
      return GDK_WINDOW_TYPE_HINT_COMBO;
    case kQdUiHintTooltip:
      return GDK_WINDOW_TYPE_HINT_TOOLTIP;
    case kQdUiHintNormal:
      break;
  }
  return GDK_WINDOW_TYPE_HINT_NORMAL;
}

uint32_t QdGtkScreen::createWindow(const QdUiWindowConfig &config) {
  const uint32_t id = next_id_++;
  Window &entry = windows_[id];
  entry.config = config;
  // A size of zero is raised to 1, so the backing image and the window have at least one pixel.
  entry.config.width = std::max<uint32_t>(config.width, 1);
  entry.config.height = std::max<uint32_t>(config.height, 1);
  entry.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow *window = GTK_WINDOW(entry.window);
  const QdUiWindowTraits &t = config.traits;
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_decorated(window, t.decorated);
  gtk_window_set_resizable(window, t.resizable);
  gtk_window_set_modal(window, t.modal);
  gtk_window_set_keep_above(window, t.keep_above);
  gtk_window_set_skip_taskbar_hint(window, t.skip_taskbar);
  gtk_window_set_type_hint(window, TypeHint(t.hint));
  // The visual has to be chosen before the window is realized below. A screen without an RGBA
  // visual keeps the default one. Making the window app-paintable stops GTK from filling its
  // background behind the transparent parts.
  if (t.per_pixel_alpha) {
    GdkVisual *visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(entry.window));
    if (visual != nullptr) gtk_widget_set_visual(entry.window, visual);
    gtk_widget_set_app_paintable(entry.window, TRUE);
  }
  if (config.transient_for != 0)
    if (Window *owner = find(config.transient_for))
      gtk_window_set_transient_for(window, GTK_WINDOW(owner->window));
  entry.area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(entry.area, TRUE);
  GtkWidget *overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), entry.area);
  entry.layer_host = gtk_fixed_new();
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), entry.layer_host);
  // Pass-through lets the pointer reach the area wherever the layer host has no child view;
  // otherwise the host would lie over all of it.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), entry.layer_host, TRUE);
  entry.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(entry.box), overlay, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), entry.box);
  gtk_widget_show(entry.box);
  gtk_widget_show(overlay);
  gtk_widget_show(entry.layer_host);
  // The engine decides about closing: the window stays until it is destroyed.
  g_signal_connect(entry.window, "delete-event",
                   G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer) { return TRUE; }), nullptr);
  // Needed before the area can be shown, since the draw handler uses the backing image without a
  // null check.
  resizeBacking(&entry, entry.config.width, entry.config.height);
  // The area paints the window's current backing image.
  g_signal_connect(entry.area, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *cr, gpointer data) {
                     auto *self = static_cast<Window *>(data);
                     // SOURCE replaces the pixels, alpha included, so transparent parts of the
                     // image stay transparent instead of being blended over what was there.
                     // Returning TRUE ends the drawing of the area here.
                     cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                     cairo_set_source_surface(cr, self->backing, 0, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   &entry);
  // The area asks for just one pixel, so how small the window may get is decided by the size
  // limits and not by its content.
  gtk_widget_set_size_request(entry.area, 1, 1);
  gtk_window_set_default_size(window, int(entry.config.width), int(entry.config.height));
  // Recorded as already asked for, so a later placeToplevel with the same size does not count as a
  // request that waits for an answer.
  entry.placed_width = entry.config.width;
  entry.placed_height = entry.config.height;
  if (!config.place_by_window_manager) gtk_window_move(window, config.x, config.y);
  setWindowSizeLimits(id, config.min_width, config.min_height, config.max_width, config.max_height);
  if (config.opacity != 255) setWindowOpacity(id, config.opacity);
  gtk_widget_add_events(entry.area,
                        GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                            GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_SCROLL_MASK |
                            GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
  // Realized while still hidden, so the toplevel has its GDK window from the start.
  // findByGdkWindow matches on it, and setCursor, raiseWindow and setTextInput do nothing without
  // it.
  gtk_widget_realize(entry.window);
  gtk_widget_show(entry.area);
  g_signal_connect(entry.window, "notify::is-active",
                   G_CALLBACK(+[](GObject *, GParamSpec *, gpointer data) {
                     static_cast<QdGtkScreen *>(data)->scheduleActivationCheck();
                   }),
                   this);
  // Mapping realizes the windowless children, which sets the toplevel's input shape back to
  // the whole window; the shapes go on again once it is mapped.
  g_signal_connect_after(entry.window, "map", G_CALLBACK(+[](GtkWidget *, gpointer data) {
                           auto *self = static_cast<Window *>(data);
                           if (self->shape != nullptr || self->click_through) applyShapes(self);
                         }),
                         &entry);
  // Comes last, when both widgets exist. destroyWindow detaches by the same id before it destroys
  // them.
  drag_.attach(entry.area, entry.window, id);
  return id;
}

void QdGtkScreen::scheduleActivationCheck() {
  // One pending look is enough however many windows change state, since it examines all of them
  // when it runs.
  if (activation_check_ != 0) return;
  activation_check_ = g_idle_add(
      [](gpointer data) -> gboolean {
        auto *self = static_cast<QdGtkScreen *>(data);
        // Cleared first, so that a focus change caused by deliverActivation below can schedule a
        // new look.
        self->activation_check_ = 0;
        bool active = false;
        for (const auto &[id, entry] : self->windows_)
          active = active || gtk_window_is_active(GTK_WINDOW(entry.window));
        // Only a change is told. When focus goes from one of our windows to another, the first
        // turns inactive and the second active before the idle runs, so active is true as before
        // and nothing is delivered.
        if (active != self->application_active_) {
          self->application_active_ = active;
          self->deliverActivation(active);
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

void QdGtkScreen::destroyWindow(uint32_t window) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  // The input context refers to this window's GDK window and must let go of it before that is
  // destroyed. With im_window_ at 0, later commits and preedit changes are ignored until another
  // window takes the input method.
  if (im_window_ == window) {
    gtk_im_context_set_client_window(im_, nullptr);
    im_window_ = 0;
  }
  drag_.detach(window);
  // The widgets go before the entry is erased, since their handlers hold its address. The id stays
  // valid until the erase at the end.
  gtk_widget_destroy(entry->window);
  if (entry->backing != nullptr) cairo_surface_destroy(entry->backing);
  QdGRegionDestroy(entry->shape);
  windows_.erase(window);
}

void QdGtkScreen::showWindow(uint32_t window, bool activate) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  // Decides whether mapping the window may take the focus, so it has to be set before the window
  // is shown. Without activation the window only appears; with it, the window is also presented
  // and the area gets the keyboard.
  gtk_window_set_focus_on_map(GTK_WINDOW(entry->window), activate);
  gtk_widget_show(entry->window);
  if (activate) {
    gtk_window_present(GTK_WINDOW(entry->window));
    gtk_widget_grab_focus(entry->area);
  }
}

void QdGtkScreen::hideWindow(uint32_t window) {
  if (Window *entry = find(window)) gtk_widget_hide(entry->window);
}

bool QdGtkScreen::isWindowVisible(uint32_t window) const {
  const Window *entry = find(window);
  // Tells whether the window has been shown, not whether it can be seen: an iconified or covered
  // window still counts as visible.
  return entry != nullptr && gtk_widget_get_visible(entry->window);
}

void QdGtkScreen::raiseWindow(uint32_t window) {
  Window *entry = find(window);
  if (entry != nullptr && gtk_widget_get_realized(entry->window))
    gdk_window_raise(gtk_widget_get_window(entry->window));
}

void QdGtkScreen::iconifyWindow(uint32_t window, bool iconify) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  if (iconify)
    gtk_window_iconify(GTK_WINDOW(entry->window));
  else
    gtk_window_deiconify(GTK_WINDOW(entry->window));
}

void QdGtkScreen::setWindowTitle(uint32_t window, const std::string &title) {
  if (Window *entry = find(window)) {
    entry->config.title = title;
    gtk_window_set_title(GTK_WINDOW(entry->window), title.c_str());
  }
}

void QdGtkScreen::setWindowGeometry(uint32_t window, int32_t x, int32_t y, uint32_t width,
                                    uint32_t height) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  // Size limits of 0 count as 1, and setWindowSizeLimits keeps the maximum from falling below the
  // minimum, as std::clamp requires. With limits 200 and 400, a width of 0 becomes 1 and then 200,
  // and 900 becomes 400.
  width = std::clamp(std::max<uint32_t>(width, 1), std::max<uint32_t>(entry->config.min_width, 1),
                     std::max<uint32_t>(entry->config.max_width, 1));
  height =
      std::clamp(std::max<uint32_t>(height, 1), std::max<uint32_t>(entry->config.min_height, 1),
                 std::max<uint32_t>(entry->config.max_height, 1));
  entry->config.x = x;
  entry->config.y = y;
  // The backing image takes the new size at once, without waiting for the window manager's answer,
  // so the engine can draw at that size straight after the call. A configure with another size may
  // still change it later.
  if (width != entry->config.width || height != entry->config.height) {
    entry->config.width = width;
    entry->config.height = height;
    resizeBacking(entry, width, height);
  }
  placeToplevel(entry);
}

bool QdGtkScreen::getWindowGeometry(uint32_t window, int32_t *r_x, int32_t *r_y, uint32_t *r_width,
                                    uint32_t *r_height) const {
  const Window *entry = find(window);
  if (entry == nullptr) return false;
  gint x = entry->config.x, y = entry->config.y;
  GdkWindow *gdk_window = gtk_widget_get_window(entry->window);
  // A shown window reports where it really is: the origin of its GDK window, which leaves out the
  // window manager's frame, plus the bar's height. A hidden one reports the position last
  // recorded. The size comes from the config either way.
  if (gdk_window != nullptr && gtk_widget_get_visible(entry->window)) {
    gdk_window_get_origin(gdk_window, &x, &y);
    y += int(entry->bar_height);
  }
  *r_x = x;
  *r_y = y;
  *r_width = entry->config.width;
  *r_height = entry->config.height;
  return true;
}

void QdGtkScreen::setWindowSizeLimits(uint32_t window, uint32_t min_width, uint32_t min_height,
                                      uint32_t max_width, uint32_t max_height) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  entry->config.min_width = min_width;
  entry->config.min_height = min_height;
  // A maximum below the minimum is raised to it: 300 and 100 give 300 and 300. setWindowGeometry
  // depends on this order.
  entry->config.max_width = std::max(max_width, min_width);
  entry->config.max_height = std::max(max_height, min_height);
  GdkGeometry geometry = {};
  geometry.min_width = int(std::min<uint32_t>(min_width, 32767));
  // The config holds limits for the area, while GTK's hints are for the toplevel, so the bar's
  // height is added to the two heights. setWindowMenuBar calls this again whenever the bar
  // changes.
  geometry.min_height = int(std::min<uint32_t>(min_height + entry->bar_height, 32767));
  geometry.max_width = int(std::min<uint32_t>(entry->config.max_width, 32767));
  geometry.max_height =
      int(std::min<uint32_t>(entry->config.max_height + entry->bar_height, 32767));
  gtk_window_set_geometry_hints(GTK_WINDOW(entry->window), nullptr, &geometry,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

void QdGtkScreen::setWindowOpacity(uint32_t window, uint8_t opacity) {
  if (Window *entry = find(window)) {
    entry->config.opacity = opacity;
    // Maps 0 to 255 onto 0.0 to 1.0: 255 is fully opaque and 128 gives about 0.5.
    gtk_widget_set_opacity(entry->window, opacity / 255.0);
  }
}

void QdGtkScreen::setWindowTransientFor(uint32_t window, uint32_t owner) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  entry->config.transient_for = owner;
  // No window has id 0, so an owner of 0, like one that no longer exists, gives null here and
  // takes the transient link away.
  Window *parent = find(owner);
  gtk_window_set_transient_for(GTK_WINDOW(entry->window),
                               parent != nullptr ? GTK_WINDOW(parent->window) : nullptr);
}

// The caller owns the region returned and destroys it. The lambda captures nothing, since it is
// passed as a plain callback; the region travels through the context pointer instead.
cairo_region_t *CairoRegion(QdGRegionRef region) {
  cairo_region_t *out = cairo_region_create();
  QdGRegionIterate(
      region,
      [](void *context, const QdGIntegerRectangle &r) {
        const cairo_rectangle_int_t rect = {r.x, r.y, int(r.width), int(r.height)};
        cairo_region_union_rectangle(static_cast<cairo_region_t *>(context), &rect);
        return true;
      },
      out);
  return out;
}

// GTK keeps the shape for the window and sets it again when it maps or sizes the window; on
// X11 it also goes straight to the SHAPE extension, which takes it at once on a mapped
// toplevel. Null takes the shape away.
void ApplyShape(GtkWidget *widget, cairo_region_t *shape, bool input) {
  if (input)
    gtk_widget_input_shape_combine_region(widget, shape);
  else
    gtk_widget_shape_combine_region(widget, shape);
  GdkWindow *window = gtk_widget_get_window(widget);
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) {
    Display *display = GDK_WINDOW_XDISPLAY(window);
    const int kind = input ? ShapeInput : ShapeBounding;
    // Null and an empty region mean opposite things. A mask of 0 removes the shape, so the whole
    // window counts again, while an empty region goes on to set a shape of no rectangles, which
    // leaves nothing.
    if (shape == nullptr) {
      XShapeCombineMask(display, GDK_WINDOW_XID(window), kind, 0, 0, 0, ShapeSet);
      return;
    }
    std::vector<XRectangle> rects;
    for (int i = 0; i < cairo_region_num_rectangles(shape); ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(shape, i, &r);
      // The protocol's rectangles hold 16-bit numbers, so values are clamped instead of being
      // allowed to wrap: an x of -40000 becomes -32768. Unsorted promises the server nothing about
      // their order.
      rects.push_back(XRectangle{
          short(std::clamp(r.x, -32768, 32767)), short(std::clamp(r.y, -32768, 32767)),
          ushort(std::clamp(r.width, 0, 65535)), ushort(std::clamp(r.height, 0, 65535))});
    }
    XShapeCombineRectangles(display, GDK_WINDOW_XID(window), kind, 0, 0, rects.data(),
                            int(rects.size()), ShapeSet, Unsorted);
  }
}

void QdGtkScreen::applyShapes(Window *entry) {
  // The area's shape lies below the bar, which itself stays whole.
  cairo_region_t *shape = nullptr;
  // With a bar 25 high, a shape covering rows 0 to 49 of the area moves to rows 25 to 74 of the
  // toplevel, and the bar's own rows 0 to 24 are added so that it stays visible and usable.
  if (entry->shape != nullptr) {
    shape = CairoRegion(entry->shape);
    cairo_region_translate(shape, 0, int(entry->bar_height));
    if (entry->bar_height != 0) {
      const cairo_rectangle_int_t bar = {0, 0, int(std::min<uint32_t>(entry->config.width, 32767)),
                                         int(entry->bar_height)};
      cairo_region_union_rectangle(shape, &bar);
    }
  }
  ApplyShape(entry->window, shape, false);
  // Clicks reach what shows, and nothing while they pass through.
  if (entry->click_through) {
    // An empty region, not null: null would take the input shape away and let the whole window
    // catch clicks again.
    cairo_region_t *none = cairo_region_create();
    ApplyShape(entry->window, none, true);
    cairo_region_destroy(none);
  } else {
    // The input shape follows the visible one. When there is no shape both are null, and the
    // window is whole again for drawing and for clicks.
    ApplyShape(entry->window, shape, true);
  }
  if (shape != nullptr) cairo_region_destroy(shape);
}

void QdGtkScreen::setWindowShape(uint32_t window, QdGRegionRef region) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  // The window keeps a copy of its own, so the caller's region is neither changed nor taken over.
  // If the copy fails the window goes without a shape.
  QdGRegionDestroy(entry->shape);
  entry->shape = nullptr;
  if (region != nullptr && !QdGRegionCopy(region, &entry->shape)) entry->shape = nullptr;
  applyShapes(entry);
}

void QdGtkScreen::setWindowClickThrough(uint32_t window, bool through) {
  Window *entry = find(window);
  if (entry == nullptr) return;
  entry->click_through = through;
  applyShapes(entry);
}

const QdUiWindowConfig *QdGtkScreen::getWindowConfig(uint32_t window) const {
  const Window *entry = find(window);
  return entry != nullptr ? &entry->config : nullptr;
}

bool QdGtkScreen::getWindowRaster(uint32_t window, QdGRaster *r_raster) {
  Window *entry = find(window);
  if (entry == nullptr || entry->backing == nullptr) return false;
  // Finishes cairo's pending drawing before the pixels are touched directly. The raster borrows
  // the backing image's memory, so it holds only until the window changes size or is destroyed;
  // fetch it again after either.
  cairo_surface_flush(entry->backing);
  *r_raster = QdGRaster{kQdGRasterFormatPremultipliedARGB,
                        uint32_t(cairo_image_surface_get_width(entry->backing)),
                        uint32_t(cairo_image_surface_get_height(entry->backing)),
                        uint32_t(cairo_image_surface_get_stride(entry->backing)),
                        cairo_image_surface_get_data(entry->backing)};
  return true;
}

void QdGtkScreen::presentWindow(uint32_t window, const QdGIntegerRectangle &area) {
  Window *entry = find(window);
  if (entry == nullptr || entry->backing == nullptr) return;
  // Tells cairo that these pixels were written behind its back, the counterpart of the flush in
  // getWindowRaster. The redraw is only queued: the draw handler runs when the main loop is next
  // served. The rectangle is in the area's coordinates, below any menu bar.
  cairo_surface_mark_dirty_rectangle(entry->backing, area.x, area.y, int(area.width),
                                     int(area.height));
  gtk_widget_queue_draw_area(entry->area, area.x, area.y, int(area.width), int(area.height));
}

bool QdGtkScreen::listDisplays(std::vector<QdUiDisplay> *r_displays) {
  GdkDisplay *display = gdk_display_get_default();
  const int count = gdk_display_get_n_monitors(display);
  GdkMonitor *primary = gdk_display_get_primary_monitor(display);
  r_displays->clear();
  for (int i = 0; i < count; ++i) {
    GdkMonitor *monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(monitor, &geometry);
    // The work area is the part of the monitor that panels and docks leave free, so it can be
    // smaller than the full geometry.
    gdk_monitor_get_workarea(monitor, &work);
    // Without a primary monitor the first one stands in.
    const bool is_primary = primary != nullptr ? monitor == primary : i == 0;
    r_displays->push_back(QdUiDisplay{is_primary, geometry.x, geometry.y, geometry.width,
                                      geometry.height, work.x, work.y, work.width, work.height,
                                      float(gdk_monitor_get_scale_factor(monitor))});
  }
  // False when the display has no monitors. selectScreenRectangle counts on this before it reads
  // the first element.
  return !r_displays->empty();
}

GdkDevice *Pointer() {
  GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
  return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

bool QdGtkScreen::queryPointer(int32_t *r_x, int32_t *r_y) {
  GdkDevice *pointer = Pointer();
  if (pointer == nullptr) return false;
  gint x, y;
  // The position is in root-window coordinates, the same space that setPointer warps in and
  // findWindowAt searches.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  *r_x = x;
  *r_y = y;
  return true;
}

void QdGtkScreen::setPointer(int32_t x, int32_t y) {
  if (GdkDevice *pointer = Pointer()) gdk_device_warp(pointer, gdk_screen_get_default(), x, y);
}

void QdGtkScreen::setCursor(uint32_t window, QdUiSystemCursor cursor) {
  Window *entry = find(window);
  // A cursor belongs to a GDK window, so an unrealized toplevel has nothing to set it on.
  if (entry == nullptr || !gtk_widget_get_realized(entry->window)) return;
  // A name the cursor theme lacks may give null, which makes the window use the default cursor.
  // The GDK window keeps its own reference, so ours is dropped after setting.
  GdkCursor *native =
      gdk_cursor_new_from_name(gdk_display_get_default(), QdUiSystemCursorName(cursor));
  gdk_window_set_cursor(gtk_widget_get_window(entry->window), native);
  if (native != nullptr) g_object_unref(native);
}

uint32_t QdGtkScreen::createImageCursor(const QdGRaster &picture, int32_t hot_x, int32_t hot_y) {
  // Returns 0 for a picture with no pixels or with a side over 32767. Cursor ids start at 1, so 0
  // is never a cursor.
  if (picture.width == 0 || picture.height == 0 || picture.pixels == nullptr ||
      picture.width > 0x7FFF || picture.height > 0x7FFF)
    return 0;
  // Cairo's ARGB32 is the premultiplied native-endian word the raster holds.
  cairo_surface_t *surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(picture.width), int(picture.height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return 0;
  }
  cairo_surface_flush(surface);
  auto *to = cairo_image_surface_get_data(surface);
  const auto *from = static_cast<const uint8_t *>(picture.pixels);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because the two strides may differ: a row 5 pixels wide has 20 bytes of
  // colour, and either image may pad it further. The source stride has to be at least four bytes
  // per pixel of width.
  for (uint32_t y = 0; y < picture.height; ++y)
    memcpy(to + size_t(y) * size_t(stride), from + size_t(y) * picture.stride,
           size_t(picture.width) * 4);
  cairo_surface_mark_dirty(surface);
  // The hot spot has to lie inside the picture, so it is pulled to the nearest pixel: 40 in a
  // picture 32 wide becomes 31, and -3 becomes 0.
  const int x = std::clamp(hot_x, 0, int(picture.width) - 1);
  const int y = std::clamp(hot_y, 0, int(picture.height) - 1);
  GdkCursor *cursor = gdk_cursor_new_from_surface(gdk_display_get_default(), surface, x, y);
  cairo_surface_destroy(surface);
  if (cursor == nullptr) return 0;
  const uint32_t id = next_image_cursor_++;
  image_cursors_[id] = cursor;
  return id;
}

void QdGtkScreen::freeImageCursor(uint32_t cursor) {
  auto it = image_cursors_.find(cursor);
  if (it == image_cursors_.end()) return;
  // A window showing it keeps its own reference until it shows another cursor.
  g_object_unref(it->second);
  image_cursors_.erase(it);
}

void QdGtkScreen::setImageCursor(uint32_t window, uint32_t cursor) {
  Window *entry = find(window);
  auto it = image_cursors_.find(cursor);
  // An unknown cursor id leaves the window's present cursor alone; it does not reset it to the
  // default.
  if (entry == nullptr || it == image_cursors_.end() || !gtk_widget_get_realized(entry->window))
    return;
  gdk_window_set_cursor(gtk_widget_get_window(entry->window), it->second);
}

void QdGtkScreen::grabPointer(uint32_t window, bool grab) {
  GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
  if (seat == nullptr) return;
  Window *entry = find(window);
  if (!grab) {
    // Releasing acts on the seat, not on one window, so it works even when the window that took
    // the grab is already gone.
    gdk_seat_ungrab(seat);
  } else if (entry != nullptr && gtk_widget_get_realized(entry->window)) {
    // Only the pointing devices are grabbed; the keyboard stays where it is. With owner events
    // FALSE, pointer events are reported against the grabbing window even while the pointer is
    // over another of ours, so a drag keeps its coordinates in one window.
    gdk_seat_grab(seat, gtk_widget_get_window(entry->window), GDK_SEAT_CAPABILITY_ALL_POINTING,
                  FALSE, nullptr, nullptr, nullptr, nullptr);
  }
}

void QdGtkScreen::prepareWait(std::vector<pollfd> *fds, double *io_timeout) {
  pump_.prepare(fds, io_timeout);
}

bool QdGtkScreen::finishWait(const pollfd *fds, size_t count) {
  return pump_.finish(fds, count);
}

// The root window's pixels, once what our windows were asked to draw is on the screen.
bool QdGtkScreen::readScreen(const QdGIntegerRectangle &area, std::vector<uint32_t> *r_pixels) {
  if (area.width == 0 || area.height == 0) return false;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_process_all_updates();
  G_GNUC_END_IGNORE_DEPRECATIONS
  gdk_display_sync(gdk_display_get_default());
  // Reads from the root window, so the area is in screen coordinates and other programs' windows
  // are part of the picture. The updates and the sync above have to come first, or the read could
  // return pixels from before our last drawing.
  GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y,
                                                 int(area.width), int(area.height));
  if (pixbuf == nullptr) return false;
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar *bytes = gdk_pixbuf_get_pixels(pixbuf);
  // The result has the size asked for, filled with opaque black, and the copy stops at the smaller
  // of the two sizes. Whatever the pixbuf does not cover stays black.
  r_pixels->assign(size_t(area.width) * area.height, 0xFF000000);
  for (int y = 0; y < std::min<int>(height, int(area.height)); ++y) {
    for (int x = 0; x < std::min<int>(width, int(area.width)); ++x) {
      // A pixbuf holds bytes in the order red, green, blue, with perhaps a fourth for alpha, so
      // the step is the channel count. Bytes 12, 34, 56 (hex) become the word FF123456.
      const guchar *p = bytes + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
      (*r_pixels)[size_t(y) * area.width + size_t(x)] =
          0xFF000000 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  g_object_unref(pixbuf);
  return true;
}

// The topmost viewable child of the root window at the point: one of ours gives its content
// area, another program's its whole window.
bool QdGtkScreen::findWindowAt(int32_t x, int32_t y, QdGIntegerRectangle *r_rect) {
  GdkDisplay *gdk_display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(gdk_display)) return false;
  Display *display = GDK_DISPLAY_XDISPLAY(gdk_display);
  ::Window root_return = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
    return false;
  bool found = false;
  // XQueryTree lists children from bottom to top, so the walk starts at the end and the first hit
  // is the topmost. InputOnly windows are passed over since they show nothing, and one that
  // vanished in the meantime fails the attribute call and is skipped as well.
  for (unsigned i = count; i-- > 0 && !found;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable || attributes.c_class != InputOutput)
      continue;
    // The right and bottom edges are outside: a window at x 100 with width 50 covers 100 to 149.
    if (x < attributes.x || y < attributes.y || x >= attributes.x + attributes.width ||
        y >= attributes.y + attributes.height)
      continue;
    found = true;
    *r_rect = QdGIntegerRectangle{attributes.x, attributes.y, uint32_t(attributes.width),
                                  uint32_t(attributes.height)};
    for (const auto &[id, entry] : windows_) {
      GdkWindow *gdk_window = gtk_widget_get_window(entry.window);
      if (gdk_window == nullptr) continue;
      // Our window itself, or the frame a window manager put round it.
      ::Window top = GDK_WINDOW_XID(gdk_window);
      // A window manager may put our toplevel inside frames of its own, so the root's child is the
      // frame and not our window. The loop climbs until the parent is the root and compares that
      // ancestor with the child that was hit. Each query allocates a child list, which is freed at
      // once.
      for (;;) {
        ::Window up_root = 0, up_parent = 0, *up_children = nullptr;
        unsigned up_count = 0;
        if (!XQueryTree(display, top, &up_root, &up_parent, &up_children, &up_count)) break;
        if (up_children != nullptr) XFree(up_children);
        if (up_parent == 0 || up_parent == up_root) break;
        top = up_parent;
      }
      if (top == children[i]) {
        int32_t wx, wy;
        uint32_t ww, wh;
        // Replaces the frame's rectangle with the content area, which leaves out the frame and our
        // menu bar. If no window of ours matches, the rectangle set above stands.
        if (getWindowGeometry(id, &wx, &wy, &ww, &wh))
          *r_rect = QdGIntegerRectangle{wx, wy, ww, wh};
        break;
      }
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool QdGtkScreen::selectScreenRectangle(QdGIntegerRectangle *r_rect) {
  std::vector<QdUiDisplay> displays;
  if (!listDisplays(&displays)) return false;
  int32_t left = displays[0].x, top = displays[0].y;
  int64_t right = int64_t(left) + displays[0].width, bottom = int64_t(top) + displays[0].height;
  // Builds the box round all monitors, with the far edges in 64 bits so that position plus size
  // cannot overflow. Monitors of 1920 by 1080 at (0, 0) and 1280 by 1024 at (-1280, 0) give left
  // -1280, right 1920 and bottom 1080: a box of 3200 by 1080.
  for (const QdUiDisplay &d : displays) {
    left = std::min(left, d.x);
    top = std::min(top, d.y);
    right = std::max<int64_t>(right, int64_t(d.x) + d.width);
    bottom = std::max<int64_t>(bottom, int64_t(d.y) + d.height);
  }
  return QdX11SelectRectangle(
      gdk_display_get_name(gdk_display_get_default()),
      QdGIntegerRectangle{left, top, uint32_t(right - left), uint32_t(bottom - top)}, r_rect);
}

void QdGtkScreen::restackWindows(const std::vector<uint32_t> &bottom_to_top, bool raise) {
  std::vector<GdkWindow *> windows;
  // Ids that are unknown or not realized are left out, and the rest keep their order, so
  // neighbours in this list are the ones stacked against each other below.
  for (uint32_t id : bottom_to_top) {
    Window *entry = find(id);
    if (entry != nullptr && gtk_widget_get_realized(entry->window))
      windows.push_back(gtk_widget_get_window(entry->window));
  }
  if (raise) {
    // Works from the top down: for 1, 2, 3 it raises 3, then puts 2 right below 3 and 1 right
    // below 2. Each step needs its upper neighbour already in place.
    for (size_t i = windows.size(); i-- > 0;) {
      if (i + 1 == windows.size())
        gdk_window_raise(windows[i]);
      else
        gdk_window_restack(windows[i], windows[i + 1], FALSE);
    }
  } else {
    // The mirror case works from the bottom up: for 1, 2, 3 it lowers 1, then puts 2 right above 1
    // and 3 right above 2.
    for (size_t i = 0; i < windows.size(); ++i) {
      if (i == 0)
        gdk_window_lower(windows[i]);
      else
        gdk_window_restack(windows[i], windows[i - 1], TRUE);
    }
  }
  gdk_display_flush(gdk_display_get_default());
}

void QdGtkScreen::setTextInput(uint32_t window, bool on) {
  const Window *entry = find(window);
  GdkWindow *native = entry != nullptr ? gtk_widget_get_window(entry->window) : nullptr;
  if (native == nullptr) return;
  if (!on) {
    gtk_im_context_focus_out(im_);
    return;
  }
  // The client window is set before focus goes in, so the context knows which window it serves.
  // Switching off only takes the focus out and leaves im_window_ as it is.
  gtk_im_context_set_client_window(im_, native);
  im_window_ = window;
  gtk_im_context_focus_in(im_);
}

void QdGtkScreen::setTextInputArea(uint32_t window, const QdGIntegerRectangle &area) {
  if (find(window) == nullptr) return;
  GdkRectangle location = {area.x, area.y, int(area.width), int(area.height)};
  gtk_im_context_set_cursor_location(im_, &location);
}

void QdGtkScreen::cancelTextComposition(uint32_t window) {
  if (find(window) != nullptr) gtk_im_context_reset(im_);
}

void QdGtkScreen::commitText(const char *text) {
  // Text is taken only while handleEvent has the input method filter a key, because the events
  // built below borrow that key's modifiers and time.
  if (im_key_ == nullptr || im_window_ == 0) return;
  // Text the input method commits for a key stands for the key's press.
  im_committed_ = true;
  std::vector<uint32_t> code_points;
  UnicodeEvents(text, &code_points);
  for (uint32_t code_point : code_points) {
    QdUiEvent event;
    event.kind = kQdUiEventKeyPress;
    event.window = im_window_;
    // A single character keeps the key's value: a dead acute followed by e arrives as one press
    // with the keyval of e and the character é. When one key yields several characters, none of
    // them stands for the key itself, so the keyval is 0.
    event.keyval = code_points.size() == 1 ? im_key_->keyval : 0;
    event.character = code_point;
    event.modifiers = Modifiers(im_key_->state);
    event.time = im_key_->time;
    deliver(event);
  }
}

void QdGtkScreen::preeditChanged() {
  if (im_window_ == 0) return;
  gchar *text = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(im_, &text, nullptr, &cursor);
  QdUiEvent event;
  event.kind = kQdUiEventPreedit;
  event.window = im_window_;
  glong length = 0;
  // A character beyond the 16-bit range takes two units here. Text that is not valid UTF-8 gives
  // null, and the event then goes out with empty text.
  gunichar2 *utf16 = g_utf8_to_utf16(text, -1, nullptr, &length, nullptr);
  if (utf16 != nullptr) event.text.assign(reinterpret_cast<char16_t *>(utf16), size_t(length));
  g_free(utf16);
  g_free(text);
  // The cursor in UTF-16 units of the composition, as the input method reports it.
  event.cursor = uint32_t(std::max(cursor, 0));
  // Delivered for an empty composition too, which is how the engine learns that the text shown so
  // far has gone.
  deliver(event);
}

void QdGtkScreen::deliverKey(GdkEventKey *key, uint32_t window) {
  const bool press = key->type == GDK_KEY_PRESS;
  QdUiEvent event;
  event.kind = press ? kQdUiEventKeyPress : kQdUiEventKeyRelease;
  event.window = window;
  event.keyval = key->keyval;
  event.modifiers = Modifiers(key->state);
  event.time = key->time;
  // Looked up by hardware code, not keyval, because the keyval changes when shift goes down or up
  // between press and release. The first press adds the code, a press that finds it is a repeat,
  // and the release removes it.
  auto held = std::find(keys_held_.begin(), keys_held_.end(), key->hardware_keycode);
  if (press) {
    event.repeated = held != keys_held_.end();
    if (!event.repeated) keys_held_.push_back(key->hardware_keycode);
    // A key typed with control or alt (AltGr aside) makes no character.
    const bool plain = (event.modifiers & (kQdUiModifierControl | kQdUiModifierAlt)) == 0 ||
                       (key->state & GDK_MOD5_MASK) != 0;
    // A dead key makes no character of its own; the input method combines it with the next key.
    if (plain && !QdUiKeyvalIsDead(key->keyval)) {
      const uint32_t code_point = gdk_keyval_to_unicode(key->keyval);
      // Backspace and Delete are told by their keyval alone, so no control character is delivered
      // for them.
      if (code_point != 0 && key->keyval != GDK_KEY_BackSpace && key->keyval != GDK_KEY_Delete)
        event.character = code_point;
    }
  } else if (held != keys_held_.end()) {
    keys_held_.erase(held);
  }
  deliver(event);
}

// GTK's drag takes the pointer's release and its leaving the window, so both are told once
// the drag is over: the press then owes nothing, and a pointer back over the window enters
// it afresh.
uint32_t QdGtkScreen::doDragDrop(uint32_t window, uint32_t allowed_actions, const QdGRaster *image,
                                 int32_t offset_x, int32_t offset_y) {
  const uint32_t action =
      drag_.run(window, allowed_actions, last_press_, image, offset_x, offset_y);
  // The drag runs until it ends and serves events meanwhile, so the window may have been destroyed
  // by now. Without a press on record there is also no release to make up for.
  if (last_press_ == nullptr || !hasWindow(window)) return action;
  QdUiEvent release;
  release.kind = kQdUiEventButtonRelease;
  release.window = window;
  // Button and position come from the press, so the engine can pair the release with it. The leave
  // goes out last, after the button is up.
  release.button = last_press_->button.button;
  release.x = int32_t(last_press_->button.x);
  release.y = int32_t(last_press_->button.y);
  release.time = gtk_get_current_event_time();
  deliver(release);
  QdUiEvent leave;
  leave.kind = kQdUiEventLeave;
  leave.window = window;
  leave.time = release.time;
  deliver(leave);
  return action;
}

// While a modal window is up (a dialog, or a stack shown as modal), the input of the other
// windows does not reach the engine: as GTK does with its own modal windows, a press there
// beeps and is dropped, and keys go to the modal window.
bool QdGtkScreen::isBlockedByModalWindow(GdkEvent *event, Window *entry) {
  // Only input is held back. Crossing, focus, configure and close events still reach the engine
  // for a window behind a modal one.
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_MOTION_NOTIFY:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
      break;
    default:
      return false;
  }
  GtkWidget *grab = gtk_grab_get_current();
  if (grab == nullptr || entry == nullptr) return false;
  // Only a modal window's grab counts: menus and drags grab the input for a while too.
  GtkWidget *modal = gtk_widget_get_toplevel(grab);
  if (!GTK_IS_WINDOW(modal) || !gtk_window_get_modal(GTK_WINDOW(modal))) return false;
  // The modal window itself, the popups it opens (menus, tooltips) and the windows that stand
  // over it take their input as ever.
  GtkWindow *window = GTK_WINDOW(entry->window);
  if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP) return false;
  // Follows the chain of owners upwards. A window that stands over the dialog reaches it and takes
  // its input; the main window the dialog was opened from does not, so it is blocked.
  for (GtkWindow *w = window; w != nullptr; w = gtk_window_get_transient_for(w))
    if (GTK_WIDGET(w) == modal) return false;
  // Keys still go to GTK, which hands them to the widget holding the grab, so typing works in the
  // dialog whichever window has the focus. Pointer events end here, and only a press beeps, not
  // the release or the double-click event.
  if (event->type == GDK_BUTTON_PRESS) gdk_display_beep(gdk_display_get_default());
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) gtk_main_do_event(event);
  return true;
}

void QdGtkScreen::handleEvent(GdkEvent *event) {
  const uint32_t window = findByGdkWindow(event->any.window);
  // The order matters: other windows, native views and the menu bar are left to GTK before the
  // modal check, which then sees only events meant for the engine. In the switch below, a case
  // that returns keeps the event from GTK unless it passed it on itself, and one that breaks lets
  // GTK have it too.
  if (window == 0 || isInNativeView(event, find(window)) || isInMenuBar(event, find(window))) {
    gtk_main_do_event(event);
    return;
  }
  if (isBlockedByModalWindow(event, find(window))) return;
  QdUiEvent out;
  out.window = window;
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      // Presses and releases of buttons above 3, such as back and forward, are dropped without
      // reaching GTK either.
      if (event->button.button < 1 || event->button.button > 3) return;
      out.kind = event->type == GDK_BUTTON_PRESS ? kQdUiEventButtonPress : kQdUiEventButtonRelease;
      if (event->type == GDK_BUTTON_PRESS) {
        // The event lasts only for this call, so a copy is kept for doDragDrop. It replaces the
        // previous one, which has to be freed first; the destructor frees the last.
        if (last_press_ != nullptr) gdk_event_free(last_press_);
        last_press_ = gdk_event_copy(event);
      }
      out.button = event->button.button;
      out.x = int32_t(event->button.x);
      out.y = int32_t(event->button.y);
      out.modifiers = Modifiers(event->button.state);
      out.time = event->button.time;
      deliver(out);
      return;
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      // The event procedure tells double clicks itself.
      return;
    case GDK_MOTION_NOTIFY:
      out.kind = kQdUiEventMotion;
      out.x = int32_t(event->motion.x);
      out.y = int32_t(event->motion.y);
      out.modifiers = Modifiers(event->motion.state);
      out.time = event->motion.time;
      deliver(out);
      return;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE: {
      // The input method sees the key first; text it commits stands for the press.
      gtk_im_context_set_client_window(im_, gtk_widget_get_window(find(window)->window));
      im_window_ = window;
      // Set only around the filter call, because it points into the event. commitText uses it as
      // the sign that a key is being filtered, so it has to be null again before anything else
      // runs.
      im_key_ = &event->key;
      im_committed_ = false;
      const bool filtered = gtk_im_context_filter_keypress(im_, &event->key) != 0;
      im_key_ = nullptr;
      // A press the input method took is not delivered as a key. A filtered release goes on to
      // deliverKey, so the engine learns that the key is up and its code leaves keys_held_.
      if (filtered && event->type == GDK_KEY_PRESS) {
        // Committed text has already been delivered as the press, so the key counts as held, just
        // as deliverKey would record it. The release then removes it.
        if (im_committed_) {
          auto held = std::find(keys_held_.begin(), keys_held_.end(), event->key.hardware_keycode);
          if (held == keys_held_.end()) keys_held_.push_back(event->key.hardware_keycode);
        }
        return;
      }
      deliverKey(&event->key, window);
      return;
    }
    case GDK_SCROLL: {
      out.kind = kQdUiEventWheel;
      out.x = int32_t(event->scroll.x);
      out.y = int32_t(event->scroll.y);
      out.modifiers = Modifiers(event->scroll.state);
      out.time = event->scroll.time;
      switch (event->scroll.direction) {
        case GDK_SCROLL_UP:
          out.wheel = kQdUiWheelUp;
          break;
        case GDK_SCROLL_DOWN:
          out.wheel = kQdUiWheelDown;
          break;
        case GDK_SCROLL_LEFT:
          out.wheel = kQdUiWheelLeft;
          break;
        case GDK_SCROLL_RIGHT:
          out.wheel = kQdUiWheelRight;
          break;
        default: {
          // Smooth scrolling brings distances instead of a direction. Each event becomes a single
          // wheel step whatever its size, with vertical movement going first: dx 3 with dy -0.5 is
          // a step up. Two zeros, as at the end of a gesture, give nothing.
          gdouble dx = 0, dy = 0;
          gdk_event_get_scroll_deltas(event, &dx, &dy);
          if (dy != 0)
            out.wheel = dy < 0 ? kQdUiWheelUp : kQdUiWheelDown;
          else if (dx != 0)
            out.wheel = dx < 0 ? kQdUiWheelLeft : kQdUiWheelRight;
          else
            return;
        }
      }
      deliver(out);
      return;
    }
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
      // An inferior crossing is the pointer passing between the window and a child inside it. The
      // pointer has not left the window, so the engine is not told and GTK alone gets the event.
      if (event->crossing.detail == GDK_NOTIFY_INFERIOR) break;
      out.kind = event->type == GDK_ENTER_NOTIFY ? kQdUiEventEnter : kQdUiEventLeave;
      out.x = int32_t(event->crossing.x);
      out.y = int32_t(event->crossing.y);
      out.time = event->crossing.time;
      deliver(out);
      break;
    case GDK_FOCUS_CHANGE:
      out.kind = event->focus_change.in ? kQdUiEventFocusIn : kQdUiEventFocusOut;
      if (event->focus_change.in)
        gtk_im_context_focus_in(im_);
      else
        gtk_im_context_focus_out(im_);
      // GTK handles the change before the engine hears of it, so code that runs from the engine's
      // event finds GTK's own focus state up to date.
      gtk_main_do_event(event);
      deliver(out);
      return;
    case GDK_DELETE:
      // The event stops here, so GTK does not act on the close button. The delete-event handler
      // set in createWindow covers requests that reach the window by way of GTK.
      out.kind = kQdUiEventCloseRequest;
      deliver(out);
      return;
    case GDK_CONFIGURE:
      gtk_main_do_event(event);
      // Looked up after GTK has handled the event, since its handlers may run code that destroys
      // the window.
      if (Window *entry = find(window)) {
        int width = event->configure.width;
        int height = event->configure.height - int(entry->bar_height);
        // The toplevel's size before the device's own resize (a bar that came or went, or a
        // new stack rectangle), reported once more by the move that goes first, is not a new
        // size of the area: neither its width nor its height is taken.
        if (entry->resize_pending) {
          // Say a bar of 25 was just added to a window of 800 by 600, so 800 by 625 is asked for.
          // The move may bring a configure that still says 800 by 600; taking off the bar would
          // make the area 575 high. It matches the stale size, so the config's 800 by 600 is kept.
          const bool stale = uint32_t(event->configure.width) == entry->stale_width &&
                             uint32_t(event->configure.height) == entry->stale_height;
          if (stale) {
            width = int(entry->config.width);
            height = int(entry->config.height);
          } else
            entry->resize_pending = false;
        }
        // Once no request is pending, the size reported is the toplevel's own, from the device
        // or from outside: asking for it again later is no new request that waits for an answer.
        if (!entry->resize_pending) {
          entry->placed_width = uint32_t(event->configure.width);
          entry->placed_height = uint32_t(event->configure.height);
        }
        // A toplevel no taller than its bar would give the area a height of zero or less, so such
        // a size is ignored and the last good one stays.
        if (width > 0 && height > 0 &&
            (uint32_t(width) != entry->config.width || uint32_t(height) != entry->config.height)) {
          entry->config.width = uint32_t(width);
          entry->config.height = uint32_t(height);
          resizeBacking(entry, uint32_t(width), uint32_t(height));
        }
        // The position is taken even from a configure whose size was stale, since the move it
        // answers is real. The bar's height is added to get from the toplevel's top to the area's.
        entry->config.x = event->configure.x;
        entry->config.y = event->configure.y + int(entry->bar_height);
      }
      // The event carries only the window, not the numbers, so config and backing image are
      // brought up to date before it is delivered and can be read from inside it.
      out.kind = kQdUiEventConfigure;
      deliver(out);
      return;
    case GDK_GRAB_BROKEN:
      // The press's implicit grab ends when a menu takes the pointer for itself: that grab is
      // the engine's own, not one taken away from it.
      if (event->grab_broken.implicit) break;
      out.kind = kQdUiEventGrabBroken;
      deliver(out);
      break;
    default:
      break;
  }
  gtk_main_do_event(event);
}

}  // namespace

std::unique_ptr<QdUiDisplayDevice> QdGtkScreenCreate() {
  // Set only after GTK has started, so an attempt without a display can be repeated by a later
  // call, while a successful start is not done twice.
  static bool started = false;
  if (!started) {
    // Screen pixels, snapshots and window shapes need X11.
    gdk_set_allowed_backends("x11,*");
    // GTK would take the whole locale from the environment; number text, formats and dates stay
    // in the C locale whatever LANG says, and the system layer has set what text needs.
    gtk_disable_setlocale();
    // GDK would open the GL driver (on Mesa, with a compiler of its own) to pick GL-capable
    // visuals, and this device draws with cairo alone: told not to, opening the display maps
    // some thirty libraries fewer and takes about half as long. GDK reads the setting once,
    // here; a user's own GDK_GL is kept, and the environment scripts and child processes see is
    // left as it was.
    const bool quiet_gl = getenv("GDK_GL") == nullptr;
    if (quiet_gl) setenv("GDK_GL", "disable", 0);
    // Unlike gtk_init, this returns false when no display can be opened instead of ending the
    // program. The variable is removed right after, whether it worked or not.
    const bool initialised = gtk_init_check(nullptr, nullptr);
    if (quiet_gl) unsetenv("GDK_GL");
    if (!initialised) return nullptr;
    started = true;
  }
  if (gdk_display_get_default() == nullptr) return nullptr;
  return std::make_unique<QdGtkScreen>();
}
