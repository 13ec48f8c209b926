// The script functions over regular expressions: capture texts, capture positions and
// replacement.
#include "engine/exec/regex_functions.h"

#include <memory>

#include "engine/exec/regex.h"

namespace {

// Compiles case-sensitively and runs over the whole source.
bool RunWholeText(QdStringRef source, QdStringRef pattern, uint32_t error_number,
                  std::unique_ptr<QdRegexMatch> *r_match, bool *r_matched, uint32_t *r_error) {
  r_match->reset(QdRegexCompileCached(pattern, true));
  if (*r_match == nullptr) {
    *r_error = error_number;
    return false;
  }
  *r_matched = (*r_match)->exec(source, kQdRangeAll);
  // True means only that the pattern compiled. A text that doesn't match still gets here, with
  // r_matched false, and so does a failed execution, since exec returns false for both.
  return true;
}

// Undoes a partly filled result. Slots are nulled as they are released, so the caller is left with
// no stale references.
void ReleaseValues(QdValueRef *values, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    QdValueRelease(values[i]);
    values[i] = nullptr;
  }
}

// The group after g: 1, 2 ... 49, then 0 (the whole match), then 1 again.
uint32_t NextGroup(uint32_t g) {
  // With 50 pairs, value index 48 takes group 49, index 49 takes group 0 and index 50 starts over
  // at group 1, so g stays a valid index into pairs for any count.
  return g == kQdRegexPairCount - 1 ? 0 : g + 1;
}

}  // namespace

bool QdExecStringsEvalMatchtext(QdStringRef source, QdStringRef pattern, QdValueRef *r_values,
                                uint32_t count, bool *r_matched, uint32_t *r_error) {
  std::unique_ptr<QdRegexMatch> match;
  if (!RunWholeText(source, pattern, 301, &match, r_matched, r_error)) return false;
  // Reached only once the pattern has compiled; after error 301 the caller's slots are untouched.
  for (uint32_t i = 0; i < count; i++) r_values[i] = nullptr;
  uint32_t g = 1;
  for (uint32_t i = 0; i < count; i++, g = NextGroup(g)) {
    const QdRegexPair &pair = match->pairs[g];
    QdStringRef text = nullptr;
    bool made = true;
    // Pair offsets are relative to the searched range, which is the whole source here, so they
    // index source directly. A group that took no part in the match has start -1 and gives the
    // empty string.
    if (*r_matched && pair.start >= 0) {
      made = QdStringCopySubstring(source,
                                   QdRangeMake(static_cast<uint32_t>(pair.start),
                                               static_cast<uint32_t>(pair.end - pair.start)),
                                   &text);
    } else {
      text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    }
    if (!made) {
      ReleaseValues(r_values, i);
      *r_error = 0;
      return false;
    }
    r_values[i] = text;
  }
  return true;
}

bool QdExecStringsEvalMatchchunk(QdStringRef source, QdStringRef pattern, QdValueRef *r_values,
                                 uint32_t count, bool *r_matched, uint32_t *r_error) {
  std::unique_ptr<QdRegexMatch> match;
  if (!RunWholeText(source, pattern, 301, &match, r_matched, r_error)) return false;
  for (uint32_t i = 0; i < count; i++) r_values[i] = nullptr;
  uint32_t g = 1;
  for (uint32_t i = 0; i < count; i += 2, g = NextGroup(g)) {
    // An odd count leaves one slot with no partner; it gets the empty string rather than half a
    // position.
    if (i + 1 == count) {
      r_values[i] = QdValueRetain(kQdEmptyString);
      break;
    }
    const QdRegexPair &pair = match->pairs[g];
    QdStringRef start = nullptr;
    QdStringRef end = nullptr;
    bool made = false;
    QdRange chars = {};
    // Pairs count code units while scripts count characters, so the range is converted first. A
    // character range of offset 2 and length 3 gives "3" and "5"; an empty group at offset 2 gives
    // "3" and "2".
    if (*r_matched && pair.start >= 0 &&
        QdStringUnmapIndices(source, kQdStringIndexKindCharacter,
                             QdRangeMake(static_cast<uint32_t>(pair.start),
                                         static_cast<uint32_t>(pair.end - pair.start)),
                             &chars)) {
      made = QdStringFormat(&start, "%d", static_cast<int>(chars.offset + 1)) &&
             QdStringFormat(&end, "%d", static_cast<int>(chars.offset + chars.length));
    } else {
      start = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      end = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      made = true;
    }
    if (!made) {
      // When only the end failed to format, start is already made but not yet in r_values, so
      // ReleaseValues would miss it.
      QdValueRelease(start);
      ReleaseValues(r_values, i);
      *r_error = 0;
      return false;
    }
    r_values[i] = start;
    r_values[i + 1] = end;
  }
  return true;
}

bool QdExecStringsEvalReplacetext(QdStringRef source, QdStringRef pattern, QdStringRef replacement,
                                  QdStringRef *r_text, uint32_t *r_error) {
  std::unique_ptr<QdRegexMatch> match(QdRegexCompileCached(pattern, true));
  if (match == nullptr) {
    *r_error = 501;
    return false;
  }
  QdAutoRef<QdStringRef> result;
  if (!QdStringCreateMutable(0, &result)) {
    *r_error = 0;
    return false;
  }
  uint32_t length = QdStringGetLength(source);
  // Each search begins at pos as if the text started there, so "^a" on "aab" would match twice; a
  // pattern starting with ^ therefore stops after one replacement.
  bool anchored = QdStringGetLength(pattern) > 0 && QdStringGetCharAtIndex(pattern, 0) == '^';
  uint32_t pos = 0;
  while (pos <= length && match->exec(source, QdRangeMake(pos, length - pos))) {
    const QdRegexPair &whole = match->pairs[0];
    // An empty match at the start of the range would leave pos where it is and repeat forever.
    if (whole.start == whole.end) break;
    // Offsets count from pos, so whole.start is the length of the unmatched text before the match.
    // Replacing "a" with "b" in "xaya" matches at 1 to 2 both times, moving pos from 0 to 2 to 4.
    if (!QdStringAppendSubstring(result, source,
                                 QdRangeMake(pos, static_cast<uint32_t>(whole.start))) ||
        !QdStringAppend(result, replacement)) {
      *r_error = 0;
      return false;
    }
    pos += static_cast<uint32_t>(whole.end);
    if (anchored) break;
  }
  // Adds what follows the last replacement; without a match pos is still 0 and this is the whole
  // source.
  if (!QdStringAppendSubstring(result, source, QdRangeMake(pos, length - pos)) ||
      !QdStringCopy(result, r_text)) {
    *r_error = 0;
    return false;
  }
  return true;
}
