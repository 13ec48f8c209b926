// The two popups of the player's controller bar: the volume slider ("Player Volume") that opens
// above the bar's volume button and the rate slider ("Player Rate") over its step buttons. Each
// is one engine stack, made on first use, shared by every player and opened as a popup window
// for the player it serves; it takes the pointer and the keys while it is up.
#pragma once

#include <stdint.h>

#include "engine/controls/player_drawing.h"
#include "engine/stack/stack.h"

class QdPlayer;

class QdPlayerPopupStack : public QdStack {
 public:
  // The tracking code while the knob is followed, and the one the popup starts with.
  QdPlayerPopupStack(const char *name, int32_t knobPart, int32_t tracking);

  uint32_t close() override;
  // Escape closes the popup.
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool mouseMove(int32_t x, int32_t y) override;
  void render(QdDrawContext *context, const QdRectangle &dirty) override;

  // The player the popup serves, while it still exists.
  QdPlayer *getPlayer() const;
  bool isUp() const { return openCount != 0; }
  // The popup's own rectangle in its window, at (0, 0).
  const QdRectangle &getPopupRect() const { return popupRect; }
  int32_t getTrackingPart() const { return trackingPart; }
  // The slider's well and knob in the popup.
  virtual QdRectangle getWell() const = 0;
  virtual QdRectangle getKnob() const = 0;
  // A press on the knob follows it; one elsewhere in the popup sets the slider's value for the
  // point.
  bool mouseDown(uint16_t button) override;

 protected:
  // Opens the popup window at the rectangle, given in the player's stack, for the player.
  void openFor(QdPlayer *owner, const QdRectangle &inStack);
  // What the slider does with a pointer position of the popup.
  virtual void track(int32_t x, int32_t y) = 0;
  virtual void draw(QdGContextRef gc) = 0;
  // A press outside the popup.
  virtual void pressOutside() {}
  // Redraws the player and the popup after a change.
  void redrawBoth();
  // The well, rounder than the bar's, its shadow cast up and left the distance, with its grey
  // line; and the knob, a round of 0.7 times its width, in the knob's gradient.
  void drawWell(QdGContextRef gc, float distance, const qd_player_drawing::Box &line);
  void drawKnob(QdGContextRef gc);

  QdObjectHandle player;
  QdRectangle popupRect = {0, 0, 0, 0};
  const int32_t knobPart;
  int32_t trackingPart;
  int32_t mouseX = 0, mouseY = 0;
};

class QdPlayerVolumeStack : public QdPlayerPopupStack {
 public:
  QdPlayerVolumeStack() : QdPlayerPopupStack("Player Volume", 4, 0) {}
  // The loudness follows the height of the pointer in the well.
  static void openFor(QdPlayer *player);
  bool mouseUp(uint16_t button, bool release) override;
  QdRectangle getWell() const override;
  QdRectangle getKnob() const override;

 protected:
  void track(int32_t x, int32_t y) override;
  void draw(QdGContextRef gc) override;
  void pressOutside() override { close(); }
};

class QdPlayerRateStack : public QdPlayerPopupStack {
 public:
  QdPlayerRateStack() : QdPlayerPopupStack("Player Rate", 7, -1) {}
  // The rate follows the pointer's x, from -3 at the well's left end through 0 at its centre to
  // 3 at its right end.
  static void openFor(QdPlayer *player);
  // Ends a change of the rate with "playRateChanged", except the release of the press that
  // opened the popup.
  bool mouseUp(uint16_t button, bool release) override;
  QdRectangle getWell() const override;
  QdRectangle getKnob() const override;

 protected:
  void track(int32_t x, int32_t y) override;
  void draw(QdGContextRef gc) override;
};

// The popups, once made; null before.
QdPlayerVolumeStack *QdPlayerVolumePopup();
QdPlayerRateStack *QdPlayerRatePopup();
// Closes either popup that serves the player.
void QdPlayerPopupsCloseFor(QdPlayer *player);
