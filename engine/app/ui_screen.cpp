// The display services over a display device: open and close, metrics, displays, beeps,
// printers, the native wait and the polling operations on the held-back input.
#include "engine/app/ui_screen.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/event_queue.h"
#include "engine/app/globals.h"
#include "engine/app/notify.h"
#include "engine/app/os_poll.h"
#include "engine/app/ui_drag.h"
#include "engine/app/ui_screen_input.h"
#include "engine/app/ui_text_drawing.h"
#include "engine/app/ui_theme.h"
#include "engine/render/render.h"
#include "platform/linux-system/linux_system.h"

namespace {

enum : int32_t {
  kPropertyBeepLoudness = 37,
  kPropertyBeepPitch = 38,
  kPropertyBeepDuration = 39,
};

bool CreateString(const std::string &text, QdStringRef *r_string) {
  return QdStringCreateWithCString(text.c_str(), r_string);
}

}  // namespace

QdUiStackRedrawFunction gUiStackRedraw = nullptr;

QdUiScreen::~QdUiScreen() {
  QdUiScreenRemoveDrag(this);
  device_->setEventHandler(nullptr);
  device_->setStatusIconHandler(nullptr);
  device_->setMenuBarHandler(nullptr);
  device_->setStatusIcon(nullptr);
  if (backdrop_pattern_ != nullptr) QdPatternRelease(backdrop_pattern_);
  if (backdrop_image_ != nullptr) QdGImageRelease(backdrop_image_);
  freeCursorTable();
  QdUiThemeRemove();
  device_->close();
  gStackWindowServices = previous_windows_;
}

bool QdUiScreen::open() {
  if (!device_->open()) return false;
  device_->setEventHandler([this](const QdUiEvent &event) { handleDeviceEvent(event); });
  device_->setStatusIconHandler(
      [this](const QdUiStatusIconEvent &event) { handleStatusIconEvent(event); });
  device_->setMenuBarHandler([this](const QdUiMenuBarPick &pick) { handleMenuBarPick(pick); });
  device_->setActivationHandler([this](bool active) { updateBackdropForActivation(active); });
  QdUiScreenInstallDrag(this);
  buildCursorTable();
  return true;
}

bool QdUiScreen::close(bool force) {
  device_->setEventHandler(nullptr);
  device_->setStatusIconHandler(nullptr);
  device_->setMenuBarHandler(nullptr);
  return true;
}

bool QdUiScreen::copyDisplayName(QdStringRef *r_name) {
  return CreateString("local", r_name);
}

bool QdUiScreen::copyVendorName(QdStringRef *r_name) {
  return CreateString(device_->getName(), r_name);
}

float QdUiScreen::getPixelScale() const {
  return QdUiPixelScaleSanitize(device_->getPixelScale());
}

QdRectangle QdUiScreen::logicalToScreenRect(const QdRectangle &rect) const {
  return QdUiLogicalToScreenRect(getPixelScale(), rect);
}

QdRectangle QdUiScreen::screenToLogicalRect(const QdRectangle &rect) const {
  return QdUiScreenToLogicalRect(getPixelScale(), rect);
}

bool QdUiScreen::listDisplays(bool effective, std::vector<QdDisplayInfo> *r_displays) {
  std::vector<QdUiDisplay> displays;
  if (!device_->listDisplays(&displays) || displays.empty()) return false;
  // The primary display is index 0, the others follow in the device's order.
  std::stable_partition(displays.begin(), displays.end(),
                        [](const QdUiDisplay &d) { return d.primary; });
  const float scale = getPixelScale();
  r_displays->clear();
  for (const QdUiDisplay &d : displays) {
    QdDisplayInfo info;
    info.index = uint32_t(r_displays->size());
    info.viewport = QdUiScreenToLogicalRectWide(scale, d.x, d.y, d.width, d.height);
    info.working_area = effective ? QdUiScreenToLogicalRectWide(scale, d.work_x, d.work_y,
                                                                d.work_width, d.work_height)
                                  : info.viewport;
    info.pixel_scale = QdUiPixelScaleSanitize(d.scale);
    r_displays->push_back(info);
  }
  return true;
}

uint32_t QdUiScreen::getWidth() {
  const std::vector<QdDisplayInfo> &displays = getDisplays(false);
  return displays.empty() ? 1 : displays[0].viewport.width;
}

uint32_t QdUiScreen::getHeight() {
  const std::vector<QdDisplayInfo> &displays = getDisplays(false);
  return displays.empty() ? 1 : displays[0].viewport.height;
}

// At the 96 pixels an inch of the logical grid.
uint32_t QdUiScreen::getWidthMm() {
  return uint32_t(std::lround(getWidth() * 25.4 / 96));
}

uint32_t QdUiScreen::getHeightMm() {
  return uint32_t(std::lround(getHeight() * 25.4 / 96));
}

void QdUiScreen::queryMouse(int16_t *r_x, int16_t *r_y) {
  int32_t x = 0, y = 0;
  if (!device_->queryPointer(&x, &y)) return;
  const QdPoint point = QdUiScreenToLogicalPoint(getPixelScale(), x, y);
  *r_x = point.x;
  *r_y = point.y;
}

void QdUiScreen::setMouse(int16_t x, int16_t y) {
  const QdPoint point = QdUiLogicalToScreenPoint(getPixelScale(), x, y);
  device_->setPointer(point.x, point.y);
}

// The display's bell; pitch and duration are kept for scripts only.
void QdUiScreen::beep() {
  device_->beep();
}

int32_t QdUiScreen::getBeepProperty(int32_t property) {
  switch (property) {
    case kPropertyBeepLoudness:
      return 100;
    case kPropertyBeepPitch:
      return int32_t(beep_pitch_);
    case kPropertyBeepDuration:
      return int32_t(beep_duration_);
    default:
      return 0;
  }
}

void QdUiScreen::setBeepProperty(int32_t property, int32_t value) {
  if (property == kPropertyBeepPitch) beep_pitch_ = value == -1 ? 1440 : uint32_t(value);
  if (property == kPropertyBeepDuration) beep_duration_ = value == -1 ? 1000 : uint32_t(value);
}

bool QdUiScreen::copyKeysDown(QdStringRef *r_keys) {
  std::string text;
  for (uint32_t code : procedure_.getKeysDown()) {
    if (!text.empty()) text += ',';
    text += std::to_string(code);
  }
  return CreateString(text, r_keys);
}

// The printers CUPS knows, one a line. No CUPS, no printers.
bool QdUiScreen::copyPrinterNames(QdStringRef *r_names) {
  std::string text;
  if (const QdCupsFunctions *cups = QdCupsFunctionsGet()) {
    cups_dest_t *dests = nullptr;
    const int count = cups->getDests(&dests);
    for (int i = 0; i < count; ++i) {
      if (!text.empty()) text += '\n';
      text += dests[i].name;
    }
    cups->freeDests(count, dests);
  }
  return CreateString(text, r_names);
}

void QdUiScreen::handleDeviceEvent(const QdUiEvent &event) {
  if (handleBackdropEvent(event)) {
    served_.handled = true;
    return;
  }
  const QdUiEventProcedure::Result result = procedure_.handle(event, dispatching_);
  served_.handled |= result.handled;
  served_.delivered |= result.delivered;
  served_.abort_requested |= result.abort_requested;
}

QdUiEventProcedure::Result QdUiScreen::processNative(double seconds, bool dispatch) {
  QdUiEventProcedure::Result result;
  if (dispatch && procedure_.replayOne(&result)) {
    // Replayed input still counts as something served, whatever it delivered.
    result.handled = true;
    return result;
  }
  fds_.clear();
  device_->prepareWait(&fds_, &seconds);
  const bool polled = QdOsPollWith(seconds, &fds_);
  const bool saved = dispatching_;
  dispatching_ = dispatch;
  served_ = {};
  const bool served = device_->finishWait(fds_.data(), fds_.size());
  dispatching_ = saved;
  result = served_;
  if (served || polled) result.handled = result.handled || polled;
  return result;
}

QdUiEventProcedure::Result QdUiScreen::holdWaitingInput() {
  return processNative(0, false);
}

bool QdUiScreen::wait(double duration, bool dispatch, bool any_event) {
  QdOsFlushWrittenFiles();
  QdDeletedObjectPoolPush(dispatch);
  ++gWaitDepth;
  double now = QdOsGetCurrentTime();
  // A negative time counts as none.
  const double deadline = now + (duration > 0 ? duration : 0);
  bool done = false;
  for (;;) {
    runRunloopActions();
    if (dispatch && !gStacksToDestroy.isEmpty()) gStacksToDestroy.destroyAll();
    if (QdNotifyDispatch(dispatch) && any_event) break;
    // A pending message that is due goes before the input waiting meanwhile.
    double next_due = deadline;
    const bool sent = handlePendingMessages(&now, &next_due, dispatch);
    QdDeliverPendingSignals(this);
    double sleep = sent ? 0 : next_due - now;
    if (sleep < 0) sleep = 0;
    if (gQuitRequested != 0) {
      done = true;
      break;
    }
    if (dispatch && QdEventQueueDispatch()) {
      if (any_event) break;
    } else {
      const QdUiEventProcedure::Result result = processNative(sleep, dispatch);
      if (result.abort_requested) {
        done = true;
        break;
      }
      if (any_event && (result.handled || sent)) break;
    }
    if (gQuitRequested != 0) {
      done = true;
      break;
    }
    if ((gEngineDeferredActions & kQdEngineDeferredScreenUpdate) != 0)
      QdEngineRunDeferredActions(kQdEngineDeferredScreenUpdate);
    now = QdOsGetCurrentTime();
    if (now >= deadline) break;
  }
  --gWaitDepth;
  if ((gEngineDeferredActions & kQdEngineDeferredScreenUpdate) != 0)
    QdEngineRunDeferredActions(kQdEngineDeferredScreenUpdate);
  QdDeletedObjectPoolPop(dispatch);
  return done;
}

void QdUiScreen::flushEvents(uint32_t kind) {
  holdWaitingInput();
  procedure_.flush(kind);
}

bool QdUiScreen::getMouseButtonState(uint32_t button) {
  // At least 9 ms pass between two queries, the engine waiting meanwhile.
  const double now = QdOsGetCurrentTime();
  if (now - last_button_query_ < 0.009) {
    if (wait(0.009, false, false)) return false;
  } else {
    holdWaitingInput();
  }
  last_button_query_ = QdOsGetCurrentTime();
  const uint32_t state = procedure_.getButtonState();
  if (button >= 1 && button <= 3) return (state & (1u << (button - 1))) != 0;
  return state != 0;
}

bool QdUiScreen::getMouseClick(uint32_t button, int16_t *r_x, int16_t *r_y) {
  if (holdWaitingInput().abort_requested) return false;
  int32_t x = 0, y = 0;
  if (!procedure_.takeClick(button, &x, &y)) return false;
  *r_x = int16_t(std::clamp(x, -32768, 32767));
  *r_y = int16_t(std::clamp(y, -32768, 32767));
  return true;
}

bool QdUiScreen::getAbortKey() {
  // The real look goes at most every 50 ms, so scripts that ask often stay fast.
  const double now = QdOsGetCurrentTime();
  if (now - last_abort_check_ < 0.05) return false;
  last_abort_check_ = now;
  // A running handler asks here often enough for its windows to stay alive: what it changed
  // is shown (unless the screen is locked) and the look at the display answers the windows'
  // expose requests, while input waits for the handler to end.
  if (!QdRedrawIsScreenLocked()) QdEngineRunDeferredActions(kQdEngineDeferredScreenUpdate);
  const bool asked = holdWaitingInput().abort_requested;
  return procedure_.takeAbortKeys() || asked;
}

void *QdModeGetDialogOwnerWindow() {
  auto *screen = dynamic_cast<QdUiScreen *>(gScreen);
  if (screen == nullptr) return nullptr;
  QdStack *owner = QdStackGetDefault();
  if (owner == nullptr || owner->window == 0) owner = static_cast<QdStack *>(gTopStack.get());
  return owner != nullptr && owner->window != 0
             ? screen->getDevice()->getWindowLayerHost(owner->window)
             : nullptr;
}

void *QdUiScreenGetObjectWindowHost(QdObject *object) {
  auto *screen = dynamic_cast<QdUiScreen *>(gScreen);
  QdObject *held = object != nullptr ? object->getStack().get() : nullptr;
  if (screen == nullptr || held == nullptr || held->getChunkType() != kQdChunkTypeStack)
    return nullptr;
  QdStack *stack = static_cast<QdStack *>(held);
  return stack->window != 0 ? screen->getDevice()->getWindowLayerHost(stack->window) : nullptr;
}

namespace {

// GTK opens no display unless the environment names an X or a Wayland one.
bool DisplayIsNamed() {
  for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char *value = getenv(variable);
    if (value != nullptr && value[0] != 0) return true;
  }
  return false;
}

}  // namespace

QdScreen *QdUiScreenCreate(bool noUserInterface) {
  std::unique_ptr<QdUiDisplayDevice> device;
  if (!noUserInterface) {
    // The GTK module is opened only here, when a display is wanted and one is named.
    const QdGtkModuleEntries *gtk = DisplayIsNamed() ? QdGtkModuleGet() : nullptr;
    if (gtk != nullptr) device = gtk->screenCreate();
    // With a display the system clipboard and the standard dialogs are the desktop's, and
    // text shows in the windows.
    if (device != nullptr) {
      gClipboard->setRawClipboard(gtk->rawClipboardCreate());
      QdUiTextDrawingInstall();
    }
    QdUiDialogsSetHost(device != nullptr ? gtk->dialogsCreate()
                                         : std::make_unique<QdUiHeadlessDialogs>());
    // A file dialog open when the engine is told to quit ends, so that the quit is not
    // held back until the user dismisses it.
    QdUiDialogsSetStopTest([] { return gQuitRequested != 0; });
    QdUiPrintDialogsSetHost(device != nullptr ? gtk->printDialogsCreate()
                                              : std::make_unique<QdUiHeadlessPrintDialogs>());
    if (device == nullptr) {
      // The run goes on as one without a user interface, so scripts see that it has none.
      fprintf(stderr, "quaverline: no display can be opened, so windows stay in memory\n");
      gNoUserInterface = true;
    }
  }
  // Controls draw in the desktop's theme, or in the headless one's fixed parts.
  QdUiThemeInstall(device != nullptr);
  if (device == nullptr) device = std::make_unique<QdUiHeadlessDevice>();
  return new QdUiScreen(std::move(device));
}
