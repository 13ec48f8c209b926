// UTF-8 and UTF-16 conversions of the engine's C strings, and conversions between UTF-8 and the
// native (Windows-1252) character set.
#pragma once

#include <stdint.h>

// With a capacity of 0 the bytes of output needed are measured; otherwise the bytes written.
uint32_t QdUtf8DecodeToUtf16(const uint8_t *bytes, uint32_t count, char16_t *r_units,
                             uint32_t capacity);
uint32_t QdUtf16EncodeToUtf8(const char16_t *units, uint32_t byteCount, uint8_t *r_bytes,
                             uint32_t capacity);

bool QdCStringUtf8ToWide(const char *utf8, char16_t **r_wide);
bool QdWideCharsToUtf8CString(const char16_t *units, uint32_t count, char **r_utf8);
bool QdWideCStringToUtf8CString(const char16_t *wide, char **r_utf8);
// Characters the native set lacks become "?".
bool QdCStringUtf8ToNative(const char *utf8, char **r_native);
bool QdCStringNativeToUtf8(const char *native, char **r_utf8);
