// The display services over a display device (GTK, or headless in memory): the stacks'
// windows with their styles, painting through the stack surfaces, the displays and the pixel
// scale, cursors and beeps, the native wait joined to the wait loop's poll, and input from
// the device through the event procedure into the stacks.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app/screen.h"
#include "engine/stack/stack.h"
#include "platform/linux-ui/linux_ui.h"

// Draws the stack's card into the surface over the region (screen pixels). The rendering
// layer installs its card drawing; until then a window shows its card's background colour.
typedef void (*QdUiStackRedrawFunction)(QdStack *stack, QdStackSurface *surface,
                                        QdGRegionRef region);
extern QdUiStackRedrawFunction gUiStackRedraw;

// A redraw that goes to the callback instead (visual effects draw their frames so).
typedef void (*QdUiRedrawCallback)(QdStackSurface *surface, QdGRegionRef region, void *context);

// The cursor made of the image with the id, kept by the images library in its cache for the
// default cursor or for the cursor property; null when no image has the id. Null until that
// library starts.
typedef const QdUiCursor *(*QdUiImageCursorMaker)(uint32_t image_id, bool default_cursor);
extern QdUiImageCursorMaker gUiImageCursorMaker;

class QdUiScreen : public QdScreen {
 public:
  explicit QdUiScreen(std::unique_ptr<QdUiDisplayDevice> device);
  ~QdUiScreen() override;

  QdUiDisplayDevice *getDevice() const { return device_.get(); }
  QdUiEventProcedure *getEventProcedure() { return &procedure_; }

  // 1 and 2: the standard file and colour dialogs, which every device's dialog host serves;
  // 3: the print and page-setup dialogs, which its print dialog host serves.
  bool hasFeature(uint32_t feature) override { return feature <= 3; }
  bool open() override;
  bool close(bool force) override;
  bool copyDisplayName(QdStringRef *r_name) override;
  void *getNativeDisplay() override { return device_->getNativeDisplay(); }
  bool copyVendorName(QdStringRef *r_name) override;
  uint32_t getWidthMm() override;
  uint32_t getHeightMm() override;
  uint32_t getMaxPoints() override { return 3500; }
  uint32_t getVisualClass() override { return 5; }
  uint32_t getDepth() override { return 32; }
  uint32_t getWidth() override;
  uint32_t getHeight() override;
  void queryMouse(int16_t *r_x, int16_t *r_y) override;
  void setMouse(int16_t x, int16_t y) override;
  void beep() override;
  int32_t getBeepProperty(int32_t property) override;
  void setBeepProperty(int32_t property, int32_t value) override;
  void flushEvents(uint32_t kind) override;
  bool getMouseButtonState(uint32_t button) override;
  bool getMouseClick(uint32_t button, int16_t *r_x, int16_t *r_y) override;
  uint32_t queryModifiers() override { return procedure_.getModifiers(); }
  bool getAbortKey() override;
  bool isDoubleClick() override { return procedure_.isDoubleClick(); }
  // The device's input method for the stack's window (ui_input.cpp).
  void setTextInput(QdObject *stack, bool on) override;
  void setTextInputCursorArea(QdObject *stack, const QdRectangle &area) override;
  void cancelImeComposition(QdObject *stack) override;
  bool copyKeysDown(QdStringRef *r_keys) override;
  bool copyPrinterNames(QdStringRef *r_names) override;
  bool listDisplays(bool effective, std::vector<QdDisplayInfo> *r_displays) override;
  bool canCacheDisplays() override { return true; }
  bool wait(double duration, bool dispatch, bool any_event) override;

  // The factor between logical and screen pixels (1 without a screen to ask).
  float getPixelScale() const;
  QdRectangle logicalToScreenRect(const QdRectangle &rect) const;
  QdRectangle screenToLogicalRect(const QdRectangle &rect) const;

  // Stack windows (ui_stack_windows.cpp).
  QdStack *findStackByWindow(uint32_t window) const;
  // The content rectangle of the stack's window in logical screen coordinates; false without a
  // window whose geometry the device knows.
  bool getWindowRectangle(QdStack *stack, QdRectangle *r_window);
  // Sets the title; one whose first strong character is right-to-left gets U+202B first.
  void setWindowTitle(uint32_t window, QdStringRef title);
  // Within one window the area scrolls; between two it is copied with the ink.
  void copyArea(uint32_t source, uint32_t destination, const QdRectangle &area, int32_t dx,
                int32_t dy, uint32_t ink);
  // Draws the region (logical; null for the whole window) of the stack's window now.
  void redrawStack(QdStack *stack, QdGRegionRef region);
  void redrawWithCallback(QdStack *stack, QdGRegionRef region, QdUiRedrawCallback callback,
                          void *context);
  // Gives the window the shape: a region shape's region, or the pixels where an alpha mask is
  // not zero, as the visible and the clickable part; the mask's partial alpha goes into the
  // pixels each redraw shows. Null takes the shape away.
  bool setStackWindowShape(QdStack *stack, const QdUiWindowShape *shape);

  // Desktop services (ui_desktop.cpp): snapshots, the backdrop and the status icon.
  QdGImageRef snapshot(QdRectangle &io_rect, uint32_t window, QdStringRef display,
                       const QdPoint *size) override;
  void enableBackdrop(bool presentation) override;
  void disableBackdrop(bool presentation) override;
  void configureBackdrop(const QdColor &color, QdPattern *pattern, QdGImageRef image) override;
  bool isBackdropOn() const override { return backdrop_on_ || presentation_backdrop_on_; }
  void configureStatusIcon(uint32_t icon_id, QdStringRef menu, QdStringRef tooltip) override;
  // The backdrop's window, 0 before the first enabling.
  uint32_t getBackdropWindow() const { return backdrop_window_; }
  // While a backdrop is on, puts the visible stack windows above it in the open-stack order;
  // without one, with raiseWindows set, brings them all to the top in that order. A stack that
  // comes forward (null for none) first goes to the front of the open stacks.
  void restackWindows(QdStack *forward = nullptr);

  // Cursors (ui_cursors.cpp). The table of the 29 standard cursors, built when the display
  // opens and again by resetCursors, after the scripts' standard cursors and those the stacks
  // showed are forgotten.
  void resetCursors() override;
  // Shows the record over the window; null hides the pointer, as none does.
  void setCursor(uint32_t window, const QdUiCursor *cursor);
  // A cursor made from the picture with its hot spot; null when the device cannot make one.
  // The caller frees it.
  QdUiCursor *createCursor(const QdGRaster &picture, int32_t hot_x, int32_t hot_y);
  void freeCursor(QdUiCursor *cursor);
  // A cursor made from an image takes a standard cursor's place (the paint tools' 2 to 4); the
  // table takes the record and frees the one it replaces. Null puts the system cursor back.
  void replaceStandardCursor(uint32_t index, QdUiCursor *cursor);
  // Keeps the pointer's events for the stack's window (the polygon tool) or lets them go.
  void grabPointer(QdObject *stack, bool grab);
  // The record of a cursor id: a standard cursor's from the table; an image's id (above 28)
  // the cursor the images library makes of that image, else the arrow.
  const QdUiCursor *getCursorOfId(uint32_t id) const;
  // Every open stack's window shows its cursor by the cursor rule, and the backdrop its own.
  void updateCursors() override;
  // The application became active (some engine window has the keyboard) or inactive.
  void updateBackdropForActivation(bool active);

  // Window services for the stacks (ui_stack_windows.cpp).
  uint32_t realizeWindow(QdStack *stack);
  void destroyStackWindow(QdStack *stack);
  void syncStackWindow(QdStack *stack);
  void applyWindowStyle(QdStack *stack);
  QdUiWindowStyle computeStyle(const QdStack *stack) const;
  void forgetWindow(uint32_t window) {
    stacks_.erase(window);
    menu_bars_.erase(window);
  }
  // The menu bar (ui_menu_bar.cpp): the buttons of the menu-bar group the stack proposes, shown
  // as the menus of a bar at the top of its window; a pick sends "menuPick" to its button.
  void installMenuBar(QdStack *stack);
  void adoptWindow(uint32_t window, QdStack *stack) { stacks_[window] = QdObjectHandle(stack); }

 private:
  class Input;
  // Serves one held-back or native event, sleeping up to `seconds` for one.
  QdUiEventProcedure::Result processNative(double seconds, bool dispatch);
  // Takes the waiting native input without dispatching, so it is held back.
  QdUiEventProcedure::Result holdWaitingInput();
  void handleDeviceEvent(const QdUiEvent &event);
  void paintBackdrop();
  // A press or release on the backdrop; false for any other event.
  bool handleBackdropEvent(const QdUiEvent &event);
  void handleStatusIconEvent(const QdUiStatusIconEvent &event);
  void handleMenuBarPick(const QdUiMenuBarPick &pick);
  void buildCursorTable();
  void freeCursorTable();

  std::unique_ptr<QdUiDisplayDevice> device_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<QdStackWindowServices> windows_;
  QdStackWindowServices *previous_windows_ = nullptr;
  QdUiEventProcedure procedure_{nullptr};
  std::unordered_map<uint32_t, QdObjectHandle> stacks_;
  std::vector<pollfd> fds_;
  // What the device's events did while it was asked to serve them.
  bool dispatching_ = false;
  QdUiEventProcedure::Result served_;
  uint32_t beep_pitch_ = 440;
  uint32_t beep_duration_ = 100;
  double last_button_query_ = 0;
  double last_abort_check_ = 0;
  QdUiRedrawCallback redraw_callback_ = nullptr;
  void *redraw_context_ = nullptr;
  bool backdrop_on_ = false, presentation_backdrop_on_ = false;
  uint32_t backdrop_window_ = 0;
  QdColor backdrop_color_ = {0, 0, 0};
  QdPattern *backdrop_pattern_ = nullptr;
  QdGImageRef backdrop_image_ = nullptr;
  // The status icon's menu as shown, for the picks' tag paths.
  std::vector<QdStatusMenuItem> status_menu_;
  // Each window's menu bar as shown: the group, and each menu's button and items.
  struct MenuBarShown {
    QdObjectHandle group;
    std::vector<QdObjectHandle> buttons;
    std::vector<std::vector<QdStatusMenuItem>> items;
  };
  std::unordered_map<uint32_t, MenuBarShown> menu_bars_;
  // A double click's closing release is not a click.
  bool suppress_next_release_ = false;
  std::array<QdUiCursor *, kQdUiStandardCursorCount> cursors_ = {};
};

// The standard cursor over the backdrop, which shows the browse tool's cursor by the stack
// windows' rule: the busy one while the engine is busy, else the cursor scripts set, else the
// default cursor when set, else the arrow.
uint32_t QdUiBackdropCursor(bool busy, const uint32_t *cursor, const uint32_t *default_cursor);
// What a change of the application's activation does to the backdrop window.
enum QdUiBackdropChange : uint8_t { kQdUiBackdropKeep, kQdUiBackdropHide, kQdUiBackdropShow };
QdUiBackdropChange QdUiBackdropForActivation(bool hide_backdrop, bool backdrop_on, bool active,
                                             bool visible);

// The UTF-8 text of a string for the device; empty for none.
std::string QdUiTextOf(QdStringRef string);

// Native child views of controls go into their stack windows on the GTK display (start-up and
// shutdown).
void QdUiNativeLayersInstall();
void QdUiNativeLayersRemove();
class QdNativeLayer;
// Whether a control's native layer draws its view into a drawing context (false without a
// layer), and setting it (nothing without one).
bool QdUiNativeLayerGetCanRenderToContext(QdNativeLayer *layer);
void QdUiNativeLayerSetCanRenderToContext(QdNativeLayer *layer, bool can_render);
// True for a view one of the engine's native layers shows: the only views extension code may
// hand to a control, which the platform then treats as its own widgets.
bool QdUiNativeLayerIsEngineView(void *view);

// The window the standard and print dialogs are owned by: the layer host of the default stack's
// window, else of the top stack's; null without a display or such a window.
void *QdModeGetDialogOwnerWindow();
// The layer host of the window of the object's stack; null without a display or a window.
void *QdUiScreenGetObjectWindowHost(QdObject *object);

// The display services the start-up makes: the headless device without a user interface;
// else the GTK device when GTK starts, else the headless one with a line on stderr.
QdScreen *QdUiScreenCreate(bool noUserInterface);
