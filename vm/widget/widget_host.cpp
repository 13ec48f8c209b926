// The widget host's table of operations, as the engine's host installed it.
#include "vm/widget/widget_host.h"

namespace {
QdWidgetHostServices gHostServices;
bool gHostServicesSet = false;
}  // namespace

void QdWidgetSetHostServices(const QdWidgetHostServices *services) {
  gHostServicesSet = services != nullptr;
  gHostServices = services != nullptr ? *services : QdWidgetHostServices{};
}

const QdWidgetHostServices *QdWidgetGetHostServices(void) {
  return gHostServicesSet ? &gHostServices : nullptr;
}
