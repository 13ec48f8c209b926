// The default value of each type: what a variable of the type holds before anything is put
// in it.
#include "foundation/api/array.h"
#include "foundation/api/data.h"
#include "foundation/api/list.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/set.h"
#include "foundation/api/string.h"
#include "foundation/type_info.h"

extern "C" {

// Follows alias and named types to the type they stand for, then picks a shared constant by that
// type's kind, with nullptr when there is no default to give.
QdValueRef QdTypeInfoGetDefault(QdTypeInfoRef type) {
  // The step limit ends a chain that loops back on itself; each link costs one step, so at most
  // kQdTypeInfoMaxChainLength - 1 links can precede the type that answers.
  for (uint32_t step = 0; type != nullptr && step < kQdTypeInfoMaxChainLength; step++) {
    switch (QdTypeInfoKindOf(type)) {
      case kQdTypeInfoKindAlias:
        type = type->alias.target;
        continue;
      case kQdTypeInfoKindNamed:
        // A null bound_type ends the loop, giving nullptr.
        type = type->named.bound_type;
        continue;
      case kQdTypeInfoKindNull:
      // The wrapped type is not consulted: an optional number starts as kQdNull, not kQdZero.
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
        return kQdEmptyList;
      case kQdTypeInfoKindSet:
        return kQdEmptySet;
      case kQdTypeInfoKindProperList:
        return kQdEmptyProperList;
      // Foreign types, among others, end here.
      default:
        return nullptr;
    }
  }
  return nullptr;
}

}  // extern "C"
