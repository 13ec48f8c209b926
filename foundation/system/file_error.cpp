// The error types of files and standard streams and the helpers that throw them. The
// description of an error number is the C library's text for it.
#include "foundation/system/file_error.h"

#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

// Null until the matching create function fills them, and again after the release function; the
// throw helpers below use them as they stand, so creation must come first.
QdTypeInfoRef kQdSFileIOErrorTypeInfo = nullptr;
QdTypeInfoRef kQdSFileEndOfFileErrorTypeInfo = nullptr;
QdTypeInfoRef kQdSInvalidFilenameErrorTypeInfo = nullptr;
QdTypeInfoRef kQdSStreamIOErrorTypeInfo = nullptr;
QdTypeInfoRef kQdSStreamEndOfFileErrorTypeInfo = nullptr;

namespace {

// Pairs a type with the global variable that receives it, so one table drives both creation and
// release.
struct QdSErrorTypeEntry {
  QdTypeInfoRef *global;
  const char *name;
  const char *message_template;
};

// The %{path} and %{description} marks match keys that the throw helpers put into an error's
// information, so a renamed key must change in both places.
const QdSErrorTypeEntry kQdSFileErrorTypes[] = {
    {&kQdSFileIOErrorTypeInfo, "zortavel.lang.FileIOError",
     "File input/output error for '%{path}': %{description}"},
    {&kQdSFileEndOfFileErrorTypeInfo, "zortavel.lang.EndOfFileError", "End of file '%{path}'"},
    {&kQdSInvalidFilenameErrorTypeInfo, "zortavel.lang.InvalidFilenameError",
     "No valid native path representation for path '%{path}'"},
};

const QdSErrorTypeEntry kQdSStreamErrorTypes[] = {
    {&kQdSStreamIOErrorTypeInfo, "com.zortavel.stream.IOError",
     "Stream input/output error: %{description}"},
    {&kQdSStreamEndOfFileErrorTypeInfo, "com.zortavel.stream.EndOfFileError",
     "Reached end of file while reading from stream"},
};

bool QdSCreateErrorType(const QdSErrorTypeEntry &entry, QdNameRef domain) {
  QdNameRef name = QdNAME(entry.name);
  QdStringRef message_template = QdSTR(entry.message_template);
  if (name == nullptr || message_template == nullptr) return false;
  return QdNamedErrorTypeInfoCreate(name, domain, message_template, entry.global);
}

// Stops at the first failure and leaves the types already made in their variables. If the second
// of three fails, the first stays set, and QdSReleaseErrorTypes can clear it.
template <size_t N>
bool QdSCreateErrorTypes(const QdSErrorTypeEntry (&entries)[N], const char *domain_text) {
  QdNameRef domain = QdNAME(domain_text);
  if (domain == nullptr) return false;
  for (const QdSErrorTypeEntry &entry : entries)
    if (!QdSCreateErrorType(entry, domain)) return false;
  return true;
}

template <size_t N>
void QdSReleaseErrorTypes(const QdSErrorTypeEntry (&entries)[N]) {
  for (const QdSErrorTypeEntry &entry : entries) {
    // Entries that were never made are skipped, and setting the variable to null afterwards makes
    // a second release do nothing.
    if (*entry.global != nullptr) QdValueRelease(*entry.global);
    *entry.global = nullptr;
  }
}

// The description and number of an error, made before anything else can change errno.
struct QdSErrorDetails {
  // Both start null so that the destructor releases just what make managed to create, for instance
  // the description alone when the number fails.
  QdStringRef description = nullptr;
  QdNumberRef code = nullptr;

  QdSErrorDetails() = default;
  // A copy would hold the same two references and release them a second time.
  QdSErrorDetails(const QdSErrorDetails &) = delete;
  QdSErrorDetails &operator=(const QdSErrorDetails &) = delete;
  ~QdSErrorDetails() {
    if (description != nullptr) QdValueRelease(description);
    if (code != nullptr) QdValueRelease(code);
  }

  bool make(int error_code) {
    return QdSErrorCreateDescription(error_code, &description) &&
           QdNumberCreateWithInteger(error_code, &code);
  }
};

}  // namespace

bool QdSFileErrorTypesCreate(void) {
  return QdSCreateErrorTypes(kQdSFileErrorTypes, "file");
}

void QdSFileErrorTypesRelease(void) {
  QdSReleaseErrorTypes(kQdSFileErrorTypes);
}

bool QdSStreamErrorTypesCreate(void) {
  return QdSCreateErrorTypes(kQdSStreamErrorTypes, "stdio");
}

void QdSStreamErrorTypesRelease(void) {
  QdSReleaseErrorTypes(kQdSStreamErrorTypes);
}

bool QdSErrorCreateDescription(int error_code, QdStringRef *r_description) {
  // Callers pass 0 when no system call failed, as for a file that is too large.
  if (error_code == 0) return QdStringCreateWithCString("Unknown error", r_description);
  char buffer[256];
  // The GNU form answers either the buffer or a static text of its own.
  const char *text = strerror_r(error_code, buffer, sizeof buffer);
  // From here on text is read, not buffer, since the buffer may be untouched when the text is a
  // static one.
  if (text == nullptr || *text == '\0') text = "Unknown error";
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text),
                                 static_cast<uint32_t>(strlen(text)), kQdStringEncodingUTF8, false,
                                 r_description);
}

bool QdSThrowFileError(const char *message_template, QdStringRef path, int error_code) {
  // The null temporary path drops the "temp_path" key, so this error holds the path, description
  // and error code.
  return QdSThrowFileErrorWithTempPath(message_template, path, nullptr, error_code);
}

bool QdSThrowFileErrorWithTempPath(const char *message_template, QdStringRef path,
                                   QdStringRef temp_path, int error_code) {
  QdSErrorDetails details;
  // If the details cannot be made, the answer is false as usual, but no file I/O error is created.
  if (!details.make(error_code)) return false;
  QdStringRef message = QdSTR(message_template);
  if (message == nullptr) return false;
  // A null value leaves its key out of the information.
  return QdErrorCreateAndThrowWithMessage(
      kQdSFileIOErrorTypeInfo, message, "path", static_cast<QdValueRef>(path), "temp_path",
      static_cast<QdValueRef>(temp_path), "description",
      static_cast<QdValueRef>(details.description), "error_code",
      static_cast<QdValueRef>(details.code), static_cast<const char *>(nullptr));
}

// Passes no message of its own; the path is the one key that the type's template names.
bool QdSThrowInvalidFilename(QdStringRef path) {
  return QdErrorCreateAndThrow(kQdSInvalidFilenameErrorTypeInfo, "path",
                               static_cast<QdValueRef>(path), static_cast<const char *>(nullptr));
}

bool QdSThrowStreamError(const char *message_template, int error_code) {
  // Lives until the return, so the description and number are still held while the error is being
  // made from them.
  QdSErrorDetails details;
  if (!details.make(error_code)) return false;
  QdStringRef message = QdSTR(message_template);
  if (message == nullptr) return false;
  return QdErrorCreateAndThrowWithMessage(kQdSStreamIOErrorTypeInfo, message, "description",
                                          static_cast<QdValueRef>(details.description),
                                          "error_code", static_cast<QdValueRef>(details.code),
                                          static_cast<const char *>(nullptr));
}

bool QdSThrowStreamEndOfFile(void) {
  return QdErrorCreateAndThrow(kQdSStreamEndOfFileErrorTypeInfo,
                               static_cast<const char *>(nullptr));
}
