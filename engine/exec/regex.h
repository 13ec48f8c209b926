// Regular expressions: a POSIX-style layer over the PCRE 16-bit library and the engine's cache
// of 20 compiled patterns, keyed by the identity of the pattern value and the caseless flag.
// The matchers, matchText, matchChunk and replaceText sit on top of it.
#pragma once

#include "foundation/foundation.h"

struct real_pcre16;

// Offsets of one match in code units, relative to the start of the searched range; -1 in both
// halves when the pair was not set by the last execution.
struct QdRegexPair {
  int32_t start;
  int32_t end;
};

constexpr uint32_t kQdRegexPairCount = 50;
constexpr uint32_t kQdRegexCacheSize = 20;

// One cache entry: a compiled pattern and its key.
struct QdRegexPattern {
  real_pcre16 *compiled = nullptr;  // freed with the C allocator
  uint32_t capture_count = 0;
  int32_t error_offset = -1;
  QdStringRef pattern = nullptr;  // retained; with `caseless` the cache key
  uint32_t caseless = 0;
  ~QdRegexPattern();
};

// A match made from a cache entry, owned by its caller; it does not own the entry.
struct QdRegexMatch {
  explicit QdRegexMatch(QdRegexPattern *from);
  // Runs the pattern over the code units of the range of the string; true on a match.
  bool exec(QdStringRef string, QdRange range);

  QdRegexPattern *pattern;
  QdRegexPair pairs[kQdRegexPairCount];
};

// The POSIX-style result codes; 17 is "match failed".
enum : int32_t {
  kQdRegexCodeSuccess = 0,
  kQdRegexCodeInternal = 1,
  kQdRegexCodeBadArgument = 16,
  kQdRegexCodeNoMemory = 14,
  kQdRegexCodeNoMatch = 17,
};

extern QdRegexPattern *gRegexCache[kQdRegexCacheSize];

// A new match for the pattern (the caller deletes it), or null with the error text kept for
// QdRegexGetLastError.
QdRegexMatch *QdRegexCompileCached(QdStringRef pattern, bool case_sensitive);
// The last compile or execution error, retained, or the empty string when there is none.
QdStringRef QdRegexGetLastError();
// Deletes every cached pattern; called at engine start-up and shutdown.
void QdRegexCacheFlush();

int32_t QdRegexCompile(QdRegexPattern *entry, QdStringRef pattern, bool caseless);
int32_t QdRegexExecute(QdRegexPattern *entry, const char16_t *units, uint32_t length,
                       uint32_t pair_count, QdRegexPair *r_pairs, uint32_t flags);
// The text of a result code.
const char *QdRegexCodeText(int32_t code);
