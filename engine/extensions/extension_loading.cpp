// The list of extensions scripts loaded, newest first, with loading, registration, unloading,
// resource folders and the foreign libraries their bindings open.
#include "engine/extensions/extension_loading.h"

#include "engine/extensions/engine_library.h"
#include "engine/extensions/extension_record.h"
#include "engine/extensions/value_conversion.h"
#include "engine/properties/properties.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"

QdExtensionRecord *gExtensions = nullptr;
bool gExtensionsChanged = false;

namespace {

constexpr uint32_t kPropertyLoadedExtensions = 735;

// The folder of the file being loaded (borrowed), kept in the record of its main module.
QdStringRef gExtensionLoadFolder = nullptr;

void FreeRecord(QdExtensionRecord *record) {
  QdScriptReleaseInstance(record->instance);
  QdScriptReleaseModule(record->module);
  QdValueRelease(record->name);
  QdValueRelease(record->resource_path);
  QdValueRelease(record->folder);
  delete record;
}

QdExtensionRecord *FindRecordOf(QdScriptModule *module) {
  for (QdExtensionRecord *record = gExtensions; record != nullptr; record = record->next)
    if (record->module == module) return record;
  return nullptr;
}

// The message of the pending error (caught), or the fallback when none is pending.
void SetResultFromPendingError(const char *fallback) {
  QdAutoRef<QdErrorRef> error;
  if (QdErrorCatch(&error) && error.get() != nullptr)
    QdResultSetValue(QdErrorGetMessage(error));
  else
    QdResultSetCString(fallback);
}

// The property's row holds a proper list of names, which it shows one a line.
void GetLoadedExtensions(QdExecContext *ctx, void *, void *r_value) {
  QdProperListRef &names = *static_cast<QdProperListRef *>(r_value);
  names = nullptr;
  if (!QdExtensionListLoaded(&names)) ctx->setStatus(kQdExecStatusError);
}

// Registers every builtin module that is a library or a widget. The kind is peeked from each
// image, so the modules of other kinds are not read for it.
bool RegisterBuiltins() {
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next) {
    uint32_t kind = 0;
    if (!QdScriptGetKindOfBuiltinModule(entry, &kind)) continue;
    if (kind != kQdScriptModuleKindLibrary && kind != kQdScriptModuleKindWidget) continue;
    QdScriptModule *module = QdScriptGetBuiltinModule(entry);
    if (module != nullptr && !QdExtensionRegisterModule(module)) return false;
  }
  return true;
}

// The folder of a resolved file path, with its trailing slash left off.
bool CopyFolderOf(QdStringRef path, QdStringRef *r_folder) {
  uint32_t slash = 0;
  if (!QdStringLastIndexOfChar(path, '/', UINT32_MAX, kQdStringOptionCompareExact, &slash))
    return QdStringCreateWithCString("", r_folder);
  return QdStringCopySubstring(path, QdRangeMake(0, slash), r_folder);
}

bool IsPlainName(QdStringRef name) {
  uint32_t slash;
  return !QdStringFirstIndexOfChar(name, '/', 0, kQdStringOptionCompareExact, &slash);
}

}  // namespace

bool QdExtensionInitialize() {
  QdExtensionFinalize();
  if (!QdEngineModuleIsRegistered() || !QdBrowserModuleIsRegistered() ||
      !QdEmscriptenModuleIsRegistered())
    return false;
  QdScriptSetLoadLibraryCallback(QdExtensionLoadLibrary);
  gDispatchLastStop = [](QdHandlerType kind, QdNameRef name, QdParameter *parameters) {
    // Library handlers answer messages and function calls, never property handlers.
    if (kind != kQdHandlerTypeMessage && kind != kQdHandlerTypeFunction)
      return kQdExecStatusNotHandled;
    return QdExtensionHandleMessage(name, parameters);
  };
  gDispatchLastStopAnswers = QdExtensionAnswersMessage;
  QdGlobalPropertyInstall(kPropertyLoadedExtensions, false, false, GetLoadedExtensions, nullptr,
                          nullptr);
  return RegisterBuiltins();
}

void QdExtensionFinalize() {
  while (gExtensions != nullptr) {
    QdExtensionRecord *record = gExtensions;
    gExtensions = record->next;
    FreeRecord(record);
  }
  gExtensionsChanged = true;
  QdExtensionRebuildHandlerMap();
}

void QdExtensionLoadFromFile(QdExecContext &ctx, QdStringRef path, QdStringRef resource_path) {
  QdResultClear();
  QdAutoRef<QdStringRef> resolved;
  QdAutoRef<QdValueRef> data;
  if (!QdSecureAllowsExtension()) {
    QdResultSetCString("no permission to load module");
    return;
  }
  if (!QdOsResolvePath(path, &resolved) ||
      QdOsLoadBinaryFileUrl(resolved, &data) != kQdOsErrorNone ||
      QdValueGetTypeCode(data) != kQdValueTypeCodeData) {
    // A file that cannot be read is a failed load, not a silent one.
    QdErrorReset();
    QdResultSetCString("failed to load module");
    return;
  }
  QdAutoRef<QdStringRef> folder;
  if (!CopyFolderOf(resolved, &folder)) QdErrorReset();
  gExtensionLoadFolder = folder;
  QdExtensionLoadFromData(ctx, static_cast<QdDataRef>(data.get()), resource_path);
  gExtensionLoadFolder = nullptr;
}

void QdExtensionLoadFromData(QdExecContext &ctx, QdDataRef data, QdStringRef resource_path) {
  QdResultClear();
  if (!QdSecureAllowsExtension()) {
    QdResultSetCString("no permission to load module");
    return;
  }
  QdAutoScriptObjectRefArrayBase modules;
  if (!QdScriptCreateModulesFromData(data, &modules)) {
    SetResultFromPendingError("failed to load module");
    return;
  }
  std::vector<QdScriptModule *> list;
  for (uint32_t i = 0; i < modules.count(); i++)
    list.push_back(reinterpret_cast<QdScriptModule *>(modules[i]));
  QdAutoRef<QdStringRef> message;
  if (!QdExtensionLoadModules(list.data(), static_cast<uint32_t>(list.size()), resource_path,
                              &message) &&
      message.get() != nullptr)
    QdResultSetValue(message);
}

bool QdExtensionLoadModules(QdScriptModule *const *modules, uint32_t count,
                            QdStringRef resource_path, QdStringRef *r_message) {
  *r_message = nullptr;
  if (count == 0) {
    if (!QdStringCreateWithCString("failed to load module", r_message)) QdErrorReset();
    return false;
  }
  QdScriptModule *main = modules[0];
  QdAutoRef<QdStringRef> prefix;
  if (!QdStringFormat(&prefix, "%@.", QdNameGetString(main->name))) {
    SetResultFromPendingError("failed to load module");
    return false;
  }
  for (uint32_t i = 1; i < count; i++) {
    if (QdStringBeginsWith(QdNameGetString(modules[i]->name), prefix,
                           kQdStringOptionCompareCaseless, nullptr))
      continue;
    QdAutoRef<QdErrorRef> error;
    if (QdErrorCatch(&error) && error.get() != nullptr)
      *r_message = QdExtensionRetain(QdErrorGetMessage(error));
    else if (!QdStringFormat(r_message,
                             "failed to load modules: support modules' names did not begin with "
                             "'%@'",
                             QdNameGetString(main->name)))
      QdErrorReset();
    return false;
  }
  if (!QdExtensionRegisterModule(main)) return false;
  if (gExtensionLoadFolder != nullptr && !QdStringIsEmpty(gExtensionLoadFolder))
    FindRecordOf(main)->folder = QdExtensionRetain(gExtensionLoadFolder);
  if (resource_path != nullptr && !QdExtensionSetResourcePath(main, resource_path)) QdErrorReset();
  return true;
}

bool QdExtensionRegisterModule(QdScriptModule *module) {
  if (!QdScriptModuleEnsureUsable(module)) {
    SetResultFromPendingError("module is not usable");
    return false;
  }
  QdScriptInstance *instance = nullptr;
  if (module->module_kind == kQdScriptModuleKindLibrary &&
      !QdScriptModuleCreateInstance(module, &instance)) {
    QdErrorReset();
    QdResultSetCString("could not instantiate module");
    return false;
  }
  QdExtensionRecord *record = new QdExtensionRecord;
  record->next = gExtensions;
  record->name = QdExtensionRetain(module->name);
  record->module = QdScriptRetainModule(module);
  record->instance = instance;
  gExtensions = record;
  gExtensionsChanged = true;
  return true;
}

void QdExtensionUnload(QdExecContext &ctx, QdStringRef name) {
  QdResultClear();
  QdExtensionRecord **link = &gExtensions;
  while (*link != nullptr &&
         !QdStringIsEqualTo(QdNameGetString((*link)->name), name, kQdStringOptionCompareCaseless))
    link = &(*link)->next;
  QdExtensionRecord *record = *link;
  if (record == nullptr) {
    QdResultSetCString("module not loaded");
    return;
  }
  // The record holds the module once, and a library's shared instance once more.
  const uint32_t accounted = record->instance != nullptr ? 2 : 1;
  if (QdScriptGetRetainCountOfModule(record->module) != accounted) {
    QdResultSetCString("module in use");
    return;
  }
  *link = record->next;
  gExtensionsChanged = true;
  FreeRecord(record);
}

bool QdExtensionListLoaded(QdProperListRef *r_list) {
  QdProperListRef list = nullptr;
  if (!QdProperListCreateMutable(&list)) return false;
  for (QdExtensionRecord *record = gExtensions; record != nullptr; record = record->next)
    if (!QdProperListPushElementOntoBack(list, QdNameGetString(record->name))) {
      QdValueRelease(list);
      return false;
    }
  return QdProperListCopyAndRelease(list, r_list);
}

bool QdExtensionSetResourcePath(QdScriptModule *module, QdStringRef path) {
  QdExtensionRecord *record = FindRecordOf(module);
  if (record == nullptr) return QdScriptThrowGenericReason("module not loaded");
  QdStringRef resolved = nullptr;
  if (!QdOsResolvePath(path, &resolved)) return false;
  QdValueRelease(record->resource_path);
  record->resource_path = resolved;
  return true;
}

bool QdExtensionCopyResourcePath(QdScriptModule *module, QdStringRef *r_path) {
  QdExtensionRecord *record = FindRecordOf(module);
  if (record == nullptr) return QdScriptThrowGenericReason("module not loaded");
  *r_path =
      QdExtensionRetain(record->resource_path != nullptr ? record->resource_path : kQdEmptyString);
  return true;
}

bool QdExtensionLoadLibrary(QdScriptModule *module, QdStringRef name, QdSLibraryRef *r_library) {
  // Modules from outside the program bind to foreign functions, the program's own among them,
  // only while externals are allowed as well as extensions.
  const bool builtin = (module->flags & kQdScriptModuleFlagBuiltin) != 0;
  if (!builtin && !QdSecureAllowsExternal()) return false;
  if (QdStringIsEmpty(name)) {
    QdSLibraryRef program = QdScriptGetExecutableLibrary();
    *r_library = program != nullptr ? QdExtensionRetain(program) : nullptr;
    return program != nullptr;
  }
  // A mapped name loads through the mapping, inside the folders libraries may come from.
  QdAutoRef<QdStringRef> qualified;
  if (!QdStringFormat(&qualified, "%@/%@", QdNameGetString(module->name), name)) return false;
  for (QdStringRef key : {qualified.get(), name}) {
    QdStringRef mapped = nullptr;
    if (gDispatch == nullptr || !gDispatch->lookupLibraryMapping(key, &mapped)) continue;
    QdAutoRef<QdStringRef> path;
    if (!QdStringFormat(&path, "./%@", key)) return false;
    *r_library = QdLibraryLoad(path);
    return *r_library != nullptr;
  }
  if (QdStringBeginsWithCString(name, "/", kQdStringOptionCompareExact))
    return QdSLibraryCreateWithPath(name, r_library) || (QdErrorReset(), false);
  // A relative name is found in the module's own folder, never the current one; a plain name
  // also through the system loader's search.
  QdExtensionRecord *record = FindRecordOf(module);
  if (record != nullptr && record->folder != nullptr) {
    QdAutoRef<QdStringRef> path;
    if (QdStringFormat(&path, "%@/%@", record->folder, name) &&
        QdSLibraryCreateWithPath(path, r_library))
      return true;
    QdErrorReset();
  }
  if (!IsPlainName(name)) return false;
  return QdSLibraryCreateWithPath(name, r_library) || (QdErrorReset(), false);
}
