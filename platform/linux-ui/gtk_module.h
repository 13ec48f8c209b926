// The GTK display device and the desktop services built over GTK (the desktop's clipboard, the
// standard and print dialogs, the native theme and native child views) live in a module of
// their own, which the program opens the first time a display is used: a run without one maps
// none of GTK's libraries. A program that carries the GTK objects itself (the tests) uses
// those instead.
#pragma once

#include <memory>

class QdRawClipboard;
class QdThemeStyle;
class QdUiDialogHost;
class QdUiDisplayDevice;
class QdUiNativeLayer;
class QdUiNativeLayerOwner;
class QdUiPrintDialogHost;

struct QdGtkModuleEntries {
  std::unique_ptr<QdUiDisplayDevice> (*screenCreate)();
  QdRawClipboard *(*rawClipboardCreate)();
  std::unique_ptr<QdUiDialogHost> (*dialogsCreate)();
  std::unique_ptr<QdUiPrintDialogHost> (*printDialogsCreate)();
  std::unique_ptr<QdThemeStyle> (*themeStyleCreate)();
  QdUiNativeLayer *(*nativeLayerCreate)(QdUiNativeLayerOwner *owner, void *view);
};

// The module's entries, the module opened on the first call; null when it cannot be opened
// (the reason is written to the standard error once).
const QdGtkModuleEntries *QdGtkModuleGet();

// The entry the module exports by name, in the module and in a program that links the GTK
// objects.
extern "C" const QdGtkModuleEntries *QdGtkModuleEntriesGet();
