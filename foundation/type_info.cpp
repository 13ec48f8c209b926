// Type information as values: the record's finaliser, equality, hash and description, the
// module's start-up with the builtin named types, binding of named types and the accessors.
// Creation lives in type_info_create.cpp, conformance in type_info_conform.cpp and the libffi
// call layouts in type_info_layout.cpp.
#include "foundation/type_info.h"

#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"

QdTypeInfoRef kQdNullTypeInfo = nullptr;
QdTypeInfoRef kQdBooleanTypeInfo = nullptr;
QdTypeInfoRef kQdNumberTypeInfo = nullptr;
QdTypeInfoRef kQdStringTypeInfo = nullptr;
QdTypeInfoRef kQdNameTypeInfo = nullptr;
QdTypeInfoRef kQdDataTypeInfo = nullptr;
QdTypeInfoRef kQdArrayTypeInfo = nullptr;
QdTypeInfoRef kQdListTypeInfo = nullptr;
QdTypeInfoRef kQdSetTypeInfo = nullptr;
QdTypeInfoRef kQdProperListTypeInfo = nullptr;
QdTypeInfoRef kQdAnyTypeInfo = nullptr;

namespace {

void QdTypeInfoFinalizeValue(QdValueRef value) {
  QdTypeInfoRef type = static_cast<QdTypeInfoRef>(value);
  switch (QdTypeInfoKindOf(type)) {
    case kQdTypeInfoKindCustom:
      QdValueRelease(type->custom.base_type);
      break;
    case kQdTypeInfoKindRecord:
      if (type->record.fields != nullptr) {
        for (uint32_t i = 0; i < type->record.field_count; i++) {
          QdValueRelease(type->record.fields[i].name);
          QdValueRelease(type->record.fields[i].type);
        }
        QdMemoryFreeArray(type->record.fields);
      }
      break;
    case kQdTypeInfoKindHandler:
      if (type->handler.parameters != nullptr) {
        for (uint32_t i = 0; i < type->handler.parameter_count; i++)
          QdValueRelease(type->handler.parameters[i].type);
        QdMemoryFreeArray(type->handler.parameters);
      }
      QdValueRelease(type->handler.return_type);
      QdTypeInfoFreeHandlerLayouts(type);
      break;
    case kQdTypeInfoKindError:
      QdValueRelease(type->error.domain);
      QdValueRelease(type->error.message);
      break;
    case kQdTypeInfoKindForeign: {
      QdForeignTypeDescriptor &descriptor = type->foreign.descriptor;
      QdValueRelease(descriptor.baseType);
      QdValueRelease(descriptor.bridgeType);
      QdValueRelease(descriptor.promotedType);
      if (descriptor.layout != nullptr)
        QdMemoryDeallocate(const_cast<QdForeignLayoutCode *>(descriptor.layout));
      if (type->foreign.owns_layout_type) QdMemoryDeallocate(type->foreign.layout_type);
      break;
    }
    case kQdTypeInfoKindOptional:
      QdValueRelease(type->optional.base_type);
      break;
    case kQdTypeInfoKindAlias:
      QdValueRelease(type->alias.name);
      QdValueRelease(type->alias.target);
      break;
    case kQdTypeInfoKindNamed:
      QdValueRelease(type->named.name);
      QdValueRelease(type->named.bound_type);
      break;
    default:
      break;
  }
}

bool QdTypeInfoIsEqualValue(QdValueRef left_value, QdValueRef right_value) {
  QdTypeInfoRef left = static_cast<QdTypeInfoRef>(left_value);
  QdTypeInfoRef right = static_cast<QdTypeInfoRef>(right_value);
  QdTypeInfoKind kind = QdTypeInfoKindOf(left);
  if (kind != QdTypeInfoKindOf(right)) return false;
  switch (kind) {
    case kQdTypeInfoKindCustom:
    case kQdTypeInfoKindForeign:
    case kQdTypeInfoKindRecord:
      return left == right;
    case kQdTypeInfoKindHandler: {
      uint32_t handler_flags = kQdTypeInfoFlagForeignHandler | kQdTypeInfoFlagVariadicHandler;
      if ((left->flags & handler_flags) != (right->flags & handler_flags)) return false;
      if (left->handler.parameter_count != right->handler.parameter_count) return false;
      if (left->handler.return_type != right->handler.return_type) return false;
      for (uint32_t i = 0; i < left->handler.parameter_count; i++) {
        if (left->handler.parameters[i].type != right->handler.parameters[i].type ||
            left->handler.parameters[i].mode != right->handler.parameters[i].mode)
          return false;
      }
      return true;
    }
    case kQdTypeInfoKindError:
      return left->error.domain == right->error.domain &&
             left->error.message == right->error.message;
    case kQdTypeInfoKindOptional:
      return left->optional.base_type == right->optional.base_type;
    case kQdTypeInfoKindAlias:
      return QdNameIsEqualToCaseless(left->alias.name, right->alias.name) &&
             left->alias.target == right->alias.target;
    case kQdTypeInfoKindNamed:
      // Named types with the empty name are anonymous: each is equal only to itself.
      if (QdNameIsEmpty(left->named.name) || QdNameIsEmpty(right->named.name)) return false;
      return QdNameIsEqualToCaseless(left->named.name, right->named.name);
    default:
      return true;
  }
}

uint32_t QdTypeInfoHashReference(uint32_t hash, const void *reference) {
  return QdHashBytesStream(hash, &reference, sizeof(reference));
}

// Caselessly equal names must hash alike, so names enter hashes by their group's search key.
uint32_t QdTypeInfoHashName(uint32_t hash, QdNameRef name) {
  return QdTypeInfoHashReference(hash, QdNameGetCaselessSearchKey(name));
}

uint32_t QdTypeInfoHashValue(QdValueRef value) {
  QdTypeInfoRef type = static_cast<QdTypeInfoRef>(value);
  QdTypeInfoKind kind = QdTypeInfoKindOf(type);
  uint32_t hash = QdHashBytesStream(0, &kind, sizeof(kind));
  switch (kind) {
    case kQdTypeInfoKindCustom:
    case kQdTypeInfoKindForeign:
      return QdHashPointer(type);
    case kQdTypeInfoKindRecord:
      hash = QdHashBytesStream(hash, &type->record.field_count, sizeof(uint32_t));
      return QdHashBytesStream(hash, type->record.fields,
                               type->record.field_count * sizeof(QdRecordTypeFieldInfo));
    case kQdTypeInfoKindHandler:
      hash = QdHashBytesStream(hash, &type->handler.parameter_count, sizeof(uint32_t));
      hash = QdTypeInfoHashReference(hash, type->handler.return_type);
      return QdHashBytesStream(hash, type->handler.parameters,
                               type->handler.parameter_count * sizeof(QdHandlerTypeFieldInfo));
    case kQdTypeInfoKindError:
      hash = QdTypeInfoHashReference(hash, type->error.domain);
      return QdTypeInfoHashReference(hash, type->error.message);
    case kQdTypeInfoKindOptional:
      return QdTypeInfoHashReference(hash, type->optional.base_type);
    case kQdTypeInfoKindAlias:
      if (QdNameIsEmpty(type->alias.name)) return QdHashPointer(type);
      hash = QdTypeInfoHashName(hash, type->alias.name);
      return QdTypeInfoHashReference(hash, type->alias.target);
    case kQdTypeInfoKindNamed:
      return QdTypeInfoHashName(hash, type->named.name);
    default:
      return hash;
  }
}

// "<type: %@%@>": "optional " for an optional type, then the name of a named type or
// "unnamed[address]". An optional type is named after its base.
bool QdTypeInfoDescribeValue(QdValueRef value, QdStringRef *r_description) {
  QdTypeInfoRef type = static_cast<QdTypeInfoRef>(value);
  const char *optional = "";
  if (QdTypeInfoKindOf(type) == kQdTypeInfoKindOptional) {
    optional = "optional ";
    type = type->optional.base_type;
  }
  if (QdTypeInfoKindOf(type) == kQdTypeInfoKindNamed) {
    QdStringRef name = QdNameGetString(type->named.name);
    return name != nullptr && QdStringFormat(r_description, "<type: %s%@>", optional, name);
  }
  return QdStringFormat(r_description, "<type: %sunnamed[%p]>", optional,
                        static_cast<void *>(type));
}

const QdValueTypeOps kQdTypeInfoTypeOps = {
    QdTypeInfoFinalizeValue, nullptr, QdTypeInfoIsEqualValue, QdTypeInfoHashValue,
    QdTypeInfoDescribeValue,
};

struct QdBuiltinTypeInfoEntry {
  QdTypeInfoRef *global;
  const char *name;
  QdTypeInfoKind kind;
};

// In start-up order; undefined comes first because every later type may refer to it.
const QdBuiltinTypeInfoEntry kQdBuiltinTypeInfos[] = {
    {&kQdNullTypeInfo, "zortavel.lang.undefined", kQdTypeInfoKindNull},
    {&kQdBooleanTypeInfo, "zortavel.lang.boolean", kQdTypeInfoKindBoolean},
    {&kQdNumberTypeInfo, "zortavel.lang.number", kQdTypeInfoKindNumber},
    {&kQdStringTypeInfo, "zortavel.lang.string", kQdTypeInfoKindString},
    {&kQdNameTypeInfo, "zortavel.lang.name", kQdTypeInfoKindName},
    {&kQdDataTypeInfo, "zortavel.lang.data", kQdTypeInfoKindData},
    {&kQdArrayTypeInfo, "zortavel.lang.array", kQdTypeInfoKindArray},
    {&kQdListTypeInfo, "zortavel.lang.stringlist", kQdTypeInfoKindList},
    {&kQdSetTypeInfo, "zortavel.lang.set", kQdTypeInfoKindSet},
    {&kQdProperListTypeInfo, "zortavel.lang.list", kQdTypeInfoKindProperList},
    {&kQdAnyTypeInfo, "zortavel.lang.any", kQdTypeInfoKindAny},
};

bool QdTypeInfoCreateBuiltinNamed(const QdBuiltinTypeInfoEntry &entry) {
  QdTypeInfoRef builtin;
  if (!QdBuiltinTypeInfoCreate(entry.kind, &builtin)) return false;
  QdNameRef name;
  if (!QdNameCreateWithNativeChars(entry.name, strlen(entry.name), &name)) {
    QdValueRelease(builtin);
    return false;
  }
  bool created = QdTypeInfoCreateNamedAndBind(name, builtin, entry.global);
  QdValueRelease(name);
  QdValueRelease(builtin);
  return created;
}

}  // namespace

extern "C" {

bool QdTypeInfoThrowGeneric(const char *reason) {
  QdStringRef string;
  if (!QdStringCreateWithCString(reason, &string)) return false;
  QdErrorThrowGeneric(string);
  QdValueRelease(string);
  return false;
}

void QdTypeInfoRegisterValueOps(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeTypeInfo, &kQdTypeInfoTypeOps);
}

bool QdTypeInfoInitialize(void) {
  QdTypeInfoRegisterValueOps();
  for (const QdBuiltinTypeInfoEntry &entry : kQdBuiltinTypeInfos)
    if (!QdTypeInfoCreateBuiltinNamed(entry)) return false;
  return true;
}

void QdTypeInfoFinalize(void) {
  for (const QdBuiltinTypeInfoEntry &entry : kQdBuiltinTypeInfos) {
    QdValueRelease(*entry.global);
    *entry.global = nullptr;
  }
}

QdTypeInfoRef QdNullTypeInfo(void) {
  return kQdNullTypeInfo;
}
QdTypeInfoRef QdBooleanTypeInfo(void) {
  return kQdBooleanTypeInfo;
}
QdTypeInfoRef QdNumberTypeInfo(void) {
  return kQdNumberTypeInfo;
}
QdTypeInfoRef QdStringTypeInfo(void) {
  return kQdStringTypeInfo;
}
QdTypeInfoRef QdNameTypeInfo(void) {
  return kQdNameTypeInfo;
}
QdTypeInfoRef QdDataTypeInfo(void) {
  return kQdDataTypeInfo;
}
QdTypeInfoRef QdArrayTypeInfo(void) {
  return kQdArrayTypeInfo;
}
QdTypeInfoRef QdListTypeInfo(void) {
  return kQdListTypeInfo;
}
QdTypeInfoRef QdSetTypeInfo(void) {
  return kQdSetTypeInfo;
}
QdTypeInfoRef QdProperListTypeInfo(void) {
  return kQdProperListTypeInfo;
}
QdTypeInfoRef QdAnyTypeInfo(void) {
  return kQdAnyTypeInfo;
}

bool QdNamedTypeInfoBind(QdTypeInfoRef named_type, QdTypeInfoRef target) {
  if (named_type->named.bound_type != nullptr) {
    QdStringRef message_template;
    if (!QdStringCreateWithCString("Can't bind typeinfo %{name}: already bound to %{self}",
                                   &message_template))
      return false;
    QdErrorThrowGenericWithMessage(message_template, "name", named_type->named.name, "self",
                                   named_type->named.bound_type,
                                   static_cast<const char *>(nullptr));
    QdValueRelease(message_template);
    return false;
  }
  named_type->named.bound_type = static_cast<QdTypeInfoRef>(QdValueRetain(target));
  return true;
}

bool QdNamedTypeInfoUnbind(QdTypeInfoRef named_type) {
  if (named_type->named.bound_type == nullptr)
    return QdTypeInfoThrowGeneric("Can't unbind typeinfo: not bound");
  QdTypeInfoRef bound = named_type->named.bound_type;
  named_type->named.bound_type = nullptr;
  QdValueRelease(bound);
  return true;
}

bool QdNamedTypeInfoResolve(QdTypeInfoRef named_type, QdTypeInfoRef *r_bound_type) {
  if (named_type->named.bound_type == nullptr)
    return QdTypeInfoThrowGeneric("Can't resolve typeinfo: not bound");
  *r_bound_type = named_type->named.bound_type;
  return true;
}

bool QdNamedTypeInfoIsBound(QdTypeInfoRef named_type) {
  return named_type->named.bound_type != nullptr;
}

QdNameRef QdNamedTypeInfoGetName(QdTypeInfoRef named_type) {
  return named_type->named.name;
}

QdTypeInfoRef QdNamedTypeInfoGetBoundTypeInfo(QdTypeInfoRef named_type) {
  return named_type->named.bound_type;
}

bool QdTypeInfoIsAlias(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindAlias;
}
bool QdTypeInfoIsNamed(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindNamed;
}
bool QdTypeInfoIsOptional(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindOptional;
}
bool QdTypeInfoIsRecord(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindRecord;
}
bool QdTypeInfoIsHandler(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindHandler;
}
bool QdTypeInfoIsError(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindError;
}
bool QdTypeInfoIsForeign(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindForeign;
}
bool QdTypeInfoIsCustom(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindCustom;
}

QdNameRef QdAliasTypeInfoGetName(QdTypeInfoRef type) {
  return type->alias.name;
}
QdTypeInfoRef QdAliasTypeInfoGetTarget(QdTypeInfoRef type) {
  return type->alias.target;
}
QdTypeInfoRef QdOptionalTypeInfoGetBaseTypeInfo(QdTypeInfoRef type) {
  return type->optional.base_type;
}

// Custom values of a named type that is unbound (or of a type that is not custom) fall back
// to the default callbacks.
const QdValueCustomCallbacks *QdCustomTypeInfoGetCallbacks(QdTypeInfoRef type) {
  type = QdTypeInfoBoundOrSelf(type);
  if (type == nullptr || QdTypeInfoKindOf(type) != kQdTypeInfoKindCustom) return nullptr;
  return &type->custom.callbacks;
}

uint32_t QdRecordTypeInfoGetFieldCount(QdTypeInfoRef type) {
  return QdTypeInfoBoundOrSelf(type)->record.field_count;
}

QdNameRef QdRecordTypeInfoGetFieldName(QdTypeInfoRef type, uint32_t index) {
  return QdTypeInfoBoundOrSelf(type)->record.fields[index].name;
}

QdTypeInfoRef QdRecordTypeInfoGetFieldType(QdTypeInfoRef type, uint32_t index) {
  return QdTypeInfoBoundOrSelf(type)->record.fields[index].type;
}

bool QdHandlerTypeInfoIsForeign(QdTypeInfoRef type) {
  return (QdTypeInfoBoundOrSelf(type)->flags & kQdTypeInfoFlagForeignHandler) != 0;
}

bool QdHandlerTypeInfoIsVariadic(QdTypeInfoRef type) {
  return (QdTypeInfoBoundOrSelf(type)->flags & kQdTypeInfoFlagVariadicHandler) != 0;
}

QdTypeInfoRef QdHandlerTypeInfoGetReturnType(QdTypeInfoRef type) {
  return QdTypeInfoBoundOrSelf(type)->handler.return_type;
}

uint32_t QdHandlerTypeInfoGetParameterCount(QdTypeInfoRef type) {
  return QdTypeInfoBoundOrSelf(type)->handler.parameter_count;
}

QdHandlerTypeFieldMode QdHandlerTypeInfoGetParameterMode(QdTypeInfoRef type, uint32_t index) {
  return QdTypeInfoBoundOrSelf(type)->handler.parameters[index].mode;
}

QdTypeInfoRef QdHandlerTypeInfoGetParameterType(QdTypeInfoRef type, uint32_t index) {
  return QdTypeInfoBoundOrSelf(type)->handler.parameters[index].type;
}

const QdForeignTypeDescriptor *QdForeignTypeInfoGetDescriptor(QdTypeInfoRef type) {
  return &QdTypeInfoBoundOrSelf(type)->foreign.descriptor;
}

ffi_type *QdForeignTypeInfoGetLayoutType(QdTypeInfoRef type) {
  return QdTypeInfoBoundOrSelf(type)->foreign.layout_type;
}

QdNameRef QdErrorTypeInfoGetDomain(QdTypeInfoRef type) {
  return QdTypeInfoBoundOrSelf(type)->error.domain;
}

QdStringRef QdErrorTypeInfoGetMessage(QdTypeInfoRef type) {
  return QdTypeInfoBoundOrSelf(type)->error.message;
}

}  // extern "C"
