// The controls library's start-up.
#include "engine/controls/controls_library.h"

#include "engine/controls/audio_clip.h"
#include "engine/controls/button.h"
#include "engine/controls/color_palette.h"
#include "engine/controls/eps.h"
#include "engine/controls/graphic.h"
#include "engine/controls/hypercard_build.h"
#include "engine/controls/magnify.h"
#include "engine/controls/player.h"
#include "engine/controls/player_list.h"
#include "engine/controls/scrollbar.h"
#include "engine/controls/video_clip.h"
#include "engine/controls/widget.h"

void QdControlsLibraryInitialize() {
  QdButtonRegisterRecordClass();
  QdButtonInstallMenuItemServices();
  QdPlayerRegisterRecordClass();
  QdAudioClipRegisterRecordClass();
  QdVideoClipRegisterRecordClass();
  QdScrollbarRegisterRecordClass();
  QdScrollbarInstallEmbeddingServices();
  QdEpsRegisterRecordClass();
  QdColorPaletteRegisterRecordClass();
  QdMagnifyRegisterRecordClass();
  QdGraphicRegisterRecordClass();
  QdPlayerListInstallReports();
  QdHyperCardInstallBuild();
  QdWidgetsInitialize();
}
