// The controller bar's volume and rate popups: stacks of one card each that the dispatcher keeps
// as panel stacks and routes the pointer and keys to while they are up, with their sliders'
// geometry, what presses and drags on them change in the player, and their drawing.
#include "engine/controls/player_popups.h"

#include <math.h>

#include <algorithm>
#include <new>

#include "engine/app/app.h"
#include "engine/controls/player.h"
#include "engine/controls/player_drawing.h"
#include "engine/render/render.h"

using namespace qd_player_drawing;

namespace {

constexpr uint32_t kEscapeKey = 0xFF1B;

// Made on first use and kept for the engine's life; the dispatcher holds them as panels.
QdPlayerVolumeStack *gVolumePopup = nullptr;
QdPlayerRateStack *gRatePopup = nullptr;

// Taking the pointer by reference lets the first call fill the global itself. When allocation
// fails the global stays null, so the caller gets null and a later call tries again.
template <typename Popup>
Popup *Made(Popup *&popup) {
  if (popup == nullptr) {
    popup = new (std::nothrow) Popup;
    if (popup != nullptr && gDispatch != nullptr) {
      popup->parent = QdObjectHandle(gDispatch);
      gDispatch->addPanelStack(popup);
    }
  }
  return popup;
}

}  // namespace

// The card is a clone of the template card when there is one and a plain card otherwise. If
// neither can be had the stack is left without a card. Neither stack nor card receives messages,
// so the popup stays out of the scripts' message path.
QdPlayerPopupStack::QdPlayerPopupStack(const char *name, int32_t knob, int32_t tracking)
    : knobPart(knob), trackingPart(tracking) {
  setNameFromCString(name);
  setReceivesMessages(false);
  QdCard *card = gTemplateCard != nullptr ? gTemplateCard->clone(false, false, this) : nullptr;
  if (card == nullptr) card = new (std::nothrow) QdCard;
  if (card == nullptr) return;
  card->id = allocateObjectId();
  card->setReceivesMessages(false);
  appendCard(card);
  currentCard = card;
}

// The handle gives null once the player is gone, and the chunk type is checked before the cast, so
// callers need to test for null alone.
QdPlayer *QdPlayerPopupStack::getPlayer() const {
  QdObject *object = player.get();
  return object != nullptr && object->getChunkType() == kQdChunkTypePlayer
             ? static_cast<QdPlayer *>(object)
             : nullptr;
}

void QdPlayerPopupStack::openFor(QdPlayer *owner, const QdRectangle &inStack) {
  // An earlier showing must end before the handle is overwritten, because close() finds the player
  // whose volume-open bit it clears through that handle.
  if (isUp()) close();
  QdStack *stack = QdObjectFindStack(owner);
  const QdRectangle at = stack != nullptr ? stack->mapRectangleToScreen(inStack) : inStack;
  player = QdObjectHandle(owner);
  // The popup works in two spaces: popupRect starts at (0, 0) and is what hits and drawing use,
  // while rect holds the screen position of the window.
  popupRect = {0, 0, inStack.width, inStack.height};
  rect = at;
  if (gDispatch != nullptr) gDispatch->menuObject = QdObjectHandle(this);
  openWindow(at, kQdStackModePopup, nullptr, 0, 0);
}

// Works on a popup that is already down too: the window step is skipped and 0 returned, but the
// menu object and the player's state are still cleaned up.
uint32_t QdPlayerPopupStack::close() {
  const uint32_t closed = isUp() ? QdStack::close() : 0;
  if (gDispatch != nullptr && gDispatch->menuObject.refersTo(this)) gDispatch->menuObject.reset();
  if (QdPlayer *served = getPlayer()) {
    // The bit belongs to the volume popup, so closing the rate popup for the same player must
    // leave it alone.
    if ((served->controllerState & kQdControllerVolumeOpen) != 0 && this == gVolumePopup) {
      served->controllerState &= uint8_t(~kQdControllerVolumeOpen);
      served->layerRedrawAll();
    }
  }
  return closed;
}

bool QdPlayerPopupStack::keyDown(QdStringRef, uint32_t key) {
  if (key != kEscapeKey) return false;
  close();
  return true;
}

bool QdPlayerPopupStack::mouseMove(int32_t x, int32_t y) {
  // The position is kept because mouseDown gets the button but no coordinates.
  mouseX = x;
  mouseY = y;
  track(x, y);
  return true;
}

bool QdPlayerPopupStack::mouseDown(uint16_t) {
  // A press on the knob starts following without calling track, so the value doesn't jump before
  // the pointer moves.
  if (Contains(getKnob(), mouseX, mouseY)) {
    trackingPart = knobPart;
    return true;
  }
  if (!Contains(popupRect, mouseX, mouseY)) {
    pressOutside();
    return true;
  }
  // track returns at once unless the knob is being followed, so the knob's code is set for this
  // one call. Putting the old code back keeps later moves from dragging the slider.
  const int32_t tracking = trackingPart;
  trackingPart = knobPart;
  track(mouseX, mouseY);
  trackingPart = tracking;
  return true;
}

void QdPlayerPopupStack::drawWell(QdGContextRef gc, float distance, const Box &line) {
  const QdRectangle well = getWell();
  DrawWell(gc, Well{{float(well.x), float(well.y), float(well.width), float(well.height)},
                    30,
                    0x38000000,
                    4.101523742186674f,
                    distance,
                    line,
                    10});
}

void QdPlayerPopupStack::drawKnob(QdGContextRef gc) {
  const QdRectangle knob = getKnob();
  // A knob 13 wide gives a radius of 9.1, so 4.55 is passed for each extent of the round.
  const float radius = 0.7f * knob.width;
  FillKnob(gc, QdGPoint{knob.x + knob.width / 2.0f, knob.y + knob.height / 2.0f},
           QdGSize{radius / 2, radius / 2},
           Box{float(knob.x), float(knob.y), float(knob.width), float(knob.height)});
}

void QdPlayerPopupStack::redrawBoth() {
  if (QdPlayer *served = getPlayer()) served->layerRedrawAll();
  if (isUp()) redrawAll();
}

// The dirty rectangle is ignored and the whole popup painted. A popup whose player has gone draws
// nothing.
void QdPlayerPopupStack::render(QdDrawContext *context, const QdRectangle &) {
  if (!isUp() || getPlayer() == nullptr) return;
  QdGContextRef gc = nullptr;
  if (!context->lockGContext(gc)) return;
  QdGContextSetShouldAntialias(gc, true);
  draw(gc);
  context->unlockGContext(gc);
}

// The volume popup.

void QdPlayerVolumeStack::openFor(QdPlayer *player) {
  QdPlayerVolumeStack *popup = Made(gVolumePopup);
  if (popup == nullptr) return;
  const QdRectangle p = player->getContentRectangle();
  popup->trackingPart = 0;
  // The popup is 80 high and starts 107 above the content's bottom, so it ends 27 above it: with
  // content from 0 to 200 it spans 93 to 173. The qualified call is needed because this class's
  // own openFor hides the base's.
  popup->QdPlayerPopupStack::openFor(player, Make(p.x, p.y + p.height - 107, 26, 80));
}

// One margin serves all sides. For the 26 by 80 popup it is (26 - 5) / 2 = 10, which puts a 5 by
// 60 well at (10, 10).
QdRectangle QdPlayerVolumeStack::getWell() const {
  const QdRectangle &r = popupRect;
  const int32_t a = (int32_t(r.width) - 5) / 2;
  return Make(r.x + a, r.y + a, 5, int32_t(r.height) - 2 * a);
}

// The knob travels the well's height less its own side. With a well from 10 to 70 and a side of
// 13, loudness 0 gives y 57, 50 gives 34 and 100 gives 10.
QdRectangle QdPlayerVolumeStack::getKnob() const {
  const QdRectangle &r = popupRect;
  const QdRectangle well = getWell();
  QdPlayer *served = getPlayer();
  const int32_t loudness = served != nullptr ? served->playLoudness : 0;
  const int32_t side = r.width / 2;
  return Make(r.x + r.width / 4,
              Bottom(well) - loudness * (int32_t(well.height) - side) / 100 - side, side, side);
}

void QdPlayerVolumeStack::track(int32_t, int32_t y) {
  if (trackingPart != knobPart) return;
  QdPlayer *served = getPlayer();
  const QdRectangle well = getWell();
  if (served == nullptr || well.height == 0) return;
  // Measured up from the well's bottom: in a well from 10 to 70, y 40 gives 50 and y 5 gives 108,
  // clamped to 100. The clamp must come before the cast, since a negative number would wrap in 16
  // bits.
  const int32_t loudness = (Bottom(well) - y) * 100 / int32_t(well.height);
  served->setPlayLoudness(uint16_t(std::clamp(loudness, 0, 100)));
  served->syncPlayLoudness();
  redrawBoth();
}

// Ends the following but leaves the popup up; Escape or a press outside closes it.
bool QdPlayerVolumeStack::mouseUp(uint16_t, bool) {
  trackingPart = 0;
  return true;
}

void QdPlayerVolumeStack::draw(QdGContextRef gc) {
  QdPlayer *served = getPlayer();
  const uint32_t pressed = OwnColor(served, 2, kPressedDefault);
  SetFill(gc, kBarColor);
  FillRect(gc, popupRect);
  const QdRectangle well = getWell(), knob = getKnob();
  drawWell(gc, 1, {well.x + 3.0f, well.y + 1.0f, 2, well.height - 2.0f});
  // The fill runs from 2 below the knob's top to 2 above the well's bottom. At loudness 50 that is
  // y 36 with height 32. The knob is drawn last so that it covers the fill's upper end.
  const QdRectangle fill = Make(well.x, knob.y + 2, well.width, Bottom(well) - knob.y - 4);
  SetFill(gc, pressed);
  FillRounded(gc, fill.x + 1.0f, fill.y, fill.width - 2.0f, fill.height, 30);
  drawKnob(gc);
}

// The rate popup.

void QdPlayerRateStack::openFor(QdPlayer *player) {
  QdPlayerRateStack *popup = Made(gRatePopup);
  if (popup == nullptr) return;
  const QdRectangle c = player->getControllerRectangle();
  // The release of the press that opens the popup is no change of the rate.
  popup->trackingPart = -1;
  popup->QdPlayerPopupStack::openFor(player, Make(c.x + c.width - 52, c.y, 52, 26));
}

// For the 52 by 26 popup this is a 42 by 6 well at (5, 10).
QdRectangle QdPlayerRateStack::getWell() const {
  const QdRectangle &r = popupRect;
  return Make(r.x + 5, r.y + 10, int32_t(r.width) - 10, int32_t(r.height) - 20);
}

QdRectangle QdPlayerRateStack::getKnob() const {
  const QdRectangle &r = popupRect;
  const QdRectangle well = getWell();
  QdPlayer *served = getPlayer();
  // The clamp affects the knob alone: a script may have set a rate beyond 3, which then shows at
  // the end of the slider.
  const double rate = std::clamp(served != nullptr ? served->playRate : 0.0, -3.0, 3.0);
  // In the 52 by 26 popup this is 20 + 18 * rate / 3, so rate 0 puts the knob at 20, rate 1 at 26
  // and rate 3 at 38.
  const int32_t x =
      int32_t(well.x + well.width / 2 - r.height / 4 + (well.width / 2 - r.height / 8) * rate / 3);
  return Make(x, r.height / 4, r.height / 2, r.height / 2);
}

void QdPlayerRateStack::track(int32_t x, int32_t) {
  if (trackingPart != knobPart) return;
  QdPlayer *served = getPlayer();
  const QdRectangle &r = popupRect;
  const int32_t span = r.width / 2 - 5;
  if (served == nullptr || span <= 0) return;
  // With a width of 52 the centre is at 26 and the span 21, so x 33 gives 7 * 3 / 21 = 1 and x 47
  // gives 3.
  const double rate = double(x - (r.width - 10) / 2 - (r.x + 5)) * 3 / span;
  served->playRate = std::clamp(rate, -3.0, 3.0);
  // Applying the rate may end with the player gone, so a handle is taken first and the redraw
  // depends on it.
  QdObjectHandle held(served);
  served->applyPlayRate();
  if (held.isValid()) redrawBoth();
}

bool QdPlayerRateStack::mouseUp(uint16_t, bool) {
  const bool changed = trackingPart != -1;
  // Reset before the message goes out, so a handler that looks at the popup or opens it again
  // finds the press finished.
  trackingPart = 0;
  if (changed)
    if (QdPlayer *served = getPlayer()) served->deliver(gNamePlayRateChanged);
  return true;
}

void QdPlayerRateStack::draw(QdGContextRef gc) {
  QdPlayer *served = getPlayer();
  const QdRectangle &r = popupRect;
  SetFill(gc, OwnColor(served, 2, kPressedDefault));
  FillRect(gc, r);
  // The shadow distance grows with the well: 42 / 5 = 8.4 here, and at least 1 for a tiny one.
  drawWell(gc, std::max(1.0f, getWell().width / 5.0f),
           {r.x + 6.0f, r.y + r.height - 12.0f, r.width - 12.0f, 2});
  drawKnob(gc);
}

QdPlayerVolumeStack *QdPlayerVolumePopup() {
  return gVolumePopup;
}

QdPlayerRateStack *QdPlayerRatePopup() {
  return gRatePopup;
}

void QdPlayerPopupsCloseFor(QdPlayer *player) {
  // The casts give both pointers the one type the list needs. A popup that was never made is null
  // and is passed over.
  for (QdPlayerPopupStack *popup : {static_cast<QdPlayerPopupStack *>(gVolumePopup),
                                    static_cast<QdPlayerPopupStack *>(gRatePopup)})
    if (popup != nullptr && popup->isUp() && popup->getPlayer() == player) popup->close();
}
