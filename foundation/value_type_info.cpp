// The type information of a value: the builtin named type of its code, or, for the codes
// whose records carry one, the value's own type information.
#include "foundation/api/type_info.h"
#include "foundation/value.h"

extern "C" QdTypeInfoRef QdValueGetTypeInfo(QdValueRef value) {
  switch (QdValueTypeCodeOf(value)) {
    case kQdValueTypeCodeBoolean:
      return kQdBooleanTypeInfo;
    case kQdValueTypeCodeNumber:
      return kQdNumberTypeInfo;
    case kQdValueTypeCodeName:
      return kQdNameTypeInfo;
    case kQdValueTypeCodeString:
      return kQdStringTypeInfo;
    case kQdValueTypeCodeData:
      return kQdDataTypeInfo;
    case kQdValueTypeCodeArray:
      return kQdArrayTypeInfo;
    case kQdValueTypeCodeList:
      return kQdListTypeInfo;
    case kQdValueTypeCodeSet:
      return kQdSetTypeInfo;
    case kQdValueTypeCodeProperList:
      return kQdProperListTypeInfo;
    case kQdValueTypeCodeCustom:
    case kQdValueTypeCodeRecord:
    case kQdValueTypeCodeHandler:
    case kQdValueTypeCodeError:
    case kQdValueTypeCodeForeignValue:
      return static_cast<__QdTypedValue *>(value)->type_info;
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeTypeInfo:
    default:
      return kQdNullTypeInfo;
  }
}
