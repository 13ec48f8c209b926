// The native code page (Windows-1252, with its five undefined bytes standing for the C1
// controls of the same value) and the UTF-8 converters that string creation and conversion use;
// UTF-8 is read and written as well-formed Unicode, ill-formed input becoming U+FFFD.
#include "foundation/api/text_codec.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>

namespace {

// Code points of the bytes 0x80-0x9F; every other byte is its own code point.
constexpr char16_t kNativeToUnicode[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr uint32_t Entry(uint32_t key, uint32_t byte) {
  return key | (byte << 24);
}

// {code point in the low 24 bits, byte in the high 8}, sorted by code point: the inverse of
// kNativeToUnicode. The first five rows are the C1 controls that map to themselves.
constexpr uint32_t kUnicodeToNative[32] = {
    Entry(0x0081, 0x81), Entry(0x008D, 0x8D), Entry(0x008F, 0x8F), Entry(0x0090, 0x90),
    Entry(0x009D, 0x9D), Entry(0x0152, 0x8C), Entry(0x0153, 0x9C), Entry(0x0160, 0x8A),
    Entry(0x0161, 0x9A), Entry(0x0178, 0x9F), Entry(0x017D, 0x8E), Entry(0x017E, 0x9E),
    Entry(0x0192, 0x83), Entry(0x02C6, 0x88), Entry(0x02DC, 0x98), Entry(0x2013, 0x96),
    Entry(0x2014, 0x97), Entry(0x2018, 0x91), Entry(0x2019, 0x92), Entry(0x201A, 0x82),
    Entry(0x201C, 0x93), Entry(0x201D, 0x94), Entry(0x201E, 0x84), Entry(0x2020, 0x86),
    Entry(0x2021, 0x87), Entry(0x2022, 0x95), Entry(0x2026, 0x85), Entry(0x2030, 0x89),
    Entry(0x2039, 0x8B), Entry(0x203A, 0x9B), Entry(0x20AC, 0x80), Entry(0x2122, 0x99),
};

// The rows of kUnicodeToNative whose byte differs from the code point.
constexpr const uint32_t *kUnicodeToNativeDiffering = kUnicodeToNative + 5;
constexpr uint32_t kUnicodeToNativeDifferingCount = 27;

constexpr uint32_t Compose(uint32_t base, uint32_t mark, uint32_t byte) {
  return (byte << 24) | (base << 16) | mark;
}

constexpr uint32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303,
                   kDiaeresis = 0x0308, kRing = 0x030A, kCaron = 0x030C, kCedilla = 0x0327;

// {native byte in bits 24-31, base letter in bits 16-23, combining mark in bits 0-15}, sorted
// by base and mark.
constexpr uint32_t kComposition[58] = {
    Compose('A', kGrave, 0xC0),      Compose('A', kAcute, 0xC1),
    Compose('A', kCircumflex, 0xC2), Compose('A', kTilde, 0xC3),
    Compose('A', kDiaeresis, 0xC4),  Compose('A', kRing, 0xC5),
    Compose('C', kCedilla, 0xC7),    Compose('E', kGrave, 0xC8),
    Compose('E', kAcute, 0xC9),      Compose('E', kCircumflex, 0xCA),
    Compose('E', kDiaeresis, 0xCB),  Compose('I', kGrave, 0xCC),
    Compose('I', kAcute, 0xCD),      Compose('I', kCircumflex, 0xCE),
    Compose('I', kDiaeresis, 0xCF),  Compose('N', kTilde, 0xD1),
    Compose('O', kGrave, 0xD2),      Compose('O', kAcute, 0xD3),
    Compose('O', kCircumflex, 0xD4), Compose('O', kTilde, 0xD5),
    Compose('O', kDiaeresis, 0xD6),  Compose('S', kCaron, 0x8A),
    Compose('U', kGrave, 0xD9),      Compose('U', kAcute, 0xDA),
    Compose('U', kCircumflex, 0xDB), Compose('U', kDiaeresis, 0xDC),
    Compose('Y', kAcute, 0xDD),      Compose('Y', kDiaeresis, 0x9F),
    Compose('Z', kCaron, 0x8E),      Compose('a', kGrave, 0xE0),
    Compose('a', kAcute, 0xE1),      Compose('a', kCircumflex, 0xE2),
    Compose('a', kTilde, 0xE3),      Compose('a', kDiaeresis, 0xE4),
    Compose('a', kRing, 0xE5),       Compose('c', kCedilla, 0xE7),
    Compose('e', kGrave, 0xE8),      Compose('e', kAcute, 0xE9),
    Compose('e', kCircumflex, 0xEA), Compose('e', kDiaeresis, 0xEB),
    Compose('i', kGrave, 0xEC),      Compose('i', kAcute, 0xED),
    Compose('i', kCircumflex, 0xEE), Compose('i', kDiaeresis, 0xEF),
    Compose('n', kTilde, 0xF1),      Compose('o', kGrave, 0xF2),
    Compose('o', kAcute, 0xF3),      Compose('o', kCircumflex, 0xF4),
    Compose('o', kTilde, 0xF5),      Compose('o', kDiaeresis, 0xF6),
    Compose('s', kCaron, 0x9A),      Compose('u', kGrave, 0xF9),
    Compose('u', kAcute, 0xFA),      Compose('u', kCircumflex, 0xFB),
    Compose('u', kDiaeresis, 0xFC),  Compose('y', kAcute, 0xFD),
    Compose('y', kDiaeresis, 0xFF),  Compose('z', kCaron, 0x9E),
};

constexpr uint32_t kKeyMask = 0x00FFFFFF;

constexpr bool IsSortedByKey(const uint32_t *table, uint32_t count) {
  for (uint32_t i = 1; i < count; ++i)
    if ((table[i - 1] & kKeyMask) >= (table[i] & kKeyMask)) return false;
  return true;
}
static_assert(IsSortedByKey(kUnicodeToNative, 32));
static_assert(IsSortedByKey(kComposition, 58));

// Binary search of a sorted table by its 24-bit key; the byte of the row found.
bool LookUp(const uint32_t *table, uint32_t count, uint32_t key, char *r_native) {
  const uint32_t *end = table + count;
  const uint32_t *row = std::lower_bound(
      table, end, key, [](uint32_t entry, uint32_t wanted) { return (entry & kKeyMask) < wanted; });
  if (row == end || (*row & kKeyMask) != key) return false;
  *r_native = char(*row >> 24);
  return true;
}

inline bool IsIdentity(uint32_t codepoint) {
  return codepoint < 0x80 || (codepoint >= 0xA0 && codepoint <= 0xFF);
}

// Reads the UTF-8 text one well-formed sequence at a time, or one maximal ill-formed subpart
// (an overlong form, an encoded surrogate, a code point past U+10FFFF, a stray or cut-off
// byte), as ICU's macro does; each goes to `take` with its byte range and its code point, -1
// for an ill-formed one. A false from `take` stops the walk.
template <typename Take>
void WalkUtf8(const uint8_t *bytes, uint32_t count, Take take) {
  const int32_t length = int32_t(std::min<uint32_t>(count, INT32_MAX));
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 codepoint;
    U8_NEXT(bytes, i, length, codepoint);
    if (!take(start, i, codepoint)) return;
  }
}

// Writes the code point as one or two UTF-16 units; the count written.
uint32_t PutCodepoint(UChar32 codepoint, char16_t *r_units) {
  if (codepoint <= 0xFFFF) {
    r_units[0] = char16_t(codepoint);
    return 1;
  }
  r_units[0] = U16_LEAD(codepoint);
  r_units[1] = U16_TRAIL(codepoint);
  return 2;
}

}  // namespace

extern "C" {

char16_t QdUnicodeMapFromNative(char native) {
  uint8_t byte = uint8_t(native);
  return (byte >= 0x80 && byte <= 0x9F) ? kNativeToUnicode[byte - 0x80] : char16_t(byte);
}

void QdUnicodeMapRunFromNative(const char *chars, uint32_t count, char16_t *r_units) {
  // Every byte widened first, a loop that vectorises; the bytes 0x80-0x9F, rare in text, are
  // then mapped in a second pass that runs only when there are some.
  bool mapped = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t byte = uint8_t(chars[i]);
    r_units[i] = byte;
    mapped |= (byte & 0xE0) == 0x80;
  }
  if (!mapped) return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t byte = uint8_t(chars[i]);
    if ((byte & 0xE0) == 0x80) r_units[i] = kNativeToUnicode[byte - 0x80];
  }
}

bool QdUnicodeCharMapToNative(char16_t unit, char *r_native) {
  if (IsIdentity(unit)) {
    *r_native = char(unit);
    return true;
  }
  return LookUp(kUnicodeToNative, 32, unit, r_native);
}

char QdUnicodeCharMapToNativeLossy(char16_t unit) {
  char native;
  return QdUnicodeCharMapToNative(unit, &native) ? native : '?';
}

bool QdUnicodeMapRunToNative(const char16_t *units, uint32_t count, char *r_chars,
                             uint32_t *r_count, char replacement) {
  bool exact = true;
  for (uint32_t i = 0; i < count; ++i) {
    if (!QdUnicodeCharMapToNative(units[i], &r_chars[i])) {
      r_chars[i] = replacement;
      exact = false;
    }
  }
  *r_count = count;
  return exact;
}

bool QdUnicodeMapToNative(uint32_t codepoint, char *r_native) {
  if (codepoint > kKeyMask) return false;
  return LookUp(kUnicodeToNativeDiffering, kUnicodeToNativeDifferingCount, codepoint, r_native);
}

bool QdUnicodeComposeToNative(uint32_t base, uint32_t mark, char *r_native) {
  if (base > 0xFF || mark > 0xFFFF) return false;
  return LookUp(kComposition, 58, (base << 16) | mark, r_native);
}

uint32_t QdUnicodeConvertFromUtf8(const uint8_t *bytes, uint32_t count, char16_t *r_units,
                                  uint32_t capacity) {
  uint32_t written = 0;  // bytes of UTF-16
  WalkUtf8(bytes, count, [&](int32_t, int32_t, UChar32 codepoint) {
    if (codepoint < 0) codepoint = 0xFFFD;
    const uint32_t size = codepoint > 0xFFFF ? 4 : 2;
    if (capacity != 0) {
      if (capacity - written < size) return false;
      PutCodepoint(codepoint, r_units + written / 2);
    }
    written += size;
    return true;
  });
  return written;
}

uint32_t QdUnicodeConvertFromUtf8OrNative(const uint8_t *bytes, uint32_t count, char16_t *r_units) {
  uint32_t written = 0;  // units
  WalkUtf8(bytes, count, [&](int32_t start, int32_t end, UChar32 codepoint) {
    if (codepoint >= 0) {
      written += PutCodepoint(codepoint, r_units + written);
    } else {
      // The bytes of an ill-formed subpart are native characters, each one.
      for (int32_t k = start; k < end; ++k)
        r_units[written++] = QdUnicodeMapFromNative(char(bytes[k]));
    }
    return true;
  });
  return written;
}

uint32_t QdUnicodeConvertToUtf8(const char16_t *units, uint32_t count, char *r_bytes,
                                uint32_t capacity) {
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t codepoint = units[i];
    uint32_t consumed = 1;
    if (U16_IS_LEAD(codepoint) && i + 1 < count && U16_IS_TRAIL(units[i + 1])) {
      codepoint = U16_GET_SUPPLEMENTARY(codepoint, units[i + 1]);
      consumed = 2;
    } else if (U16_IS_SURROGATE(codepoint)) {
      // A lone surrogate has no UTF-8 form: it becomes U+FFFD, as ill-formed UTF-8 does when
      // read, so what is written is always well-formed and reads back the same.
      codepoint = 0xFFFD;
    }
    uint8_t sequence[4];
    uint32_t size;
    if (codepoint < 0x80) {
      sequence[0] = uint8_t(codepoint);
      size = 1;
    } else if (codepoint < 0x800) {
      sequence[0] = uint8_t(0xC0 | (codepoint >> 6));
      sequence[1] = uint8_t(0x80 | (codepoint & 0x3F));
      size = 2;
    } else if (codepoint < 0x10000) {
      sequence[0] = uint8_t(0xE0 | (codepoint >> 12));
      sequence[1] = uint8_t(0x80 | ((codepoint >> 6) & 0x3F));
      sequence[2] = uint8_t(0x80 | (codepoint & 0x3F));
      size = 3;
    } else {
      sequence[0] = uint8_t(0xF0 | (codepoint >> 18));
      sequence[1] = uint8_t(0x80 | ((codepoint >> 12) & 0x3F));
      sequence[2] = uint8_t(0x80 | ((codepoint >> 6) & 0x3F));
      sequence[3] = uint8_t(0x80 | (codepoint & 0x3F));
      size = 4;
    }
    if (capacity != 0) {
      if (capacity - written < size) break;
      std::copy(sequence, sequence + size, reinterpret_cast<uint8_t *>(r_bytes) + written);
    }
    written += size;
    i += consumed - 1;
  }
  return written;
}

}  // extern "C"
