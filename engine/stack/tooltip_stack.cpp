// The tooltip stack's timers, its font, sizing and drawing, and the control services through
// which cards and controls reach it. The tip's text is laid out and drawn by the graphics
// library's platform text in the tip's own face.
#include "engine/stack/tooltip_stack.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/script/script.h"
#include "engine/stack/card.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/object_drawing.h"
#include "engine/stack/stack_events.h"
#include "graphics/graphics.h"
#include "platform/linux-ui/linux_ui.h"

QdTooltipStack *gTooltipStack = nullptr;

namespace {

constexpr int16_t kPointerBox = 16;
// The text starts this far in, and each line is this much taller than its ascent and descent.
constexpr int32_t kTextInset = 4;
constexpr int32_t kLineGap = 3;
constexpr uint32_t kPropertyBackColor = kQdPropertyIdBackgroundcolor;
// The engine's tooltip colour, 255,255,207.
constexpr QdColor kTooltipBack{0xFFFF, 0xFFFF, 0xCFCF};
constexpr QdColor kBlack{0, 0, 0};
constexpr uint16_t kRegularWeight = 400;

// The text's lines, split at line feeds: (start, length) in UTF-16 units of the text. An empty
// text, and a text that ends in a line feed, end with an empty line.
struct Line {
  uint32_t start, length;
};

std::vector<Line> SplitLines(const std::u16string &units) {
  std::vector<Line> lines;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= units.size(); ++i) {
    if (i == units.size() || units[i] == u'\n') {
      lines.push_back({start, i - start});
      start = i + 1;
    }
  }
  return lines;
}

std::u16string UnitsOf(QdStringRef text) {
  std::u16string units(QdStringGetLength(text), u'\0');
  if (!units.empty()) QdStringGetChars(text, QdRangeMake(0, uint32_t(units.size())), units.data());
  return units;
}

// The graphics library's font for the tip's face.
struct GraphicsFont {
  explicit GraphicsFont(const QdTooltipFont &font)
      : descriptor{font.family.c_str(), kRegularWeight, false, false, float(font.size)},
        font{&descriptor, font.size, 0, float(font.ascent), float(font.descent), 0, false} {}
  QdGFontDescriptor descriptor;
  QdGFont font;
};

// Cards and controls reach the tooltip stack through these while it exists, and read the
// loaded theme's look family.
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
  uint16_t getThemeFamily() override { return gTheme != nullptr ? gTheme->getThemeFamily() : 0; }
};

TooltipControlServices gTooltipControlServices;

bool HasText(QdStringRef text) {
  return text != nullptr && !QdStringIsEmpty(text);
}

}  // namespace

QdTooltipStack::QdTooltipStack() : text_(QdAutoRef<QdStringRef>::Retained(kQdEmptyString)) {
  setNameFromCString("Tool Tip");
  // Scripts never hear the tooltip window.
  setReceivesMessages(false);
}

void QdTooltipStack::cancelTimers() {
  gScreenServices->cancelPendingMessage(this, nullptr, nullptr);
}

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
  hasFont_ = false;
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

const QdTooltipFont &QdTooltipStack::getFont() {
  if (hasFont_) return font_;
  QdTooltipFont font;
  QdNameRef name = nullptr;
  uint16_t size = 0, style = 0;
  if (gThemeServices->getControlFont(getThemeControlType(), 0, 0, &name, &size, &style)) {
    char *family = nullptr;
    if (QdStringConvertToUTF8String(QdNameGetString(name), &family)) {
      font.family = family;
      QdMemoryDeallocate(family);
    }
    QdValueRelease(name);
  }
  if (font.family.empty() || size == 0) {
    font.family = gStackEventServices->getTooltipTextFont();
    size = gStackEventServices->getTooltipTextSize();
  }
  font.size = size != 0 ? size : 12;
  float ascent = 0, descent = 0;
  const GraphicsFont face(font);
  if (!QdGTextGetFontExtents(face.font, &ascent, &descent) || ascent + descent <= 0) {
    // No face to ask: three quarters of the size above the baseline, a quarter below.
    ascent = font.size * 0.75f;
    descent = font.size * 0.25f;
  }
  font.ascent = int32_t(ceilf(ascent));
  font.descent = int32_t(ceilf(descent));
  font_ = std::move(font);
  hasFont_ = true;
  return font_;
}

void QdTooltipStack::measureTip(uint16_t *r_width, uint16_t *r_height) {
  const GraphicsFont face(getFont());
  const std::u16string units = UnitsOf(text_.get());
  const std::vector<Line> lines = SplitLines(units);
  float widest = 0;
  for (const Line &line : lines) {
    if (line.length == 0) continue;
    widest = std::max(
        widest, QdGContextMeasurePlatformText(nullptr, units.data() + line.start, line.length * 2,
                                              face.font, QdGAffineTransformMakeIdentity()));
  }
  const int32_t line_height = font_.ascent + font_.descent + kLineGap;
  *r_width = uint16_t(std::clamp<int32_t>(int32_t(ceilf(widest)) + 2 * kTextInset, 0, 65535));
  // The theme's tooltip border and padding come on top of the lines.
  const int32_t margin = gTheme != nullptr ? gTheme->getMetric(kQdThemeMetricTooltipMargin) : 0;
  *r_height = uint16_t(
      std::clamp<int64_t>(int64_t(margin) + int64_t(lines.size()) * line_height, 0, 65535));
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
  QdColor back = kTooltipBack;
  gThemeServices->getControlColor(getThemeControlType(), 0, 0, kPropertyBackColor, &back);
  setColorSlot(kQdColorSlotBack, back, nullptr);
  // The face is chosen anew for each opening, so a changed desktop font shows at the next tip.
  hasFont_ = false;
  uint16_t width = 0, height = 0;
  measureTip(&width, &height);
  // Opening in the tooltip mode places the window under the pointer's box (above it when the
  // screen ends first) and keeps it on the screen.
  rect = QdRectangle{at.x, at.y, width, height};
  openWindow(at, kQdStackModeTooltip, nullptr, 0, 0);
  shown_ = true;
  if (gTheme != nullptr && window != 0) gTheme->applyWindowRegion(window, rect);
}

void QdTooltipStack::render(QdDrawContext *context, const QdRectangle &) {
  if (openCount == 0) return;
  const QdRectangle area = {0, 0, rect.width, rect.height};
  QdObjectSetDrawColor(this, context, kQdColorSlotBack, false);
  context->fillRect(area, false);
  QdDrawContextThemeSink sink(context);
  const bool themed = gTheme != nullptr && gTheme->drawTooltipBackground(&sink, area);
  if (!themed || !gTheme->setTooltipTextColor(&sink)) context->setForeground(kBlack);
  drawLines(context);
  if (!themed) QdObjectDrawPlainBorder(this, context, area, 1);
}

void QdTooltipStack::drawLines(QdDrawContext *context) {
  const GraphicsFont face(getFont());
  const std::u16string units = UnitsOf(text_.get());
  const bool right_to_left = !QdStringResolvesLeftToRight(text_.get());
  QdGContextRef gcontext = nullptr;
  if (!context->lockGContext(gcontext)) return;
  const int32_t line_height = font_.ascent + font_.descent;
  int32_t k = 1;
  for (const Line &line : SplitLines(units)) {
    const float baseline = float(k * line_height + kLineGap * (k - 1));
    ++k;
    if (line.length == 0) continue;
    QdGContextDrawPlatformText(gcontext, units.data() + line.start, line.length * 2,
                               QdGPoint{float(kTextInset), baseline}, face.font, right_to_left);
  }
  context->unlockGContext(gcontext);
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
