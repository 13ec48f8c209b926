// The native code page (Windows-1252) and UTF-8 converters: single characters, whole runs and
// UTF-8 into caller-supplied buffers. None of them allocates or fails with an error.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// The UTF-16 unit of a native byte.
QD_EXPORT char16_t QdUnicodeMapFromNative(char native);
// Widens count bytes into count units.
QD_EXPORT void QdUnicodeMapRunFromNative(const char *chars, uint32_t count, char16_t *r_units);
// True and the byte when the unit has a native form.
QD_EXPORT bool QdUnicodeCharMapToNative(char16_t unit, char *r_native);
// The unit's byte, or "?" when it has none.
QD_EXPORT char QdUnicodeCharMapToNativeLossy(char16_t unit);
// One byte per unit, units without one replaced; true only when nothing was replaced.
QD_EXPORT bool QdUnicodeMapRunToNative(const char16_t *units, uint32_t count, char *r_chars,
                                       uint32_t *r_count, char replacement);
// True and the byte for the code points whose native byte differs from the code point
// (U+0152 ... U+2122); callers handle 0x00-0xFF themselves.
QD_EXPORT bool QdUnicodeMapToNative(uint32_t codepoint, char *r_native);
// True and the byte when a base letter and a combining mark compose into one native character.
QD_EXPORT bool QdUnicodeComposeToNative(uint32_t base, uint32_t mark, char *r_native);
// Decodes UTF-8 into UTF-16, each maximal ill-formed subpart (overlong forms, surrogates and
// code points past U+10FFFF included) becoming one U+FFFD; the result is the number of bytes of
// UTF-16 written (or needed, when the capacity in bytes is 0). No unit pair is split.
QD_EXPORT uint32_t QdUnicodeConvertFromUtf8(const uint8_t *bytes, uint32_t count, char16_t *r_units,
                                            uint32_t capacity);
// Decodes text that is UTF-8 where its bytes are well-formed UTF-8 and native text where they
// are not: the bytes of each ill-formed subpart are native characters. The units written, into
// room for one a byte (no byte gives more than one).
QD_EXPORT uint32_t QdUnicodeConvertFromUtf8OrNative(const uint8_t *bytes, uint32_t count,
                                                    char16_t *r_units);
// Encodes UTF-16 as UTF-8, a lone surrogate as U+FFFD; the result is the number of bytes
// written (or needed, when the capacity is 0). No partial sequence is written.
QD_EXPORT uint32_t QdUnicodeConvertToUtf8(const char16_t *units, uint32_t count, char *r_bytes,
                                          uint32_t capacity);

QD_EXTERN_C_END
