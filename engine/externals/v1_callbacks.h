// What the first interface's callback entries share: the form of an entry, the two encodings
// its texts come in and the conversions between them and engine strings. The entries that
// find objects and windows are in v1_object_callbacks.cpp, the others in v1_callbacks.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "engine/script/script.h"

enum QdExternalV1Encoding : bool { kQdExternalV1Native = false, kQdExternalV1Utf8 = true };

// Three operands and a status word (0 success, 1 failure); a C string or null.
typedef char *(*QdExternalV1Entry)(const void *, const void *, const void *, int32_t *);

inline const char *QdExternalV1Text(const void *operand) {
  return static_cast<const char *>(operand);
}
// Engine text from the library's bytes; false (no error left pending) when it cannot be made.
bool QdExternalV1MakeString(const char *text, size_t length, QdExternalV1Encoding encoding,
                            QdStringRef *r_string);
// From a NUL-terminated text; false for null.
bool QdExternalV1MakeString(const char *text, QdExternalV1Encoding encoding, QdStringRef *r_string);
bool QdExternalV1MakeName(const char *text, QdExternalV1Encoding encoding, QdNameRef *r_name);
// A new NUL-terminated C string of the text (the library may free it with free), with its
// length in bytes; null when it cannot be made.
char *QdExternalV1CopyText(QdStringRef text, QdExternalV1Encoding encoding,
                           uint32_t *r_length = nullptr);
// Set the status word and answer the entry's string.
char *QdExternalV1Fail(int32_t *r_status);
char *QdExternalV1Succeed(int32_t *r_status, char *result = nullptr);

// Fields, images, window rectangles and the display handle.
char *QdExternalV1GetField(const void *control, const void *layer, QdExternalV1Encoding encoding,
                           bool byId, int32_t *r_status);
char *QdExternalV1SetField(const void *control, const void *layer, const void *text,
                           QdExternalV1Encoding encoding, bool byId, int32_t *r_status);
char *QdExternalV1ShowImage(const void *control, const void *layer, QdExternalV1Encoding encoding,
                            bool byReference, int32_t *r_status);
char *QdExternalV1StackToWindowRect(const void *window, const void *rect, int32_t *r_status);
char *QdExternalV1WindowToStackRect(const void *window, const void *rect, int32_t *r_status);
char *QdExternalV1GetDisplayHandle(const void *r_handle, int32_t *r_status);
