// The headless player services.
#include "engine/object/player_services.h"

namespace {
QdPlayerServices gHeadlessPlayers;
}  // namespace

QdPlayerServices *gPlayerServices = &gHeadlessPlayers;

void QdPlayerServicesReset() {
  gPlayerServices = &gHeadlessPlayers;
}
