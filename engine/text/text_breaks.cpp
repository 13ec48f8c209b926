// Character classes and the line-break test, over the foundation's Unicode properties and its
// tables of unspaced scripts and line-edge classes; word boundaries through one word break
// iterator that every paragraph shares, walking each text in place.
#include "engine/text/text_breaks.h"

#include <unicode/uchar.h>

namespace {

// Line-edge class bits: no break before the character, none after it.
constexpr uint32_t kNoBreakBefore = 0x1, kNoBreakAfter = 0x2;

// The shared word iterator, made on first use; null when it cannot be made.
QdBreakIteratorRef WordIteratorOver(QdStringRef text) {
  static QdBreakIteratorRef iterator = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!QdBreakIteratorCreate(kQdDefaultLocale, kQdBreakIteratorKindWord, &iterator))
      iterator = nullptr;
  }
  if (iterator == nullptr || !QdBreakIteratorSetTextRange(iterator, text, kQdRangeAll))
    return nullptr;
  return iterator;
}

}  // namespace

bool QdTextIsWhitespace(uint32_t codepoint) {
  return QdUnicodeIsWhitespace(int32_t(codepoint));
}

bool QdTextIsPunctuation(uint32_t codepoint) {
  return QdUnicodeIsPunctuation(int32_t(codepoint));
}

bool QdTextIsLineSeparator(uint32_t codepoint) {
  return codepoint == 0x0B || codepoint == 0x2028;
}

bool QdTextIsParagraphSeparator(uint32_t codepoint) {
  return codepoint == 0x0A || codepoint == 0x2029;
}

bool QdTextFindParagraphBreak(QdStringRef text, uint32_t start, uint32_t *r_after) {
  const uint32_t length = QdStringGetLength(text);
  for (uint32_t i = start; i < length; i++) {
    if (QdTextIsParagraphSeparator(QdStringGetCharAtIndex(text, i))) {
      *r_after = i + 1;
      return true;
    }
  }
  return false;
}

bool QdTextIsBreakAllowed(uint32_t before, uint32_t after) {
  const bool a = QdTextIsWhitespace(before);
  const bool b = QdTextIsWhitespace(after) && after != 0xA0;
  if (a && b) return false;
  if (!a && b) return true;
  auto unspaced = [](uint32_t c) { return c >= 0x0E01 && QdUnicodeIsUnspacedScript(int32_t(c)); };
  if (!unspaced(before) && !unspaced(after)) return false;
  return (QdUnicodeGetLineBreakClass(int32_t(before)) & kNoBreakAfter) == 0 &&
         (QdUnicodeGetLineBreakClass(int32_t(after)) & kNoBreakBefore) == 0;
}

bool QdTextIsSentenceTerminator(uint32_t codepoint) {
  return QdUnicodeGetBinaryProperty(int32_t(codepoint), UCHAR_S_TERM);
}

int32_t QdTextNextWordBoundary(QdStringRef text, int32_t index) {
  const int32_t length = int32_t(QdStringGetLength(text));
  if (index >= length) return length;
  if (index < 0) index = 0;
  QdBreakIteratorRef iterator = WordIteratorOver(text);
  const int32_t next = iterator != nullptr ? QdBreakIteratorFollowing(iterator, index) : -1;
  return next < 0 || next > length ? length : next;
}

int32_t QdTextPreviousWordBoundary(QdStringRef text, int32_t index) {
  if (index <= 0) return 0;
  const int32_t length = int32_t(QdStringGetLength(text));
  if (index > length) index = length;
  QdBreakIteratorRef iterator = WordIteratorOver(text);
  const int32_t previous = iterator != nullptr ? QdBreakIteratorPreceding(iterator, index) : -1;
  return previous < 0 ? 0 : previous;
}
