// The controls library's start-up.
#include "engine/controls/controls_library.h"

#include "engine/controls/player.h"
#include "engine/controls/player_list.h"

void QdControlsLibraryInitialize() {
  QdPlayerRegisterRecordClass();
  QdPlayerListInstallReports();
}
