// The text form of values, numbers in the engine's default number format.
#include "engine/script/value_text.h"

#include "engine/object/number_text.h"

// Each form is handed over as a reference the caller must release: shared constants and a name's
// own string are retained first, so the caller treats them just like a newly made string.
bool QdScriptCopyValueAsString(QdValueRef value, QdStringRef *r_string) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeArray:
      *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return true;
    // Booleans are told apart by identity with the one true value.
    case kQdValueTypeCodeBoolean:
      *r_string = static_cast<QdStringRef>(
          QdValueRetain(value == kQdTrue ? kQdTrueString : kQdFalseString));
      return true;
    case kQdValueTypeCodeNumber:
      return QdFormatNumber(QdNumberFetchAsReal(static_cast<QdNumberRef>(value)),
                            kQdDefaultNumberFormat.width, kQdDefaultNumberFormat.trailing,
                            kQdDefaultNumberFormat.forced, r_string);
    // The string still belongs to the name, hence the retain.
    case kQdValueTypeCodeName:
      *r_string =
          static_cast<QdStringRef>(QdValueRetain(QdNameGetString(static_cast<QdNameRef>(value))));
      return true;
    case kQdValueTypeCodeString:
      return QdStringCopy(static_cast<QdStringRef>(value), r_string);
    case kQdValueTypeCodeData:
      return QdStringDecode(static_cast<QdDataRef>(value), kQdStringEncodingNative, false,
                            r_string);
    // Here r_string is left unset, so callers must test the result before using it.
    default:
      return false;
  }
}
