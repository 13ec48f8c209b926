// Searching strings: first and last occurrences of strings and code points, find with the
// matched length, counting and wildcard matching. Native text searched for native text takes
// byte loops; otherwise the Unicode services walk the code point streams.
#include <string.h>
#include <unicode/uchar.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"
#include "foundation/string_compare.h"

namespace {

// A caseless needle up to this long is folded once into a scratch buffer; a longer one is
// folded byte by byte as it is compared.
constexpr uint32_t kFoldedNeedleCapacity = 64;

bool BytesMatchAt(const uint8_t *text, const uint8_t *needle, uint32_t count, const uint8_t *fold,
                  const uint8_t *folded_needle) {
  if (fold == nullptr) return memcmp(text, needle, count) == 0;
  for (uint32_t j = 0; j < count; ++j) {
    uint8_t want = folded_needle != nullptr ? folded_needle[j] : fold[needle[j]];
    if (fold[text[j]] != want) return false;
  }
  return true;
}

#if defined(__SSE2__)
// For every byte, the bytes that fold as it does (none when there are more than four), found
// once: a replace searches again after every match, and the partners must not cost a walk of
// the fold table each time.
struct FoldPartnerTable {
  uint8_t count[256];
  uint8_t bytes[256][4];
};

const FoldPartnerTable &FoldPartnerTableGet(const QdNativeFoldTables &tables) {
  static const FoldPartnerTable table = [&tables] {
    FoldPartnerTable made = {};
    for (uint32_t byte = 0; byte < 256; ++byte) {
      uint32_t count = 0;
      for (uint32_t other = 0; other < 256; ++other) {
        if (tables.fold[other] != tables.fold[byte]) continue;
        if (count == 4) {
          count = 0;  // too many to test in vectors: the byte loop does the work
          break;
        }
        made.bytes[byte][count++] = uint8_t(other);
      }
      made.count[byte] = uint8_t(count);
    }
    return made;
  }();
  return table;
}

// The bytes that fold as the given byte does, each spread over a vector; none when there are
// more than four.
struct FoldPartners {
  __m128i vectors[4];
  uint32_t count = 0;

  FoldPartners(uint8_t byte, const QdNativeFoldTables &tables) {
    const FoldPartnerTable &table = FoldPartnerTableGet(tables);
    count = table.count[byte];
    for (uint32_t i = 0; i < count; ++i)
      vectors[i] = _mm_set1_epi8(static_cast<char>(table.bytes[byte][i]));
  }
  // A lane mask of the bytes of v that fold as the byte does.
  __m128i match(__m128i v) const {
    __m128i hits = _mm_cmpeq_epi8(v, vectors[0]);
    for (uint32_t i = 1; i < count; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, vectors[i]));
    return hits;
  }
};

// Caseless candidates sixteen start positions at a time: those whose first byte folds as the
// needle's first and whose byte at the needle's last offset folds as its last; matches_at
// checks the bytes between. Gives the first match, or false with r_next the first start
// position left to the byte loop.
template <typename MatchesAt>
bool CaselessScan(const uint8_t *bytes, uint32_t last_start, uint8_t first, uint8_t last,
                  uint32_t last_offset, const QdNativeFoldTables &tables, MatchesAt matches_at,
                  uint32_t *r_next, uint32_t *r_position) {
  const FoldPartners firsts(first, tables), lasts(last, tables);
  uint32_t at = 0;
  if (firsts.count == 0 || lasts.count == 0) {
    *r_next = 0;
    return false;
  }
  for (; uint64_t{at} + 15 <= last_start; at += 16) {
    __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at + last_offset));
    uint32_t mask =
        uint32_t(_mm_movemask_epi8(_mm_and_si128(firsts.match(heads), lasts.match(tails))));
    for (; mask != 0; mask &= mask - 1) {
      uint32_t candidate = at + uint32_t(__builtin_ctz(mask));
      if (matches_at(candidate)) {
        *r_position = candidate;
        return true;
      }
    }
  }
  *r_next = at;
  return false;
}
#endif

// The first (or, backwards, the last) occurrence of the needle wholly inside the text.
bool BytesFind(QdTextRun text, QdTextRun needle, bool caseless, bool backwards,
               uint32_t *r_position) {
  uint32_t count = needle.length;
  if (count == 0 || count > text.length) return false;
  const uint8_t *bytes = text.bytes();
  const uint8_t *wanted = needle.bytes();
  const QdNativeFoldTables &tables = QdNativeFoldTablesGet();

  if (count == 1 && !(caseless && tables.cased[wanted[0]])) {
    const void *hit =
        backwards ? memrchr(bytes, wanted[0], text.length) : memchr(bytes, wanted[0], text.length);
    if (hit == nullptr) return false;
    *r_position = uint32_t(static_cast<const uint8_t *>(hit) - bytes);
    return true;
  }
  if (!caseless && !backwards) {
    const void *hit = memmem(bytes, text.length, wanted, count);
    if (hit == nullptr) return false;
    *r_position = uint32_t(static_cast<const uint8_t *>(hit) - bytes);
    return true;
  }

  const uint8_t *fold = caseless ? tables.fold : nullptr;
  uint8_t scratch[kFoldedNeedleCapacity];
  const uint8_t *folded_needle = nullptr;
  if (caseless && count < kFoldedNeedleCapacity) {
    for (uint32_t j = 0; j < count; ++j) scratch[j] = tables.fold[wanted[j]];
    folded_needle = scratch;
  }
  uint32_t last_start = text.length - count;
  uint32_t step = 0;
#if defined(__SSE2__)
  if (caseless && !backwards) {
    auto matches_at = [&](uint32_t at) {
      return count <= 2 || BytesMatchAt(bytes + at + 1, wanted + 1, count - 2, fold,
                                        folded_needle != nullptr ? folded_needle + 1 : nullptr);
    };
    if (CaselessScan(bytes, last_start, wanted[0], wanted[count - 1], count - 1, tables, matches_at,
                     &step, r_position))
      return true;
  }
#endif
  uint8_t first = caseless ? tables.fold[wanted[0]] : wanted[0];
  for (; step <= last_start; ++step) {
    uint32_t at = backwards ? last_start - step : step;
    uint8_t byte = caseless ? tables.fold[bytes[at]] : bytes[at];
    if (byte != first) continue;
    if (BytesMatchAt(bytes + at + 1, wanted + 1, count - 1, fold,
                     folded_needle != nullptr ? folded_needle + 1 : nullptr)) {
      *r_position = at;
      return true;
    }
  }
  return false;
}

// The native byte to look for when searching native text for a code point, and whether the
// search is caseless; false when no native character can match.
bool NativeCharTarget(uint32_t codepoint, QdStringOptions options, uint8_t *r_byte,
                      bool *r_caseless) {
  if (codepoint > 0xFFFF) return false;
  const QdNativeFoldTables &tables = QdNativeFoldTablesGet();
  if (QdStringOptionsAreCaseless(options)) {
    char16_t folded = char16_t(u_foldCase(UChar32(codepoint), U_FOLD_CASE_DEFAULT));
    for (uint32_t byte = 0; byte < 256; ++byte) {
      if (tables.folded_unit[byte] == folded) {
        *r_byte = uint8_t(byte);
        *r_caseless = tables.cased[byte];
        return true;
      }
    }
    return false;
  }
  char native;
  if (!QdUnicodeCharMapToNative(char16_t(codepoint), &native)) return false;
  *r_byte = uint8_t(native);
  *r_caseless = false;
  return true;
}

bool CharFind(QdTextRun text, uint32_t codepoint, QdStringOptions options, bool backwards,
              uint32_t *r_position) {
  if (text.length == 0) return false;
  if (!text.native) {
    return backwards ? QdUnicodeLastIndexOfChar(text.chars, text.length, false, codepoint, options,
                                                r_position)
                     : QdUnicodeFirstIndexOfChar(text.chars, text.length, false, codepoint, options,
                                                 r_position);
  }
  uint8_t byte;
  bool caseless;
  if (!NativeCharTarget(codepoint, options, &byte, &caseless)) return false;
  return BytesFind(text, QdTextRun{&byte, 1, true}, caseless, backwards, r_position);
}

enum class Direction { kFirst, kLast };

bool SearchString(QdTextRun text, QdStringRef needle_string, QdStringOptions options,
                  Direction direction, uint32_t *r_position) {
  QdTextRun needle = QdStringGetTextRun(needle_string);
  if (needle.length == 0 || text.length == 0) return false;
  bool backwards = direction == Direction::kLast;
  if (text.native && needle.native)
    return BytesFind(text, needle, QdStringOptionsAreCaseless(options), backwards, r_position);
  if (QdTextRunIsRuledOut(needle, QdStringCanBeNative(needle_string), text, options)) return false;
  if (backwards)
    return QdUnicodeLastIndexOf(text.chars, text.length, text.native, needle.chars, needle.length,
                                needle.native, options, r_position);
  return QdUnicodeFirstIndexOf(text.chars, text.length, text.native, needle.chars, needle.length,
                               needle.native, options, r_position);
}

// The first occurrence as {position, matched length in the text's units}.
bool FindRun(QdTextRun text, QdTextRun needle, bool needle_can_be_native, QdStringOptions options,
             QdRange *r_found) {
  if (needle.length == 0 || text.length == 0) return false;
  if (text.native && needle.native) {
    uint32_t at;
    if (!BytesFind(text, needle, QdStringOptionsAreCaseless(options), false, &at)) return false;
    *r_found = QdRangeMake(at, needle.length);
    return true;
  }
  if (QdTextRunIsRuledOut(needle, needle_can_be_native, text, options)) return false;
  return QdUnicodeFind(text.chars, text.length, text.native, needle.chars, needle.length,
                       needle.native, options, r_found);
}

bool Offset(bool found, uint32_t base, uint32_t position, uint32_t *r_index) {
  if (found) *r_index = base + position;
  return found;
}

// The number of matches in the text: find(rest, &found) finds the next in what is left, as
// {position, matched length}. Each search resumes just past the text the previous match
// covered, so matches never overlap.
template <typename Find>
uint32_t CountMatches(QdTextRun text, Find find) {
  uint32_t count = 0;
  uint32_t start = 0;
  QdRange found;
  while (start < text.length &&
         find(QdTextRunSubrange(text, QdRangeMake(start, UINT32_MAX)), &found)) {
    ++count;
    start += found.offset + std::max<uint32_t>(found.length, 1);
  }
  return count;
}

// SearchString within a range of the string, the index counted from the string's start.
bool SearchStringInRange(QdStringRef string, QdStringRef needle, QdRange range,
                         QdStringOptions options, Direction direction, uint32_t *r_index) {
  QdTextRun whole = QdStringGetTextRun(string);
  QdRange clamped = QdStringClampRange(range, whole.length);
  uint32_t position;
  bool found =
      SearchString(QdTextRunSubrange(whole, clamped), needle, options, direction, &position);
  return Offset(found, clamped.offset, position, r_index);
}

}  // namespace

bool QdStringContains(QdStringRef string, QdStringRef needle, QdStringOptions options) {
  uint32_t position;
  return SearchString(QdStringGetTextRun(string), needle, options, Direction::kFirst, &position);
}

bool QdStringSubstringContains(QdStringRef string, QdRange range, QdStringRef needle,
                               QdStringOptions options) {
  uint32_t position;
  return SearchString(QdTextRunSubrange(QdStringGetTextRun(string), range), needle, options,
                      Direction::kFirst, &position);
}

bool QdStringFirstIndexOfStringInRange(QdStringRef string, QdStringRef needle, QdRange range,
                                       QdStringOptions options, uint32_t *r_index) {
  return SearchStringInRange(string, needle, range, options, Direction::kFirst, r_index);
}

bool QdStringFirstIndexOf(QdStringRef string, QdStringRef needle, uint32_t after,
                          QdStringOptions options, uint32_t *r_index) {
  return QdStringFirstIndexOfStringInRange(string, needle, QdRangeMake(after, UINT32_MAX), options,
                                           r_index);
}

bool QdStringLastIndexOfStringInRange(QdStringRef string, QdStringRef needle, QdRange range,
                                      QdStringOptions options, uint32_t *r_index) {
  return SearchStringInRange(string, needle, range, options, Direction::kLast, r_index);
}

bool QdStringLastIndexOf(QdStringRef string, QdStringRef needle, uint32_t before,
                         QdStringOptions options, uint32_t *r_index) {
  return QdStringLastIndexOfStringInRange(string, needle, QdRangeMake(0, before), options, r_index);
}

bool QdStringFirstIndexOfCharInRange(QdStringRef string, uint32_t codepoint, QdRange range,
                                     QdStringOptions options, uint32_t *r_index) {
  QdTextRun whole = QdStringGetTextRun(string);
  QdRange clamped = QdStringClampRange(range, whole.length);
  uint32_t position;
  bool found = CharFind(QdTextRunSubrange(whole, clamped), codepoint, options, false, &position);
  return Offset(found, clamped.offset, position, r_index);
}

bool QdStringFirstIndexOfChar(QdStringRef string, uint32_t codepoint, uint32_t after,
                              QdStringOptions options, uint32_t *r_index) {
  return QdStringFirstIndexOfCharInRange(string, codepoint, QdRangeMake(after, UINT32_MAX), options,
                                         r_index);
}

bool QdStringLastIndexOfChar(QdStringRef string, uint32_t codepoint, uint32_t before,
                             QdStringOptions options, uint32_t *r_index) {
  QdTextRun text = QdTextRunSubrange(QdStringGetTextRun(string), QdRangeMake(0, before));
  return CharFind(text, codepoint, options, true, r_index);
}

bool QdStringFind(QdStringRef string, QdRange range, QdStringRef needle, QdStringOptions options,
                  QdRange *r_found) {
  if (needle == nullptr) return false;
  QdTextRun whole = QdStringGetTextRun(string);
  QdRange clamped = QdStringClampRange(range, whole.length);
  QdTextRun wanted = QdStringGetTextRun(needle);
  // A one-unit needle below "A" is a delimiter (control, space, punctuation or digit): it has
  // no case, and it is searched exactly whatever the options so splitting stays a unit scan.
  if (wanted.length == 1) {
    char16_t unit = wanted.native ? QdUnicodeMapFromNative(*static_cast<const char *>(wanted.chars))
                                  : wanted.units()[0];
    if (unit < 0x41) options = kQdStringOptionCompareExact;
  }
  QdRange found;
  if (!FindRun(QdTextRunSubrange(whole, clamped), wanted, QdStringCanBeNative(needle), options,
               &found))
    return false;
  *r_found = QdRangeMake(clamped.offset + found.offset, found.length);
  return true;
}

uint32_t QdStringCount(QdStringRef string, QdRange range, QdStringRef needle,
                       QdStringOptions options) {
  if (needle == nullptr) return 0;
  QdTextRun text = QdTextRunSubrange(QdStringGetTextRun(string), range);
  QdTextRun wanted = QdStringGetTextRun(needle);
  bool can_be_native = QdStringCanBeNative(needle);
  // A needle matching a differently composed run of the text is counted by what it matched.
  return CountMatches(text, [&](QdTextRun rest, QdRange *r_found) {
    return FindRun(rest, wanted, can_be_native, options, r_found);
  });
}

uint32_t QdStringCountChar(QdStringRef string, QdRange range, char16_t unit,
                           QdStringOptions options) {
  QdTextRun text = QdTextRunSubrange(QdStringGetTextRun(string), range);
  return CountMatches(text, [&](QdTextRun rest, QdRange *r_found) {
    r_found->length = 1;
    return CharFind(rest, unit, options, false, &r_found->offset);
  });
}

bool QdStringWildcardMatch(QdStringRef string, QdRange range, QdStringRef pattern,
                           QdStringOptions options) {
  QdTextRun text = QdTextRunSubrange(QdStringGetTextRun(string), range);
  QdTextRun wanted = QdStringGetTextRun(pattern);
  return QdUnicodeWildcardMatch(text.chars, text.length, text.native, wanted.chars, wanted.length,
                                wanted.native, options);
}
