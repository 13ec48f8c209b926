// The controls library's start-up.
#include "engine/controls/controls_library.h"

#include "engine/controls/audio_clip.h"
#include "engine/controls/video_clip.h"

void QdControlsLibraryInitialize() {
  QdAudioClipRegisterRecordClass();
  QdVideoClipRegisterRecordClass();
}
