// Opening the GTK module, or taking the GTK objects the program carries itself.
#include "platform/linux-ui/gtk_module.h"

#include "platform/linux-system/linux_system.h"

// Defined when the program links the GTK objects itself.
extern "C" __attribute__((weak)) const QdGtkModuleEntries *QdGtkModuleEntriesGet();

const QdGtkModuleEntries *QdGtkModuleGet() {
  static const QdGtkModuleEntries *const entries = []() -> const QdGtkModuleEntries * {
    using Get = const QdGtkModuleEntries *(*)();
    Get get = &QdGtkModuleEntriesGet != nullptr ? QdGtkModuleEntriesGet
                                                : reinterpret_cast<Get>(QdPlatformModuleOpen(
                                                      QD_GTK_MODULE_PATH, "QdGtkModuleEntriesGet"));
    return get != nullptr ? get() : nullptr;
  }();
  return entries;
}

// GTK, GLib and the accessibility bus keep allocations for the life of the process once GTK
// has been started (or tried to start); the leak checker of sanitized builds is told so. The
// program reads this at its start, before any module is open, so it lives here.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libdbus-1.so\nleak:libatk-bridge-2.0.so\n"
         "leak:libfontconfig.so\n"
         // The CUPS client library's locale set-up keeps a search path built by glibc.
         "leak:argz_add_sep\n";
}
