// Plain value conversions used by the text routines.
#include "engine/exec/value_text.h"

#include "engine/script/script.h"

bool QdExecValueCopyString(QdValueRef value, QdStringRef *r_string) {
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) return false;
  return QdScriptCopyValueAsString(value, r_string);
}

bool QdExecValueToDouble(QdValueRef value, double *r_value) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNumber:
      *r_value = QdNumberFetchAsReal(static_cast<QdNumberRef>(value));
      return true;
    case kQdValueTypeCodeData:
      return QdTypeConvertDataToReal(static_cast<QdDataRef>(value), r_value, false);
    default: {
      QdAutoRef<QdStringRef> text;
      if (!QdExecValueCopyString(value, &text)) return false;
      return QdTypeConvertStringToReal(text, r_value, false);
    }
  }
}

bool QdExecValueCopyData(QdValueRef value, QdDataRef *r_data) {
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeData) {
    *r_data = static_cast<QdDataRef>(QdValueRetain(value));
    return true;
  }
  QdAutoRef<QdStringRef> text;
  if (!QdExecValueCopyString(value, &text)) return false;
  return QdDataConvertStringToData(text, r_data);
}
