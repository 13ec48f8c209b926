// The GStreamer module's one exported entry: the table of the player and the recorder.
#include "platform/linux-system/gst_module.h"

extern "C" __attribute__((visibility("default"))) const QdGstModuleEntries *
QdGstModuleEntriesGet() {
  static const QdGstModuleEntries kEntries = {
      QdGstModulePlayerCreate,        QdGstModuleRecorderHasSource, QdGstModuleRecorderStart,
      QdGstModuleRecorderPause,       QdGstModuleRecorderResume,    QdGstModuleRecorderStop,
      QdGstModuleRecorderIsRecording,
  };
  return &kEntries;
}
