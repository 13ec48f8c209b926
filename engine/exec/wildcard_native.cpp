// The native wildcard matcher. It keeps one backtrack point, the latest "*": every other
// pattern element takes exactly one byte, so retrying only from the latest star gives the
// answer of trying every combination, in time bounded by the product of the two lengths and
// without recursion, where a pattern like "*a*a*a*b" would otherwise take exponential time.
#include "engine/exec/wildcard_native.h"

namespace {

inline unsigned char Fold(unsigned char c, bool case_sensitive) {
  if (!case_sensitive && c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
  return c;
}

// The pattern byte at j, or 0 past the end (the pattern reads as NUL-terminated).
inline unsigned char At(const char *pattern, uint32_t length, uint32_t j) {
  return j < length ? static_cast<unsigned char>(pattern[j]) : 0;
}

// Matches the set that opens at j (just after "[") against t; on success j moves past the
// closing "]". False when t is not in the set or the pattern ends before the set does.
bool MatchSet(const char *pattern, uint32_t length, uint32_t *x_j, unsigned char t,
              bool case_sensitive) {
  uint32_t j = *x_j;
  bool negate = false;
  if (At(pattern, length, j) == '!') {
    negate = true;
    j++;
  }
  bool matched = false;
  bool first = true;
  for (;;) {
    unsigned char c = At(pattern, length, j);
    if (c == 0) return false;
    if (c == ']' && !first) break;
    first = false;
    j++;
    unsigned char lo = Fold(c, case_sensitive);
    bool hit = t == lo;
    if (At(pattern, length, j) == '-' && At(pattern, length, j + 1) != ']' &&
        At(pattern, length, j + 1) != 0) {
      unsigned char hi = Fold(At(pattern, length, j + 1), case_sensitive);
      j += 2;
      hit = hit || (lo < t && t <= hi);
    }
    if (hit) {
      if (negate) return false;
      matched = true;
    } else if (negate) {
      matched = true;
    }
  }
  *x_j = j + 1;
  return matched;
}

}  // namespace

bool QdWildcardMatchNative(const char *text, uint32_t text_length, const char *pattern,
                           uint32_t pattern_length, bool case_sensitive) {
  uint32_t i = 0;
  uint32_t j = 0;
  bool have_star = false;
  uint32_t star_i = 0;  // the text position the latest star's attempt started at
  uint32_t star_j = 0;  // the pattern position after that star
  while (i < text_length) {
    unsigned char p = At(pattern, pattern_length, j);
    unsigned char t = Fold(static_cast<unsigned char>(text[i]), case_sensitive);
    if (p == '*') {
      while (At(pattern, pattern_length, j) == '*') j++;
      if (At(pattern, pattern_length, j) == 0) return true;
      have_star = true;
      star_i = i;
      star_j = j;
      continue;
    }
    bool ok = false;
    uint32_t next_j = j + 1;
    if (p == 0) {
      if (t == 0) return true;
    } else if (p == '?') {
      ok = true;
    } else if (p == '[') {
      ok = MatchSet(pattern, pattern_length, &next_j, t, case_sensitive);
    } else {
      ok = Fold(p, case_sensitive) == t;
    }
    if (ok) {
      i++;
      j = next_j;
      continue;
    }
    // The attempt failed: the latest star takes one more byte, unless the text ends there or
    // holds a NUL (where the star stops).
    if (!have_star) return false;
    star_i++;
    if (star_i >= text_length || text[star_i] == 0) return false;
    i = star_i;
    j = star_j;
  }
  while (At(pattern, pattern_length, j) == '*') j++;
  return j >= pattern_length || At(pattern, pattern_length, j) == 0;
}
