// The native theme: the theme interface controls ask to draw, size and hit-test their parts
// (whose base answers "no", so controls draw themselves), the native theme over a theme style
// (GTK with a display, a fixed headless style without one), and the default control fonts
// and colours taken from that style.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "graphics/graphics.h"
#include "platform/linux-ui/theme_layout.h"
#include "platform/linux-ui/theme_style.h"
#include "platform/linux-ui/theme_widgets.h"

// Rectangle kinds of drawn parts: a widget's own parts, and the menus'.
enum : uint32_t { kQdThemeDrawWidget = 9, kQdThemeDrawMenu = 10 };

// Where a theme's parts go: a drawing context, which renders them or records them.
class QdThemePartSink {
 public:
  virtual ~QdThemePartSink() = default;
  virtual void drawThemePart(uint32_t kind, const QdThemePart &part) = 0;
  virtual void setThemeForeground(const QdColor &color) {}
};

// What a menu item's button tells the theme.
struct QdThemeMenuButton {
  QdRectangle rect = {};
  // 3 check box, 4 radio button, 5 menu.
  uint8_t style = 0;
  bool disabled = false;
  // 10 for a cascade.
  uint8_t menu_mode = 0;
  bool hilited = false;
  // Pressed in a menu bar, highlighted in a popup menu.
  bool armed = false;
  bool mouse_over = false;
  // 1 an item, 2 a separator.
  uint8_t item_kind = 1;
};

enum : uint8_t { kQdMenuButtonCheckBox = 3, kQdMenuButtonRadio = 4, kQdMenuButtonMenu = 5 };
enum : uint8_t { kQdMenuModeCascade = 10, kQdMenuItemKindItem = 1 };

// The look-and-feel families.
enum : uint16_t {
  kQdLookAppearanceManager = 1,
  kQdLookMotif = 2,
  kQdLookMacintosh = 4,
  kQdLookWindows95 = 5,
};

// Metric indices of the themes beside the tab and arrow ones: the height a tooltip's border and
// padding add to its lines.
enum : uint32_t { kQdThemeMetricTooltipMargin = 18 };

class QdTheme {
 public:
  virtual ~QdTheme() = default;
  virtual bool load() { return false; }
  virtual void unload() {}
  virtual uint16_t getThemeId() { return 0; }
  virtual uint16_t getThemeFamily() { return 0; }
  virtual int32_t getMetric(uint32_t index) { return 0; }
  virtual bool isWidgetSupported(uint32_t type, const QdWidgetInfo *info, const QdRectangle &rect) {
    return false;
  }
  // A part's rectangle by kind (true, draw or least size, content, layout); false for none.
  virtual bool getWidgetRect(const QdWidgetInfo &info, uint32_t kind, const QdRectangle &rect,
                             QdRectangle *r_rect) {
    return false;
  }
  virtual bool drawWidget(QdThemePartSink *sink, const QdWidgetInfo &info,
                          const QdRectangle &rect) {
    return false;
  }
  virtual uint32_t hitTestWidget(const QdWidgetInfo &info, int32_t x, int32_t y,
                                 const QdRectangle &rect) {
    return 0;
  }
  virtual bool getThemePropBool(uint32_t property) { return false; }
  // A colour as "r,g,b"; untouched for indices the theme does not know.
  virtual void getObjectThemeColor(const QdWidgetInfo &info, uint32_t index, std::string *r_color) {
    r_color->clear();
  }
  virtual uint32_t getWidgetInfoSize() { return 0; }
  // Shapes a tooltip window; false when the theme has no say over it.
  virtual bool applyWindowRegion(uint32_t window, const QdRectangle &rect) { return false; }
  virtual bool drawTooltipBackground(QdThemePartSink *sink, const QdRectangle &rect) {
    return false;
  }
  virtual bool setTooltipTextColor(QdThemePartSink *sink) { return false; }
  virtual uint32_t getThemeLevel() { return 0; }
  virtual bool drawPopupMenuBackground(QdThemePartSink *sink, const QdRectangle &clip,
                                       const QdRectangle &rect, bool with_gutter) {
    return false;
  }
  virtual bool drawMenuBarBackground(QdThemePartSink *sink, const QdRectangle &clip,
                                     const QdRectangle &rect, bool active) {
    return false;
  }
  virtual bool drawMenuBarItem(QdThemePartSink *sink, const QdRectangle &clip,
                               const QdThemeMenuButton &button) {
    return false;
  }
  virtual bool drawPopupMenuItem(QdThemePartSink *sink, const QdRectangle &clip,
                                 const QdThemeMenuButton &button) {
    return false;
  }
  // The raised band at the top (up) or the bottom of a menu cut to the screen, with its
  // arrow; false leaves it to the menu.
  virtual bool drawMenuScrollBand(QdThemePartSink *sink, const QdRectangle &band, bool up) {
    return false;
  }
  // Asked by metal-decorated cards and groups before they draw their own background.
  virtual bool drawBackgroundHook(QdThemePartSink *sink, const void *object,
                                  const QdRectangle &rect) {
    return false;
  }
  // Renders one part into a context (the graphics context's side of drawing a part).
  virtual bool renderPart(QdGContextRef ctx, const QdThemePart &part) { return false; }
};

// The native theme over a theme style.
class QdNativeTheme : public QdTheme {
 public:
  // The flag is read at each layout; null reads as true.
  QdNativeTheme(QdThemeStyle *style, const bool *proportional_thumbs);
  bool load() override;
  void unload() override;
  uint16_t getThemeId() override { return 6; }
  uint16_t getThemeFamily() override { return kQdLookWindows95; }
  int32_t getMetric(uint32_t index) override;
  bool isWidgetSupported(uint32_t type, const QdWidgetInfo *info, const QdRectangle &rect) override;
  bool getWidgetRect(const QdWidgetInfo &info, uint32_t kind, const QdRectangle &rect,
                     QdRectangle *r_rect) override;
  bool drawWidget(QdThemePartSink *sink, const QdWidgetInfo &info,
                  const QdRectangle &rect) override;
  uint32_t hitTestWidget(const QdWidgetInfo &info, int32_t x, int32_t y,
                         const QdRectangle &rect) override;
  bool getThemePropBool(uint32_t property) override { return property == 0; }
  void getObjectThemeColor(const QdWidgetInfo &info, uint32_t index, std::string *r_color) override;
  uint32_t getWidgetInfoSize() override { return 48; }
  bool applyWindowRegion(uint32_t window, const QdRectangle &rect) override { return true; }
  bool drawTooltipBackground(QdThemePartSink *sink, const QdRectangle &rect) override;
  bool setTooltipTextColor(QdThemePartSink *sink) override;
  uint32_t getThemeLevel() override { return 3; }
  bool drawPopupMenuBackground(QdThemePartSink *sink, const QdRectangle &clip,
                               const QdRectangle &rect, bool with_gutter) override;
  bool drawMenuBarBackground(QdThemePartSink *sink, const QdRectangle &clip,
                             const QdRectangle &rect, bool active) override;
  bool drawMenuBarItem(QdThemePartSink *sink, const QdRectangle &clip,
                       const QdThemeMenuButton &button) override;
  bool drawPopupMenuItem(QdThemePartSink *sink, const QdRectangle &clip,
                         const QdThemeMenuButton &button) override;
  bool renderPart(QdGContextRef ctx, const QdThemePart &part) override;

  // The scrollbar, spinner or slider layout of a widget; false for other types.
  bool layoutWidget(const QdWidgetInfo &info, const QdRectangle &rect, QdWidgetLayout *r_layout);

 private:
  bool partOf(const QdWidgetInfo &info, const QdRectangle &rect, QdThemePart *r_part);
  int32_t tooltipMargin();
  // The true size of a widget type's part, {0, 0} when the style has none.
  QdThemeSize trueSize(uint32_t type);
  void drawPart(QdThemePartSink *sink, uint32_t type, uint32_t state, uint32_t attributes,
                uint32_t part, const QdRectangle &rect);
  void drawBar(QdThemePartSink *sink, const QdWidgetInfo &info, const QdRectangle &rect);
  void drawProgress(QdThemePartSink *sink, const QdWidgetInfo &info, const QdRectangle &rect);
  void drawSlider(QdThemePartSink *sink, const QdWidgetInfo &info, const QdRectangle &rect);
  void drawMenuPart(QdThemePartSink *sink, uint32_t part, uint32_t state, const QdRectangle &clip,
                    const QdRectangle &rect);

  QdThemeStyle *style_;
  const bool *proportional_thumbs_;
  bool loaded_ = false;
  bool menu_open_ = false;
  // MenuText, MenuHilight, Menu and ButtonShadow as "r,g,b", empty when the style has none.
  std::string menu_colors_[4];
};

// The theme controls ask, null when the look is not native; and the look and feel.
extern QdTheme *gTheme;
// The platform's style, for the default fonts and colours; never null.
extern QdThemeStyle *gThemeStyle;

// The control types the default fonts and colours are asked for.
enum : uint32_t {
  kQdControlTypeButton = 1,
  kQdControlTypeInputField = 7,
  kQdControlTypeList = 8,
  kQdControlTypeMenu = 9,
  kQdControlTypeMenuItem = 10,
  kQdControlTypeOptionMenu = 11,
  kQdControlTypePulldownMenu = 12,
  kQdControlTypeComboBox = 13,
  kQdControlTypePopupMenu = 14,
  kQdControlTypeScrollbar = 17,
  kQdControlTypeTooltip = 20,
};

// Colour properties of the defaults.
enum : uint32_t {
  kQdControlColorText = 1,
  kQdControlColorBack = 3,
  kQdControlColorTop = 8,
  kQdControlColorBottom = 9,
  kQdControlColorTopAlternate = 10,
  kQdControlColorBottomAlternate = 11,
};
enum : uint32_t { kQdControlStateHilited = 0x100 };

// The control type's default font; false for a property other than 0.
bool QdThemeGetControlFont(uint32_t type, uint32_t part, int32_t state, uint32_t property,
                           std::string *r_face, uint16_t *r_size);
// Property 2 is the font size; others give false.
bool QdThemeGetControlInteger(uint32_t type, uint32_t part, int32_t state, uint32_t property,
                              int32_t *r_value);
// The default colour; false for other properties or when the style has no colours.
bool QdThemeGetControlColor(uint32_t type, uint32_t part, uint32_t state, uint32_t property,
                            QdColor *r_color);
