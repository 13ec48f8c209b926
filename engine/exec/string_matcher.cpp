// The wildcard and regular-expression matchers and the filter worker over lines or items.
#include "engine/exec/string_matcher.h"

#include "engine/exec/value_text.h"
#include "engine/exec/wildcard_native.h"
#include "engine/script/script.h"

namespace {

// Takes a reference of its own on a value that may be null, and gives it back in the caller's
// type. Null passes through because a matcher is built without the parts it does not use, such as
// the source of an array matcher.
template <typename T>
T Retained(T value) {
  return value == nullptr ? nullptr : static_cast<T>(QdValueRetain(value));
}

}  // namespace

QdStringMatcher::QdStringMatcher(QdStringRef pattern, QdStringRef source, QdArrayRef array,
                                 QdStringOptions options)
    : pattern_(Retained(pattern)),
      source_(Retained(source)),
      array_(Retained(array)),
      options_(options) {}

QdStringMatcher::~QdStringMatcher() {
  QdValueRelease(pattern_);
  QdValueRelease(source_);
  QdValueRelease(array_);
}

// Gives the caller a new reference to the text to be tested: the key's own string, or the element
// converted to text. False means the key was not found or the conversion failed, and the matchers
// that call this report either as no match.
bool QdStringMatcher::copyElementText(QdNameRef key, bool match_key, QdStringRef *r_text) const {
  if (match_key) {
    *r_text = Retained(QdNameGetString(key));
    return true;
  }
  QdValueRef element = nullptr;
  if (!QdArrayFetchValue(array_, options_ == kQdStringOptionCompareCaselessNormalized, key,
                         &element)) {
    return false;
  }
  // A nested array's text is empty, as the script's conversion to text makes it.
  if (QdValueGetTypeCode(element) == kQdValueTypeCodeArray) {
    *r_text = Retained(kQdEmptyString);
    return true;
  }
  return QdExecValueCopyString(element, r_text);
}

// Whether both strings are native is settled once here, as neither reference changes while the
// matcher lives, so a filter over many pieces does not ask again for each one.
QdWildcardMatcher::QdWildcardMatcher(QdStringRef pattern, QdStringRef source,
                                     QdStringOptions options)
    : QdStringMatcher(pattern, source, nullptr, options),
      native_(QdStringIsNative(pattern) && QdStringIsNative(source)) {}

// There is no single source to inspect, and each element brings its own text, so the native path
// stays off.
QdWildcardMatcher::QdWildcardMatcher(QdStringRef pattern, QdArrayRef array, QdStringOptions options)
    : QdStringMatcher(pattern, nullptr, array, options), native_(false) {}

bool QdWildcardMatcher::match(QdRange range) {
  if (native_) {
    uint32_t text_length = 0;
    uint32_t pattern_length = 0;
    const char *text = QdStringGetNativeCharPtrAndLength(source_, &text_length);
    const char *pattern = QdStringGetNativeCharPtrAndLength(pattern_, &pattern_length);
    // The offset test must come before the subtraction below, which is unsigned and would wrap for
    // an offset past the end. Such a range goes to the general matcher instead.
    if (text != nullptr && pattern != nullptr && range.offset <= text_length) {
      // Clamps the range to the text without adding offset and length, a sum that could overflow
      // for a very long range. With 10 characters, offset 7 and length 5, 10 - 7 leaves 3, so 3
      // are matched.
      uint32_t length =
          range.length < text_length - range.offset ? range.length : text_length - range.offset;
      // The last argument depends on the numeric order of the compare options: it is true up to
      // and including kQdStringOptionCompareNormalized.
      return QdWildcardMatchNative(text + range.offset, length, pattern, pattern_length,
                                   options_ <= kQdStringOptionCompareNormalized);
    }
  }
  return QdStringWildcardMatch(source_, range, pattern_, options_);
}

bool QdWildcardMatcher::matchElement(QdNameRef key, bool match_key) {
  QdAutoRef<QdStringRef> text;
  if (!copyElementText(key, match_key, &text)) return false;
  return QdStringWildcardMatch(text, kQdRangeAll, pattern_, options_);
}

namespace {

// The pattern in normal form C when comparisons are form-insensitive, else as it is.
QdStringRef RegexPattern(QdStringRef pattern, QdStringOptions options) {
  if ((options & kQdStringOptionCompareNormalized) != 0) {
    QdStringRef normalized = nullptr;
    if (QdStringNormalizedCopyNFC(pattern, &normalized)) return normalized;
  }
  return Retained(pattern);
}

}  // namespace

// The base retains the pattern it is given, so the normalised copy made here is released once
// the base holds it.
QdRegexMatcher::QdRegexMatcher(QdStringRef pattern, QdStringRef source, QdStringOptions options)
    : QdStringMatcher(QdAutoRef<QdStringRef>(RegexPattern(pattern, options)), source, nullptr,
                      options) {}

QdRegexMatcher::QdRegexMatcher(QdStringRef pattern, QdArrayRef array, QdStringOptions options)
    : QdStringMatcher(QdAutoRef<QdStringRef>(RegexPattern(pattern, options)), nullptr, array,
                      options) {}

QdRegexMatcher::~QdRegexMatcher() {
  delete match_;
}

// Must succeed before any matching: after a failure match_ is null, and match and matchElement
// then return false for everything. r_error is written only on failure.
bool QdRegexMatcher::compile(QdStringRef *r_error) {
  match_ = QdRegexCompileCached(pattern_, options_ < kQdStringOptionCompareCaseless);
  if (match_ != nullptr) return true;
  *r_error = QdRegexGetLastError();
  return false;
}

// Tests the whole of the given text in form C. A text that cannot be normalised counts as not
// matching.
bool QdRegexMatcher::matchNormalized(QdStringRef text) {
  QdAutoRef<QdStringRef> normalized;
  if (!QdStringNormalizedCopyNFC(text, &normalized)) return false;
  return match_->exec(normalized, kQdRangeAll);
}

bool QdRegexMatcher::match(QdRange range) {
  if (match_ == nullptr) return false;
  // Without the normalising option the expression runs in place on the range. With it the piece is
  // copied out first, because composing characters shifts offsets: an e and a combining acute
  // accent, two units, become one, so a range in the source would not fit the normalised text.
  if ((options_ & kQdStringOptionCompareNormalized) == 0) return match_->exec(source_, range);
  QdAutoRef<QdStringRef> piece;
  if (!QdStringCopySubstring(source_, range, &piece)) return false;
  return matchNormalized(piece);
}

bool QdRegexMatcher::matchElement(QdNameRef key, bool match_key) {
  if (match_ == nullptr) return false;
  QdAutoRef<QdStringRef> text;
  if (!copyElementText(key, match_key, &text)) return false;
  return matchNormalized(text);
}

QdExpressionMatcher::QdExpressionMatcher(const QdMatchExpression &expression, QdStringRef source,
                                         QdStringOptions options)
    : QdStringMatcher(nullptr, source, nullptr, options), expression_(expression) {}

QdExpressionMatcher::QdExpressionMatcher(const QdMatchExpression &expression, QdArrayRef array,
                                         QdStringOptions options)
    : QdStringMatcher(nullptr, nullptr, array, options), expression_(expression) {}

// A failed evaluation counts as false, so a filter with `without` set keeps that piece. The error
// lock is held only around the callback, and nothing may return between the two changes or the
// count would stay raised.
bool QdExpressionMatcher::evaluate(QdValueRef each) {
  bool result = false;
  gErrorLock++;
  bool ok = expression_.evaluate(expression_.context, each, &result);
  gErrorLock--;
  return ok && result;
}

bool QdExpressionMatcher::match(QdRange range) {
  QdAutoRef<QdStringRef> piece;
  return QdStringCopySubstring(source_, range, &piece) && evaluate(piece);
}

bool QdExpressionMatcher::matchElement(QdNameRef key, bool match_key) {
  // The expression receives the key or the element as a value, not as text, so a nested array
  // reaches it as an array, unlike in copyElementText.
  if (match_key) return evaluate(key);
  QdValueRef element = nullptr;
  if (!QdArrayFetchValue(array_, options_ == kQdStringOptionCompareCaselessNormalized, key,
                         &element)) {
    return false;
  }
  return evaluate(element);
}

// Walks the source piece by piece and joins the kept pieces with the same delimiter. The matcher
// must have been built on this same source, since it is handed only ranges into it.
bool QdExecStringsFilterText(QdStringRef source, bool without, QdStringRef delimiter,
                             QdStringOptions options, QdStringMatcher &matcher, QdStringRef *r_text,
                             uint32_t *r_error) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiter(delimiter, &list)) {
    *r_error = 1;
    return false;
  }
  uint32_t length = QdStringGetLength(source);
  uint32_t c = 0;
  for (;;) {
    QdRange found = {};
    bool more = QdStringFind(source, QdRangeMake(c, length - c), delimiter, options, &found);
    // For "a,b," and a comma the pieces are (0,1), (2,1) and, with c at 4 and nothing more found,
    // (4,0): a trailing delimiter yields a last empty piece, which is tested too.
    QdRange piece = more ? QdRangeMake(c, found.offset - c) : QdRangeMake(c, length - c);
    // Keeps matching pieces when `without` is false and the others when it is true.
    if (matcher.match(piece) != without && !QdListAppendSubstring(list, source, piece)) {
      *r_error = 1;
      *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return false;
    }
    if (!more) break;
    // Steps by the length found rather than the delimiter's own, as the search compares under the
    // options and the two may differ.
    c = found.offset + found.length;
  }
  if (QdListIsEmpty(list)) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  if (QdListCopyAsString(list, r_text)) return true;
  *r_error = 1;
  *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  return false;
}

bool QdExecStringsExecFilterWildcard(QdStringRef source, QdStringRef pattern, bool without,
                                     QdStringRef delimiter, QdStringOptions options,
                                     QdStringRef *r_text, uint32_t *r_error) {
  QdWildcardMatcher matcher(pattern, source, options);
  return QdExecStringsFilterText(source, without, delimiter, options, matcher, r_text, r_error);
}

bool QdExecStringsExecFilterRegex(QdStringRef source, QdStringRef pattern, bool without,
                                  QdStringRef delimiter, QdStringOptions options,
                                  QdStringRef *r_text, uint32_t *r_error) {
  QdRegexMatcher matcher(pattern, source, options);
  QdAutoRef<QdStringRef> error;
  // A pattern that does not compile ends the filter before any piece is tested. The caller gets
  // only the code; the message text is released here.
  if (!matcher.compile(&error)) {
    *r_error = 301;
    return false;
  }
  return QdExecStringsFilterText(source, without, delimiter, options, matcher, r_text, r_error);
}

bool QdExecStringsExecFilterExpression(QdStringRef source, const QdMatchExpression &expression,
                                       bool without, QdStringRef delimiter, QdStringOptions options,
                                       QdStringRef *r_text, uint32_t *r_error) {
  QdExpressionMatcher matcher(expression, source, options);
  return QdExecStringsFilterText(source, without, delimiter, options, matcher, r_text, r_error);
}
