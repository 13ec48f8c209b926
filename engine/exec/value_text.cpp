// Plain value conversions used by the text routines.
#include "engine/exec/value_text.h"

#include <cstdio>
#include <cstring>

bool QdExecValueCopyString(QdValueRef value, QdStringRef *r_string) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return true;
    case kQdValueTypeCodeString:
      *r_string = static_cast<QdStringRef>(QdValueRetain(value));
      return true;
    case kQdValueTypeCodeName:
      *r_string =
          static_cast<QdStringRef>(QdValueRetain(QdNameGetString(static_cast<QdNameRef>(value))));
      return true;
    case kQdValueTypeCodeBoolean:
      return QdValueCopyDescription(value, r_string);
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = static_cast<QdNumberRef>(value);
      if (QdNumberIsInteger(number)) return QdValueCopyDescription(value, r_string);
      // The default number format: up to six decimals, trailing zeros dropped.
      char text[400];
      int length = snprintf(text, sizeof(text), "%.6f", QdNumberFetchAsReal(number));
      if (length < 0 || length >= static_cast<int>(sizeof(text))) return false;
      if (strchr(text, '.') != nullptr) {
        while (length > 0 && text[length - 1] == '0') length--;
        if (length > 0 && text[length - 1] == '.') length--;
      }
      if (length == 2 && text[0] == '-' && text[1] == '0') {
        text[0] = '0';
        length = 1;
      }
      return QdStringCreateWithNativeChars(text, static_cast<uint32_t>(length), r_string);
    }
    case kQdValueTypeCodeData: {
      QdDataRef data = static_cast<QdDataRef>(value);
      return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                                           QdDataGetLength(data), r_string);
    }
    default:
      return false;
  }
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
