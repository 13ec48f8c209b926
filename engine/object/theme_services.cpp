// The headless theme: no theme colours or fonts, the engine's start-up appearance settings.
#include "engine/object/theme_services.h"

namespace {
QdThemeServices gHeadlessTheme;
}  // namespace

QdThemeServices *gThemeServices = &gHeadlessTheme;

void QdThemeServicesReset() {
  gThemeServices = &gHeadlessTheme;
}
