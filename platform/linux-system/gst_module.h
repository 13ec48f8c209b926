// The GStreamer media player, recorder and sound output live in a module of their own, opened
// the first time a player is made, a recording is asked for or a sound is played. A program that carries the GStreamer objects
// itself (the tests) uses those instead.
#pragma once

#include <stdint.h>

class QdPlatformPlayer;
class QdPcmOut;
struct QdPcmFormat;

struct QdGstModuleEntries {
  bool (*playerCreate)(QdPlatformPlayer **r_player);
  bool (*recorderHasSource)();
  bool (*recorderStart)(const char *path, uint32_t channels, uint32_t bits, uint32_t rate);
  void (*recorderPause)();
  void (*recorderResume)();
  void (*recorderStop)();
  bool (*recorderIsRecording)();
  QdPcmOut *(*pcmOpen)(const QdPcmFormat &format, const char *sink);
};

// The module's entries; with `open` false only when it is open already. Null when it cannot
// be opened.
const QdGstModuleEntries *QdGstModuleGet(bool open);

// What the module's entries are, in the module.
bool QdGstModulePlayerCreate(QdPlatformPlayer **r_player);
bool QdGstModuleRecorderHasSource();
bool QdGstModuleRecorderStart(const char *path, uint32_t channels, uint32_t bits, uint32_t rate);
void QdGstModuleRecorderPause();
void QdGstModuleRecorderResume();
void QdGstModuleRecorderStop();
bool QdGstModuleRecorderIsRecording();

extern "C" const QdGstModuleEntries *QdGstModuleEntriesGet();
