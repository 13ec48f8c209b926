// The player and recorder calls of the rest of the engine, through the GStreamer module: a
// player made or a recording asked for opens it; questions about a recording that cannot be
// running (the module never opened) answer without opening it.
#include "platform/linux-system/gst_module.h"

#include "platform/linux-system/gstreamer_recorder.h"
#include "platform/linux-system/platform_module.h"
#include "platform/linux-system/platform_player.h"

// Defined when the program links the GStreamer objects itself.
extern "C" __attribute__((weak)) const QdGstModuleEntries *QdGstModuleEntriesGet();

const QdGstModuleEntries *QdGstModuleGet(bool open) {
  static const QdGstModuleEntries *entries = nullptr;
  static bool tried = false;
  if (tried || !open) return entries;
  tried = true;
  using Get = const QdGstModuleEntries *(*)();
  Get get = &QdGstModuleEntriesGet != nullptr ? QdGstModuleEntriesGet
                                              : reinterpret_cast<Get>(QdPlatformModuleOpen(
                                                    QD_GST_MODULE_PATH, "QdGstModuleEntriesGet"));
  entries = get != nullptr ? get() : nullptr;
  return entries;
}

bool QdPlatformPlayerCreate(QdPlatformPlayer **r_player) {
  const QdGstModuleEntries *gst = QdGstModuleGet(true);
  return gst != nullptr && gst->playerCreate(r_player);
}

bool QdGstRecorderHasSource() {
  const QdGstModuleEntries *gst = QdGstModuleGet(true);
  return gst != nullptr && gst->recorderHasSource();
}

bool QdGstRecorderStart(const char *path, uint32_t channels, uint32_t bits, uint32_t rate) {
  const QdGstModuleEntries *gst = QdGstModuleGet(true);
  return gst != nullptr && gst->recorderStart(path, channels, bits, rate);
}

void QdGstRecorderPause() {
  if (const QdGstModuleEntries *gst = QdGstModuleGet(false)) gst->recorderPause();
}

void QdGstRecorderResume() {
  if (const QdGstModuleEntries *gst = QdGstModuleGet(false)) gst->recorderResume();
}

void QdGstRecorderStop() {
  if (const QdGstModuleEntries *gst = QdGstModuleGet(false)) gst->recorderStop();
}

bool QdGstRecorderIsRecording() {
  const QdGstModuleEntries *gst = QdGstModuleGet(false);
  return gst != nullptr && gst->recorderIsRecording();
}
