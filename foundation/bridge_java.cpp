// The Java bridge without a Java machine: the object value type, the error types, the check
// of a binding signature against a handler type, and the fixed answers of the operations that
// would need the machine.
#include <string.h>

#include "foundation/api/bridge.h"
#include "foundation/api/error.h"
#include "foundation/api/foreign.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"
#include "foundation/api/type_info.h"
#include "foundation/api/value.h"

QdTypeInfoRef kQdJavaObjectTypeInfo = nullptr;

namespace {

bool gJavaVMInitialized = false;

QdTypeInfoRef gNativeMethodIdError = nullptr;
QdTypeInfoRef gNativeMethodCallError = nullptr;
QdTypeInfoRef gBindingStringSignatureError = nullptr;
QdTypeInfoRef gCouldNotInitialiseJREError = nullptr;
QdTypeInfoRef gJRENotSupportedError = nullptr;
QdTypeInfoRef gInterfaceCallbackSignatureError = nullptr;

struct QdJavaErrorTypeEntry {
  QdTypeInfoRef *global;
  const char *name;
  const char *message_template;
};

const QdJavaErrorTypeEntry kQdJavaErrorTypes[] = {
    {&gNativeMethodIdError, "zortavel.java.NativeMethodIdError",
     "JNI exception thrown when getting native method id"},
    {&gNativeMethodCallError, "zortavel.java.NativeMethodCallError",
     "JNI exception thrown when calling native method"},
    {&gBindingStringSignatureError, "zortavel.java.BindingStringSignatureError",
     "Java binding string does not match foreign handler signature or signature not supported"},
    {&gCouldNotInitialiseJREError, "zortavel.java.CouldNotInitialiseJREError",
     "Could not initialise Java Runtime Environment"},
    {&gJRENotSupportedError, "zortavel.java.JRENotSupported",
     "Java Runtime Environment no supported with current configuration"},
    {&gInterfaceCallbackSignatureError, "zortavel.java.InterfaceCallbackSignatureError",
     "Handler for interface callback does not match callback signature"},
};

bool QdJavaThrow(QdTypeInfoRef error_type) {
  return QdErrorCreateAndThrow(error_type, static_cast<const char *>(nullptr));
}

// Without a machine these operations fail; once it is marked initialised they fail quietly.
bool QdJavaUnsupported(void) {
  if (gJavaVMInitialized) return false;
  return QdJavaThrow(gJRENotSupportedError);
}

// Object value callbacks: the payload is one object reference.

void *QdJavaReferenceOf(QdValueRef object) {
  void *reference;
  memcpy(&reference, QdValueGetCustomPayload(static_cast<QdCustomValueRef>(object)),
         sizeof(reference));
  return reference;
}

void QdJavaObjectDestroy(QdValueRef object) {}

bool QdJavaObjectCopy(QdValueRef object, bool release, QdValueRef *r_copy) {
  *r_copy = release ? object : QdValueRetain(object);
  return true;
}

bool QdJavaObjectEqual(QdValueRef left, QdValueRef right) {
  return left == right || QdJavaReferenceOf(left) == QdJavaReferenceOf(right);
}

uint32_t QdJavaObjectHash(QdValueRef object) {
  void *reference = QdJavaReferenceOf(object);
  return QdHashBytes(&reference, sizeof(reference));
}

bool QdJavaObjectDescribe(QdValueRef object, QdStringRef *r_description) {
  if (!gJavaVMInitialized) return false;
  return QdStringFormat(r_description, "<java: %s>", "not supported");
}

const QdValueCustomCallbacks kQdJavaObjectCallbacks = {
    0,
    QdJavaObjectDestroy,
    QdJavaObjectCopy,
    QdJavaObjectEqual,
    QdJavaObjectHash,
    QdJavaObjectDescribe,
    nullptr,
    nullptr,
};

// Signature codes: the first character of each type of a binding signature.
constexpr int kQdJavaCodeNone = 0;
constexpr int kQdJavaCodeVoid = 1;
constexpr int kQdJavaCodeArray = 10;
constexpr int kQdJavaCodeObject = 11;

int QdJavaSignatureCode(char16_t character) {
  switch (character) {
    case u'V':
      return kQdJavaCodeVoid;
    case u'Z':
      return 2;
    case u'B':
      return 3;
    case u'C':
      return 4;
    case u'S':
      return 5;
    case u'I':
      return 6;
    case u'J':
      return 7;
    case u'F':
      return 8;
    case u'D':
      return 9;
    case u'[':
      return kQdJavaCodeArray;
    case u'L':
      return kQdJavaCodeObject;
    default:
      return kQdJavaCodeNone;
  }
}

// The code of a handler's parameter or return type, by identity of the type information.
int QdJavaTypeCode(QdTypeInfoRef type) {
  if (type == kQdNullTypeInfo) return kQdJavaCodeVoid;
  if (type == kQdBoolTypeInfo) return 2;
  if (type == kQdSInt8TypeInfo) return 3;
  if (type == kQdSInt16TypeInfo) return 5;
  if (type == kQdSInt32TypeInfo) return 6;
  if (type == kQdSInt64TypeInfo) return 7;
  if (type == kQdFloatTypeInfo) return 8;
  if (type == kQdDoubleTypeInfo) return 9;
  if (kQdJavaObjectTypeInfo != nullptr &&
      (type == kQdJavaObjectTypeInfo || QdTypeInfoConforms(type, kQdJavaObjectTypeInfo)))
    return kQdJavaCodeObject;
  return kQdJavaCodeNone;
}

// An array token matches an object parameter as well as its own code.
bool QdJavaCodesMatch(int type_code, int token_code) {
  if (type_code == kQdJavaCodeNone) return false;
  return type_code == token_code ||
         (token_code == kQdJavaCodeArray && type_code == kQdJavaCodeObject);
}

// Reads the token that starts at *x_index of the characters in [.., end): leading '['
// characters belong to it, then one signature code, for 'L' running to the next ';'.
bool QdJavaReadToken(QdStringRef signature, uint32_t *x_index, uint32_t end, int *r_code) {
  uint32_t index = *x_index;
  if (index >= end) return false;
  char16_t first = QdStringGetCharAtIndex(signature, index);
  while (index < end && QdStringGetCharAtIndex(signature, index) == u'[') index++;
  if (index >= end) return false;
  char16_t character = QdStringGetCharAtIndex(signature, index);
  if (QdJavaSignatureCode(character) == kQdJavaCodeNone || character == u'[') return false;
  index++;
  if (character == u'L') {
    while (index < end && QdStringGetCharAtIndex(signature, index) != u';') index++;
    if (index >= end) return false;
    index++;
  }
  *x_index = index;
  *r_code = QdJavaSignatureCode(first);
  return true;
}

bool QdJavaSignatureMatches(QdTypeInfoRef handler_type, QdStringRef arguments,
                            QdStringRef return_type, QdJavaCallKind call_kind) {
  if (QdHandlerTypeInfoIsVariadic(handler_type)) return false;
  if (call_kind == kQdJavaCallKindInterface) return true;

  bool has_receiver = call_kind == kQdJavaCallKindInstance ||
                      call_kind == kQdJavaCallKindNonVirtual ||
                      call_kind == kQdJavaCallKindGetField || call_kind == kQdJavaCallKindSetField;
  uint32_t count = QdHandlerTypeInfoGetParameterCount(handler_type);
  // The argument signature without its parentheses.
  uint32_t length = QdStringGetLength(arguments);
  uint32_t index = length > 1 ? 1 : 0;
  uint32_t end = length > 1 ? length - 1 : 0;
  for (uint32_t i = has_receiver ? 1 : 0; i < count; i++) {
    int token_code;
    if (!QdJavaReadToken(arguments, &index, end, &token_code)) return false;
    if (!QdJavaCodesMatch(QdJavaTypeCode(QdHandlerTypeInfoGetParameterType(handler_type, i)),
                          token_code))
      return false;
  }

  int return_code = QdJavaTypeCode(QdHandlerTypeInfoGetReturnType(handler_type));
  switch (call_kind) {
    case kQdJavaCallKindConstructor:
      return return_code == kQdJavaCodeObject;
    case kQdJavaCallKindSetField:
    case kQdJavaCallKindStaticSetField:
      return return_code == kQdJavaCodeVoid;
    default:
      if (QdStringGetLength(return_type) == 0) return false;
      return QdJavaCodesMatch(return_code,
                              QdJavaSignatureCode(QdStringGetCharAtIndex(return_type, 0)));
  }
}

}  // namespace

extern "C" {

bool QdJavaVMInitialize(void) {
  gJavaVMInitialized = true;
  return true;
}

void QdJavaVMFinalize(void) {}

bool QdJavaCreateJavaObjectTypeInfo(void) {
  if (kQdJavaObjectTypeInfo != nullptr) return true;
  return QdNamedCustomTypeInfoCreate(QdNAME("com.zortavel.java.JavaObject"), kQdNullTypeInfo,
                                     &kQdJavaObjectCallbacks, &kQdJavaObjectTypeInfo);
}

QdTypeInfoRef QdJavaGetObjectTypeInfo(void) {
  return kQdJavaObjectTypeInfo;
}

bool QdJavaObjectCreate(void *object, QdValueRef *r_object) {
  if (kQdJavaObjectTypeInfo == nullptr && !QdJavaCreateJavaObjectTypeInfo()) return false;
  QdCustomValueRef value;
  if (!QdValueCreateCustom(kQdJavaObjectTypeInfo, sizeof(void *), &value)) return false;
  memcpy(QdValueGetCustomPayload(value), &object, sizeof(object));
  *r_object = value;
  return true;
}

void *QdJavaObjectGetObject(QdValueRef object) {
  return QdJavaReferenceOf(object);
}

bool QdJavaCheckSignature(QdTypeInfoRef handler_type, QdStringRef arguments,
                          QdStringRef return_type, QdJavaCallKind call_kind) {
  if (QdJavaSignatureMatches(handler_type, arguments, return_type, call_kind)) return true;
  return QdJavaThrow(gBindingStringSignatureError);
}

bool QdJavaCallJNIMethod(QdStringRef class_name, void *method_id, QdJavaCallKind call_kind,
                         void *r_return_value, void **arguments, uint32_t argument_count) {
  return QdJavaUnsupported();
}

bool QdJavaGetJObjectClassName(QdValueRef object, QdStringRef *r_class_name) {
  return QdJavaUnsupported();
}

bool QdJavaConvertJStringToStringRef(QdValueRef java_string, QdStringRef *r_string) {
  return QdJavaUnsupported();
}

bool QdJavaConvertStringRefToJString(QdStringRef string, QdValueRef *r_java_string) {
  return QdJavaUnsupported();
}

bool QdJavaConvertJByteArrayToDataRef(QdValueRef byte_array, QdDataRef *r_data) {
  return QdJavaUnsupported();
}

bool QdJavaConvertDataRefToJByteArray(QdDataRef data, QdValueRef *r_byte_array) {
  return QdJavaUnsupported();
}

void *QdJavaGetMethodId(QdStringRef class_name, QdStringRef method_name, QdStringRef arguments,
                        QdStringRef return_type, QdJavaCallKind call_kind) {
  QdJavaUnsupported();
  return nullptr;
}

bool QdJavaInitialize(void) {
  gJavaVMInitialized = false;
  QdNameRef domain = QdNAME("java");
  for (const QdJavaErrorTypeEntry &entry : kQdJavaErrorTypes) {
    QdStringRef message_template;
    if (!QdStringCreateWithCString(entry.message_template, &message_template)) return false;
    bool created =
        QdNamedErrorTypeInfoCreate(QdNAME(entry.name), domain, message_template, entry.global);
    QdValueRelease(message_template);
    if (!created) return false;
  }
  return true;
}

void QdJavaFinalize(void) {
  for (const QdJavaErrorTypeEntry &entry : kQdJavaErrorTypes) {
    QdValueRelease(*entry.global);
    *entry.global = nullptr;
  }
}

}  // extern "C"
