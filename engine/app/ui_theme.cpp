// The engine's native theme and the object model's theme services over its style.
#include "engine/app/ui_theme.h"

#include <memory>
#include <typeinfo>

#include "engine/app/globals.h"
#include "engine/object/object.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

// Builds the engine's native theme over the current style and answers the objects' default colours
// and fonts from it. Installing first removes what was there, then takes the desktop's style if it
// opens and otherwise stays on the headless one, and last loads a theme over gThemeStyle. The
// globals gThemeStyle and gTheme only borrow what is owned here, so they are pointed elsewhere
// before their owners are reset.
std::unique_ptr<QdThemeStyle> gDesktopStyle;
// Declared after the style so that it is destroyed first at exit, as the theme may have been made
// over that style.
std::unique_ptr<QdTheme> gLoadedTheme;

// The object colour properties the defaults answer: fore, back, hilite, top and bottom.
enum : uint32_t {
  kPropertyForeColor = 239,
  kPropertyBackColor = 240,
  kPropertyHiliteColor = 241,
  kPropertyTopColor = 243,
  kPropertyBottomColor = 244,
};

// The desktop's colours and fonts as the objects' theme defaults.
class DesktopThemeServices : public QdThemeServices {
 public:
  bool getControlColor(uint32_t type, uint32_t part, uint32_t state, uint32_t property,
                       QdColor *r_color) override {
    uint32_t which = 0;
    switch (property) {
      case kPropertyForeColor:
        which = kQdControlColorText;
        break;
      case kPropertyBackColor:
        which = kQdControlColorBack;
        break;
      case kPropertyHiliteColor:
        // Hilite is the back colour asked for in the hilited state; the other state bits stay as
        // given.
        which = kQdControlColorBack;
        state |= kQdControlStateHilited;
        break;
      case kPropertyTopColor:
        which = kQdControlColorTop;
        break;
      case kPropertyBottomColor:
        which = kQdControlColorBottom;
        break;
      default:
        return false;
    }
    return QdThemeGetControlColor(type, part, state, which, r_color);
  }
  bool getControlFont(uint32_t type, uint32_t part, uint32_t state, QdNameRef *r_name,
                      uint16_t *r_size, uint16_t *r_style) override {
    std::string face;
    uint16_t size = 0;
    if (!QdThemeGetControlFont(type, part, int32_t(state), 0, &face, &size)) return false;
    QdStringRef text = nullptr;
    if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(face.data()),
                                 uint32_t(face.size()), kQdStringEncodingUTF8, false, &text))
      return false;
    // On success the name has taken over the string; on failure the string is still held here and
    // must be released.
    if (!QdNameCreateAndRelease(text, r_name)) {
      QdValueRelease(text);
      return false;
    }
    *r_size = size;
    *r_style = 0;
    return true;
  }
};

DesktopThemeServices gDesktopServices;

std::unique_ptr<QdTheme> CreateTheme() {
  auto theme = std::make_unique<QdNativeTheme>(gThemeStyle, &gProportionalThumbs);
  if (!theme->load()) return nullptr;
  return theme;
}

}  // namespace

void QdUiThemeInstall(bool desktop) {
  QdUiThemeRemove();
  const QdGtkModuleEntries *gtk = desktop ? QdGtkModuleGet() : nullptr;
  if (gtk != nullptr) {
    gDesktopStyle = gtk->themeStyleCreate();
    if (gDesktopStyle->open()) {
      gThemeStyle = gDesktopStyle.get();
      gThemeServices = &gDesktopServices;
    } else {
      gDesktopStyle.reset();
    }
  }
  QdUiThemeLoad();
}

void QdUiThemeRemove() {
  QdUiThemeDrop();
  gThemeStyle = QdHeadlessThemeStyleGet();
  gDesktopStyle.reset();
  // Services that someone else installed are left alone.
  if (gThemeServices == &gDesktopServices) QdThemeServicesReset();
}

bool QdUiThemeLoad() {
  // The new theme is loaded before the old one is dropped, so a failed load leaves the old theme
  // in use.
  std::unique_ptr<QdTheme> fresh = CreateTheme();
  if (fresh == nullptr) return false;
  QdUiThemeDrop();
  gLoadedTheme = std::move(fresh);
  gTheme = gLoadedTheme.get();
  gLookAndFeel = gTheme->getThemeFamily();
  return true;
}

void QdUiThemeDrop() {
  gTheme = nullptr;
  if (gLoadedTheme != nullptr) gLoadedTheme->unload();
  gLoadedTheme.reset();
}
