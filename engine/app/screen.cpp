// The base display services: the answers of an engine without a display.
#include "engine/app/screen.h"

#include "engine/app/notify.h"
#include "engine/print/print.h"

QdScreen *gScreen = nullptr;

QdScreen::QdScreen() {
  QdNotifyInitialize();
}

QdScreen::~QdScreen() {
  QdNotifyFinalize();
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
