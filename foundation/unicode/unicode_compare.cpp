// Option-driven comparison, prefix and suffix matching, search, hashing and wildcard matching
// of text runs. Every operand is read as a stream of code points through a codepoint filter
// chain made with the compare options, so caseless and normalised comparisons never copy or
// convert the texts; forward searches that need no normalising read the code points inline
// instead. Results are code-unit offsets into the operands.
#include <string.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <array>
#include <string>

#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"
#include "foundation/unicode/codepoint_filter.h"

namespace {

struct QdOperand {
  const void *chars;
  uint32_t length;
  bool native;

  // The operand from a code-unit offset to its end.
  QdOperand From(uint32_t offset) const {
    if (offset > length) offset = length;
    const void *start =
        native ? static_cast<const void *>(static_cast<const char *>(chars) + offset)
               : static_cast<const void *>(static_cast<const char16_t *>(chars) + offset);
    return {start, length - offset, native};
  }
  // The first units of the operand.
  QdOperand To(uint32_t end) const { return {chars, end < length ? end : length, native}; }
  const char *bytes() const { return static_cast<const char *>(chars); }
  const char16_t *units() const { return static_cast<const char16_t *>(chars); }
};

QdTextFilterHolder QdOperandFilter(const QdOperand &operand, uint32_t options, bool reversed) {
  return QdTextFilterHolder(QdTextFilterCreate(
      operand.chars, operand.length,
      operand.native ? kQdStringEncodingNative : kQdStringEncodingUTF16, options, reversed));
}

bool QdCaseless(uint32_t options) {
  return options == 2 || options == 3;
}

// The longest common prefix (or suffix, read backwards) of a and b, as lengths in each.
void QdSharedRun(const QdOperand &a, const QdOperand &b, uint32_t options, bool reversed,
                 uint32_t *r_a_length, uint32_t *r_b_length) {
  *r_a_length = 0;
  *r_b_length = 0;
  if (a.length == 0 || b.length == 0) return;
  QdTextFilterHolder fa = QdOperandFilter(a, options, reversed);
  QdTextFilterHolder fb = QdOperandFilter(b, options, reversed);
  if (fa == nullptr || fb == nullptr) return;
  if (fa->currentCodepoint() != fb->currentCodepoint()) return;
  for (;;) {
    fa->mark();
    fb->mark();
    bool a_more = fa->advance();
    bool b_more = fb->advance();
    if (!a_more || !b_more) break;
    if (fa->currentCodepoint() != fb->currentCodepoint()) break;
  }
  fa->mark();
  fb->mark();
  *r_a_length = fa->markedLength() - 1;
  *r_b_length = fb->markedLength() - 1;
}

// A needle of one code unit that is a whole code point is searched as a character.
bool QdIsSingleCodepoint(const QdOperand &b, uint32_t *r_codepoint) {
  if (b.length != 1) return false;
  uint32_t unit = b.native ? static_cast<unsigned char>(*static_cast<const char *>(b.chars))
                           : *static_cast<const char16_t *>(b.chars);
  if (unit >= (b.native ? 0x80u : 0xD800u)) return false;
  *r_codepoint = unit;
  return true;
}

// Searches under options whose chains do not normalise (every option over native text, options
// 0 and 2 over UTF-16) decode and fold the operands inline: such a chain only decodes, pairing
// surrogates greedily, and folds each code point, so the answers are the chains' own without a
// pair of chains at every candidate position.

bool QdNormalises(const QdOperand &operand, uint32_t options) {
  return !operand.native && (options == 1 || options == 3);
}

// The code point of each native byte, as the native decoder widens it.
const char16_t *QdWidenedBytes() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> widened{};
    for (uint32_t byte = 0; byte < 256; ++byte)
      widened[byte] = QdUnicodeMapFromNative(static_cast<char>(byte));
    return widened;
  }();
  return table.data();
}

// Simple case folding as the folding filter does it; ASCII needs no table look-up.
inline uint32_t QdFold(uint32_t codepoint, bool caseless) {
  if (!caseless) return codepoint;
  if (codepoint < 0x80) return codepoint - 'A' < 26u ? codepoint + 0x20 : codepoint;
  return static_cast<uint32_t>(u_foldCase(static_cast<UChar32>(codepoint), U_FOLD_CASE_DEFAULT));
}

// The code point that a sought code point reads as through a UTF-16 chain of its own: folded
// under options 2 and 3 and normalised under options 1 and 3, as a longer needle would be.
// False when it normalises to more than one code point, which only a search for the whole
// sequence can find.
bool QdSoughtCodepoint(uint32_t codepoint, uint32_t options, uint32_t *r_sought) {
  uint32_t folded = QdFold(codepoint, QdCaseless(options));
  // A code point that is quick-check "yes" for NFC is its own NFC form; most need no chain.
  if ((options != 1 && options != 3) || codepoint > 0x10FFFF ||
      u_getIntPropertyValue(static_cast<UChar32>(folded), UCHAR_NFC_QUICK_CHECK) == UNORM_YES) {
    *r_sought = folded;
    return true;
  }
  char16_t units[2];
  uint32_t count = 0;
  U16_APPEND_UNSAFE(units, count, codepoint);
  QdTextFilterHolder filter = QdOperandFilter({units, count, false}, options, false);
  if (filter == nullptr) return false;
  uint32_t sought = filter->currentCodepoint();
  if (filter->advance()) return false;
  *r_sought = sought;
  return true;
}

// The code point that a forward decoder started at the offset reads there, and its width.
inline uint32_t QdDecodeAt(const QdOperand &operand, uint32_t offset, uint32_t *r_width) {
  *r_width = 1;
  if (operand.native) return QdWidenedBytes()[static_cast<unsigned char>(operand.bytes()[offset])];
  const char16_t *units = operand.units();
  char16_t unit = units[offset];
  if (U16_IS_LEAD(unit) && offset + 1 < operand.length && U16_IS_TRAIL(units[offset + 1])) {
    *r_width = 2;
    return U16_GET_SUPPLEMENTARY(unit, units[offset + 1]);
  }
  return unit;
}

// Whether the whole needle matches the text read from the offset; r_end is where the match
// ends in the text.
bool QdDirectMatchAt(const QdOperand &a, uint32_t start, const QdOperand &b, bool caseless,
                     uint32_t *r_end) {
  if (!caseless && !a.native && !b.native) {
    // Equal code point streams come from equal units; only the needle's last unit can pair
    // differently, when it is a lead surrogate that the text follows with a trail.
    uint32_t end = start + b.length;
    if (b.length > a.length - start ||
        memcmp(a.units() + start, b.units(), size_t(b.length) * sizeof(char16_t)) != 0)
      return false;
    if (U16_IS_LEAD(b.units()[b.length - 1]) && end < a.length && U16_IS_TRAIL(a.units()[end]))
      return false;
    *r_end = end;
    return true;
  }
  uint32_t i = start;
  uint32_t j = 0;
  while (i < a.length && j < b.length) {
    uint32_t a_width, b_width;
    uint32_t ca = QdFold(QdDecodeAt(a, i, &a_width), caseless);
    uint32_t cb = QdFold(QdDecodeAt(b, j, &b_width), caseless);
    if (ca != cb) return false;
    i += a_width;
    j += b_width;
  }
  if (j < b.length) return false;
  *r_end = i;
  return true;
}

// Offers accept() each unit offset of the text whose code point, read by a decoder started
// there, folds to `sought`: forwards from the start, or backwards from the end. Stops at the
// first offset accepted and gives it.
template <typename Accept>
bool QdDirectScan(const QdOperand &a, uint32_t sought, bool caseless, bool backwards, Accept accept,
                  uint32_t *r_offset) {
  if (a.native) {
    const char16_t *widened = QdWidenedBytes();
    bool hits[256];
    uint32_t hit_count = 0;
    unsigned char hit = 0;
    for (uint32_t byte = 0; byte < 256; ++byte) {
      hits[byte] = QdFold(widened[byte], caseless) == sought;
      if (hits[byte]) {
        hit_count += 1;
        hit = static_cast<unsigned char>(byte);
      }
    }
    if (hit_count == 0) return false;
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(a.bytes());
    if (backwards) {
      for (uint32_t p = a.length; p-- > 0;) {
        if (hits[bytes[p]] && accept(p)) {
          *r_offset = p;
          return true;
        }
      }
      return false;
    }
    for (uint32_t p = 0; p < a.length; ++p) {
      if (hit_count == 1) {
        const void *found = memchr(bytes + p, hit, a.length - p);
        if (found == nullptr) return false;
        p = static_cast<uint32_t>(static_cast<const unsigned char *>(found) - bytes);
      } else if (!hits[bytes[p]]) {
        continue;
      }
      if (accept(p)) {
        *r_offset = p;
        return true;
      }
    }
    return false;
  }

  const char16_t *units = a.units();
  auto offer = [&](uint32_t p) {
    uint32_t unit = units[p];
    uint32_t width;
    uint32_t codepoint = unit < 0x80 ? unit : QdDecodeAt(a, p, &width);
    return QdFold(codepoint, caseless) == sought && accept(p);
  };
  if (backwards) {
    for (uint32_t p = a.length; p-- > 0;) {
      if (offer(p)) {
        *r_offset = p;
        return true;
      }
    }
    return false;
  }
  if (!caseless) {
    // Every match starts with the first unit of the sought code point.
    char16_t lead = sought > 0xFFFF ? U16_LEAD(sought) : static_cast<char16_t>(sought);
    for (uint32_t p = 0; p < a.length; ++p) {
      const char16_t *found = std::char_traits<char16_t>::find(units + p, a.length - p, lead);
      if (found == nullptr) return false;
      p = static_cast<uint32_t>(found - units);
      if (offer(p)) {
        *r_offset = p;
        return true;
      }
    }
    return false;
  }
  for (uint32_t p = 0; p < a.length; ++p) {
    if (offer(p)) {
      *r_offset = p;
      return true;
    }
  }
  return false;
}

// The first (or last) unit offset where the needle matches; r_end is where that match ends.
bool QdDirectFind(const QdOperand &a, const QdOperand &b, uint32_t options, bool backwards,
                  uint32_t *r_offset, uint32_t *r_end) {
  bool caseless = QdCaseless(options);
  uint32_t width;
  uint32_t first = QdFold(QdDecodeAt(b, 0, &width), caseless);
  return QdDirectScan(
      a, first, caseless, backwards,
      [&](uint32_t p) { return QdDirectMatchAt(a, p, b, caseless, r_end); }, r_offset);
}

// Whether the needle's code point stream is a prefix of the text's stream read from a chain
// started at the offset; r_matched is how many text units the match took.
bool QdChainMatchAt(const QdOperand &a, uint32_t offset, const QdOperand &b, uint32_t options,
                    uint32_t *r_matched) {
  uint32_t b_matched = 0;
  QdSharedRun(a.From(offset), b, options, false, r_matched, &b_matched);
  return b_matched == b.length;
}

// The first unit offset where the needle matches, for operands that normalise. One chain over
// the text proposes the offsets where its code points start and whose code point is the
// needle's first; the offsets it passes over inside one of its code points (a pair's trail,
// the marks a composition took in) are tried with chains of their own, so every offset is
// tried as every other search tries it.
bool QdChainFind(const QdOperand &a, const QdOperand &b, uint32_t options, uint32_t *r_offset,
                 uint32_t *r_matched) {
  QdTextFilterHolder fa = QdOperandFilter(a, options, false);
  QdTextFilterHolder fb = QdOperandFilter(b, options, false);
  if (fa == nullptr || fb == nullptr) return false;
  uint32_t b_first = fb->currentCodepoint();
  uint32_t untried = 0;
  auto try_up_to = [&](uint32_t end) {
    for (; untried < end; ++untried) {
      if (QdChainMatchAt(a, untried, b, options, r_matched)) {
        *r_offset = untried;
        return true;
      }
    }
    return false;
  };
  while (fa->hasData()) {
    fa->mark();
    uint32_t at = fa->markedLength() - 1;
    if (try_up_to(at)) return true;
    if (at >= untried) {
      if (fa->currentCodepoint() == b_first && QdChainMatchAt(a, at, b, options, r_matched)) {
        *r_offset = at;
        return true;
      }
      untried = at + 1;
    }
    fa->advance();
  }
  return try_up_to(a.length);
}

// The last unit offset where the needle matches, for operands that normalise: each match found
// forwards is followed by a search from the offset after it.
bool QdChainFindLast(const QdOperand &a, const QdOperand &b, uint32_t options, uint32_t *r_offset) {
  bool found = false;
  uint32_t from = 0;
  uint32_t offset = 0;
  uint32_t matched = 0;
  while (from < a.length && QdChainFind(a.From(from), b, options, &offset, &matched)) {
    found = true;
    *r_offset = from + offset;
    from += offset + 1;
  }
  return found;
}

// The first (or last) offset of one code point, searched as a needle of its own would be.
bool QdIndexOfChar(const QdOperand &a, uint32_t codepoint, uint32_t options, bool backwards,
                   uint32_t *r_offset) {
  if (a.length == 0) return false;
  uint32_t sought = 0;
  if (QdNormalises(a, options) || !QdSoughtCodepoint(codepoint, options, &sought)) {
    char16_t units[2];
    uint32_t count = 0;
    U16_APPEND_UNSAFE(units, count, codepoint);
    const QdOperand b{units, count, false};
    uint32_t matched = 0;
    return backwards ? QdChainFindLast(a, b, options, r_offset)
                     : QdChainFind(a, b, options, r_offset, &matched);
  }
  return QdDirectScan(
      a, sought, QdCaseless(options), backwards, [](uint32_t) { return true; }, r_offset);
}

enum class QdWildcardStep { kMatch, kMismatch, kStar };

// Matches the source against the pattern up to a result or the first "*". At a "*" it gives
// the source offset there and the pattern offset after the run of "*"; a run that ends the
// pattern matches whatever remains.
QdWildcardStep QdWildcardRun(const QdOperand &source, const QdOperand &pattern, uint32_t options,
                             uint32_t *r_source_offset, uint32_t *r_pattern_offset) {
  QdTextFilterHolder fs = QdOperandFilter(source, options, false);
  QdTextFilterHolder fp = QdOperandFilter(pattern, options, false);
  if (fs == nullptr || fp == nullptr) return QdWildcardStep::kMismatch;

  while (fs->hasData() && fp->hasData()) {
    uint32_t p = fp->currentCodepoint();
    uint32_t c = fs->currentCodepoint();
    if (p == 0) return c == 0 ? QdWildcardStep::kMatch : QdWildcardStep::kMismatch;

    if (p == '*') {
      fs->mark();
      *r_source_offset = fs->markedLength() - 1;
      do {
        if (!fp->advance()) return QdWildcardStep::kMatch;
        p = fp->currentCodepoint();
      } while (p == '*');
      fp->mark();
      *r_pattern_offset = fp->markedLength() - 1;
      return QdWildcardStep::kStar;
    }

    if (p == '[') {
      // Reads the next pattern code point into q; false when the pattern ends first.
      uint32_t q = 0;
      auto next = [&]() {
        if (!fp->advance()) return false;
        q = fp->currentCodepoint();
        return true;
      };
      if (!next()) return QdWildcardStep::kMismatch;
      bool negate = false;
      if (q == '!') {
        negate = true;
        if (!next()) return QdWildcardStep::kMismatch;
      }
      bool any = false;
      bool first = true;
      for (;;) {
        if (q == ']' && !first) break;
        first = false;
        uint32_t x = q;
        if (!next()) return QdWildcardStep::kMismatch;
        if (q != '-') {
          any = any || x == c;
          continue;
        }
        if (!next()) return QdWildcardStep::kMismatch;
        if (q == ']') {
          // A "-" just before the closing bracket is a member of its own.
          any = any || x == c || c == '-';
          break;
        }
        any = any || (x <= c && c <= q);
        if (!next()) return QdWildcardStep::kMismatch;
      }
      if (any == negate) return QdWildcardStep::kMismatch;
    } else if (p != '?' && p != c) {
      return QdWildcardStep::kMismatch;
    }
    fs->advance();
    fp->advance();
  }

  while (fp->hasData()) {
    if (fp->currentCodepoint() != '*') return QdWildcardStep::kMismatch;
    fp->advance();
  }
  return fs->hasData() ? QdWildcardStep::kMismatch : QdWildcardStep::kMatch;
}

// After a "*" the rest of the pattern is tried at each later source position in turn. Only the
// latest "*" needs retrying: every other pattern element matches exactly one code point, so
// this gives the answer of trying every combination, without recursion (whose depth a long
// pattern could drive past the stack) and in time bounded by the product of the lengths.
bool QdWildcardMatch(const QdOperand &source, const QdOperand &pattern, uint32_t options) {
  QdOperand attempt_source = source;
  QdOperand attempt_pattern = pattern;
  QdOperand star_source{};
  QdOperand star_pattern{};
  QdTextFilterHolder star_cursor;  // the source position of the current attempt after a "*"
  for (;;) {
    uint32_t source_offset = 0;
    uint32_t pattern_offset = 0;
    switch (
        QdWildcardRun(attempt_source, attempt_pattern, options, &source_offset, &pattern_offset)) {
      case QdWildcardStep::kMatch:
        return true;
      case QdWildcardStep::kStar:
        star_source = attempt_source.From(source_offset);
        star_pattern = attempt_pattern.From(pattern_offset);
        star_cursor = QdOperandFilter(star_source, options, false);
        if (star_cursor == nullptr) return false;
        attempt_source = star_source;
        attempt_pattern = star_pattern;
        break;
      case QdWildcardStep::kMismatch:
        if (star_cursor == nullptr) return false;
        star_cursor->currentCodepoint();
        if (!star_cursor->advance()) return false;
        star_cursor->mark();
        attempt_source = star_source.From(star_cursor->markedLength() - 1);
        attempt_pattern = star_pattern;
        break;
    }
  }
}

}  // namespace

extern "C" {

int32_t QdUnicodeCompare(const void *a_chars, uint32_t a_length, bool a_native, const void *b_chars,
                         uint32_t b_length, bool b_native, uint32_t options) {
  QdTextFilterHolder fa = QdOperandFilter({a_chars, a_length, a_native}, options, false);
  QdTextFilterHolder fb = QdOperandFilter({b_chars, b_length, b_native}, options, false);
  if (fa == nullptr || fb == nullptr)
    return a_length == b_length ? 0 : a_length < b_length ? -1 : 1;
  while (fa->hasData() && fb->hasData()) {
    uint32_t ca = fa->currentCodepoint();
    uint32_t cb = fb->currentCodepoint();
    if (ca != cb) return static_cast<int32_t>(ca - cb);
    fa->advance();
    fb->advance();
  }
  if (fa->hasData()) return 1;
  if (fb->hasData()) return -1;
  return 0;
}

void QdUnicodeSharedPrefix(const void *a_chars, uint32_t a_length, bool a_native,
                           const void *b_chars, uint32_t b_length, bool b_native, uint32_t options,
                           uint32_t *r_a_length, uint32_t *r_b_length) {
  QdSharedRun({a_chars, a_length, a_native}, {b_chars, b_length, b_native}, options, false,
              r_a_length, r_b_length);
}

void QdUnicodeSharedSuffix(const void *a_chars, uint32_t a_length, bool a_native,
                           const void *b_chars, uint32_t b_length, bool b_native, uint32_t options,
                           uint32_t *r_a_length, uint32_t *r_b_length) {
  QdSharedRun({a_chars, a_length, a_native}, {b_chars, b_length, b_native}, options, true,
              r_a_length, r_b_length);
}

// Whether b matches the start (or the end) of a; the length of a it matched goes to
// r_a_length when asked.
static bool MatchesEdge(const QdOperand &a, const QdOperand &b, uint32_t options, bool at_end,
                        uint32_t *r_a_length) {
  uint32_t a_matched = 0;
  uint32_t b_matched = 0;
  QdSharedRun(a, b, options, at_end, &a_matched, &b_matched);
  if (r_a_length != nullptr) *r_a_length = a_matched;
  return b_matched == b.length;
}

bool QdUnicodeBeginsWith(const void *a_chars, uint32_t a_length, bool a_native, const void *b_chars,
                         uint32_t b_length, bool b_native, uint32_t options, uint32_t *r_a_length) {
  return MatchesEdge({a_chars, a_length, a_native}, {b_chars, b_length, b_native}, options, false,
                     r_a_length);
}

bool QdUnicodeEndsWith(const void *a_chars, uint32_t a_length, bool a_native, const void *b_chars,
                       uint32_t b_length, bool b_native, uint32_t options, uint32_t *r_a_length) {
  return MatchesEdge({a_chars, a_length, a_native}, {b_chars, b_length, b_native}, options, true,
                     r_a_length);
}

// The first or last place of b in a: a single codepoint by itself, text that needs no
// normalisation directly, the rest through the normalising chain.
static bool IndexOf(const QdOperand &a, const QdOperand &b, uint32_t options, bool last,
                    uint32_t *r_offset) {
  if (a.length == 0 || b.length == 0) return false;
  uint32_t single = 0;
  if (QdIsSingleCodepoint(b, &single)) return QdIndexOfChar(a, single, options, last, r_offset);
  uint32_t end = 0;
  if (!QdNormalises(a, options) && !QdNormalises(b, options))
    return QdDirectFind(a, b, options, last, r_offset, &end);
  return last ? QdChainFindLast(a, b, options, r_offset)
              : QdChainFind(a, b, options, r_offset, &end);
}

bool QdUnicodeFirstIndexOf(const void *a_chars, uint32_t a_length, bool a_native,
                           const void *b_chars, uint32_t b_length, bool b_native, uint32_t options,
                           uint32_t *r_offset) {
  return IndexOf({a_chars, a_length, a_native}, {b_chars, b_length, b_native}, options, false,
                 r_offset);
}

bool QdUnicodeLastIndexOf(const void *a_chars, uint32_t a_length, bool a_native,
                          const void *b_chars, uint32_t b_length, bool b_native, uint32_t options,
                          uint32_t *r_offset) {
  return IndexOf({a_chars, a_length, a_native}, {b_chars, b_length, b_native}, options, true,
                 r_offset);
}

bool QdUnicodeContains(const void *a_chars, uint32_t a_length, bool a_native, const void *b_chars,
                       uint32_t b_length, bool b_native, uint32_t options) {
  uint32_t offset = 0;
  return QdUnicodeFirstIndexOf(a_chars, a_length, a_native, b_chars, b_length, b_native, options,
                               &offset);
}

bool QdUnicodeFirstIndexOfChar(const void *chars, uint32_t length, bool native, uint32_t codepoint,
                               uint32_t options, uint32_t *r_offset) {
  return QdIndexOfChar({chars, length, native}, codepoint, options, false, r_offset);
}

bool QdUnicodeLastIndexOfChar(const void *chars, uint32_t length, bool native, uint32_t codepoint,
                              uint32_t options, uint32_t *r_offset) {
  return QdIndexOfChar({chars, length, native}, codepoint, options, true, r_offset);
}

bool QdUnicodeFind(const void *a_chars, uint32_t a_length, bool a_native, const void *b_chars,
                   uint32_t b_length, bool b_native, uint32_t options, QdRange *r_range) {
  const QdOperand a{a_chars, a_length, a_native};
  const QdOperand b{b_chars, b_length, b_native};
  if (a.length == 0 || b.length == 0) return false;
  uint32_t offset = 0;
  if (!QdNormalises(a, options) && !QdNormalises(b, options)) {
    uint32_t end = 0;
    if (!QdDirectFind(a, b, options, false, &offset, &end)) return false;
    *r_range = QdRangeMake(offset, end - offset);
    return true;
  }
  uint32_t matched = 0;
  if (!QdChainFind(a, b, options, &offset, &matched)) return false;
  *r_range = QdRangeMake(offset, matched);
  return true;
}

uint32_t QdUnicodeHash(const char16_t *chars, uint32_t length, uint32_t options) {
  uint32_t hash = 0x811C9DC5;
  auto add_unit = [&hash](uint32_t unit) {
    hash = (hash ^ (unit & 0xFF)) * 16777619u;
    hash = (hash ^ ((unit >> 8) & 0xFF)) * 16777619u;
  };
  QdTextFilterHolder filter = QdOperandFilter({chars, length, false}, options, false);
  if (filter == nullptr) return hash;
  while (filter->hasData()) {
    uint32_t codepoint = filter->currentCodepoint();
    if (codepoint > 0xFFFF) {
      add_unit(0xD7C0 + (codepoint >> 10));
      add_unit(0xDC00 | (codepoint & 0x3FF));
    } else {
      add_unit(codepoint);
    }
    filter->advance();
  }
  return hash;
}

bool QdUnicodeWildcardMatch(const void *source_chars, uint32_t source_length, bool source_native,
                            const void *pattern_chars, uint32_t pattern_length, bool pattern_native,
                            uint32_t options) {
  return QdWildcardMatch({source_chars, source_length, source_native},
                         {pattern_chars, pattern_length, pattern_native}, options);
}

}  // extern "C"
