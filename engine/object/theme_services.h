// What the object model asks of the native theme and of the display's appearance settings:
// the theme's control colours and fonts, the look and feel, and the hilite, accent and focus
// colours that objects fall back on when nothing up their owner chain sets a colour.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"
#include "graphics/graphics.h"

// The selected-state bit of a theme state.
enum : uint32_t { kQdThemeStateSelected = 0x100 };

class QdThemeServices {
 public:
  virtual ~QdThemeServices() = default;
  // Headless, there is no native theme: it supplies no colour and no font, and the settings
  // are the engine's start-up values until the display library installs its own services.
  virtual bool getControlColor(uint32_t type, uint32_t part, uint32_t state, uint32_t property,
                               QdColor *r_color) {
    return false;
  }
  // The name is a new reference.
  virtual bool getControlFont(uint32_t type, uint32_t part, uint32_t state, QdNameRef *r_name,
                              uint16_t *r_size, uint16_t *r_style) {
    return false;
  }
  virtual uint32_t getLookAndFeel() { return 2; }
  virtual QdColor getHiliteColor() { return {0, 0, 0x8080}; }
  virtual QdColor getAccentColor() { return {0, 0, 0x8080}; }
  virtual bool getSystemFocusColor(QdColor *r_color) { return false; }
};

// Never null: the headless default until a library installs its own.
extern QdThemeServices *gThemeServices;
void QdThemeServicesReset();
