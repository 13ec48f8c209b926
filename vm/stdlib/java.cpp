// The "com.zortavel.java" module's native side: conversions between Java values and strings or
// data, which need the Java bridge, and wrapping a pointer as a Java object, which does not.
// No Java machine exists on this platform, so the conversions end with the error of their kind.
#include "foundation/foundation.h"
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"

extern "C" const uint8_t kQdStdlibJavaModuleImage[];
extern "C" const size_t kQdStdlibJavaModuleImageSize;

// These six stay null until InitializeJava fills them through kErrorTypes. The handlers read them
// at call time, so the module must be initialised before any conversion runs.
QdTypeInfoRef kQdJavaCouldNotConvertStringToJStringErrorTypeInfo = nullptr;
QdTypeInfoRef kQdJavaCouldNotConvertJStringToStringErrorTypeInfo = nullptr;
QdTypeInfoRef kQdJavaCouldNotConvertDataToJByteArrayErrorTypeInfo = nullptr;
QdTypeInfoRef kQdJavaCouldNotConvertJByteArrayToDataErrorTypeInfo = nullptr;
QdTypeInfoRef kQdJavaCouldNotGetObjectClassNameErrorTypeInfo = nullptr;
QdTypeInfoRef kQdJavaCouldNotCreateJObjectErrorTypeInfo = nullptr;

namespace {

// Ties each error variable to its type name and message. The initialiser and the finaliser both
// walk this table, so a new error needs only its variable and a row here.
const struct {
  // The variable's address, because the type itself does not exist yet when the table is built.
  QdTypeInfoRef *type;
  const char *name;
  const char *message;
} kErrorTypes[] = {
    {&kQdJavaCouldNotConvertStringToJStringErrorTypeInfo,
     "com.zortavel.java.ConvertFromStringError", "Could not convert String to Java string"},
    {&kQdJavaCouldNotConvertJStringToStringErrorTypeInfo, "com.zortavel.java.ConvertToStringError",
     "Could not convert Java string to String"},
    {&kQdJavaCouldNotConvertDataToJByteArrayErrorTypeInfo, "com.zortavel.java.ConvertFromDataError",
     "Could not convert Data to Java byte array"},
    {&kQdJavaCouldNotConvertJByteArrayToDataErrorTypeInfo, "com.zortavel.java.ConvertToDataError",
     "Could not convert Java byte array to Data"},
    {&kQdJavaCouldNotGetObjectClassNameErrorTypeInfo, "com.zortavel.java.FetchJavaClassNameError",
     "Could not get Java object class name"},
    {&kQdJavaCouldNotCreateJObjectErrorTypeInfo, "com.zortavel.java.CreateJObjectError",
     "Could not create JObject from Pointer"},
};

// Starts the bridge, then converts; a conversion that fails without its own error raises the
// error of its kind.
template <typename Convert>
bool ThroughBridge(QdTypeInfoRef error_type, Convert convert) {
  // The conversion is not even tried when the bridge cannot start, and the caller then gets this
  // general error, not the one of the conversion's kind.
  if (!QdJavaVMInitialize()) return QdStdlibThrow("could not initialize java");
  if (convert()) return true;
  // An error already pending says more about the cause, so it is kept; the general one fills in
  // only where the conversion failed silently.
  if (!QdErrorIsPending()) QdErrorCreateAndThrow(error_type, nullptr);
  return false;
}

// Creates the errors in table order and the object type last, stopping at the first failure. Types
// made before a failure stay in their variables.
bool InitializeJava() {
  for (const auto &entry : kErrorTypes)
    if (!QdNamedErrorTypeInfoCreate(QdNAME(entry.name), QdNAME("java"), QdSTR(entry.message),
                                    entry.type))
      return false;
  return QdJavaCreateJavaObjectTypeInfo();
}

// Each variable is cleared after its release, so no handler can pick up a released type and the
// next start-up begins from null.
void FinalizeJava() {
  for (const auto &entry : kErrorTypes) {
    QdValueRelease(*entry.type);
    *entry.type = nullptr;
  }
}

}  // namespace

extern "C" {

// The object type is kept by the bridge code, not by a variable here; asking for it does not start
// the bridge.
QD_EXPORT QdTypeInfoRef QdJavaObjectTypeInfo(void) {
  return QdJavaGetObjectTypeInfo();
}

// The lambda may capture its arguments by reference because ThroughBridge calls it before
// returning. The other conversions below follow the same pattern, each with its own error type.
QD_EXPORT bool QdJavaStringFromJString(QdValueRef object, QdStringRef *r_string) {
  return ThroughBridge(kQdJavaCouldNotConvertJStringToStringErrorTypeInfo,
                       [&] { return QdJavaConvertJStringToStringRef(object, r_string); });
}

QD_EXPORT bool QdJavaStringToJString(QdStringRef string, QdValueRef *r_object) {
  return ThroughBridge(kQdJavaCouldNotConvertStringToJStringErrorTypeInfo,
                       [&] { return QdJavaConvertStringRefToJString(string, r_object); });
}

QD_EXPORT bool QdJavaDataFromJByteArray(QdValueRef byte_array, QdDataRef *r_data) {
  return ThroughBridge(kQdJavaCouldNotConvertJByteArrayToDataErrorTypeInfo,
                       [&] { return QdJavaConvertJByteArrayToDataRef(byte_array, r_data); });
}

QD_EXPORT bool QdJavaDataToJByteArray(QdDataRef data, QdValueRef *r_byte_array) {
  return ThroughBridge(kQdJavaCouldNotConvertDataToJByteArrayErrorTypeInfo,
                       [&] { return QdJavaConvertDataRefToJByteArray(data, r_byte_array); });
}

QD_EXPORT bool QdJavaGetClassName(QdValueRef object, QdStringRef *r_name) {
  return ThroughBridge(kQdJavaCouldNotGetObjectClassNameErrorTypeInfo,
                       [&] { return QdJavaGetJObjectClassName(object, r_name); });
}

// Only reads the pointer stored in the value, so it needs no bridge and always succeeds. The
// object must be a Java object value; nothing here checks that.
QD_EXPORT bool QdJavaUnwrapJObject(QdValueRef object, void **r_pointer) {
  *r_pointer = QdJavaObjectGetObject(object);
  return true;
}

QD_EXPORT bool QdJavaWrapJObject(void *pointer, QdValueRef *r_object) {
  if (QdJavaObjectCreate(pointer, r_object)) return true;
  // Drops whatever error the creation left, so the caller sees the wrapping error alone.
  // ThroughBridge does the opposite and keeps a pending error.
  QdErrorReset();
  return QdErrorCreateAndThrow(kQdJavaCouldNotCreateJObjectErrorTypeInfo, nullptr);
}

}  // extern "C"

#define QD_JAVA_HANDLERS(X)   \
  X(QdJavaObjectTypeInfo)     \
  X(QdJavaStringFromJString)  \
  X(QdJavaStringToJString)    \
  X(QdJavaDataFromJByteArray) \
  X(QdJavaDataToJByteArray)   \
  X(QdJavaGetClassName)       \
  X(QdJavaUnwrapJObject)      \
  X(QdJavaWrapJObject)

// InitializeJava and FinalizeJava bracket the handlers' use: the error types passed on above exist
// only between the two.
QD_STDLIB_DEFINE_MODULE("com.zortavel.java", kQdStdlibJavaModuleImage, QD_JAVA_HANDLERS,
                        InitializeJava, FinalizeJava)
