// Reads arbitrary bytes as a stream of extension-language modules and makes each module read
// usable: the header, the pickled records with their indices, dependencies, imports, type
// records and the bytecode check all see hostile input. Foreign type bindings would call
// symbols of the process by name, so only streams whose bindings are all shim numbers are made
// usable, against a table of type accessors.
#include <stdlib.h>

#include "foundation/foundation.h"
#include "vm/machine/machine.h"

namespace {

template <QdTypeInfoRef (*Accessor)(void)>
void TypeShim(void *result, void **arguments) {
  *static_cast<QdTypeInfoRef *>(result) = Accessor();
}

const QdScriptShim kTypeShims[] = {TypeShim<QdAnyTypeInfo>, TypeShim<QdNumberTypeInfo>,
                                   TypeShim<QdStringTypeInfo>, TypeShim<QdForeignUIntTypeInfo>};
const QdScriptShimTable kTypeShimTable = {kTypeShims, 4};

bool HasOnlyShimBindings(const QdScriptModule *module) {
  for (uint32_t i = 0; i < module->type_count; i++) {
    const QdScriptType *type = module->types[i];
    if (type->kind != kQdScriptTypeKindForeign) continue;
    int32_t number;
    if (!QdTypeConvertStringToLongInteger(
            reinterpret_cast<const QdScriptForeignType *>(type)->binding, &number))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdSInitialize() && QdScriptInitialize();
  if (!initialized) abort();
  QdAutoRef<QdDataRef> data;
  if (!QdDataCreateWithBytes(bytes, static_cast<uint32_t>(count), &data)) abort();
  {
    QdAutoScriptObjectRefArrayBase modules;
    QdScriptCreateModulesFromData(data, &modules);
    QdErrorReset();
    bool safe = true;
    for (uint32_t i = 0; i < modules.count(); i++) {
      auto *module = reinterpret_cast<QdScriptModule *>(modules[i]);
      safe = safe && HasOnlyShimBindings(module);
      QdScriptSetBuiltinModuleHooks(module, nullptr, nullptr, &kTypeShimTable);
    }
    for (uint32_t i = 0; safe && i < modules.count(); i++) {
      QdScriptModuleEnsureUsable(reinterpret_cast<QdScriptModule *>(modules[i]));
      QdErrorReset();
    }
  }
  return 0;
}
