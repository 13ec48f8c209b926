// The GStreamer module's one exported entry: the table of the player, the recorder and the
// sound output.
#include "platform/linux-system/gst_module.h"

#include "platform/linux-system/pcm_out.h"

extern "C" __attribute__((visibility("default"))) const QdGstModuleEntries *
QdGstModuleEntriesGet() {
  static const QdGstModuleEntries kEntries = {
      QdGstModulePlayerCreate,        QdGstModuleRecorderHasSource, QdGstModuleRecorderStart,
      QdGstModuleRecorderPause,       QdGstModuleRecorderResume,    QdGstModuleRecorderStop,
      QdGstModuleRecorderIsRecording, QdGstPcmOutOpen,
  };
  return &kEntries;
}
