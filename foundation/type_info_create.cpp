// Creation of type informations: each creator fills a fresh record and interns it, so equal
// builtin, named, alias, optional, handler and error types are one record while every custom,
// record and foreign type is new.
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/type_info.h"

namespace {

template <typename T>
T *QdTypeInfoRetainRef(T *value) {
  return value == nullptr ? nullptr : static_cast<T *>(QdValueRetain(value));
}

bool QdHandlerTypeInfoCreateWithFlags(const QdHandlerTypeFieldInfo *parameters, int32_t count,
                                      QdTypeInfoRef return_type, uint32_t flags,
                                      QdTypeInfoRef *r_type) {
  uint32_t total = 0;
  if (count < 0)
    while (parameters[total].type != nullptr) total++;
  else
    total = static_cast<uint32_t>(count);

  // Only the last parameter, and never the first, may be variadic; it is not stored.
  uint32_t stored = total;
  for (uint32_t i = 0; i < total; i++) {
    if (parameters[i].mode != kQdHandlerTypeFieldModeVariadic) continue;
    if (i == 0 || i + 1 != total)
      return QdTypeInfoThrowGeneric("Variadic parameter cannot be first, and must be last");
    stored = total - 1;
    flags |= kQdTypeInfoFlagVariadicHandler;
  }

  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindHandler, &type)) return false;
  type->flags |= flags;
  void *array;
  if (!QdMemoryNewZeroedArray(stored, sizeof(QdHandlerTypeFieldInfo), &array)) {
    QdValueRelease(type);
    return false;
  }
  type->handler.parameters = static_cast<QdHandlerTypeFieldInfo *>(array);
  type->handler.parameter_count = stored;
  for (uint32_t i = 0; i < stored; i++) {
    type->handler.parameters[i].type = QdTypeInfoRetainRef(parameters[i].type);
    type->handler.parameters[i].mode = parameters[i].mode;
  }
  type->handler.return_type = QdTypeInfoRetainRef(return_type);
  return QdTypeInfoInternRecord(type, r_type);
}

}  // namespace

extern "C" {

bool QdTypeInfoCreateRecord(QdTypeInfoKind kind, QdTypeInfoRef *r_type) {
  QdValueRef record;
  if (!QdValueCreateRaw(kQdValueTypeCodeTypeInfo, sizeof(__QdTypeInfo), &record)) return false;
  QdTypeInfoRef type = static_cast<QdTypeInfoRef>(record);
  type->flags |= kind & kQdTypeInfoKindMask;
  *r_type = type;
  return true;
}

bool QdTypeInfoInternRecord(QdTypeInfoRef type, QdTypeInfoRef *r_type) {
  QdValueRef unique;
  if (!QdValueInterAndRelease(type, &unique)) {
    QdValueRelease(type);
    return false;
  }
  *r_type = static_cast<QdTypeInfoRef>(unique);
  return true;
}

bool QdTypeInfoCreateNamedAndBind(QdNameRef name, QdTypeInfoRef type, QdTypeInfoRef *r_named) {
  QdTypeInfoRef named;
  if (!QdNamedTypeInfoCreate(name, &named)) return false;
  if (!QdNamedTypeInfoBind(named, type)) {
    QdValueRelease(named);
    return false;
  }
  *r_named = named;
  return true;
}

bool QdBuiltinTypeInfoCreate(QdTypeInfoKind kind, QdTypeInfoRef *r_type) {
  QdTypeInfoRef type;
  return QdTypeInfoCreateRecord(kind, &type) && QdTypeInfoInternRecord(type, r_type);
}

bool QdNamedTypeInfoCreate(QdNameRef name, QdTypeInfoRef *r_type) {
  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindNamed, &type)) return false;
  type->named.name = QdTypeInfoRetainRef(name);
  return QdTypeInfoInternRecord(type, r_type);
}

bool QdAliasTypeInfoCreate(QdNameRef name, QdTypeInfoRef target, QdTypeInfoRef *r_type) {
  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindAlias, &type)) return false;
  type->alias.name = QdTypeInfoRetainRef(name);
  type->alias.target = QdTypeInfoRetainRef(target);
  return QdTypeInfoInternRecord(type, r_type);
}

bool QdOptionalTypeInfoCreate(QdTypeInfoRef base_type, QdTypeInfoRef *r_type) {
  if (QdTypeInfoKindOf(base_type) == kQdTypeInfoKindOptional) {
    *r_type = static_cast<QdTypeInfoRef>(QdValueRetain(base_type));
    return true;
  }
  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindOptional, &type)) return false;
  type->optional.base_type = QdTypeInfoRetainRef(base_type);
  return QdTypeInfoInternRecord(type, r_type);
}

bool QdCustomTypeInfoCreate(QdTypeInfoRef base_type, const QdValueCustomCallbacks *callbacks,
                            QdTypeInfoRef *r_type) {
  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindCustom, &type)) return false;
  type->custom.callbacks = *callbacks;
  type->custom.base_type = QdTypeInfoRetainRef(base_type);
  return QdTypeInfoInternRecord(type, r_type);
}

bool QdRecordTypeInfoCreate(const QdRecordTypeFieldInfo *fields, int32_t count,
                            QdTypeInfoRef *r_type) {
  uint32_t total = 0;
  if (count < 0)
    while (fields[total].name != nullptr) total++;
  else
    total = static_cast<uint32_t>(count);

  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindRecord, &type)) return false;
  void *array;
  if (!QdMemoryNewZeroedArray(total, sizeof(QdRecordTypeFieldInfo), &array)) {
    QdValueRelease(type);
    return false;
  }
  type->record.fields = static_cast<QdRecordTypeFieldInfo *>(array);
  type->record.field_count = total;
  for (uint32_t i = 0; i < total; i++) {
    type->record.fields[i].name = QdTypeInfoRetainRef(fields[i].name);
    type->record.fields[i].type = QdTypeInfoRetainRef(fields[i].type);
  }
  return QdTypeInfoInternRecord(type, r_type);
}

bool QdHandlerTypeInfoCreate(const QdHandlerTypeFieldInfo *parameters, int32_t count,
                             QdTypeInfoRef return_type, QdTypeInfoRef *r_type) {
  return QdHandlerTypeInfoCreateWithFlags(parameters, count, return_type, 0, r_type);
}

bool QdForeignHandlerTypeInfoCreate(const QdHandlerTypeFieldInfo *parameters, int32_t count,
                                    QdTypeInfoRef return_type, QdTypeInfoRef *r_type) {
  return QdHandlerTypeInfoCreateWithFlags(parameters, count, return_type,
                                          kQdTypeInfoFlagForeignHandler, r_type);
}

bool QdForeignTypeInfoCreate(const QdForeignTypeDescriptor *descriptor, QdTypeInfoRef *r_type) {
  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindForeign, &type)) return false;
  QdForeignTypeDescriptor &copy = type->foreign.descriptor;
  copy = *descriptor;
  // The descriptor given may be temporary: its types are retained and its codes copied.
  copy.baseType = QdTypeInfoRetainRef(descriptor->baseType);
  copy.bridgeType = QdTypeInfoRetainRef(descriptor->bridgeType);
  copy.promotedType = QdTypeInfoRetainRef(descriptor->promotedType);
  copy.layout = nullptr;
  void *codes;
  if (!QdMemoryAllocateCopy(descriptor->layout, descriptor->layoutLength, &codes)) {
    QdValueRelease(type);
    return false;
  }
  copy.layout = static_cast<QdForeignLayoutCode *>(codes);
  if (!QdTypeInfoBuildForeignLayout(&copy, &type->foreign.layout_type,
                                    &type->foreign.owns_layout_type)) {
    QdValueRelease(type);
    return false;
  }
  return QdTypeInfoInternRecord(type, r_type);
}

bool QdNamedCustomTypeInfoCreate(QdNameRef name, QdTypeInfoRef base_type,
                                 const QdValueCustomCallbacks *callbacks,
                                 QdTypeInfoRef *r_named_type) {
  QdTypeInfoRef custom;
  if (!QdCustomTypeInfoCreate(base_type, callbacks, &custom)) return false;
  bool created = QdTypeInfoCreateNamedAndBind(name, custom, r_named_type);
  QdValueRelease(custom);
  return created;
}

bool QdNamedForeignTypeInfoCreate(QdNameRef name, const QdForeignTypeDescriptor *descriptor,
                                  QdTypeInfoRef *r_named_type) {
  QdTypeInfoRef foreign;
  if (!QdForeignTypeInfoCreate(descriptor, &foreign)) return false;
  bool created = QdTypeInfoCreateNamedAndBind(name, foreign, r_named_type);
  QdValueRelease(foreign);
  return created;
}

}  // extern "C"
