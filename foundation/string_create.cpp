// Creating strings from C strings, UTF-16 text, automation strings, bytes in an encoding and
// data values, and converting them back. Creation stores text natively whenever every
// character has a native form.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <string.h>

#include <charconv>

#include "foundation/api/data.h"
#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"
#include "foundation/bstr.h"
#include "foundation/record_heap.h"
#include "foundation/string.h"

namespace {

// Gives the caller its own reference to the one shared empty string, so an empty result is
// released like any other string and no record is made for it.
inline QdStringRef RetainedEmpty() {
  return static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

// The first unit of a pair, which carries the upper ten bits of a code point above U+FFFF;
// IsLowSurrogate tests for the unit that carries the lower ten.
inline bool IsHighSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Takes 64 bits so that a sum of lengths or a size_t can be tested before it is narrowed to the
// 32-bit length of a record. A length over the limit is reported as out of memory.
bool CheckLength(uint64_t length) {
  return length <= kQdStringMaxLength || QdErrorThrowOutOfMemory();
}

// A string of UTF-16 units, native when every unit has a native form. When owned is set the
// units are a block of the foundation allocator that the string takes over (or frees) on
// success.
bool CreateFromUnits(const char16_t *units, uint32_t count, bool owned, QdStringRef *r_string) {
  // Empty text is a success too, so an owned block is freed here; the caller must not touch it
  // after a true result.
  if (count == 0) {
    if (owned) QdMemoryDeallocate(const_cast<char16_t *>(units));
    *r_string = RetainedEmpty();
    return true;
  }
  if (!CheckLength(count)) return false;
  void *block;
  // Room for one byte a unit and the terminator: the native form is tried first, and the block is
  // given up at the first unit that has no native byte.
  if (!QdMemoryAllocate(size_t(count) + 1, &block)) return false;
  char *chars = static_cast<char *>(block);
  uint32_t i = 0;
  for (; i < count; ++i)
    if (!QdUnicodeCharMapToNative(units[i], &chars[i])) break;
  if (i == count) {
    chars[count] = '\0';
    // The new string takes over chars on success; on failure the block still belongs to this
    // function and is freed here.
    if (!QdStringCreateWithBuffer(chars, count, 0, false, r_string)) {
      QdMemoryDeallocate(chars);
      return false;
    }
    // The source goes last, once the string exists, so that a failure above leaves it with the
    // caller.
    if (owned) QdMemoryDeallocate(const_cast<char16_t *>(units));
    return true;
  }
  QdMemoryDeallocate(chars);
  // The record first, so that a failure leaves an owned buffer with the caller as it was.
  __QdString *string;
  if (!QdStringCreateRecord(&string)) return false;
  size_t bytes = (size_t(count) + 1) * sizeof(char16_t);
  if (owned) {
    // An owned block becomes the string's own buffer, resized to exactly count units and a
    // terminator. Callers hand in blocks of other sizes: CreateFromUtf8 allocates for the worst
    // case, and QdStringCreateWithCharsAndRelease promises no room for a terminator.
    if (!QdMemoryReallocate(const_cast<char16_t *>(units), bytes, &block)) {
      QdValueRelease(string);
      return false;
    }
  } else {
    if (!QdMemoryAllocate(bytes, &block)) {
      QdValueRelease(string);
      return false;
    }
    memcpy(block, units, size_t(count) * sizeof(char16_t));
  }
  // From here nothing can fail. The can-be-native flag is not set, because the loop above met a
  // unit without a native form.
  string->units = static_cast<char16_t *>(block);
  string->units[count] = 0;
  string->length = count;
  string->flags |= kQdStringFlagIsUnicode;
  *r_string = string;
  return true;
}

// Counts the units before the terminating zero. Null counts as 0, which CreateFromUnits turns into
// the empty string.
uint32_t WideLength(const char16_t *wstring) {
  uint32_t length = 0;
  if (wstring != nullptr)
    while (wstring[length] != 0) ++length;
  return length;
}

// Reads count units of two bytes each, swapping the bytes when asked.
bool CreateFromUtf16Bytes(const uint8_t *bytes, uint32_t count, bool swap, QdStringRef *r_string) {
  // A trailing odd byte is dropped: 5 bytes give 2 units, and a single byte gives the empty
  // string.
  uint32_t units = count / 2;
  if (units == 0) {
    *r_string = RetainedEmpty();
    return true;
  }
  void *block;
  if (!QdMemoryAllocate((size_t(units) + 1) * sizeof(char16_t), &block)) return false;
  char16_t *text = static_cast<char16_t *>(block);
  // Copied as bytes, since the input need not be aligned for char16_t, and into a block of its
  // own, so that swapping leaves the caller's bytes alone.
  memcpy(text, bytes, size_t(units) * sizeof(char16_t));
  if (swap)
    for (uint32_t i = 0; i < units; ++i) text[i] = char16_t((text[i] << 8) | (text[i] >> 8));
  // On success CreateFromUnits has adopted or freed the block; on failure it is still ours to
  // free.
  if (!CreateFromUnits(text, units, true, r_string)) {
    QdMemoryDeallocate(text);
    return false;
  }
  return true;
}

// Converts in two passes over the same values: the first counts the units so that the buffer has
// the exact size, the second writes them. Both must class a value alike or the second would
// overrun the buffer. One to three trailing bytes are ignored.
bool CreateFromUtf32Bytes(const uint8_t *bytes, uint32_t count, bool swap, QdStringRef *r_string) {
  uint32_t values = count / 4;
  if (values == 0) {
    *r_string = RetainedEmpty();
    return true;
  }
  uint32_t units = 0;
  for (uint32_t i = 0; i < values; ++i) {
    uint32_t value;
    memcpy(&value, bytes + size_t(i) * 4, 4);
    if (swap) value = __builtin_bswap32(value);
    // A value from 0x10000 up takes a surrogate pair. The sum cannot wrap: count / 4 values of at
    // most two units each stay below 2^31 + 1.
    units += value >= 0x10000 ? 2 : 1;
  }
  if (!CheckLength(units)) return false;
  void *block;
  if (!QdMemoryAllocate((size_t(units) + 1) * sizeof(char16_t), &block)) return false;
  char16_t *text = static_cast<char16_t *>(block);
  uint32_t out = 0;
  for (uint32_t i = 0; i < values; ++i) {
    uint32_t value;
    memcpy(&value, bytes + size_t(i) * 4, 4);
    if (swap) value = __builtin_bswap32(value);
    if (value < 0x10000) {
      text[out++] = char16_t(value);
    } else {
      // Subtracting 0x2840 takes off the 0x10000 offset (0x40 after the shift) and adds 0xD800,
      // modulo 2^16. For 0x1F600 the shift gives 0x7D, and 0x7D - 0x2840 is 0xD83D in 16 bits; the
      // next line gives 0x200 | 0xDC00 = 0xDE00.
      text[out++] = char16_t((value >> 10) - 0x2840);
      text[out++] = char16_t((value & 0x3FF) | 0xDC00);
    }
  }
  if (!CreateFromUnits(text, units, true, r_string)) {
    QdMemoryDeallocate(text);
    return false;
  }
  return true;
}

// The native string of UTF-8 that holds only ASCII and two-byte sequences of U+0080-U+00FF
// (the common case of Western text), made without widening it first; false, with nothing made,
// for other bytes and when the native encoding lacks one of the characters.
bool CreateNativeFromUtf8(const uint8_t *bytes, uint32_t count, QdStringRef *r_string) {
  // A failure here leaves no error behind: the general path tries again and reports its own.
  void *block;
  if (count > kQdStringMaxLength) return false;
  // One byte of output for each input byte is enough, as a two-byte sequence shrinks to one native
  // byte.
  if (!QdMemoryAllocate(size_t(count) + 1, &block)) {
    QdErrorReset();
    return false;
  }
  char *chars = static_cast<char *>(block);
  uint32_t length = 0;
  bool native = true;
  for (uint32_t i = 0; native && i < count;) {
    const uint8_t lead = bytes[i];
    // ASCII bytes are stored as they stand, without going through the native mapping.
    if (lead < 0x80) {
      chars[length++] = char(lead);
      ++i;
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < count && (bytes[i + 1] & 0xC0) == 0x80) {
      // The lead's low five bits go above the six of the continuation byte: C3 A9 gives 3 << 6 |
      // 0x29 = 0xE9. The leads C2 and C3 are the ones that reach U+0080 to U+00FF.
      const char16_t unit = char16_t((lead & 0x1F) << 6 | (bytes[i + 1] & 0x3F));
      // When the unit has no native byte, native turns false and ends the loop; length has moved
      // on by then, but the block is thrown away.
      native = QdUnicodeCharMapToNative(unit, &chars[length++]);
      i += 2;
    } else {
      native = false;
    }
  }
  if (native) {
    chars[length] = '\0';
    if (QdStringCreateWithBuffer(chars, length, 0, false, r_string)) return true;
    // Clears the error of the failed creation, as the caller goes on to the general path and may
    // still succeed.
    QdErrorReset();
  }
  QdMemoryDeallocate(chars);
  return false;
}

// Tries the short native path first, then decodes to UTF-16 and lets CreateFromUnits choose the
// form. A text with a character outside U+0080 to U+00FF, such as a curly quote, can therefore
// still end up native if the native encoding has it.
bool CreateFromUtf8(const uint8_t *bytes, uint32_t count, QdStringRef *r_string) {
  if (CreateNativeFromUtf8(bytes, count, r_string)) return true;
  // No byte gives more than one unit (four give two), so a buffer of a unit a byte is decoded
  // into in one pass; only a text too long for that is measured first.
  const bool measure = count > UINT32_MAX / 2;
  // Sizes here are in bytes, not units. Doubling a count above UINT32_MAX / 2 would wrap, hence
  // the measuring call. For the three bytes E2 82 AC the size is 6, and decoding fills 2 of them.
  const uint32_t size = measure ? QdUnicodeConvertFromUtf8(bytes, count, nullptr, 0) : count * 2;
  if (size == 0) {
    *r_string = RetainedEmpty();
    return true;
  }
  void *block;
  // One unit more than the decoder may fill, which leaves room for a terminator.
  if (!QdMemoryAllocate(size_t(size) + sizeof(char16_t), &block)) return false;
  char16_t *text = static_cast<char16_t *>(block);
  // The decoder returns bytes, so halving gives the units. The unused rest of the block goes when
  // CreateFromUnits resizes or frees it; should the count be 0, it frees the block and returns the
  // empty string.
  uint32_t units = QdUnicodeConvertFromUtf8(bytes, count, text, size) / 2;
  if (!CreateFromUnits(text, units, true, r_string)) {
    QdMemoryDeallocate(text);
    return false;
  }
  return true;
}

// Relies on the order of the encoding constants: what follows UTF-32 is refused.
// QdStringConvertToBytes treats an encoding without a case of its own as UTF-32, so one that is
// let through here needs a case there.
bool IsSupported(QdStringEncoding encoding) {
  return encoding <= kQdStringEncodingUTF32 && encoding != kQdStringEncodingMacRoman &&
         encoding != kQdStringEncodingISO8859_1;
}

// The text's UTF-16 units: borrowed from a UTF-16 record, or widened into a new buffer (set in
// r_owned, which the caller frees).
bool GetUnits(QdStringRef string, const char16_t **r_units, uint32_t *r_count, char16_t **r_owned) {
  // Borrowed units stay valid only while the string keeps its buffer, so the caller must finish
  // with them before the string is changed or released.
  __QdString *direct = QdStringGetDirect(string);
  *r_owned = nullptr;
  *r_count = direct->length;
  if (QdStringIsUnicodeRecord(direct)) {
    *r_units = direct->units;
    return true;
  }
  void *block;
  if (!QdMemoryAllocate((size_t(direct->length) + 1) * sizeof(char16_t), &block)) return false;
  char16_t *units = static_cast<char16_t *>(block);
  // The count includes the terminator, which is widened with the text, so the new buffer ends in a
  // zero unit as a UTF-16 record's does.
  QdUnicodeMapRunFromNative(direct->native, direct->length + 1, units);
  *r_units = units;
  *r_owned = units;
  return true;
}

// Native bytes of UTF-16 units, "?" for units without a native form, and a NUL.
bool NativeFromUnits(const char16_t *units, uint32_t count, char **r_chars, uint32_t *r_count) {
  void *block;
  if (!QdMemoryAllocate(size_t(count) + 1, &block)) return false;
  char *chars = static_cast<char *>(block);
  QdUnicodeMapRunToNative(units, count, chars, r_count, '?');
  chars[count] = '\0';
  *r_chars = chars;
  return true;
}

// The text as UTF-16 bytes in a buffer the caller owns. Swapping in place is allowed because
// QdStringConvertToUnicode returns a copy. r_count is in bytes, twice the units, and leaves out
// the terminator that follows them.
bool SwapAndWiden(QdStringRef string, bool swap, uint8_t **r_bytes, uint32_t *r_count) {
  char16_t *units;
  uint32_t count;
  if (!QdStringConvertToUnicode(string, &units, &count)) return false;
  if (swap)
    for (uint32_t i = 0; i < count; ++i) units[i] = char16_t((units[i] << 8) | (units[i] >> 8));
  *r_bytes = reinterpret_cast<uint8_t *>(units);
  *r_count = count * 2;
  return true;
}

// The text of the strings in order, with an optional separator unit after the first: native
// when every part is, else UTF-16 with native parts widened. The buffer is exactly length + 1
// units.
bool Concatenate(const QdStringRef *strings, uint32_t count, const char16_t *separator,
                 QdStringRef *r_string) {
  char separator_native = 0;
  bool separator_is_native =
      separator == nullptr || QdUnicodeCharMapToNative(*separator, &separator_native);
  // Starts at 1 when there is a separator, else at 0. The sum is kept in 64 bits, so many long
  // parts cannot wrap it before CheckLength sees it.
  uint64_t length = separator != nullptr;
  bool native = separator_is_native;
  bool can_be_native = separator_is_native;
  for (uint32_t k = 0; k < count; ++k) {
    const __QdString *part = QdStringGetDirect(strings[k]);
    length += part->length;
    // Two separate questions: native asks whether each part is stored as bytes, which decides the
    // form of the result; can_be_native asks whether each part's text could be, even if it is
    // stored as UTF-16.
    native = native && !QdStringIsUnicodeRecord(part);
    can_be_native = can_be_native && QdStringCanBeNative(strings[k]);
  }
  if (length == 0) {
    *r_string = RetainedEmpty();
    return true;
  }
  if (!CheckLength(length)) return false;
  void *block;
  // Sized from the first pass, so the parts must not change between the two passes. Joining "ab"
  // and "cd" with a comma gives length 5 and, when all is native, a block of 6 bytes.
  if (!QdMemoryAllocate((size_t(length) + 1) * (native ? 1 : 2), &block)) return false;
  // Position in units of the result's form, not in bytes. For "ab", a comma and "cd" it goes 0, 2,
  // 3, 5 and ends equal to length.
  uint32_t at = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const __QdString *part = QdStringGetDirect(strings[k]);
    if (native) {
      memcpy(static_cast<char *>(block) + at, part->native, part->length);
    } else if (QdStringIsUnicodeRecord(part)) {
      memcpy(static_cast<char16_t *>(block) + at, part->units, size_t(part->length) * 2);
    } else {
      QdUnicodeMapRunFromNative(part->native, part->length, static_cast<char16_t *>(block) + at);
    }
    at += part->length;
    // The separator goes in after the first part even when that part is empty. It was counted once
    // above, so a caller that passes one must pass at least one string.
    if (k == 0 && separator != nullptr) {
      if (native)
        static_cast<char *>(block)[at] = separator_native;
      else
        static_cast<char16_t *>(block)[at] = *separator;
      ++at;
    }
  }
  if (native)
    static_cast<char *>(block)[at] = '\0';
  else
    static_cast<char16_t *>(block)[at] = 0;
  // The string owns the block on success; otherwise it is freed here.
  if (!QdStringCreateWithBuffer(block, uint32_t(length), 0, !native, r_string)) {
    QdMemoryDeallocate(block);
    return false;
  }
  // Records what the first pass learned, so that a later comparison with native text need not
  // examine the units to find out whether they could match.
  if (!native && can_be_native) (*r_string)->flags |= kQdStringFlagCanBeNative;
  return true;
}

// Converts UTF-16 units to the locale's character set; a character the set lacks becomes "?".
bool ConvertUnitsToLocale(const char16_t *units, uint32_t count, char **r_bytes,
                          uint32_t *r_count) {
  // The target set comes from the process's current locale. The units are named as little-endian
  // without a byte order mark, so iconv reads the memory as it lies and takes no leading unit as a
  // mark.
  iconv_t converter = iconv_open(nl_langinfo(CODESET), "UTF-16LE");
  if (converter == iconv_t(-1))
    return QdErrorThrowGeneric(QdSTR("the text cannot be converted to the system character set"));
  // Every unit becomes at most four bytes in any character set iconv knows.
  size_t capacity = size_t(count) * 4 + 1;
  void *block;
  if (!QdMemoryAllocate(capacity, &block)) {
    iconv_close(converter);
    return false;
  }
  // iconv's signature wants a non-const pointer, but it only reads the input.
  char *in = reinterpret_cast<char *>(const_cast<char16_t *>(units));
  size_t in_left = size_t(count) * 2;
  char *out = static_cast<char *>(block);
  // One byte is held back for the terminator: 3 units give a capacity of 13 and 12 bytes for
  // iconv.
  size_t out_left = capacity - 1;
  bool ok = true;
  while (in_left > 0) {
    // Any result but -1 means that the whole input was consumed. On an error iconv has moved in
    // and out past what it did convert, so the loop resumes from there after dealing with the
    // character it stopped at.
    if (iconv(converter, &in, &in_left, &out, &out_left) != size_t(-1)) break;
    if (errno == EILSEQ && out_left > 0) {
      // Skip the character the set cannot hold (a surrogate pair counts as one).
      size_t skip = 2;
      uint16_t unit;
      memcpy(&unit, in, 2);
      // A full pair is skipped as 4 bytes and yields one "?"; skipping 2 would leave the low half
      // to fail again and yield a second one. A lone surrogate is skipped as 2 bytes.
      if (IsHighSurrogate(unit) && in_left >= 4) {
        uint16_t next;
        memcpy(&next, in + 2, 2);
        if (IsLowSurrogate(next)) skip = 4;
      }
      in += skip;
      in_left -= skip;
      *out++ = '?';
      --out_left;
    } else if (errno == EINVAL) {
      // A trailing lone high surrogate.
      in += in_left;
      in_left = 0;
      if (out_left > 0) {
        *out++ = '?';
        --out_left;
      }
    } else {
      // Any other error, such as a full output buffer, cannot be resolved by skipping, so the
      // conversion is given up.
      ok = false;
      break;
    }
  }
  // A call without input writes the bytes that return a stateful character set to its initial
  // state; without it the text could end in a shifted state.
  if (ok) iconv(converter, nullptr, nullptr, &out, &out_left);
  iconv_close(converter);
  if (!ok) {
    QdMemoryDeallocate(block);
    return QdErrorThrowGeneric(QdSTR("the text cannot be converted to the system character set"));
  }
  *out = '\0';
  *r_bytes = static_cast<char *>(block);
  *r_count = uint32_t(out - static_cast<char *>(block));
  return true;
}

}  // namespace

extern "C" {

// Copies the characters, so the caller keeps its own. Null and zero length both give the empty
// string.
bool QdStringCreateWithNativeChars(const char *chars, uint32_t count, QdStringRef *r_string) {
  if (chars == nullptr || count == 0) {
    *r_string = RetainedEmpty();
    return true;
  }
  // Short text, what most is, is made here without a further call.
  if (count < kQdStringInlineTextBytes)
    return QdStringCreateInRecord(chars, count, false, r_string);
  // Reached by text too long for the record's own room; the length is tested before any memory is
  // asked for.
  return CheckLength(count) && QdStringCreateWithText(chars, count, false, r_string);
}

// Takes over buffer, a block of the foundation allocator with buffer_size bytes of which count are
// text. On success it belongs to the string, or has been freed if count is 0; on failure it stays
// with the caller.
bool QdStringCreateWithNativeCharBufferAndRelease(char *buffer, uint32_t count,
                                                  uint32_t buffer_size, QdStringRef *r_string) {
  if (count == 0) {
    QdMemoryDeallocate(buffer);
    *r_string = RetainedEmpty();
    return true;
  }
  if (!CheckLength(count)) return false;
  __QdString *string;
  // The record is made before the buffer is resized: once the buffer may have moved nothing can
  // fail, so the caller's pointer stays valid whenever false is returned.
  if (!QdStringCreateRecord(&string)) return false;
  // The block is resized only when it has no byte for the terminator. A count of 5 in 5 bytes is
  // grown to 6; in 16 bytes it is kept as it is.
  if (buffer_size < count + 1) {
    void *block;
    if (!QdMemoryReallocate(buffer, size_t(count) + 1, &block)) {
      QdValueRelease(string);
      return false;
    }
    buffer = static_cast<char *>(block);
    buffer_size = count + 1;
  }
  buffer[count] = '\0';
  string->native = buffer;
  string->length = count;
  // Capacity counts characters without the terminator: a block of 16 bytes gives 15.
  string->capacity = buffer_size - 1;
  string->flags |= kQdStringFlagsNativeText;
  *r_string = string;
  return true;
}

bool QdStringCreateWithNativeCharsAndRelease(char *chars, uint32_t count, QdStringRef *r_string) {
  // Passing count as the buffer size claims no spare byte, so the block is resized to make room
  // for the terminator.
  return QdStringCreateWithNativeCharBufferAndRelease(chars, count, count, r_string);
}

bool QdStringCreateWithCString(const char *cstring, QdStringRef *r_string) {
  if (cstring == nullptr) {
    *r_string = RetainedEmpty();
    return true;
  }
  size_t length = strlen(cstring);
  // Tested as size_t, before the cast below could cut the length down to a small number that would
  // pass.
  if (!CheckLength(length)) return false;
  return QdStringCreateWithNativeChars(cstring, uint32_t(length), r_string);
}

// The text is copied first and the source freed after, so on failure the caller still owns
// cstring.
bool QdStringCreateWithCStringAndRelease(char *cstring, QdStringRef *r_string) {
  if (!QdStringCreateWithCString(cstring, r_string)) return false;
  QdMemoryDeallocate(cstring);
  return true;
}

// Copies the units; null counts as empty whatever count says.
bool QdStringCreateWithChars(const char16_t *chars, uint32_t count, QdStringRef *r_string) {
  return CreateFromUnits(chars, chars == nullptr ? 0 : count, false, r_string);
}

// As QdStringCreateWithChars, but a true result means the units have been taken over or freed;
// after false they are still the caller's.
bool QdStringCreateWithCharsAndRelease(char16_t *chars, uint32_t count, QdStringRef *r_string) {
  return CreateFromUnits(chars, chars == nullptr ? 0 : count, true, r_string);
}

bool QdStringCreateWithWString(const char16_t *wstring, QdStringRef *r_string) {
  return CreateFromUnits(wstring, WideLength(wstring), false, r_string);
}

bool QdStringCreateWithWStringAndRelease(char16_t *wstring, QdStringRef *r_string) {
  return CreateFromUnits(wstring, WideLength(wstring), true, r_string);
}

// The length comes from the BSTR itself and not from a search for a zero unit, so zero units
// inside the text are kept. The BSTR stays with the caller.
bool QdStringCreateWithBSTR(QdBSTR bstr, QdStringRef *r_string) {
  return CreateFromUnits(bstr, QdSysStringLen(bstr), false, r_string);
}

bool QdStringCreateWithPascalString(const uint8_t *pstring, QdStringRef *r_string) {
  if (pstring != nullptr && pstring[0] != 0) return false;
  *r_string = RetainedEmpty();
  return true;
}

bool QdStringCreateWithStringsAndSeparator(QdStringRef *r_string, char16_t separator,
                                           QdStringRef first, QdStringRef second) {
  const QdStringRef parts[2] = {first, second};
  return Concatenate(parts, 2, &separator, r_string);
}

bool QdStringCreateWithStrings(QdStringRef *r_string, QdStringRef first, QdStringRef second) {
  const QdStringRef parts[2] = {first, second};
  return Concatenate(parts, 2, nullptr, r_string);
}

// The strings are borrowed: their text is copied, and the caller keeps its references. A count of
// 0 gives the empty string.
bool QdStringCreateWithStringList(const QdStringRef *strings, uint32_t count,
                                  QdStringRef *r_string) {
  return Concatenate(strings, count, nullptr, r_string);
}

bool QdStringCreateWithInteger(int64_t value, QdStringRef *r_string) {
  char digits[24];
  // 24 bytes hold any value, as the longest, -9223372036854775808, has 20 characters; the error
  // code therefore needs no test. to_chars ignores the locale and writes no terminator, so the
  // length is taken from the end pointer: -42 gives 3.
  char *end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
  return QdStringCreateWithText(digits, uint32_t(end - digits), false, r_string);
}

bool QdStringCreateMutable(uint32_t initial_capacity, QdStringRef *r_string) {
  return QdStringCreateMutableWithNativeChars(nullptr, 0, initial_capacity, r_string);
}

namespace {

// A new mutable native string of count characters with room for capacity units (never less
// than count), its characters left to the caller and its terminator written.
bool CreateMutableNative(uint32_t count, uint32_t capacity, __QdString **r_string) {
  if (!CheckLength(count)) return false;
  if (capacity < count) capacity = count;
  __QdString *string;
  // A small string is one block: the text sits in the record, whose size class gives the room.
  const size_t inline_bytes = (sizeof(__QdString) + size_t(capacity) + 1 + 15) & ~size_t(15);
  // The sum is rounded up to a multiple of 16: a record, its text and the terminator that come to
  // 53 bytes take 64.
  if (inline_bytes <= kQdStringMutableRecordBytes) {
    QdValueRef value;
    if (!QdValueCreateRaw(kQdValueTypeCodeString, inline_bytes, &value)) return false;
    string = static_cast<__QdString *>(value);
    string->native = const_cast<char *>(QdStringInlineText(string));
    // The bytes gained by rounding become spare room: in the 53-byte case the capacity is 11 more
    // than was asked for. The 1 taken off keeps a place for the terminator.
    string->capacity = uint32_t(inline_bytes - sizeof(__QdString) - 1);
  } else {
    // A larger string has its text in a separate buffer, which QdStringExpandAt provides.
    if (!QdStringCreateRecord(&string)) return false;
    if (!QdStringExpandAt(string, 0, capacity)) {
      QdValueRelease(string);
      return false;
    }
  }
  string->flags |= kQdStringFlagIsMutable | kQdStringFlagsNativeText;
  // Only the terminator is written here; the caller must fill the count characters before it hands
  // the string on.
  string->native[count] = '\0';
  string->length = count;
  *r_string = string;
  return true;
}

}  // namespace

bool QdStringCreateMutableWithNativeChars(const char *chars, uint32_t count, uint32_t capacity,
                                          QdStringRef *r_string) {
  // Without a source there is nothing to copy, so the string starts empty, but the capacity asked
  // for is still honoured.
  if (chars == nullptr) count = 0;
  __QdString *string;
  if (!CreateMutableNative(count, capacity, &string)) return false;
  if (count != 0) memcpy(string->native, chars, count);
  *r_string = string;
  return true;
}

// Has two ways to fail: false means that no memory could be had, while true with a null r_string
// means that QdMemoryCopyAscii refused the text. Callers must test both.
bool QdStringCreateMutableWithAsciiChars(const char *chars, uint32_t count, QdStringRef *r_string) {
  __QdString *string;
  // Text read this way is mostly a paragraph's, and short: its record comes straight from the
  // record allocator, sized for the text, with no other step between. Only the fields are
  // cleared: the text and its terminator are written below, and the room after them is written
  // before it is read, as in a text buffer of its own.
  const size_t inline_bytes = (sizeof(__QdString) + size_t(count) + 1 + 15) & ~size_t(15);
  if (inline_bytes <= kQdStringMutableRecordBytes) {
    void *block;
    if (!QdRecordAllocateUncleared(inline_bytes, &block)) return false;
    string = static_cast<__QdString *>(block);
    // Must come before the header is initialised, as it would otherwise wipe out the type and
    // whatever else the header holds. The memory is uncleared, so a field not set below would hold
    // leftovers without this.
    memset(static_cast<void *>(string), 0, sizeof(__QdString));
    QdValueInitializeHeader(string, kQdValueTypeCodeString);
    string->flags |= kQdStringFlagIsMutable | kQdStringFlagsNativeText;
    string->native = const_cast<char *>(QdStringInlineText(string));
    string->native[count] = '\0';
    // The same sum as in CreateMutableNative: the slack of rounding to 16 bytes counts as
    // capacity. The two must stay in step.
    string->capacity = uint32_t(inline_bytes - sizeof(__QdString) - 1);
    string->length = count;
  } else if (!CreateMutableNative(count, count, &string)) {
    return false;
  }
  // Text is checked and copied in one step, straight into the string. The record is complete by
  // now, so a refused text can be dropped by an ordinary release.
  if (!QdMemoryCopyAscii(string->native, chars, count)) {
    QdValueRelease(string);
    string = nullptr;
  }
  *r_string = string;
  return true;
}

// Chooses a decoder and copies; the bytes stay with the caller. Byte order marks are not looked
// for: one in the input is decoded as a character like any other.
bool QdStringCreateWithBytes(const uint8_t *bytes, uint32_t count, QdStringEncoding encoding,
                             bool flag, QdStringRef *r_string) {
  if (count == 0 || bytes == nullptr) {
    *r_string = RetainedEmpty();
    return true;
  }
  switch (encoding) {
    // ASCII is not checked: bytes from 0x80 up are kept as native characters.
    case kQdStringEncodingASCII:
    case kQdStringEncodingNative:
      return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), count, r_string);
    case kQdStringEncodingUTF8:
      return CreateFromUtf8(bytes, count, r_string);
    case kQdStringEncodingUTF16LE:
    // UTF-16 without a stated byte order is read as little-endian, without swapping; UTF-32 below
    // is treated the same way.
    case kQdStringEncodingUTF16:
      return CreateFromUtf16Bytes(bytes, count, false, r_string);
    case kQdStringEncodingUTF16BE:
      return CreateFromUtf16Bytes(bytes, count, true, r_string);
    case kQdStringEncodingUTF32LE:
    case kQdStringEncodingUTF32:
      return CreateFromUtf32Bytes(bytes, count, false, r_string);
    case kQdStringEncodingUTF32BE:
      return CreateFromUtf32Bytes(bytes, count, true, r_string);
    default:
      // An encoding without a decoder gives false, with no error thrown here and r_string left
      // unset.
      return false;
  }
}

// ASCII and native bytes become the string's buffer without a copy; other encodings are decoded
// into a new string and the bytes freed after. On failure, an unsupported encoding included, the
// bytes stay with the caller.
bool QdStringCreateWithBytesAndRelease(uint8_t *bytes, uint32_t count, QdStringEncoding encoding,
                                       bool flag, QdStringRef *r_string) {
  if (count == 0) {
    QdMemoryDeallocate(bytes);
    *r_string = RetainedEmpty();
    return true;
  }
  if (encoding == kQdStringEncodingASCII || encoding == kQdStringEncodingNative)
    return QdStringCreateWithNativeCharBufferAndRelease(reinterpret_cast<char *>(bytes), count,
                                                        count, r_string);
  if (!QdStringCreateWithBytes(bytes, count, encoding, flag, r_string)) return false;
  QdMemoryDeallocate(bytes);
  return true;
}

bool QdStringDecode(QdDataRef data, QdStringEncoding encoding, bool flag, QdStringRef *r_string) {
  return QdStringCreateWithBytes(QdDataGetBytePtr(data), QdDataGetLength(data), encoding, flag,
                                 r_string);
}

// The data is released only after a successful decode, so a caller that gets false still holds its
// reference.
bool QdStringDecodeAndRelease(QdDataRef data, QdStringEncoding encoding, bool flag,
                              QdStringRef *r_string) {
  if (!QdStringDecode(data, encoding, flag, r_string)) return false;
  QdValueRelease(data);
  return true;
}

// Each byte's value is its code point, so 0xE9 becomes U+00E9 whatever the native encoding is. The
// units go straight into a UTF-16 record, with no attempt at the native form even for plain ASCII.
bool QdStringCreateWithDataAsLatin1(QdDataRef data, QdStringRef *r_string) {
  uint32_t count = QdDataGetLength(data);
  if (count == 0) {
    *r_string = RetainedEmpty();
    return true;
  }
  const uint8_t *bytes = QdDataGetBytePtr(data);
  void *block;
  if (!QdMemoryAllocate((size_t(count) + 1) * sizeof(char16_t), &block)) return false;
  char16_t *units = static_cast<char16_t *>(block);
  for (uint32_t i = 0; i < count; ++i) units[i] = bytes[i];
  units[count] = 0;
  if (!QdStringCreateWithBuffer(units, count, 0, true, r_string)) {
    QdMemoryDeallocate(units);
    return false;
  }
  return true;
}

// The result is a buffer the caller owns and frees. r_count leaves out the terminator that follows
// the text.
bool QdStringConvertToNative(QdStringRef string, char **r_chars, uint32_t *r_count) {
  __QdString *direct = QdStringGetDirect(string);
  if (QdStringIsUnicodeRecord(direct))
    return NativeFromUnits(direct->units, direct->length, r_chars, r_count);
  void *block;
  // Copies one byte more than the length, which brings the string's own terminator along.
  if (!QdMemoryAllocateCopy(direct->native, size_t(direct->length) + 1, &block)) return false;
  *r_chars = static_cast<char *>(block);
  *r_count = direct->length;
  return true;
}

bool QdStringConvertToAscii(QdStringRef string, char **r_chars, uint32_t *r_count) {
  if (!QdStringConvertToNative(string, r_chars, r_count)) return false;
  // The buffer is a private copy, so it can be changed in place. Characters that are native but
  // not ASCII become "?", as do those the native conversion could not map.
  for (uint32_t i = 0; i < *r_count; ++i)
    if (uint8_t((*r_chars)[i]) >= 0x80) (*r_chars)[i] = '?';
  return true;
}

bool QdStringConvertToUnicode(QdStringRef string, char16_t **r_chars, uint32_t *r_count) {
  __QdString *direct = QdStringGetDirect(string);
  size_t bytes = (size_t(direct->length) + 1) * sizeof(char16_t);
  void *block;
  if (QdStringIsUnicodeRecord(direct)) {
    if (!QdMemoryAllocateCopy(direct->units, bytes, &block)) return false;
  } else {
    if (!QdMemoryAllocate(bytes, &block)) return false;
    // The terminator is widened with the text, so both branches return a buffer that ends in a
    // zero unit.
    QdUnicodeMapRunFromNative(direct->native, direct->length + 1, static_cast<char16_t *>(block));
  }
  *r_chars = static_cast<char16_t *>(block);
  *r_count = direct->length;
  return true;
}

bool QdStringConvertToUTF8(QdStringRef string, char **r_chars, uint32_t *r_count) {
  const char16_t *units;
  uint32_t count;
  char16_t *owned;
  if (!GetUnits(string, &units, &count, &owned)) return false;
  // The first call has no buffer and just measures; the second writes exactly that many bytes.
  // Both must see the same units, which GetUnits has borrowed or widened.
  uint32_t size = QdUnicodeConvertToUtf8(units, count, nullptr, 0);
  void *block;
  if (!QdMemoryAllocate(size_t(size) + 1, &block)) {
    QdMemoryDeallocate(owned);
    return false;
  }
  char *bytes = static_cast<char *>(block);
  if (size != 0) QdUnicodeConvertToUtf8(units, count, bytes, size);
  bytes[size] = '\0';
  // Null when the units were borrowed from the string, so the string's own buffer is not freed
  // here.
  QdMemoryDeallocate(owned);
  *r_chars = bytes;
  *r_count = size;
  return true;
}

bool QdStringConvertToUTF32(QdStringRef string, uint32_t **r_codepoints, uint32_t *r_count) {
  __QdString *direct = QdStringGetDirect(string);
  uint32_t length = direct->length;
  bool unicode = QdStringIsUnicodeRecord(direct);
  // First pass: count the code points; a high surrogate followed by anything but a low one
  // fails. A lone low surrogate, and a high one in the last unit, stand for themselves.
  uint32_t count = length;
  if (unicode) {
    // The bound leaves out the last unit, so units[i + 1] is within the text. For 0041 D83D DE00
    // the count goes from 3 to 2, and the extra step passes over the low half. A bad pair fails
    // before anything is allocated.
    for (uint32_t i = 0; i + 1 < length; ++i) {
      if (!IsHighSurrogate(direct->units[i])) continue;
      if (!IsLowSurrogate(direct->units[i + 1])) return false;
      --count;
      ++i;
    }
  }
  void *block;
  if (!QdMemoryAllocate((size_t(count) + 1) * sizeof(uint32_t), &block)) return false;
  uint32_t *codepoints = static_cast<uint32_t *>(block);
  uint32_t out = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (!unicode) {
      // Each native byte is one code point, so the count from the first pass is the length itself.
      codepoints[out++] = QdUnicodeMapFromNative(direct->native[i]);
      continue;
    }
    uint32_t unit = direct->units[i];
    if (IsHighSurrogate(unit) && i + 1 < length) {
      // Relies on the first pass: a high surrogate that is not the last unit is known to have a
      // low one after it. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (direct->units[i + 1] - 0xDC00u);
      ++i;
    }
    codepoints[out++] = unit;
  }
  codepoints[out] = 0;
  *r_codepoints = codepoints;
  *r_count = out;
  return true;
}

bool QdStringNormalizeAndConvertToNative(QdStringRef string, char **r_chars, uint32_t *r_count) {
  __QdString *direct = QdStringGetDirect(string);
  // Native text is already in NFC.
  if (!QdStringIsUnicodeRecord(direct) || direct->length == 0)
    return QdStringConvertToNative(string, r_chars, r_count);
  char16_t *normal;
  uint32_t normal_length;
  // Composing first lets a letter and a separate accent become one character that may have a
  // native byte: e and U+0301 become U+00E9, where the accent alone could turn into "?". The
  // result can thus be shorter than the string.
  if (!QdUnicodeNormaliseNFC(direct->units, direct->length, &normal, &normal_length))
    return QdErrorThrowOutOfMemory();
  bool converted = NativeFromUnits(normal, normal_length, r_chars, r_count);
  // The composed units are a temporary, freed whether or not the conversion worked.
  QdMemoryDeallocate(normal);
  return converted;
}

// The count is dropped, so the caller has only the terminator to find the end by. The buffer is
// the caller's to free, and the same holds for the three functions that follow.
bool QdStringConvertToCString(QdStringRef string, char **r_cstring) {
  uint32_t count;
  return QdStringConvertToNative(string, r_cstring, &count);
}

bool QdStringNormalizeAndConvertToCString(QdStringRef string, char **r_cstring) {
  uint32_t count;
  return QdStringNormalizeAndConvertToNative(string, r_cstring, &count);
}

bool QdStringConvertToWString(QdStringRef string, char16_t **r_wstring) {
  uint32_t count;
  return QdStringConvertToUnicode(string, r_wstring, &count);
}

bool QdStringConvertToUTF8String(QdStringRef string, char **r_cstring) {
  uint32_t count;
  return QdStringConvertToUTF8(string, r_cstring, &count);
}

bool QdStringConvertToBSTR(QdStringRef string, QdBSTR *r_bstr) {
  char16_t *units;
  uint32_t count;
  if (!QdStringConvertToUnicode(string, &units, &count)) return false;
  // The BSTR is a separate allocation made from the widened copy, which is then freed on success
  // and failure alike.
  QdBSTR bstr = QdSysAllocString(units);
  QdMemoryDeallocate(units);
  if (bstr == nullptr) return false;
  *r_bstr = bstr;
  return true;
}

bool QdStringConvertToBytes(QdStringRef string, QdStringEncoding encoding, bool flag,
                            uint8_t **r_bytes, uint32_t *r_count) {
  // Tested first because the default case below would take an encoding it does not know for
  // UTF-32.
  if (!IsSupported(encoding)) return false;
  switch (encoding) {
    case kQdStringEncodingASCII:
      return QdStringConvertToAscii(string, reinterpret_cast<char **>(r_bytes), r_count);
    case kQdStringEncodingNative:
      return QdStringConvertToNative(string, reinterpret_cast<char **>(r_bytes), r_count);
    case kQdStringEncodingUTF8:
      return QdStringConvertToUTF8(string, reinterpret_cast<char **>(r_bytes), r_count);
    case kQdStringEncodingUTF16LE:
    case kQdStringEncodingUTF16:
    case kQdStringEncodingUTF16BE:
      // UTF-16 with no stated order is written like little-endian, unswapped and without a byte
      // order mark, which matches how QdStringCreateWithBytes reads it.
      return SwapAndWiden(string, encoding == kQdStringEncodingUTF16BE, r_bytes, r_count);
    default: {
      uint32_t *codepoints;
      uint32_t count;
      // Fails for text with a high surrogate followed by anything but a low one, so such a string
      // has no UTF-32 form while its UTF-16 bytes can still be had.
      if (!QdStringConvertToUTF32(string, &codepoints, &count)) return false;
      if (encoding == kQdStringEncodingUTF32BE)
        for (uint32_t i = 0; i < count; ++i) codepoints[i] = __builtin_bswap32(codepoints[i]);
      *r_bytes = reinterpret_cast<uint8_t *>(codepoints);
      *r_count = count * 4;
      return true;
    }
  }
}

bool QdStringEncode(QdStringRef string, QdStringEncoding encoding, bool flag, QdDataRef *r_data) {
  uint8_t *bytes;
  uint32_t count;
  if (!QdStringConvertToBytes(string, encoding, flag, &bytes, &count)) return false;
  // The data takes over the bytes on success, so they are freed here only when it could not be
  // made.
  if (!QdDataCreateWithBytesAndRelease(bytes, count, r_data)) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  return true;
}

bool QdStringEncodeAndRelease(QdStringRef string, QdStringEncoding encoding, bool flag,
                              QdDataRef *r_data) {
  // The string is released only once the data exists; on failure the caller keeps its reference.
  if (!QdStringEncode(string, encoding, flag, r_data)) return false;
  QdValueRelease(string);
  return true;
}

bool QdStringConvertToSysString(QdStringRef string, char **r_bytes, uint32_t *r_count) {
  // Composed characters first, so that a letter and its accent meet the character set as one.
  __QdString *direct = QdStringGetDirect(string);
  char16_t *units;
  uint32_t count;
  // Native text needs no composing and is just widened. Empty text goes this way too, so the
  // normaliser is not called with a length of 0. Either way units is a new block to be freed
  // below.
  if (!QdStringIsUnicodeRecord(direct) || direct->length == 0) {
    if (!QdStringConvertToUnicode(string, &units, &count)) return false;
  } else if (!QdUnicodeNormaliseNFC(direct->units, direct->length, &units, &count)) {
    return QdErrorThrowOutOfMemory();
  }
  // Works from UTF-16 even when the text is native, as ConvertUnitsToLocale has one source form.
  // Its result has its own buffer, so the units can go whether or not it succeeded.
  bool converted = ConvertUnitsToLocale(units, count, r_bytes, r_count);
  QdMemoryDeallocate(units);
  return converted;
}

}  // extern "C"
