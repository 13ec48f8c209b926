// String values: the shared constants, copies between immutable and mutable strings, form
// conversions, queries and element access, creation from text and bytes and conversion back.
// Text is held natively (one Windows-1252 byte per character) whenever it can be, else as
// UTF-16 code units; every function accepts both forms.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// The text encodings of creation from bytes and conversion to bytes.
typedef uint32_t QdStringEncoding;
enum {
  kQdStringEncodingASCII = 0,
  kQdStringEncodingNative = 1,
  kQdStringEncodingMacRoman = 2,
  kQdStringEncodingISO8859_1 = 3,
  kQdStringEncodingUTF8 = 4,
  kQdStringEncodingUTF16LE = 5,
  kQdStringEncodingUTF16BE = 6,
  kQdStringEncodingUTF32LE = 7,
  kQdStringEncodingUTF32BE = 8,
  kQdStringEncodingUTF16 = 9,
  kQdStringEncodingUTF32 = 10,
};

// A length-prefixed, NUL-terminated block of UTF-16 units (an automation string).
typedef char16_t *QdBSTR;

// Shared constants, native and immutable, alive from QdStringInitialize to QdStringFinalize.
QD_EXPORT extern QdStringRef kQdEmptyString;
QD_EXPORT extern QdStringRef kQdTrueString;
QD_EXPORT extern QdStringRef kQdFalseString;
QD_EXPORT extern QdStringRef kQdMixedString;
QD_EXPORT extern QdStringRef kQdCommaString;
QD_EXPORT extern QdStringRef kQdLineEndString;
QD_EXPORT extern QdStringRef kQdTabString;
QD_EXPORT extern QdStringRef kQdNulString;

// An interned constant string of the native text; the caller does not release it. Null when
// it cannot be made (the error is pending).
QD_EXPORT QdStringRef QdSTR(const char *text);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdStringInitialize(void);
QD_EXPORT void QdStringFinalize(void);

// Copies. Copying never copies text eagerly: immutable strings are shared and a mutable
// string hands its buffer to the copy and refers to it until its next change.
QD_EXPORT bool QdStringCopy(QdStringRef string, QdStringRef *r_copy);
QD_EXPORT bool QdStringCopyAndRelease(QdStringRef string, QdStringRef *r_copy);
QD_EXPORT bool QdStringMutableCopy(QdStringRef string, QdStringRef *r_copy);
QD_EXPORT bool QdStringMutableCopyAndRelease(QdStringRef string, QdStringRef *r_copy);
QD_EXPORT bool QdStringCopySubstring(QdStringRef string, QdRange range, QdStringRef *r_copy);
QD_EXPORT bool QdStringCopySubstringAndRelease(QdStringRef string, QdRange range,
                                               QdStringRef *r_copy);
QD_EXPORT bool QdStringMutableCopySubstring(QdStringRef string, QdRange range, QdStringRef *r_copy);
QD_EXPORT bool QdStringMutableCopySubstringAndRelease(QdStringRef string, QdRange range,
                                                      QdStringRef *r_copy);
QD_EXPORT bool QdStringNativeCopy(QdStringRef string, QdStringRef *r_copy);
QD_EXPORT bool QdStringUnicodeCopy(QdStringRef string, QdStringRef *r_copy);

// Form conversions. They change how the text is held, never the reference count. Text that
// has no exact native form, and strings that are shared or interned, keep their own form: the
// native pointers then point at a native rendering owned by the string (valid while the string
// lives and its text is unchanged).
QD_EXPORT bool QdStringNativize(QdStringRef string);
QD_EXPORT const char *QdStringGetCString(QdStringRef string);
QD_EXPORT const char *QdStringGetNativeCharPtr(QdStringRef string);
QD_EXPORT const char *QdStringGetNativeCharPtrAndLength(QdStringRef string, uint32_t *r_length);
QD_EXPORT const char16_t *QdStringGetCharPtr(QdStringRef string);

// Queries.
QD_EXPORT bool QdStringIsMutable(QdStringRef string);
// A number, never 0, that names this text for as long as it stays unchanged: no other text
// and no later state of this one ever gets it, so a memory of positions in the text may be
// keyed by it. 0 for a mutable string holding its own text, which may change at any time.
QD_EXPORT uint64_t QdStringGetTextStamp(QdStringRef string);
QD_EXPORT bool QdStringIsEmpty(QdStringRef string);
QD_EXPORT uint32_t QdStringGetLength(QdStringRef string);
QD_EXPORT bool QdStringIsNative(QdStringRef string);
QD_EXPORT bool QdStringCanBeNative(QdStringRef string);
QD_EXPORT bool QdStringIsBasic(QdStringRef string);
QD_EXPORT bool QdStringIsTrivial(QdStringRef string);
QD_EXPORT bool QdStringIsInteger(QdStringRef string);
// The number cache; setting refuses (false, no error) when the text is held by a mutable string.
QD_EXPORT bool QdStringSetNumericValue(QdStringRef string, double value);
QD_EXPORT bool QdStringGetNumericValue(QdStringRef string, double *r_value);

// Element access by code-unit index; the caller keeps the index below the length.
QD_EXPORT char16_t QdStringGetCharAtIndex(QdStringRef string, uint32_t index);
QD_EXPORT char QdStringGetNativeCharAtIndex(QdStringRef string, uint32_t index);
QD_EXPORT uint32_t QdStringGetCodepointAtIndex(QdStringRef string, uint32_t index);
// Copy the units of the clamped range into the buffer; the result is the number copied.
QD_EXPORT uint32_t QdStringGetChars(QdStringRef string, QdRange range, char16_t *r_chars);
QD_EXPORT uint32_t QdStringGetNativeChars(QdStringRef string, QdRange range, char *r_chars);

// The decimal digits of an integer, with a minus sign when it is negative: the text "%lld"
// gives, written without the general formatter.
QD_EXPORT bool QdStringCreateWithInteger(int64_t value, QdStringRef *r_string);

// Creation from text in memory. AndRelease forms take ownership of their buffer (from the
// foundation allocator) only when they succeed.
QD_EXPORT bool QdStringCreateWithNativeChars(const char *chars, uint32_t count,
                                             QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithNativeCharsAndRelease(char *chars, uint32_t count,
                                                       QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithNativeCharBufferAndRelease(char *buffer, uint32_t count,
                                                            uint32_t buffer_size,
                                                            QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithCString(const char *cstring, QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithCStringAndRelease(char *cstring, QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithChars(const char16_t *chars, uint32_t count,
                                       QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithCharsAndRelease(char16_t *chars, uint32_t count,
                                                 QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithWString(const char16_t *wstring, QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithWStringAndRelease(char16_t *wstring, QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithBSTR(QdBSTR bstr, QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithPascalString(const uint8_t *pstring, QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithStrings(QdStringRef *r_string, QdStringRef first,
                                         QdStringRef second);
QD_EXPORT bool QdStringCreateWithStringsAndSeparator(QdStringRef *r_string, char16_t separator,
                                                     QdStringRef first, QdStringRef second);
// The strings joined in order, made once at their full length.
QD_EXPORT bool QdStringCreateWithStringList(const QdStringRef *strings, uint32_t count,
                                            QdStringRef *r_string);
QD_EXPORT bool QdStringCreateMutable(uint32_t initial_capacity, QdStringRef *r_string);
// A new mutable string holding a copy of count native characters, with room for at least
// capacity units (never less than count) before it grows.
QD_EXPORT bool QdStringCreateMutableWithNativeChars(const char *chars, uint32_t count,
                                                    uint32_t capacity, QdStringRef *r_string);
// The same for bytes that may be ASCII text, which is native text and UTF-8 alike: the string
// of them (with room for exactly count units), or null in r_string, and true, when a byte is
// not ASCII. The bytes are read once for the copy and the check.
QD_EXPORT bool QdStringCreateMutableWithAsciiChars(const char *chars, uint32_t count,
                                                   QdStringRef *r_string);
// Puts a copy of count (at least 1) native characters in place of the text of a string that
// nobody else holds (one reference, not uniqued, direct, immutable and native) when its record
// or buffer has room for them: what releasing it and creating a string of the characters
// would give, without the two. False, with the string untouched, when it cannot.
QD_EXPORT bool QdStringReuseWithNativeChars(QdStringRef string, const char *chars, uint32_t count);

// Creation from bytes in an encoding; the flag has no effect. Unsupported encodings fail
// without a pending error.
QD_EXPORT bool QdStringCreateWithBytes(const uint8_t *bytes, uint32_t count,
                                       QdStringEncoding encoding, bool flag, QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithBytesAndRelease(uint8_t *bytes, uint32_t count,
                                                 QdStringEncoding encoding, bool flag,
                                                 QdStringRef *r_string);
QD_EXPORT bool QdStringDecode(QdDataRef data, QdStringEncoding encoding, bool flag,
                              QdStringRef *r_string);
QD_EXPORT bool QdStringDecodeAndRelease(QdDataRef data, QdStringEncoding encoding, bool flag,
                                        QdStringRef *r_string);
QD_EXPORT bool QdStringCreateWithDataAsLatin1(QdDataRef data, QdStringRef *r_string);

// Conversion to bytes. Buffers come from the foundation allocator and belong to the caller;
// text buffers carry one extra zero unit after the count.
QD_EXPORT bool QdStringConvertToBytes(QdStringRef string, QdStringEncoding encoding, bool flag,
                                      uint8_t **r_bytes, uint32_t *r_count);
QD_EXPORT bool QdStringEncode(QdStringRef string, QdStringEncoding encoding, bool flag,
                              QdDataRef *r_data);
QD_EXPORT bool QdStringEncodeAndRelease(QdStringRef string, QdStringEncoding encoding, bool flag,
                                        QdDataRef *r_data);
QD_EXPORT bool QdStringConvertToAscii(QdStringRef string, char **r_chars, uint32_t *r_count);
QD_EXPORT bool QdStringConvertToNative(QdStringRef string, char **r_chars, uint32_t *r_count);
QD_EXPORT bool QdStringConvertToUnicode(QdStringRef string, char16_t **r_chars, uint32_t *r_count);
QD_EXPORT bool QdStringConvertToUTF8(QdStringRef string, char **r_chars, uint32_t *r_count);
QD_EXPORT bool QdStringConvertToUTF32(QdStringRef string, uint32_t **r_codepoints,
                                      uint32_t *r_count);
QD_EXPORT bool QdStringNormalizeAndConvertToNative(QdStringRef string, char **r_chars,
                                                   uint32_t *r_count);
QD_EXPORT bool QdStringConvertToCString(QdStringRef string, char **r_cstring);
QD_EXPORT bool QdStringNormalizeAndConvertToCString(QdStringRef string, char **r_cstring);
QD_EXPORT bool QdStringConvertToWString(QdStringRef string, char16_t **r_wstring);
QD_EXPORT bool QdStringConvertToUTF8String(QdStringRef string, char **r_cstring);
// The block is freed with QdSysFreeString.
QD_EXPORT bool QdStringConvertToBSTR(QdStringRef string, QdBSTR *r_bstr);
// The text in the locale's character set; the count excludes the terminating NUL.
QD_EXPORT bool QdStringConvertToSysString(QdStringRef string, char **r_bytes, uint32_t *r_count);

QD_EXTERN_C_END
