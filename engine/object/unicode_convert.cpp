// The engine's UTF-8 decoder and encoder. Malformed input is skipped rather than refused:
// stray continuation bytes and truncated sequences vanish, unpaired surrogates are encoded as
// they stand.
#include "engine/object/unicode_convert.h"

#include <string.h>

#include "foundation/api/auto_ref.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"

namespace {

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// Appends units when they fit (or only counts them while measuring).
struct UnitSink {
  char16_t *units;
  uint32_t capacity, used = 0;
  bool full = false;

  void put(const char16_t *source, uint32_t count) {
    if (full) return;
    if (capacity != 0) {
      if ((used + count) * 2 > capacity) {
        full = true;
        return;
      }
      memcpy(units + used, source, count * 2);
    }
    used += count;
  }
};

}  // namespace

uint32_t QdUtf8DecodeToUtf16(const uint8_t *bytes, uint32_t count, char16_t *r_units,
                             uint32_t capacity) {
  UnitSink sink = {r_units, capacity};
  for (uint32_t i = 0; i < count && !sink.full;) {
    uint8_t lead = bytes[i];
    uint32_t length = lead < 0x80                    ? 1
                      : lead >= 0xC0 && lead <= 0xDF ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF7 ? 4
                                                     : 0;
    bool whole = length > 0 && count - i >= length;
    for (uint32_t k = 1; whole && k < length; k++) whole = IsContinuation(bytes[i + k]);
    if (!whole) {
      i++;
      continue;
    }
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (uint32_t k = 1; k < length; k++) c = c << 6 | (bytes[i + k] & 0x3F);
    i += length;
    if (c > 0xFFFF) {
      char16_t pair[2] = {char16_t((c >> 10) + 0xD7C0), char16_t((c & 0x3FF) | 0xDC00)};
      sink.put(pair, 2);
    } else {
      char16_t unit = char16_t(c);
      sink.put(&unit, 1);
    }
  }
  return sink.used * 2;
}

uint32_t QdUtf16EncodeToUtf8(const char16_t *units, uint32_t byteCount, uint8_t *r_bytes,
                             uint32_t capacity) {
  uint32_t count = byteCount / 2, used = 0;
  for (uint32_t i = 0; i < count;) {
    uint32_t c = units[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < count && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i++] - 0xDC00);
    uint8_t sequence[4];
    uint32_t length;
    if (c < 0x80) {
      sequence[0] = uint8_t(c), length = 1;
    } else if (c < 0x800) {
      sequence[0] = uint8_t(0xC0 | c >> 6), sequence[1] = uint8_t(0x80 | (c & 0x3F));
      length = 2;
    } else if (c < 0x10000) {
      sequence[0] = uint8_t(0xE0 | c >> 12), sequence[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
      sequence[2] = uint8_t(0x80 | (c & 0x3F)), length = 3;
    } else {
      sequence[0] = uint8_t(0xF0 | c >> 18), sequence[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
      sequence[2] = uint8_t(0x80 | ((c >> 6) & 0x3F)), sequence[3] = uint8_t(0x80 | (c & 0x3F));
      length = 4;
    }
    if (capacity != 0) {
      if (used + length > capacity) break;
      memcpy(r_bytes + used, sequence, length);
    }
    used += length;
  }
  return used;
}

bool QdCStringUtf8ToWide(const char *utf8, char16_t **r_wide) {
  uint32_t count = uint32_t(strlen(utf8));
  uint32_t needed = QdUtf8DecodeToUtf16((const uint8_t *)utf8, count, nullptr, 0);
  char16_t *wide;
  if (!QdMemoryAllocate(size_t(needed) + 2, (void **)&wide)) return false;
  if (needed > 0) QdUtf8DecodeToUtf16((const uint8_t *)utf8, count, wide, needed);
  wide[needed / 2] = 0;
  *r_wide = wide;
  return true;
}

bool QdWideCharsToUtf8CString(const char16_t *units, uint32_t count, char **r_utf8) {
  uint32_t needed = QdUtf16EncodeToUtf8(units, count * 2, nullptr, 0);
  char *utf8;
  if (!QdMemoryAllocate(size_t(needed) + 1, (void **)&utf8)) return false;
  if (needed > 0) QdUtf16EncodeToUtf8(units, count * 2, (uint8_t *)utf8, needed);
  utf8[needed] = 0;
  *r_utf8 = utf8;
  return true;
}

bool QdWideCStringToUtf8CString(const char16_t *wide, char **r_utf8) {
  if (wide == nullptr) return false;
  uint32_t count = 0;
  while (wide[count] != 0) count++;
  return QdWideCharsToUtf8CString(wide, count, r_utf8);
}

bool QdCStringUtf8ToNative(const char *utf8, char **r_native) {
  char16_t *wide;
  if (!QdCStringUtf8ToWide(utf8, &wide)) return false;
  QdAutoRef<QdStringRef> string;
  bool made = QdStringCreateWithWStringAndRelease(wide, &string);
  if (!made) QdMemoryDeallocate(wide);
  uint32_t count;
  return made && QdStringConvertToNative(string, r_native, &count);
}

bool QdCStringNativeToUtf8(const char *native, char **r_utf8) {
  QdAutoRef<QdStringRef> string;
  return QdStringCreateWithCString(native, &string) && QdStringConvertToUTF8String(string, r_utf8);
}
