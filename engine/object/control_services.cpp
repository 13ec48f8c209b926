// The headless control services.
#include "engine/object/control_services.h"

namespace {
QdControlServices gHeadlessControls;
}  // namespace

QdControlServices *gControlServices = &gHeadlessControls;

void QdControlServicesReset() {
  gControlServices = &gHeadlessControls;
}
