// The GTK module's one exported entry: the table of what the program asks of GTK.
#include "platform/linux-ui/gtk_clipboard.h"
#include "platform/linux-ui/gtk_module.h"
#include "platform/linux-ui/gtk_screen.h"
#include "platform/linux-ui/native_layer.h"
#include "platform/linux-ui/print_dialogs.h"
#include "platform/linux-ui/standard_dialogs.h"
#include "platform/linux-ui/theme_style.h"

extern "C" __attribute__((visibility("default"))) const QdGtkModuleEntries *
QdGtkModuleEntriesGet() {
  static const QdGtkModuleEntries kEntries = {
      QdGtkScreenCreate,       QdGtkRawClipboardCreate, QdGtkDialogsCreate,
      QdGtkPrintDialogsCreate, QdGtkThemeStyleCreate,   QdGtkNativeLayerCreate,
  };
  return &kEntries;
}
