// The GStreamer media player and recorder live in a module of their own, opened the first time
// a player is made or a recording is asked for. A program that carries the GStreamer objects
// itself (the tests) uses those instead.
#pragma once

#include <stdint.h>

class QdPlatformPlayer;

struct QdGstModuleEntries {
  bool (*playerCreate)(QdPlatformPlayer **r_player);
  bool (*recorderHasSource)();
  bool (*recorderStart)(const char *path, uint32_t channels, uint32_t bits, uint32_t rate);
  void (*recorderPause)();
  void (*recorderResume)();
  void (*recorderStop)();
  bool (*recorderIsRecording)();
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
