// Start-up and shut-down of the machine, the reading of compiled-in modules when first needed,
// and the process-wide settings the engine and the widget host install: the executable's
// library, the load-library callback, the widget hooks and the current module.
#include "vm/machine/machine_life.h"

#include <vector>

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

// Compiled-in modules are read when they are first needed (a look-up of their name, which an
// import or a dependency makes, or a walk of the registry), not at start-up: most runs use none
// of them. What each image is called and what kind it is is peeked once from its first bytes;
// the name is null for an image that does not start as a module.
struct BuiltinHeading {
  QdScriptBuiltinModule *descriptor;
  QdNameRef name;
  uint32_t kind;
};
std::vector<BuiltinHeading> gBuiltinHeadings;
// Builtin modules are read only between start-up and shut-down.
bool gScriptStarted = false;
// The one descriptor whose image is being read, which a look-up of its own name must skip.
QdScriptBuiltinModule *gBuiltinBeingRead = nullptr;

// Drops the error a failed step raised, but not one that was pending before it.
void DropRaisedError(bool was_pending) {
  if (!was_pending) QdErrorReset();
}

const BuiltinHeading &HeadingOf(QdScriptBuiltinModule *descriptor) {
  for (const BuiltinHeading &heading : gBuiltinHeadings)
    if (heading.descriptor == descriptor) return heading;
  BuiltinHeading heading = {descriptor, nullptr, 0};
  const bool was_pending = QdErrorIsPending();
  if (!QdScriptPeekModule(descriptor->data, descriptor->size, &heading.kind, &heading.name))
    DropRaisedError(was_pending);
  gBuiltinHeadings.push_back(heading);
  return gBuiltinHeadings.back();
}

// Reads the descriptor's module and makes it usable, as start-up would have; a module that
// cannot be made usable stays loaded and unusable, and its error is dropped so that it cannot
// pass for the error of the operation that needed it.
QdScriptModule *EnsureBuiltinRead(QdScriptBuiltinModule *descriptor) {
  if (descriptor->module != nullptr || descriptor == gBuiltinBeingRead || !gScriptStarted)
    return descriptor->module;
  const bool was_pending = QdErrorIsPending();
  gBuiltinBeingRead = descriptor;
  const bool read = ReadBuiltinModule(descriptor);
  gBuiltinBeingRead = nullptr;
  if (!read) {
    DropRaisedError(was_pending);
    return nullptr;
  }
  if (!QdScriptModuleEnsureUsable(descriptor->module)) DropRaisedError(was_pending);
  return descriptor->module;
}

}  // namespace

extern "C" {

bool QdScriptInitialize(void) {
  static const int kAddressInProgram = 0;
  if (!QdSLibraryCreateWithAddress(const_cast<int *>(&kAddressInProgram),
                                   &gScriptExecutableLibrary))
    return false;
  if (!QdScriptCreateRuntimeErrorTypes()) {
    // Leaves nothing behind but the pending error that says why.
    QdAutoRef<QdErrorRef> error;
    QdErrorCatch(&error);
    QdScriptFinalize();
    if (error) QdErrorThrow(error);
    return false;
  }
  gScriptLoadLibraryCallback = nullptr;
  gScriptStarted = true;
  return true;
}

void QdScriptFinalize(void) {
  gScriptStarted = false;
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next) {
    QdScriptReleaseModule(entry->module);
    entry->module = nullptr;
  }
  for (const BuiltinHeading &heading : gBuiltinHeadings) QdValueRelease(heading.name);
  gBuiltinHeadings.clear();
  QdScriptReleaseRuntimeErrorTypes();
  QdScriptReleaseFrameCache();
  QdValueRelease(gScriptExecutableLibrary);
  gScriptExecutableLibrary = nullptr;
  gScriptLoadLibraryCallback = nullptr;
  gScriptCurrentModule = nullptr;
}

QdScriptModule *QdScriptGetBuiltinModule(QdScriptBuiltinModule *descriptor) {
  return EnsureBuiltinRead(descriptor);
}

bool QdScriptGetKindOfBuiltinModule(QdScriptBuiltinModule *descriptor, uint32_t *r_kind) {
  if (descriptor->module != nullptr) {
    *r_kind = descriptor->module->module_kind;
    return true;
  }
  if (!gScriptStarted) {
    // Nothing is kept outside start-up and shut-down, which releases what is kept.
    QdAutoRef<QdNameRef> name;
    const bool was_pending = QdErrorIsPending();
    if (QdScriptPeekModule(descriptor->data, descriptor->size, r_kind, &name)) return true;
    DropRaisedError(was_pending);
    return false;
  }
  const BuiltinHeading &heading = HeadingOf(descriptor);
  *r_kind = heading.kind;
  return heading.name != nullptr;
}

bool QdScriptReadBuiltinModuleNamed(QdNameRef name, QdScriptModule **r_module) {
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next) {
    // A module already read is on the loaded list, where the look-up has not found it.
    if (entry->module != nullptr || entry == gBuiltinBeingRead || !gScriptStarted) continue;
    const QdNameRef candidate = HeadingOf(entry).name;
    if (candidate == nullptr || !QdNameIsEqualToCaseless(candidate, name)) continue;
    *r_module = EnsureBuiltinRead(entry);
    return *r_module != nullptr;
  }
  return false;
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
