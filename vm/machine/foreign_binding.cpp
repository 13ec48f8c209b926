// Binding foreign handler definitions, lazily and once per definition: builtin shims by number,
// C functions looked up in a library (opened once per module and kept in its cache) with the
// call layout prepared for the handler type, or called through the direct caller registered for
// them, and Java methods; Objective-C is not available on
// this platform.
#include "vm/machine/foreign_binding.h"

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/instance.h"
#include "vm/machine/machine_life.h"
#include "vm/machine/runtime_errors.h"

namespace {

// The direct callers of native functions, most recently registered first.
QdScriptNativeShim *gNativeShims = nullptr;

// What a binding that cannot be made does: with a probe, report it unavailable and succeed;
// without, raise the error the raiser gives.
template <typename Raise>
bool Unavailable(bool *r_available, Raise raise) {
  if (r_available == nullptr) return raise();
  *r_available = false;
  return true;
}

// Every convention the binding grammar names is the one calling convention of this platform's
// 64-bit code.
ffi_abi AbiOfConvention(uint32_t convention) {
  return FFI_DEFAULT_ABI;
}

bool BindC(QdScriptInstance *instance, QdScriptForeignHandlerDefinition *definition,
           const QdScriptBinding &binding, bool *r_available) {
  QdScriptModule *module = instance->module;
  QdSLibraryRef library;
  if (!QdScriptModuleLoadLibrary(module, binding.library, &library)) {
    QdErrorReset();
    return Unavailable(r_available, QdScriptThrowUnableToLoadForeignLibraryError);
  }
  void *function = QdSLibraryLookupSymbol(library, binding.function);
  if (function == nullptr)
    return Unavailable(r_available, [&] {
      return QdScriptThrowUnableToBindForeignHandlerError(instance, &definition->base);
    });
  if (QdScriptShim shim = QdScriptFindNativeShim(function)) {
    definition->function = reinterpret_cast<void *>(shim);
    definition->binding_kind = kQdScriptBindingKindBuiltinShim;
    return true;
  }
  QdTypeInfoRef type = QdScriptGetTypeOfDefinition(module, &definition->base);
  ffi_cif *layout;
  if (!QdHandlerTypeInfoGetLayoutType(type, AbiOfConvention(binding.calling_convention), &layout))
    return false;
  definition->function = function;
  definition->call_layout = layout;
  definition->binding_kind = kQdScriptBindingKindC;
  return true;
}

bool BindJava(QdScriptInstance *instance, QdScriptForeignHandlerDefinition *definition,
              const QdScriptBinding &binding, bool *r_available) {
  QdAutoRef<QdNameRef> class_name;
  if (!QdNameCreate(binding.class_name, &class_name)) return false;
  QdValueRelease(definition->java_class_name);
  definition->java_class_name = class_name.take();
  definition->java_call_kind = binding.call_kind;
  QdTypeInfoRef type = QdScriptGetTypeOfDefinition(instance->module, &definition->base);
  if (!QdJavaCheckSignature(type, binding.arguments, binding.return_type, binding.call_kind) ||
      !QdJavaVMInitialize()) {
    if (r_available == nullptr) return false;
    QdErrorReset();
    *r_available = false;
    return true;
  }
  void *method = QdJavaGetMethodId(QdNameGetString(definition->java_class_name), binding.method,
                                   binding.arguments, binding.return_type, binding.call_kind);
  if (method == nullptr) {
    QdErrorReset();
    return Unavailable(r_available, [&] {
      return QdScriptThrowUnableToBindForeignHandlerError(instance, &definition->base);
    });
  }
  definition->java_method_id = method;
  definition->binding_kind = kQdScriptBindingKindJava;
  return true;
}

// A builtin module's binding that reads as a number names its shim.
bool BindShim(QdScriptInstance *instance, QdScriptForeignHandlerDefinition *definition,
              int32_t number, bool *r_available) {
  const QdScriptShimTable *shims = instance->module->shims;
  if (number < 0 || static_cast<uint32_t>(number) >= shims->count)
    return Unavailable(r_available, [&] {
      return QdScriptThrowUnableToBindForeignHandlerError(instance, &definition->base);
    });
  definition->function = reinterpret_cast<void *>(shims->entries[number]);
  definition->binding_kind = kQdScriptBindingKindBuiltinShim;
  return true;
}

}  // namespace

extern "C" {

void QdScriptRegisterNativeShim(QdScriptNativeShim *entry) {
  entry->next = gNativeShims;
  gNativeShims = entry;
}

QdScriptShim QdScriptFindNativeShim(void *function) {
  for (const QdScriptNativeShim *entry = gNativeShims; entry != nullptr; entry = entry->next)
    if (entry->function == function) return entry->shim;
  return nullptr;
}

bool QdScriptModuleLoadLibrary(QdScriptModule *module, QdStringRef name, QdSLibraryRef *r_library) {
  // Modules compiled into the program reach the program's own functions directly; for others
  // the empty name goes to the load-library callback too, which decides whether they may.
  const bool empty = name == nullptr || QdStringIsEmpty(name);
  if (empty && (module->flags & kQdScriptModuleFlagBuiltin) != 0) {
    *r_library = QdScriptGetExecutableLibrary();
    return *r_library != nullptr;
  }
  if (empty) name = kQdEmptyString;
  QdAutoRef<QdNameRef> key;
  if (!QdNameCreate(name, &key)) return false;
  QdValueRef cached;
  if (module->library_cache != nullptr &&
      QdArrayFetchValue(module->library_cache, true, key, &cached)) {
    *r_library = static_cast<QdSLibraryRef>(cached);
    return true;
  }
  if (module->library_cache == nullptr && !QdArrayCreateMutable(&module->library_cache))
    return false;
  QdAutoRef<QdSLibraryRef> library;
  if (!QdScriptLoadForeignLibrary(module, name, &library) ||
      !QdArrayStoreValue(module->library_cache, true, key, library))
    return false;
  *r_library = library;
  return true;
}

bool QdScriptBindForeignHandler(QdScriptInstance *instance,
                                QdScriptForeignHandlerDefinition *definition, bool *r_available) {
  if (r_available != nullptr) *r_available = true;
  int32_t number;
  if (instance->module->shims != nullptr &&
      QdTypeConvertStringToLongInteger(definition->binding, &number))
    return BindShim(instance, definition, number, r_available);
  QdScriptBinding binding;
  if (!QdScriptParseBindingString(definition->binding, &binding)) return false;
  bool bound;
  switch (binding.language) {
    case kQdScriptBindingLanguageC:
      bound = BindC(instance, definition, binding, r_available);
      break;
    case kQdScriptBindingLanguageJava:
      bound = BindJava(instance, definition, binding, r_available);
      break;
    case kQdScriptBindingLanguageObjc:
      bound = Unavailable(r_available, QdScriptThrowObjcNotSupportedError);
      break;
    case kQdScriptBindingLanguageBuiltin:
      bound = false;
      break;
    default:
      bound = QdScriptThrowUnknownLanguageError();
      break;
  }
  if (bound) definition->thread_affinity = binding.thread_affinity;
  QdScriptFreeBinding(&binding);
  return bound;
}

bool QdScriptInstanceTryBindForeignHandler(QdScriptInstance *instance,
                                           QdScriptForeignHandlerDefinition *definition,
                                           bool *r_available) {
  if (definition->binding_kind != kQdScriptBindingKindUnbound) {
    *r_available = true;
    return true;
  }
  return QdScriptBindForeignHandler(instance, definition, r_available);
}

bool QdScriptInstanceEnsureForeignBinding(QdScriptInstance *instance,
                                          QdScriptForeignHandlerDefinition *definition) {
  if (definition->binding_kind != kQdScriptBindingKindUnbound) return true;
  return QdScriptBindForeignHandler(instance, definition, nullptr);
}

}  // extern "C"
