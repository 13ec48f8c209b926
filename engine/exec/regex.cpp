// The regular-expression layer: PCRE16 compile and exec behind POSIX-style result codes, and
// the cache of compiled patterns that lets a pattern held in one value compile once.
#include "engine/exec/regex.h"

#include <pcre.h>

#include <cstdlib>
#include <vector>

QdRegexPattern *gRegexCache[kQdRegexCacheSize] = {};

namespace {

QdStringRef gRegexLastError = nullptr;

const char *const kCodeTexts[] = {"",
                                  "internal error",
                                  "invalid repeat counts in {}",
                                  "pattern error",
                                  "? * + invalid",
                                  "unbalanced {}",
                                  "unbalanced []",
                                  "collation error - not relevant",
                                  "bad class",
                                  "bad escape sequence",
                                  "empty expression",
                                  "unbalanced ()",
                                  "bad range inside []",
                                  "expression too big",
                                  "failed to get memory",
                                  "bad back reference",
                                  "bad argument",
                                  "match failed"};

// PCRE compile error n (counted from 1) gives entry n - 1, as PCRE's own POSIX wrapper maps
// them; every number past the listed ones is a pattern error.
const uint8_t kCompileCodes[51] = {9,  9,  9,  2,  2,  6, 8, 12, 4, 4, 1, 3, 13, 11, 15, 16, 16,
                                   11, 13, 13, 14, 11, 1, 3, 3,  3, 3, 3, 3, 8,  3,  16, 3,  3,
                                   3,  3,  9,  3,  3,  3, 3, 3,  3, 3, 3, 3, 3,  3,  3,  3,  3};

void SetLastError(int32_t code) {
  QdStringRef text = nullptr;
  if (!QdStringCreateWithCString(QdRegexCodeText(code), &text)) return;
  QdValueRelease(gRegexLastError);
  gRegexLastError = text;
}

void AppendUnits(std::vector<char16_t> &units, const char16_t *text) {
  while (*text != 0) units.push_back(*text++);
}

// The compiler reads a zero-terminated pattern, so each U+0000 of the pattern is spelt as the
// escape "\x{0}" (inside a \Q...\E quote, the quote is closed around it), keeping it a
// character to match rather than the pattern's end.
std::vector<char16_t> TerminatedPatternUnits(QdStringRef pattern) {
  uint32_t length = QdStringGetLength(pattern);
  std::vector<char16_t> source(length);
  QdStringGetChars(pattern, QdRangeMake(0, length), source.data());
  std::vector<char16_t> units;
  units.reserve(size_t{length} + 1);
  bool quoted = false;
  for (uint32_t i = 0; i < length; i++) {
    char16_t unit = source[i];
    if (unit == 0) {
      AppendUnits(units, quoted ? u"\\E\\x{0}\\Q" : u"\\x{0}");
      continue;
    }
    units.push_back(unit);
    if (unit != u'\\' || i + 1 == length) continue;
    char16_t next = source[i + 1];
    // Inside a quote only "\E" is an escape; outside, an escape takes the next unit with it.
    if (quoted) {
      if (next == u'E') {
        quoted = false;
        units.push_back(next);
        i++;
      }
      continue;
    }
    i++;
    if (next == 0) {
      AppendUnits(units, u"x{0}");  // after the backslash already pushed
      continue;
    }
    if (next == u'Q') quoted = true;
    units.push_back(next);
  }
  units.push_back(0);
  return units;
}

}  // namespace

const char *QdRegexCodeText(int32_t code) {
  if (code < 0 || code >= static_cast<int32_t>(std::size(kCodeTexts))) return "unknown error code";
  return kCodeTexts[code];
}

QdRegexPattern::~QdRegexPattern() {
  if (compiled != nullptr) pcre16_free(compiled);
  QdValueRelease(pattern);
}

int32_t QdRegexCompile(QdRegexPattern *entry, QdStringRef pattern, bool caseless) {
  std::vector<char16_t> units = TerminatedPatternUnits(pattern);
  int error_code = 0;
  const char *error_text = nullptr;
  int error_offset = -1;
  pcre16 *compiled =
      pcre16_compile2(reinterpret_cast<PCRE_SPTR16>(units.data()), caseless ? PCRE_CASELESS : 0,
                      &error_code, &error_text, &error_offset, nullptr);
  entry->error_offset = error_offset;
  if (compiled == nullptr) {
    if (error_code >= 1 && error_code <= 51) return kCompileCodes[error_code - 1];
    return 3;
  }
  entry->compiled = compiled;
  entry->pattern = static_cast<QdStringRef>(QdValueRetain(pattern));
  entry->caseless = caseless ? 1 : 0;
  int captures = 0;
  int query = pcre16_fullinfo(compiled, nullptr, PCRE_INFO_CAPTURECOUNT, &captures);
  entry->capture_count = static_cast<uint32_t>(captures);
  return query;
}

int32_t QdRegexExecute(QdRegexPattern *entry, const char16_t *units, uint32_t length,
                       uint32_t pair_count, QdRegexPair *r_pairs, uint32_t flags) {
  int fixed[3 * kQdRegexPairCount];
  std::vector<int> grown;
  int *vector = fixed;
  if (pair_count > kQdRegexPairCount) {
    grown.resize(size_t{3} * pair_count);
    vector = grown.data();
  }
  int result =
      pcre16_exec(entry->compiled, nullptr, reinterpret_cast<PCRE_SPTR16>(units),
                  static_cast<int>(length), 0, 0, vector, static_cast<int>(3 * pair_count));
  if (result == 0) result = static_cast<int>(pair_count);
  if (result < 0) {
    entry->error_offset = -1;
    if (result == PCRE_ERROR_NOMEMORY) return kQdRegexCodeNoMemory;
    if (result >= PCRE_ERROR_BADMAGIC && result <= PCRE_ERROR_NULL) return kQdRegexCodeBadArgument;
    if (result == PCRE_ERROR_NOMATCH) return kQdRegexCodeNoMatch;
    return kQdRegexCodeInternal;
  }
  for (uint32_t i = 0; i < pair_count; i++) {
    if (i < static_cast<uint32_t>(result)) {
      r_pairs[i] = {vector[2 * i], vector[2 * i + 1]};
    } else {
      r_pairs[i] = {-1, -1};
    }
  }
  return kQdRegexCodeSuccess;
}

QdRegexMatch::QdRegexMatch(QdRegexPattern *from) : pattern(from) {
  for (QdRegexPair &pair : pairs) pair = {-1, -1};
}

bool QdRegexMatch::exec(QdStringRef string, QdRange range) {
  // Only the searched range is copied, so filtering the lines of a long text stays linear.
  uint32_t length = QdStringGetLength(string);
  if (range.offset > length) range.offset = length;
  if (range.length > length - range.offset) range.length = length - range.offset;
  // The buffer is kept between calls (the engine thread alone runs matches); one spare unit
  // keeps its pointer valid for an empty range.
  static char16_t *units = nullptr;
  static size_t capacity = 0;
  size_t needed = size_t{range.length} + 1;
  if (needed > capacity) {
    void *block = nullptr;
    if (!QdMemoryReallocate(units, needed * sizeof(char16_t), &block)) {
      QdErrorReset();
      for (QdRegexPair &pair : pairs) pair = {-1, -1};
      SetLastError(kQdRegexCodeNoMemory);
      return false;
    }
    units = static_cast<char16_t *>(block);
    capacity = needed;
  }
  QdStringGetChars(string, range, units);
  pattern->error_offset = -1;
  int32_t code = QdRegexExecute(pattern, units, range.length, kQdRegexPairCount, pairs, 0);
  if (code == kQdRegexCodeSuccess) return true;
  for (QdRegexPair &pair : pairs) pair = {-1, -1};
  if (code != kQdRegexCodeNoMatch) SetLastError(code);
  return false;
}

QdRegexMatch *QdRegexCompileCached(QdStringRef pattern, bool case_sensitive) {
  uint32_t caseless = case_sensitive ? 0 : 1;
  int32_t empty_slot = -1;
  for (uint32_t i = 0; i < kQdRegexCacheSize; i++) {
    QdRegexPattern *entry = gRegexCache[i];
    if (entry == nullptr) {
      empty_slot = static_cast<int32_t>(i);
    } else if (entry->pattern == pattern && entry->caseless == caseless) {
      return new QdRegexMatch(entry);
    }
  }
  auto *entry = new QdRegexPattern;
  int32_t code = QdRegexCompile(entry, pattern, caseless != 0);
  if (code != kQdRegexCodeSuccess) {
    SetLastError(code);
    delete entry;
    return nullptr;
  }
  uint32_t slot = 0;
  if (empty_slot >= 0) {
    slot = static_cast<uint32_t>(empty_slot);
  } else {
    slot = QdHashPointer(pattern) % kQdRegexCacheSize;
    delete gRegexCache[slot];
    gRegexCache[slot] = nullptr;
  }
  gRegexCache[slot] = gRegexCache[0];
  gRegexCache[0] = entry;
  return new QdRegexMatch(entry);
}

QdStringRef QdRegexGetLastError() {
  if (gRegexLastError == nullptr) return static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  return static_cast<QdStringRef>(QdValueRetain(gRegexLastError));
}

void QdRegexCacheFlush() {
  for (QdRegexPattern *&entry : gRegexCache) {
    delete entry;
    entry = nullptr;
  }
}
