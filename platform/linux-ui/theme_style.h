// Theme styles: what the native theme needs of a look, namely sizes of parts, their content
// rectangles, the rendering of a part, the desktop's colours and fonts. The GTK style reads
// them from the desktop's GTK theme; the headless style answers with fixed sizes and a flat
// drawing and knows no desktop colours or fonts.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "graphics/graphics.h"
#include "platform/linux-ui/theme_widgets.h"

struct QdThemeSize {
  int32_t width = 0, height = 0;
};

// The desktop colours the default control colours are made of.
enum QdSystemColor : uint32_t {
  kQdSystemColorGrayText,
  kQdSystemColorHighlightText,
  kQdSystemColorButtonText,
  kQdSystemColorMenuText,
  kQdSystemColorWindowText,
  kQdSystemColorMenuHilight,
  kQdSystemColorHighlight,
  kQdSystemColorMenu,
  kQdSystemColorButtonFace,
  kQdSystemColorButtonHighlight,
  kQdSystemColorButtonShadow,
  kQdSystemColorTooltipText,
};

// The desktop fonts: of message boxes (most controls), of menus, of status lines (tooltips).
enum QdSystemFont : uint32_t { kQdSystemFontMessage, kQdSystemFontMenu, kQdSystemFontStatus };

class QdThemeStyle {
 public:
  virtual ~QdThemeStyle() = default;
  virtual bool open() = 0;
  virtual void close() {}
  // The size of a part: its true size (kind 7), drawing size (8) or least size (others).
  virtual bool getPartSize(const QdThemePart &part, uint32_t kind, QdThemeSize *r_size) = 0;
  // The part's rectangle inside its border and padding.
  virtual bool getContentRect(const QdThemePart &part, QdRectangle *r_rect) = 0;
  virtual bool renderPart(QdGContextRef ctx, const QdThemePart &part) = 0;
  virtual bool getSystemColor(QdSystemColor which, QdColor *r_color) { return false; }
  // The face and its size in pixels at 96 dots per inch.
  virtual bool getSystemFont(QdSystemFont which, std::string *r_face, int32_t *r_size) {
    return false;
  }
};

// The fixed style; its parts are bordered boxes in the screen's greys.
QdThemeStyle *QdHeadlessThemeStyleGet();
// The style of the desktop's GTK theme; GTK must be initialised with a display.
std::unique_ptr<QdThemeStyle> QdGtkThemeStyleCreate();
