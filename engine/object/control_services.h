// What the stacks and cards ask of the control classes that live above them (buttons,
// scrollbars, widgets and the tool-tip window): the tool tip following the pointer and
// forgetting a card that goes away, and the look family of the loaded native theme. The tool-tip window installs its own services; the players
// have theirs (player_services.h).
#pragma once

#include <cstdint>

#include "foundation/api/base.h"

class QdObject;

class QdControlServices {
 public:
  virtual ~QdControlServices() = default;
  // Headless there is no tool-tip window, so there is nothing to forget or show.
  virtual void tooltipForgetCard(QdObject *card) {}
  // The pointer rests at (x, y) over the card.
  virtual void tooltipPointerAt(int32_t x, int32_t y, QdObject *card) {}
  // The control under the pointer gives its text; empty hides the tip.
  virtual void tooltipSetText(QdStringRef text) {}
  // The pointer left every control: the tip and its text go.
  virtual void tooltipClear() {}
  // A key or a press closes the open tip.
  virtual void tooltipClose() {}
  // The look family of the loaded native theme; 0 when none is loaded.
  virtual uint16_t getThemeFamily() { return 0; }
};

// Never null: the headless default until a library installs its own.
extern QdControlServices *gControlServices;
void QdControlServicesReset();
