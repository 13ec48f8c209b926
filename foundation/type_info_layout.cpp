// The libffi layouts of type informations: the call layout of a foreign type, built from its
// layout codes, and the prepared call interfaces of handler types, cached per ABI.
#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/type_info.h"

namespace {

// The libffi scalar type of each layout code; codes above the table have none.
ffi_type *const kQdForeignScalarLayouts[] = {
    &ffi_type_void,   &ffi_type_uint8,  &ffi_type_uint8,   &ffi_type_sint8,  &ffi_type_uint16,
    &ffi_type_sint16, &ffi_type_uint32, &ffi_type_sint32,  &ffi_type_uint64, &ffi_type_sint64,
    &ffi_type_float,  &ffi_type_double, &ffi_type_pointer,
};

constexpr uint32_t kQdForeignScalarLayoutCount =
    sizeof(kQdForeignScalarLayouts) / sizeof(kQdForeignScalarLayouts[0]);

ffi_type *QdForeignScalarLayout(QdForeignLayoutCode code) {
  return code < kQdForeignScalarLayoutCount ? kQdForeignScalarLayouts[code] : nullptr;
}

// A structure layout and its null-terminated element list, in one block.
struct QdForeignStructLayout {
  ffi_type type;
  ffi_type *elements[1];
};

// The layout a parameter or return value is passed with: foreign values of mode in (and
// foreign results) travel by their own layout, everything else by pointer.
bool QdTypeInfoArgumentLayout(QdTypeInfoRef type, bool by_value, bool is_return,
                              ffi_type **r_layout) {
  QdResolvedTypeInfo resolved;
  QdTypeInfoRef unbound;
  if (!QdTypeInfoResolveQuietly(type, &resolved, &unbound)) return QdErrorThrowUnboundType(unbound);
  if (is_return && resolved.named_type == kQdNullTypeInfo) {
    *r_layout = &ffi_type_void;
    return true;
  }
  if (by_value && QdTypeInfoKindOf(resolved.type) == kQdTypeInfoKindForeign) {
    // A foreign type whose codes have no libffi form cannot be passed by value.
    if (resolved.type->foreign.layout_type == nullptr)
      return QdTypeInfoThrowGeneric("unexpected libffi failure");
    *r_layout = resolved.type->foreign.layout_type;
    return true;
  }
  *r_layout = &ffi_type_pointer;
  return true;
}

bool QdTypeInfoBuildHandlerLayouts(QdTypeInfoRef type) {
  uint32_t count = type->handler.parameter_count;
  void *array;
  if (!QdMemoryNewZeroedArray(count + 1, sizeof(ffi_type *), &array)) return false;
  ffi_type **layouts = static_cast<ffi_type **>(array);
  bool built = QdTypeInfoArgumentLayout(type->handler.return_type, true, true, &layouts[0]);
  for (uint32_t i = 0; built && i < count; i++) {
    const QdHandlerTypeFieldInfo &parameter = type->handler.parameters[i];
    built = QdTypeInfoArgumentLayout(parameter.type, parameter.mode == kQdHandlerTypeFieldModeIn,
                                     false, &layouts[i + 1]);
  }
  if (!built) {
    QdMemoryFreeArray(layouts);
    return false;
  }
  type->handler.layouts = layouts;
  return true;
}

}  // namespace

extern "C" {

bool QdTypeInfoBuildForeignLayout(const QdForeignTypeDescriptor *descriptor, ffi_type **r_layout,
                                  bool *r_owned) {
  uint32_t count = descriptor->layoutLength;
  *r_owned = false;
  if (count == 1) {
    *r_layout = QdForeignScalarLayout(descriptor->layout[0]);
    return true;
  }
  // A structure element must be a real scalar: void or an unknown code gives no layout.
  for (uint32_t i = 0; i < count; i++) {
    if (descriptor->layout[i] == kQdForeignLayoutVoid ||
        QdForeignScalarLayout(descriptor->layout[i]) == nullptr) {
      *r_layout = nullptr;
      return true;
    }
  }
  size_t size = sizeof(QdForeignStructLayout) + static_cast<size_t>(count) * sizeof(ffi_type *);
  void *block;
  if (!QdMemoryNew(size, &block)) return false;
  QdForeignStructLayout *layout = static_cast<QdForeignStructLayout *>(block);
  layout->type.size = 0;
  layout->type.alignment = 0;
  layout->type.type = FFI_TYPE_STRUCT;
  layout->type.elements = layout->elements;
  for (uint32_t i = 0; i < count; i++)
    layout->elements[i] = QdForeignScalarLayout(descriptor->layout[i]);
  layout->elements[count] = nullptr;
  *r_layout = &layout->type;
  *r_owned = true;
  return true;
}

void QdTypeInfoFreeHandlerLayouts(QdTypeInfoRef type) {
  QdHandlerCallInterface *entry = type->handler.interfaces;
  while (entry != nullptr) {
    QdHandlerCallInterface *next = entry->next;
    QdMemoryDelete(entry);
    entry = next;
  }
  type->handler.interfaces = nullptr;
  if (type->handler.layouts != nullptr) QdMemoryFreeArray(type->handler.layouts);
  type->handler.layouts = nullptr;
}

bool QdHandlerTypeInfoGetLayoutType(QdTypeInfoRef type, ffi_abi abi, ffi_cif **r_call_interface) {
  QdTypeInfoRef handler = QdTypeInfoBoundOrSelf(type);
  if (handler == nullptr) return QdErrorThrowUnboundType(type);
  type = handler;
  for (QdHandlerCallInterface *entry = type->handler.interfaces; entry != nullptr;
       entry = entry->next) {
    if (entry->abi == abi) {
      *r_call_interface = &entry->cif;
      return true;
    }
  }
  if (type->handler.layouts == nullptr && !QdTypeInfoBuildHandlerLayouts(type)) return false;

  void *block;
  if (!QdMemoryNew(sizeof(QdHandlerCallInterface), &block)) return false;
  QdHandlerCallInterface *entry = static_cast<QdHandlerCallInterface *>(block);
  entry->abi = abi;
  ffi_status status = ffi_prep_cif(&entry->cif, abi, type->handler.parameter_count,
                                   type->handler.layouts[0], type->handler.layouts + 1);
  if (status != FFI_OK) {
    QdMemoryDelete(entry);
    return QdTypeInfoThrowGeneric("unexpected libffi failure");
  }
  entry->next = type->handler.interfaces;
  type->handler.interfaces = entry;
  *r_call_interface = &entry->cif;
  return true;
}

}  // extern "C"
