// The tooltip stack's timers and sizing, and the control services through which cards and
// controls reach it.
#include "engine/stack/tooltip_stack.h"

#include <algorithm>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/card.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/stack_events.h"

QdTooltipStack *gTooltipStack = nullptr;

namespace {

// The tip's font is not measured without a display: the text size stands for the line
// height, three quarters of it for the ascent.
constexpr int32_t kTooltipTextSize = 12;
constexpr int16_t kPointerBox = 16;
constexpr uint32_t kBackColorSlot = 1;
// The engine's tooltip colour, 255,255,207.
constexpr QdColor kTooltipBack{0xFFFF, 0xFFFF, 0xCFCF};

// Cards and controls reach the tooltip stack through these while it exists.
class TooltipControlServices : public QdControlServices {
 public:
  void tooltipForgetCard(QdObject *card) override {
    if (gTooltipStack != nullptr) gTooltipStack->forgetCard(card);
  }
  void tooltipPointerAt(int32_t x, int32_t y, QdObject *card) override {
    if (gTooltipStack != nullptr && card != nullptr && card->getChunkType() == kQdChunkTypeCard)
      gTooltipStack->openTip(x, y, static_cast<QdCard *>(card));
  }
  void tooltipSetText(QdStringRef text) override {
    if (gTooltipStack != nullptr) gTooltipStack->setTip(text);
  }
  void tooltipClear() override {
    if (gTooltipStack != nullptr) gTooltipStack->clearTip();
  }
  void tooltipClose() override {
    if (gTooltipStack != nullptr) gTooltipStack->closeTooltip();
  }
};

TooltipControlServices gTooltipControlServices;

bool HasText(QdStringRef text) { return text != nullptr && !QdStringIsEmpty(text); }

}  // namespace

QdTooltipStack::QdTooltipStack() : text_(QdAutoRef<QdStringRef>::Retained(kQdEmptyString)) {
  setNameFromCString("Tool Tip");
  // Scripts never hear the tooltip window.
  setReceivesMessages(false);
}

void QdTooltipStack::cancelTimers() { gScreenServices->cancelPendingMessage(this, nullptr, nullptr); }

void QdTooltipStack::openTip(int32_t x, int32_t y, QdCard *card) {
  cancelTimers();
  x_ = x;
  y_ = y;
  card_ = card;
  if (!HasText(text_.get())) return;
  if (isWindowOpen()) {
    gScreenServices->scheduleMessage(this, gNameInternal2,
                                     gStackEventServices->getTooltipDisplayTime());
  } else if (!shown_) {
    const uint32_t delay = gStackEventServices->getTooltipDelay();
    if (delay != 0) gScreenServices->scheduleMessage(this, gNameInternal, delay);
  }
}

void QdTooltipStack::setTip(QdStringRef text) {
  if (text == nullptr) text = kQdEmptyString;
  if (QdStringIsEqualTo(text_.get(), text, kQdStringOptionCompareExact)) return;
  if (!HasText(text)) {
    clearTip();
    return;
  }
  text_ = QdAutoRef<QdStringRef>::Retained(text);
  shown_ = false;
  if (isWindowOpen() && !getStateFlag(kQdStackStateClosing)) {
    reopenWithText();
    return;
  }
  const uint32_t delay = gStackEventServices->getTooltipDelay();
  if (delay != 0) gScreenServices->scheduleMessage(this, gNameInternal, delay);
}

void QdTooltipStack::reopenWithText() {
  close();
  showTip();
}

void QdTooltipStack::clearTip() {
  if (HasText(text_.get())) {
    shown_ = false;
    if (isWindowOpen() && !getStateFlag(kQdStackStateClosing)) close();
    cancelTimers();
  }
  text_ = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
}

void QdTooltipStack::closeTooltip() {
  cancelTimers();
  if (isWindowOpen()) close();
}

void QdTooltipStack::forgetCard(QdObject *card) {
  if (card_ == card) card_ = nullptr;
}

void QdTooltipStack::timer(QdNameRef message) {
  if (QdNameIsEqualToCaseless(message, gNameInternal))
    showTip();
  else if (isWindowOpen())
    close();
}

void QdTooltipStack::measureTip(uint16_t *r_width, uint16_t *r_height) const {
  QdStringRef text = text_.get();
  const uint32_t length = QdStringGetLength(text);
  float ascent = gTextDrawing->getAscent(font);
  float descent = gTextDrawing->getDescent(font);
  if (ascent + descent <= 0) {
    ascent = kTooltipTextSize * 3 / 4;
    descent = kTooltipTextSize / 4;
  }
  int32_t widest = 0, lines = 0;
  for (uint32_t start = 0; start <= length; ++lines) {
    uint32_t end = length;
    if (!QdStringFirstIndexOfChar(text, '\n', start, kQdStringOptionCompareExact, &end))
      end = length;
    widest = std::max(widest, gTextDrawing->measureTextSubstring(
                                  font, text, start, end - start,
                                  QdGAffineTransformMakeIdentity()));
    start = end + 1;
  }
  *r_width = uint16_t(widest + 8);
  *r_height = uint16_t(lines * (int32_t(ascent + descent) + 3));
}

void QdTooltipStack::showTip() {
  if (!HasText(text_.get()) || card_ == nullptr) return;
  if (!QdRectangleContainsPoint(card_->rect, x_, y_)) return;
  QdStack *owner = card_->getStackObject();
  if (owner == nullptr) return;
  if (owner->getMode() != kQdStackModePalette && !owner->getStateFlag(kQdStackStateKeyFocus))
    return;
  const QdRectangle at = owner->mapRectangleToScreen(
      QdRectangle{int16_t(x_), int16_t(y_), uint16_t(kPointerBox), uint16_t(kPointerBox)});
  parent = gDispatch;
  setColorSlot(kBackColorSlot, kTooltipBack, nullptr);
  uint16_t width = 0, height = 0;
  measureTip(&width, &height);
  rect = QdRectangle{at.x, int16_t(at.y + at.height), width, height};
  openWindow(rect, kQdStackModeTooltip, nullptr, 0, 0);
  shown_ = true;
}

void QdTooltipStackCreate() {
  if (gTooltipStack != nullptr || gDispatch == nullptr) return;
  gTooltipStack = new QdTooltipStack;
  gDispatch->addPanelStack(gTooltipStack);
  gControlServices = &gTooltipControlServices;
}

void QdTooltipStackDestroy() {
  if (gTooltipStack == nullptr) return;
  QdTooltipStack *tooltip = gTooltipStack;
  gTooltipStack = nullptr;
  tooltip->closeTooltip();
  if (gDispatch != nullptr) gDispatch->removePanelStack(tooltip);
  delete tooltip;
  if (gControlServices == &gTooltipControlServices) QdControlServicesReset();
}

bool QdTooltipStackTakeTimer(QdObject *object, QdNameRef message) {
  if (gTooltipStack == nullptr || object != gTooltipStack) return false;
  gTooltipStack->timer(message);
  return true;
}
