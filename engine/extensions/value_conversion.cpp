// Conversions between script values and extension values, by the base type the target type
// resolves to, and the turning of a pending extension error into script errors.
#include "engine/extensions/value_conversion.h"

#include "engine/object/object.h"
#include "vm/machine/machine.h"

namespace {

enum : uint16_t {
  kErrorDomain = 863,
  kErrorMessage = 864,
  kErrorFile = 865,
  kErrorLine = 866,
  kErrorColumn = 897,
};

enum class Base { Any, Boolean, Number, String, Data, Array, ProperList, Record, Foreign, Other };

// Replaces the owned reference in x_slot by value (taken over).
void Replace(QdValueRef *x_slot, QdValueRef value) {
  QdValueRelease(*x_slot);
  *x_slot = value;
}

bool IsType(QdTypeInfoRef resolved, QdTypeInfoRef builtin) {
  QdResolvedTypeInfo other;
  return QdTypeInfoResolve(builtin, &other) && other.type == resolved;
}

Base BaseOf(QdTypeInfoRef type) {
  if (QdTypeInfoIsRecord(type)) return Base::Record;
  if (QdTypeInfoIsForeign(type)) return Base::Foreign;
  struct Row {
    QdTypeInfoRef builtin;
    Base base;
  };
  const Row rows[] = {{kQdAnyTypeInfo, Base::Any},
                      {kQdBooleanTypeInfo, Base::Boolean},
                      {kQdNumberTypeInfo, Base::Number},
                      {kQdStringTypeInfo, Base::String},
                      {kQdDataTypeInfo, Base::Data},
                      {kQdArrayTypeInfo, Base::Array},
                      {kQdProperListTypeInfo, Base::ProperList}};
  for (const Row &row : rows)
    if (IsType(type, row.builtin)) return row.base;
  return Base::Other;
}

// The string form of a value; r_string null (with true) when there is none.
bool StringFormOf(QdExecContext &ctx, QdValueRef value, QdStringRef *r_string) {
  *r_string = nullptr;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeString:
      *r_string = QdExtensionRetain(static_cast<QdStringRef>(value));
      return true;
    case kQdValueTypeCodeName:
      *r_string = QdExtensionRetain(QdNameGetString(static_cast<QdNameRef>(value)));
      return true;
    case kQdValueTypeCodeData:
      return QdStringDecode(static_cast<QdDataRef>(value), kQdStringEncodingNative, false,
                            r_string);
    case kQdValueTypeCodeBoolean:
      return QdStringCreateWithCString(value == kQdTrue ? "true" : "false", r_string);
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = static_cast<QdNumberRef>(value);
      if (!QdNumberIsInteger(number))
        return ctx.formatNumber(QdNumberFetchAsReal(number), r_string);
      const int32_t integer = QdNumberFetchAsInteger(number);
      return QdStringFormat(r_string, "%d", integer) && QdStringSetNumericValue(*r_string, integer);
    }
    case kQdValueTypeCodeArray:
    case kQdValueTypeCodeNull:
      *r_string = QdExtensionRetain(kQdEmptyString);
      return true;
    default:
      return true;
  }
}

typedef bool (*Converter)(QdExecContext &ctx, QdValueRef *x_value);

// Each element converted in place; the array is copied only when an element changes.
bool ConvertArrayElements(QdExecContext &ctx, QdValueRef *x_value, Converter convert) {
  QdArrayRef array = static_cast<QdArrayRef>(*x_value);
  QdArrayRef changed = nullptr;
  uintptr_t cursor = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(array, &cursor, &key, &element)) {
    QdValueRef converted = QdValueRetain(element);
    bool ok = convert(ctx, &converted);
    if (ok && converted != element) {
      ok = (changed != nullptr || QdArrayMutableCopy(array, &changed)) &&
           QdArrayStoreValue(changed, true, key, converted);
    }
    QdValueRelease(converted);
    if (!ok) {
      QdValueRelease(changed);
      return false;
    }
  }
  if (changed == nullptr) return true;
  QdArrayRef copy = nullptr;
  if (!QdArrayCopyAndRelease(changed, &copy)) return false;
  Replace(x_value, copy);
  return true;
}

bool ConvertToAny(QdExecContext &ctx, QdValueRef *x_value) {
  switch (QdValueGetTypeCode(*x_value)) {
    case kQdValueTypeCodeName:
      Replace(x_value, QdValueRetain(QdNameGetString(static_cast<QdNameRef>(*x_value))));
      return true;
    case kQdValueTypeCodeArray:
      return ConvertArrayElements(ctx, x_value, ConvertToAny);
    default:
      return true;
  }
}

// The value as an array: arrays as for any, any other value with a string form the empty
// array; r_converted false without a string form.
bool ConvertToArray(QdExecContext &ctx, QdValueRef *x_value, bool *r_converted) {
  *r_converted = true;
  if (QdValueGetTypeCode(*x_value) == kQdValueTypeCodeArray)
    return ConvertArrayElements(ctx, x_value, ConvertToAny);
  QdAutoRef<QdStringRef> form;
  if (!StringFormOf(ctx, *x_value, &form)) return false;
  if (form.get() == nullptr) {
    *r_converted = false;
    return true;
  }
  Replace(x_value, QdValueRetain(kQdEmptyArray));
  return true;
}

bool ConvertToProperList(QdExecContext &ctx, QdValueRef *x_value, bool *r_converted) {
  if (QdValueGetTypeCode(*x_value) == kQdValueTypeCodeProperList) return true;
  if (!ConvertToArray(ctx, x_value, r_converted) || !*r_converted) return !QdErrorIsPending();
  QdArrayRef array = static_cast<QdArrayRef>(*x_value);
  if (!QdArrayIsEmpty(array) && !QdArrayIsSequence(array)) {
    *r_converted = false;
    return true;
  }
  QdProperListRef list = nullptr;
  if (!QdProperListCreateMutable(&list)) return false;
  const uint32_t count = QdArrayGetCount(array);
  for (uint32_t i = 1; i <= count; i++) {
    QdValueRef element = nullptr;
    QdArrayFetchValueAtIndex(array, static_cast<int32_t>(i), &element);
    QdValueRef converted = QdValueRetain(element);
    const bool ok =
        ConvertToAny(ctx, &converted) && QdProperListPushElementOntoBack(list, converted);
    QdValueRelease(converted);
    if (!ok) {
      QdValueRelease(list);
      return false;
    }
  }
  QdProperListRef copy = nullptr;
  if (!QdProperListCopyAndRelease(list, &copy)) return false;
  Replace(x_value, copy);
  return true;
}

bool ConvertToRecord(QdExecContext &ctx, QdTypeInfoRef type, QdValueRef *x_value,
                     bool *r_converted) {
  if (QdValueGetTypeInfo(*x_value) == type) return true;
  if (!ConvertToArray(ctx, x_value, r_converted) || !*r_converted) return !QdErrorIsPending();
  QdArrayRef array = static_cast<QdArrayRef>(*x_value);
  const uint32_t count = QdRecordTypeInfoGetFieldCount(type);
  if (QdArrayGetCount(array) != count) {
    *r_converted = false;
    return true;
  }
  std::vector<QdValueRef> fields(count, nullptr);
  auto release = [&] {
    for (QdValueRef field : fields) QdValueRelease(field);
  };
  for (uint32_t i = 0; i < count; i++) {
    QdValueRef element = nullptr;
    if (!QdArrayFetchValue(array, false, QdRecordTypeInfoGetFieldName(type, i), &element)) {
      release();
      return false;
    }
    fields[i] = QdValueRetain(element);
    bool converted = false;
    if (!QdExtensionTryConvertValueToType(ctx, QdRecordTypeInfoGetFieldType(type, i), &fields[i],
                                          &converted) ||
        !converted) {
      release();
      return false;
    }
  }
  QdRecordRef record = nullptr;
  const bool made = QdRecordCreate(type, fields.data(), count, &record);
  release();
  if (!made) return false;
  Replace(x_value, record);
  return true;
}

bool ConvertToForeign(QdExecContext &ctx, QdTypeInfoRef type, QdValueRef *x_value,
                      bool *r_converted) {
  QdResolvedTypeInfo own;
  if (QdTypeInfoResolve(QdValueGetTypeInfo(*x_value), &own) && own.type == type) return true;
  QdErrorReset();
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
  if (descriptor->bridgeType == kQdNullTypeInfo) {
    *r_converted = false;
    return true;
  }
  if (!QdExtensionTryConvertValueToType(ctx, descriptor->bridgeType, x_value, r_converted) ||
      !*r_converted)
    return !QdErrorIsPending();
  QdForeignValueRef exported = nullptr;
  if (!QdForeignValueExport(type, *x_value, &exported)) return false;
  Replace(x_value, exported);
  return true;
}

// Boolean and number targets read a string form; the empty string under an optional type is
// null.
bool ConvertFromStringForm(QdExecContext &ctx, Base base, bool optional, QdValueRef *x_value,
                           bool *r_converted) {
  QdAutoRef<QdStringRef> form;
  if (!StringFormOf(ctx, *x_value, &form)) return false;
  *r_converted = form.get() != nullptr;
  if (!*r_converted) return true;
  if (optional && QdStringIsEmpty(form)) {
    Replace(x_value, QdValueRetain(kQdNull));
    return true;
  }
  switch (base) {
    case Base::Boolean:
      if (QdStringIsEqualToCString(form, "true", kQdStringOptionCompareCaseless))
        Replace(x_value, QdValueRetain(kQdTrue));
      else if (QdStringIsEqualToCString(form, "false", kQdStringOptionCompareCaseless))
        Replace(x_value, QdValueRetain(kQdFalse));
      else
        *r_converted = false;
      return true;
    case Base::Number: {
      double real = 0;
      QdNumberRef number = nullptr;
      if (!QdTypeConvertStringToReal(form, &real, ctx.getConvertOctals())) {
        QdErrorReset();
        *r_converted = false;
        return true;
      }
      if (!QdNumberCreateWithReal(real, &number)) return false;
      Replace(x_value, number);
      return true;
    }
    case Base::String:
      Replace(x_value, form.take());
      return true;
    default: {
      QdDataRef data = nullptr;
      if (!QdDataConvertStringToData(form, &data)) return false;
      Replace(x_value, data);
      return true;
    }
  }
}

QdValueTypeCode CodeOf(Base base) {
  switch (base) {
    case Base::Boolean:
      return kQdValueTypeCodeBoolean;
    case Base::Number:
      return kQdValueTypeCodeNumber;
    case Base::String:
      return kQdValueTypeCodeString;
    default:
      return kQdValueTypeCodeData;
  }
}

bool ConvertToScriptValue(QdExecContext &ctx, QdValueRef *x_value);

// Stores each converted value under its key into a new array that replaces the value.
template <typename Walk>
bool BuildArray(QdExecContext &ctx, QdValueRef *x_value, Walk walk) {
  QdArrayRef array = nullptr;
  if (!QdArrayCreateMutable(&array)) return false;
  const bool built = walk([&](QdNameRef key, QdValueRef element) {
    QdValueRef converted = QdValueRetain(element);
    const bool ok =
        ConvertToScriptValue(ctx, &converted) && QdArrayStoreValue(array, false, key, converted);
    QdValueRelease(converted);
    return ok;
  });
  QdArrayRef copy = nullptr;
  if (!built || !QdArrayCopyAndRelease(array, &copy)) {
    if (!built) QdValueRelease(array);
    return false;
  }
  Replace(x_value, copy);
  return true;
}

bool ConvertToScriptValue(QdExecContext &ctx, QdValueRef *x_value) {
  QdValueRef value = *x_value;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeBoolean:
    case kQdValueTypeCodeNumber:
    case kQdValueTypeCodeName:
    case kQdValueTypeCodeString:
    case kQdValueTypeCodeData:
      return true;
    case kQdValueTypeCodeArray:
      return ConvertArrayElements(ctx, x_value, ConvertToScriptValue);
    case kQdValueTypeCodeProperList:
      return BuildArray(ctx, x_value, [&](auto store) {
        QdProperListRef list = static_cast<QdProperListRef>(value);
        const uint32_t count = QdProperListGetLength(list);
        for (uint32_t i = 0; i < count; i++) {
          QdAutoRef<QdNameRef> key;
          QdAutoRef<QdStringRef> text;
          if (!QdStringFormat(&text, "%u", i + 1) || !QdNameCreate(text, &key) ||
              !store(key, QdProperListFetchElementAtIndex(list, i)))
            return false;
        }
        return true;
      });
    case kQdValueTypeCodeRecord:
      return BuildArray(ctx, x_value, [&](auto store) {
        uint64_t position = 0;
        QdNameRef field;
        QdValueRef element;
        while (QdRecordIterate(static_cast<QdRecordRef>(value), &position, &field, &element))
          if (!store(field, element)) return false;
        return true;
      });
    case kQdValueTypeCodeForeignValue: {
      QdResolvedTypeInfo type;
      if (!QdTypeInfoResolve(QdValueGetTypeInfo(value), &type)) return false;
      const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type.type);
      if (descriptor->bridgeType != kQdNullTypeInfo && descriptor->importValue != nullptr) {
        QdValueRef imported = nullptr;
        if (!descriptor->importValue(descriptor, QdForeignValueGetContentsPtr(value), false,
                                     &imported))
          return false;
        Replace(x_value, imported);
        return ConvertToScriptValue(ctx, x_value);
      }
      break;
    }
    default:
      break;
  }
  return QdScriptThrowGenericReason("unrepresentable value");
}

}  // namespace

bool QdExtensionTryConvertValueToType(QdExecContext &ctx, QdTypeInfoRef type, QdValueRef *x_value,
                                      bool *r_converted) {
  *r_converted = true;
  // The most common target (results and arguments of "any" handlers) needs no resolving.
  if (type == kQdAnyTypeInfo) return ConvertToAny(ctx, x_value);
  QdResolvedTypeInfo resolved;
  if (!QdTypeInfoResolve(type, &resolved)) return false;
  const Base base = BaseOf(resolved.type);
  const QdValueTypeCode code = QdValueGetTypeCode(*x_value);
  switch (base) {
    case Base::Any:
      return ConvertToAny(ctx, x_value);
    case Base::Boolean:
    case Base::Number:
    case Base::String:
    case Base::Data:
      if (code == CodeOf(base)) return true;
      return ConvertFromStringForm(ctx, base, resolved.is_optional, x_value, r_converted);
    case Base::Array:
      return ConvertToArray(ctx, x_value, r_converted);
    case Base::ProperList:
      return ConvertToProperList(ctx, x_value, r_converted);
    case Base::Record:
      return ConvertToRecord(ctx, resolved.type, x_value, r_converted);
    case Base::Foreign:
      return ConvertToForeign(ctx, resolved.type, x_value, r_converted);
    case Base::Other:
      break;
  }
  *r_converted = false;
  return true;
}

bool QdExtensionConvertValueToType(QdExecContext &ctx, QdTypeInfoRef type, QdValueRef *x_value) {
  bool converted = false;
  if (!QdExtensionTryConvertValueToType(ctx, type, x_value, &converted)) return false;
  return converted || QdScriptThrowGenericReason("cannot convert value");
}

bool QdExtensionConvertToScriptValue(QdExecContext &ctx, QdValueRef *x_value) {
  return ConvertToScriptValue(ctx, x_value);
}

QdExecStatus QdExtensionRaisePendingError(QdExecContext &ctx) {
  QdAutoRef<QdErrorRef> error;
  if (!QdErrorCatch(&error) || error.get() == nullptr) {
    // A failure that left nothing pending still reports that it failed.
    ctx.throwError(kErrorMessage);
    return kQdExecStatusError;
  }
  // The domain and message come first whether or not the error has backtrace levels.
  ctx.throwError(kErrorDomain, QdNameGetString(QdErrorGetDomain(error)));
  ctx.throwError(kErrorMessage, QdErrorGetMessage(error));
  const uint32_t depth = QdErrorGetDepth(error);
  for (uint32_t level = 0; level < depth; level++) {
    ctx.throwError(kErrorFile, QdErrorGetTargetAtLevel(error, level));
    ctx.throwErrorWithNumber(kErrorLine, QdErrorGetRowAtLevel(error, level));
    ctx.throwErrorWithNumber(kErrorColumn, QdErrorGetColumnAtLevel(error, level));
  }
  return kQdExecStatusError;
}
