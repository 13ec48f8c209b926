// Start-up and shut-down of the machine, and the process-wide settings the engine and the widget
// host install: the executable's library, the load-library callback, the widget hooks and the
// current module.
#include "vm/machine/machine_life.h"

#include "foundation/foundation.h"
#include "vm/machine/frame.h"
#include "vm/machine/module_usable.h"
#include "vm/machine/runtime_errors.h"

namespace {

QdSLibraryRef gScriptExecutableLibrary = nullptr;
QdScriptLoadLibraryCallback gScriptLoadLibraryCallback = nullptr;
QdScriptModule *gScriptCurrentModule = nullptr;
QdScriptWidgetEnterHook gScriptWidgetEnterHook = nullptr;
QdScriptWidgetLeaveHook gScriptWidgetLeaveHook = nullptr;

bool ReadBuiltinModule(QdScriptBuiltinModule *descriptor) {
  QdAutoRef<QdStreamRef> stream;
  if (!QdMemoryInputStreamCreate(descriptor->data, descriptor->size, &stream) ||
      !QdScriptReadModule(stream, &descriptor->module))
    return false;
  descriptor->module->flags |= kQdScriptModuleFlagBuiltin;
  QdScriptSetBuiltinModuleHooks(descriptor->module, descriptor->initializer, descriptor->finalizer,
                                descriptor->shims);
  return true;
}

}  // namespace

extern "C" {

bool QdScriptInitialize(void) {
  static const int kAddressInProgram = 0;
  if (!QdSLibraryCreateWithAddress(const_cast<int *>(&kAddressInProgram),
                                   &gScriptExecutableLibrary))
    return false;
  bool read = true;
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); read && entry != nullptr;
       entry = entry->next)
    read = ReadBuiltinModule(entry);
  if (!read || !QdScriptCreateRuntimeErrorTypes()) {
    // Leaves nothing behind but the pending error that says why.
    QdAutoRef<QdErrorRef> error;
    QdErrorCatch(&error);
    QdScriptFinalize();
    if (error) QdErrorThrow(error);
    return false;
  }
  // A builtin module that cannot be made usable stays loaded and unusable, so instantiating it
  // fails later; its error is dropped so that it cannot pass for a later operation's.
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next)
    if (!QdScriptModuleEnsureUsable(entry->module)) QdErrorReset();
  gScriptLoadLibraryCallback = nullptr;
  return true;
}

void QdScriptFinalize(void) {
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next) {
    QdScriptReleaseModule(entry->module);
    entry->module = nullptr;
  }
  QdScriptReleaseRuntimeErrorTypes();
  QdScriptReleaseFrameCache();
  QdValueRelease(gScriptExecutableLibrary);
  gScriptExecutableLibrary = nullptr;
  gScriptLoadLibraryCallback = nullptr;
  gScriptCurrentModule = nullptr;
}

QdSLibraryRef QdScriptGetExecutableLibrary(void) {
  return gScriptExecutableLibrary;
}

void QdScriptSetLoadLibraryCallback(QdScriptLoadLibraryCallback callback) {
  gScriptLoadLibraryCallback = callback;
}

bool QdScriptLoadForeignLibrary(QdScriptModule *module, QdStringRef name,
                                QdSLibraryRef *r_library) {
  const bool empty = name == nullptr || QdStringIsEmpty(name);
  const bool builtin = module != nullptr && (module->flags & kQdScriptModuleFlagBuiltin) != 0;
  if (gScriptLoadLibraryCallback != nullptr && !(empty && builtin))
    return gScriptLoadLibraryCallback(module, empty ? kQdEmptyString : name, r_library);
  if (empty) {
    if (gScriptExecutableLibrary == nullptr) return false;
    *r_library = static_cast<QdSLibraryRef>(QdValueRetain(gScriptExecutableLibrary));
    return true;
  }
  // A relative path would be found from the current folder, which a module must not choose;
  // plain names go to the system loader's search.
  uint32_t slash;
  if (!QdStringBeginsWithCString(name, "/", kQdStringOptionCompareExact) &&
      QdStringFirstIndexOfChar(name, '/', 0, kQdStringOptionCompareExact, &slash))
    return false;
  return QdSLibraryCreateWithPath(name, r_library);
}

void QdScriptSetWidgetHooks(QdScriptWidgetEnterHook enter, QdScriptWidgetLeaveHook leave) {
  gScriptWidgetEnterHook = enter;
  gScriptWidgetLeaveHook = leave;
}

QdScriptWidgetEnterHook QdScriptGetWidgetEnterHook(void) {
  return gScriptWidgetEnterHook;
}

QdScriptWidgetLeaveHook QdScriptGetWidgetLeaveHook(void) {
  return gScriptWidgetLeaveHook;
}

QdScriptModule *QdScriptGetCurrentModule(void) {
  return gScriptCurrentModule;
}

QdScriptModule *QdScriptSetCurrentModule(QdScriptModule *module) {
  QdScriptModule *previous = gScriptCurrentModule;
  gScriptCurrentModule = module;
  return previous;
}

}  // extern "C"
