// The installer build's mode answers.
#include "engine/app/mode_answers.h"

#include "engine/app/globals.h"

// Gives the core one build's fixed answers to its mode hooks. The notification hooks do nothing,
// the yes/no hooks return constants, and none of them keeps state, so they put no demands on call
// order. Only the environment name depends on anything at run time.
void QdModeBeforeStartup() {}
void QdModeAttachConsole() {}
bool QdModeSetsDpiAware() {
  return true;
}
bool QdModeUsesPixelScaling() {
  return true;
}
bool QdModeSetsArgumentZero() {
  return true;
}
bool QdModeKeepsCommandLine() {
  return true;
}
bool QdModeLoadsEnvironment() {
  return true;
}
bool QdModeOpensCommandLineStacks() {
  return false;
}
void QdModeFinalizing() {}

bool QdModeDetectsCorruptStacks() {
  return false;
}
void QdModeStackRecordRead() {}
void QdModeCapsuleInputRead(const uint8_t *, uint32_t) {}
bool QdModeUsesNativeWindows() {
  return true;
}
bool QdModeCanRunModalLoop() {
  return true;
}
void QdModeModalLoopEnded() {}
void QdModeStackRectangleChanged() {}
void QdModeStackWindowTaken() {}
void QdModeStackWindowSynced() {}
void QdModeMenuOpened() {}
void QdModeMenuClosed() {}

// The flag is read on each call, so the name follows its current value.
QdStringRef QdModeGetEnvironmentName() {
  return gNoUserInterface ? QdSTR("installer command line") : QdSTR("installer");
}
// The domain is not looked at: each one gets the same refusal.
bool QdModeIsDomainTrusted(QdStringRef) {
  return false;
}
bool QdModeHomeStackIsRoot() {
  return false;
}
bool QdModeFeedsRandomFromEvents() {
  return false;
}
void QdModeDuringWait() {}
void QdModeDispatcherTimer() {}
