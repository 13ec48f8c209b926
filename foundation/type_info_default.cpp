// The default value of each type: what a variable of the type holds before anything is put
// in it.
#include "foundation/api/array.h"
#include "foundation/api/data.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/type_info.h"

// The empty list, set and proper list belong to modules that are built after this one; until
// they are linked in, these weak references are null and the three kinds have no default.
extern "C" {
extern QdListRef kQdEmptyList __attribute__((weak));
extern QdSetRef kQdEmptySet __attribute__((weak));
extern QdProperListRef kQdEmptyProperList __attribute__((weak));
}

namespace {

template <typename T>
QdValueRef QdTypeInfoWeakConstant(T *const *constant) {
  return constant != nullptr ? *constant : nullptr;
}

}  // namespace

extern "C" {

QdValueRef QdTypeInfoGetDefault(QdTypeInfoRef type) {
  for (uint32_t step = 0; type != nullptr && step < kQdTypeInfoMaxChainLength; step++) {
    switch (QdTypeInfoKindOf(type)) {
      case kQdTypeInfoKindAlias:
        type = type->alias.target;
        continue;
      case kQdTypeInfoKindNamed:
        type = type->named.bound_type;
        continue;
      case kQdTypeInfoKindNull:
      case kQdTypeInfoKindOptional:
        return kQdNull;
      case kQdTypeInfoKindBoolean:
        return kQdFalse;
      case kQdTypeInfoKindNumber:
        return kQdZero;
      case kQdTypeInfoKindName:
        return kQdEmptyName;
      case kQdTypeInfoKindString:
        return kQdEmptyString;
      case kQdTypeInfoKindData:
        return kQdEmptyData;
      case kQdTypeInfoKindArray:
        return kQdEmptyArray;
      case kQdTypeInfoKindList:
        return QdTypeInfoWeakConstant(&kQdEmptyList);
      case kQdTypeInfoKindSet:
        return QdTypeInfoWeakConstant(&kQdEmptySet);
      case kQdTypeInfoKindProperList:
        return QdTypeInfoWeakConstant(&kQdEmptyProperList);
      default:
        return nullptr;
    }
  }
  return nullptr;
}

}  // extern "C"
