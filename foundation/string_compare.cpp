// String equality, ordering, prefix and suffix tests and hashing. Two native texts take byte
// loops; when a UTF-16 text takes part the Unicode services compare the code point streams of
// both. Searching is in string_search.cpp.
#include "foundation/string_compare.h"

#include <string.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "foundation/api/memory.h"
#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"

QdTextRun QdTextRunSubrange(QdTextRun run, QdRange range) {
  QdRange clamped = QdStringClampRange(range, run.length);
  size_t unit = run.native ? 1 : sizeof(char16_t);
  return QdTextRun{run.bytes() + size_t(clamped.offset) * unit, clamped.length, run.native};
}

namespace {

// The simple case fold of a native byte's code point, as ICU's u_foldCase gives it (a test
// checks every byte against ICU). It is spelled out because start-up hashes and compares names
// caselessly, and asking ICU for 256 folds would load ICU into every run.
char16_t FoldNativeUnit(uint8_t byte, char16_t unit) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
    return char16_t(unit + 0x20);
  switch (byte) {
    case 0x8A:  // S, O-E and Z with their marks: the small letter is the next code point
    case 0x8C:
    case 0x8E:
      return char16_t(unit + 1);
    case 0x9F:  // Y with diaeresis folds to the Latin-1 small letter
      return 0x00FF;
    case 0xB5:  // the micro sign folds to the Greek small mu, which has no native byte
      return 0x03BC;
    default:
      return unit;
  }
}

struct NativeFoldData {
  QdNativeFoldTables tables;
  // The distinct folded code points of all bytes, sorted: a code point can be caselessly equal
  // to a native character exactly when its fold is one of them.
  std::array<char16_t, 256> folds;
  size_t fold_count;

  NativeFoldData() {
    for (uint32_t byte = 0; byte < 256; ++byte) {
      char16_t unit = QdUnicodeMapFromNative(char(byte));
      char16_t folded = FoldNativeUnit(uint8_t(byte), unit);
      char native;
      tables.widened[byte] = unit;
      tables.folded_unit[byte] = folded;
      tables.fold[byte] =
          QdUnicodeCharMapToNative(folded, &native) ? uint8_t(native) : uint8_t(byte);
    }
    // A byte is cased when another byte folds to the same byte.
    std::array<uint16_t, 256> sharing{};
    for (uint32_t byte = 0; byte < 256; ++byte) ++sharing[tables.fold[byte]];
    for (uint32_t byte = 0; byte < 256; ++byte) tables.cased[byte] = sharing[tables.fold[byte]] > 1;
    std::copy(std::begin(tables.folded_unit), std::end(tables.folded_unit), folds.begin());
    std::sort(folds.begin(), folds.end());
    fold_count = size_t(std::unique(folds.begin(), folds.end()) - folds.begin());
  }

  bool isNativeFold(uint32_t codepoint) const {
    return codepoint <= 0xFFFF &&
           std::binary_search(folds.begin(), folds.begin() + fold_count, char16_t(codepoint));
  }
};

const NativeFoldData &MakeNativeFolds() {
  static const NativeFoldData data;
  return data;
}

// Every hash and comparison of native text asks for the tables: after the first call a plain
// load finds them, not the guard of the function-local static.
std::atomic<const NativeFoldData *> gNativeFolds{nullptr};

inline const NativeFoldData &NativeFolds() {
  const NativeFoldData *folds = gNativeFolds.load(std::memory_order_acquire);
  if (folds != nullptr) [[likely]]
    return *folds;
  folds = &MakeNativeFolds();
  gNativeFolds.store(folds, std::memory_order_release);
  return *folds;
}

bool HasNativeForm(uint32_t codepoint) {
  char native;
  return codepoint <= 0xFFFF && QdUnicodeCharMapToNative(char16_t(codepoint), &native);
}

bool IsNfcQuickCheckYes(uint32_t codepoint) {
  return u_getIntPropertyValue(UChar32(codepoint), UCHAR_NFC_QUICK_CHECK) == UNORM_YES;
}

// Byte-path equality of two native runs.
bool BytesEqual(QdTextRun a, QdTextRun b, QdStringOptions options) {
  if (a.length != b.length) return false;
  if (!QdStringOptionsAreCaseless(options)) return memcmp(a.chars, b.chars, a.length) == 0;
  const uint8_t *fold = QdNativeFoldTablesGet().fold;
  const uint8_t *x = a.bytes(), *y = b.bytes();
  for (uint32_t i = 0; i < a.length; ++i)
    if (x[i] != y[i] && fold[x[i]] != fold[y[i]]) return false;
  return true;
}

// Byte-path order: the first differing pair decides by byte value (after folding for caseless
// options); a text that is a prefix of the other sorts first.
int32_t BytesCompare(QdTextRun a, QdTextRun b, QdStringOptions options) {
  const uint8_t *x = a.bytes(), *y = b.bytes();
  uint32_t shorter = std::min(a.length, b.length);
  if (QdStringOptionsAreCaseless(options)) {
    const uint8_t *fold = QdNativeFoldTablesGet().fold;
    for (uint32_t i = 0; i < shorter; ++i)
      if (fold[x[i]] != fold[y[i]]) return int32_t(fold[x[i]]) - int32_t(fold[y[i]]);
  } else {
    for (uint32_t i = 0; i < shorter; ++i)
      if (x[i] != y[i]) return int32_t(x[i]) - int32_t(y[i]);
  }
  return int32_t(int64_t(a.length) - int64_t(b.length));
}

bool BytesPairEqual(uint8_t x, uint8_t y, const uint8_t *fold) {
  return x == y || (fold != nullptr && fold[x] == fold[y]);
}

// Length of the common prefix (or, backwards, suffix) of two native runs.
uint32_t BytesShared(QdTextRun a, QdTextRun b, QdStringOptions options, bool backwards) {
  const uint8_t *fold =
      QdStringOptionsAreCaseless(options) ? QdNativeFoldTablesGet().fold : nullptr;
  const uint8_t *x = a.bytes(), *y = b.bytes();
  uint32_t shorter = std::min(a.length, b.length);
  uint32_t count = 0;
  while (count < shorter) {
    uint8_t p = backwards ? x[a.length - 1 - count] : x[count];
    uint8_t q = backwards ? y[b.length - 1 - count] : y[count];
    if (!BytesPairEqual(p, q, fold)) break;
    ++count;
  }
  return count;
}

bool RunsEqual(QdTextRun a, bool a_can_be_native, QdTextRun b, bool b_can_be_native,
               QdStringOptions options) {
  if (a.native && b.native) return BytesEqual(a, b, options);
  if (options == kQdStringOptionCompareExact && !a.native && !b.native)
    return a.length == b.length && memcmp(a.chars, b.chars, size_t(a.length) * 2) == 0;
  if (QdTextRunIsRuledOut(a, a_can_be_native, b, options) ||
      QdTextRunIsRuledOut(b, b_can_be_native, a, options))
    return false;
  return QdUnicodeCompare(a.chars, a.length, a.native, b.chars, b.length, b.native, options) == 0;
}

// The C-string and native-character forms compare against native text, whose can-be-native
// question does not arise.
bool RunEqualsNative(QdStringRef string, QdTextRun run, QdTextRun native, QdStringOptions options) {
  return RunsEqual(run, QdStringCanBeNative(string), native, true, options);
}

uint32_t HashNative(QdTextRun run, QdStringOptions options) {
  const QdNativeFoldTables &tables = QdNativeFoldTablesGet();
  const char16_t *units = QdStringOptionsAreCaseless(options) ? tables.folded_unit : tables.widened;
  constexpr uint32_t kPrime = 16777619u;
  constexpr uint32_t kPrimeSquared = kPrime * kPrime;
  uint32_t hash = 0x811C9DC5u;
  const uint8_t *bytes = run.bytes();
  for (uint32_t i = 0; i < run.length; ++i) {
    char16_t unit = units[bytes[i]];
    // A unit whose high byte is zero makes its second round a plain multiplication, so both
    // rounds are one by the squared prime: the same hash, one multiplication shorter.
    if (unit < 0x100) {
      hash = (hash ^ unit) * kPrimeSquared;
      continue;
    }
    hash = (hash ^ (unit & 0xFFu)) * kPrime;
    hash = (hash ^ (unit >> 8)) * kPrime;
  }
  return hash;
}

}  // namespace

const QdNativeFoldTables &QdNativeFoldTablesGet(void) {
  return NativeFolds().tables;
}

// A UTF-16 run can equal native text only when every code point of its filtered stream is one
// a native text can produce. The test looks for a code point that is certain to survive into
// the filtered stream and that no native character gives under the options; finding none it
// answers false, which is always safe.
bool QdTextRunCantBeEqualToNative(QdTextRun run, QdStringOptions options) {
  if (run.native) return false;
  const NativeFoldData &folds = NativeFolds();
  const char16_t *units = run.units();
  uint32_t i = 0;
  while (i < run.length) {
    UChar32 codepoint;
    U16_NEXT(units, i, run.length, codepoint);
    uint32_t c = uint32_t(codepoint);
    switch (options) {
      case kQdStringOptionCompareExact:
        if (!HasNativeForm(c)) return true;
        break;
      case kQdStringOptionCompareCaseless:
        if (!folds.isNativeFold(u_foldCase(codepoint, U_FOLD_CASE_DEFAULT))) return true;
        break;
      // A code point that NFC keeps as it is (quick check yes) stays in the normalised stream,
      // alone or as the base of a composite; native composites all have ASCII bases.
      case kQdStringOptionCompareNormalized:
        if (!HasNativeForm(c) && IsNfcQuickCheckYes(c)) return true;
        break;
      case kQdStringOptionCompareCaselessNormalized: {
        uint32_t folded = uint32_t(u_foldCase(codepoint, U_FOLD_CASE_DEFAULT));
        if (!folds.isNativeFold(folded) && IsNfcQuickCheckYes(folded)) return true;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

bool QdStringCantBeEqualToNative(QdStringRef string, QdStringOptions options) {
  if (QdStringCanBeNative(string)) return false;
  return QdTextRunCantBeEqualToNative(QdStringGetTextRun(string), options);
}

bool QdStringIsEqualTo(QdStringRef a, QdStringRef b, QdStringOptions options) {
  if (a == b) return true;
  return RunsEqual(QdStringGetTextRun(a), QdStringCanBeNative(a), QdStringGetTextRun(b),
                   QdStringCanBeNative(b), options);
}

bool QdStringIsEqualToNativeChars(QdStringRef string, const char *chars, uint32_t count,
                                  QdStringOptions options) {
  return RunEqualsNative(string, QdStringGetTextRun(string), QdTextRunOfNative(chars, count),
                         options);
}

bool QdStringIsEqualToCString(QdStringRef string, const char *cstring, QdStringOptions options) {
  return QdStringIsEqualToNativeChars(string, cstring, uint32_t(strlen(cstring)), options);
}

bool QdStringSubstringIsEqualTo(QdStringRef string, QdRange range, QdStringRef other,
                                QdStringOptions options) {
  return RunsEqual(QdTextRunSubrange(QdStringGetTextRun(string), range),
                   QdStringCanBeNative(string), QdStringGetTextRun(other),
                   QdStringCanBeNative(other), options);
}

bool QdStringSubstringIsEqualToNativeChars(QdStringRef string, QdRange range, const char *chars,
                                           uint32_t count, QdStringOptions options) {
  return RunEqualsNative(string, QdTextRunSubrange(QdStringGetTextRun(string), range),
                         QdTextRunOfNative(chars, count), options);
}

bool QdStringSubstringIsEqualToCString(QdStringRef string, QdRange range, const char *cstring,
                                       QdStringOptions options) {
  return QdStringSubstringIsEqualToNativeChars(string, range, cstring, uint32_t(strlen(cstring)),
                                               options);
}

bool QdStringSubstringIsEqualToSubstring(QdStringRef a, QdRange a_range, QdStringRef b,
                                         QdRange b_range, QdStringOptions options) {
  return RunsEqual(QdTextRunSubrange(QdStringGetTextRun(a), a_range), QdStringCanBeNative(a),
                   QdTextRunSubrange(QdStringGetTextRun(b), b_range), QdStringCanBeNative(b),
                   options);
}

int32_t QdStringCompareTo(QdStringRef a, QdStringRef b, QdStringOptions options) {
  QdTextRun x = QdStringGetTextRun(a), y = QdStringGetTextRun(b);
  if (x.native && y.native) return BytesCompare(x, y, options);
  return QdUnicodeCompare(x.chars, x.length, x.native, y.chars, y.length, y.native, options);
}

namespace {

bool RunBeginsWith(QdTextRun text, QdTextRun prefix, bool prefix_can_be_native,
                   QdStringOptions options, uint32_t *r_length) {
  uint32_t matched = 0;
  bool found;
  if (text.native && prefix.native) {
    found =
        prefix.length <= text.length && BytesShared(text, prefix, options, false) == prefix.length;
    matched = prefix.length;
  } else if (QdTextRunIsRuledOut(prefix, prefix_can_be_native, text, options)) {
    found = false;
  } else {
    found = QdUnicodeBeginsWith(text.chars, text.length, text.native, prefix.chars, prefix.length,
                                prefix.native, options, &matched);
  }
  if (found && r_length != nullptr) *r_length = matched;
  return found;
}

bool RunEndsWith(QdTextRun text, QdTextRun suffix, bool suffix_can_be_native,
                 QdStringOptions options, uint32_t *r_length) {
  uint32_t matched = 0;
  bool found;
  if (text.native && suffix.native) {
    found =
        suffix.length <= text.length && BytesShared(text, suffix, options, true) == suffix.length;
    matched = suffix.length;
  } else if (QdTextRunIsRuledOut(suffix, suffix_can_be_native, text, options)) {
    found = false;
  } else {
    found = QdUnicodeEndsWith(text.chars, text.length, text.native, suffix.chars, suffix.length,
                              suffix.native, options, &matched);
  }
  if (found && r_length != nullptr) *r_length = matched;
  return found;
}

}  // namespace

bool QdStringBeginsWith(QdStringRef string, QdStringRef prefix, QdStringOptions options,
                        uint32_t *r_length) {
  return RunBeginsWith(QdStringGetTextRun(string), QdStringGetTextRun(prefix),
                       QdStringCanBeNative(prefix), options, r_length);
}

bool QdStringEndsWith(QdStringRef string, QdStringRef suffix, QdStringOptions options,
                      uint32_t *r_length) {
  return RunEndsWith(QdStringGetTextRun(string), QdStringGetTextRun(suffix),
                     QdStringCanBeNative(suffix), options, r_length);
}

bool QdStringBeginsWithCString(QdStringRef string, const char *prefix, QdStringOptions options) {
  return RunBeginsWith(QdStringGetTextRun(string),
                       QdTextRunOfNative(prefix, uint32_t(strlen(prefix))), true, options, nullptr);
}

bool QdStringEndsWithCString(QdStringRef string, const char *suffix, QdStringOptions options) {
  return RunEndsWith(QdStringGetTextRun(string),
                     QdTextRunOfNative(suffix, uint32_t(strlen(suffix))), true, options, nullptr);
}

bool QdStringSharedPrefix(QdStringRef string, QdRange range, QdStringRef other,
                          QdStringOptions options, uint32_t *r_length) {
  QdTextRun text = QdTextRunSubrange(QdStringGetTextRun(string), range);
  QdTextRun with = QdStringGetTextRun(other);
  uint32_t text_length, other_length;
  if (text.native && with.native) {
    text_length = other_length = BytesShared(text, with, options, false);
  } else {
    QdUnicodeSharedPrefix(text.chars, text.length, text.native, with.chars, with.length,
                          with.native, options, &text_length, &other_length);
  }
  *r_length = text_length;
  return other_length == with.length;
}

bool QdStringSharedSuffix(QdStringRef string, QdRange range, QdStringRef other,
                          QdStringOptions options, uint32_t *r_length) {
  QdTextRun text = QdTextRunSubrange(QdStringGetTextRun(string), range);
  QdTextRun with = QdStringGetTextRun(other);
  uint32_t text_length, other_length;
  if (text.native && with.native) {
    text_length = other_length = BytesShared(text, with, options, true);
  } else {
    QdUnicodeSharedSuffix(text.chars, text.length, text.native, with.chars, with.length,
                          with.native, options, &text_length, &other_length);
  }
  *r_length = text_length;
  return other_length == with.length;
}

uint32_t QdStringHash(QdStringRef string, QdStringOptions options) {
  return QdTextRunHash(QdStringGetTextRun(string), options);
}

uint32_t QdTextRunHash(QdTextRun run, QdStringOptions options) {
  if (run.native) return HashNative(run, options);
  // Exactly, the filtered stream gives back the units themselves.
  if (options == kQdStringOptionCompareExact) return QdHashChars(run.units(), run.length);
  return QdUnicodeHash(run.units(), run.length, options);
}
