// The base display services: the answers of an engine without a display.
#include "engine/app/screen.h"

#include "engine/app/notify.h"
#include "engine/print/print.h"
#include "engine/stack/stack.h"

// Gives the answers of an engine without a display: the beep name, empty names, a CUPS printer.
// The free functions pass straight to gScreen without a null test, so it must be set before they
// are called. A colour pick goes from the window form to the screen form, which reads one pixel
// through the virtual snapshot(); a derived display that supplies snapshots therefore gets both
// forms working.
QdScreen *gScreen = nullptr;

QdScreen::QdScreen() {
  QdNotifyInitialize();
}

QdScreen::~QdScreen() {
  QdNotifyFinalize();
  // The head moves on before the node is deleted, as next cannot be read from a freed action.
  while (QdRunloopAction *action = runloop_actions_) {
    runloop_actions_ = action->next;
    delete action;
  }
}

bool QdScreen::setBeepSound(QdStringRef name) {
  if (QdStringIsEqualTo(name, QdSTR("internal"), kQdStringOptionCompareCaseless)) {
    beep_internal_ = true;
    return true;
  }
  if (QdStringIsEqualTo(name, QdSTR("system"), kQdStringOptionCompareCaseless)) {
    beep_internal_ = false;
    return true;
  }
  return false;
}

bool QdScreen::copyBeepSound(QdStringRef *r_name) {
  *r_name = static_cast<QdStringRef>(QdValueRetain(QdSTR(beep_internal_ ? "internal" : "system")));
  return true;
}

bool QdScreen::copyDisplayName(QdStringRef *r_name) {
  *r_name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  return true;
}

bool QdScreen::copyVendorName(QdStringRef *r_name) {
  // Goes through the virtual call, so a display that overrides only its display name gives that
  // name here too.
  return copyDisplayName(r_name);
}

bool QdScreen::copyPrinterNames(QdStringRef *r_names) {
  return copyDisplayName(r_names);
}

QdPrinter *QdScreen::createPrinter() {
  return new QdCupsPrinter(QdCupsFunctionsGet());
}

bool QdScreenParseColor(QdScreen *screen, QdStringRef text, QdColor *r_color) {
  return screen->parseColor(text, r_color, nullptr);
}

uint32_t QdScreenGetWidth() {
  return gScreen->getWidth();
}
uint32_t QdScreenGetHeight() {
  return gScreen->getHeight();
}
void QdScreenQueryMouse(int16_t *r_x, int16_t *r_y) {
  gScreen->queryMouse(r_x, r_y);
}
void QdScreenSetMouse(int16_t x, int16_t y) {
  gScreen->setMouse(x, y);
}

namespace {
QdPaintColorServices gNoPaintColors;
}  // namespace
QdPaintColorServices *gPaintColorServices = &gNoPaintColors;

void QdScreen::getPixelColorAt(QdStack *window, int32_t x, int32_t y, QdColor *r_color) {
  if (window != nullptr) {
    x += window->rect.x;
    y += window->rect.y;
  }
  // Left unset here because the call below writes black before anything can fail.
  QdColor color;
  getPixelColorAt(x, y, &color);
  if (r_color != nullptr)
    *r_color = color;
  else if ((gModifierState & kQdModifierCommand) != 0)
    gPaintColorServices->setBrushColor(color);
  else
    gPaintColorServices->setPenColor(color);
}

void QdScreen::getPixelColorAt(int32_t x, int32_t y, QdColor *r_color) {
  *r_color = black;
  // The rectangle holds 16-bit positions: an x of 32768 would wrap to -32768, which snapshot()
  // takes as no rectangle given.
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return;
  QdRectangle rect = {int16_t(x), int16_t(y), 1, 1};
  QdGImageRef image = snapshot(rect, 0, nullptr, nullptr);
  if (image == nullptr) return;
  // A pixel of 0xFF8000 gives red 65535, green 32896 and blue 0; a failed read leaves the black
  // set above.
  uint32_t pixel = 0;
  // The snapshot is opaque, so its words are plain colours; each 8-bit channel spreads over 16.
  if (QdGImageGetPixel(image, 0, 0, &pixel))
    *r_color = QdColor{uint16_t(((pixel >> 16) & 0xFF) * 257), uint16_t(((pixel >> 8) & 0xFF) * 257),
                       uint16_t((pixel & 0xFF) * 257)};
  QdGImageRelease(image);
}
