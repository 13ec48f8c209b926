// What lies under the last click in a field or under the pointer: the character, the word or
// link, or the line there, as text or as a chunk description.
#include "engine/app/app.h"
#include "engine/text/field.h"

namespace {

QdStringRef Empty() {
  return static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

}  // namespace

bool QdField::locateAtPoint(int32_t x, int32_t y, bool wholeLine, bool words, bool belowCheck,
                            bool includeBreak, int32_t *r_start, int32_t *r_end) {
  if (!isOpen() || paragraphs == nullptr) return false;
  QdParagraph *hit = nullptr;
  int32_t top = 0, index = 0;
  if (!hitTest(x, y, &hit, &top, &index) || hit == nullptr) return false;
  const int32_t localY = y - getTextOriginY();
  if (belowCheck && localY >= top + hit->getHeight(fixedLineSpacing)) return false;
  const int32_t offset = getParagraphOffset(hit);
  if (wholeLine) {
    *r_start = offset;
    *r_end = offset + hit->getTextLength();
    // The break belongs to the line, except after the last line and in lists.
    if (includeBreak && hit->next() != paragraphs && !getFlag(kQdFieldFlagListBehavior))
      *r_end += 1;
    return true;
  }
  int32_t start = 0, end = 0;
  hit->getRangeAtPoint(x - getTextOriginX(), localY - top, fixedLineSpacing, &start, &end, words,
                       true);
  if (end <= start) return false;
  *r_start = offset + start;
  *r_end = offset + end;
  return true;
}

bool QdField::locateCharAtPointer(bool line, bool word, bool click, int32_t *r_start,
                                  int32_t *r_end) {
  const int32_t x = click ? gClickX : gMouseX, y = click ? gClickY : gMouseY;
  return locateAtPoint(x, y, line, word, true, true, r_start, r_end);
}

QdStringRef QdField::describePointer(PointerForm form, bool click) {
  int32_t start = 0, end = 0;
  const bool line = form == kPointerLineChunk;
  const bool word = form == kPointerWordText || form == kPointerWordChunk;
  if (!locateCharAtPointer(line, word, click, &start, &end)) return Empty();
  switch (form) {
    case kPointerCharText:
    case kPointerWordText: {
      QdStringRef text = nullptr;
      return copyText(start, end, &text) ? text : Empty();
    }
    case kPointerCharChunk:
    case kPointerWordChunk:
      return formatCharChunk(start, end, false);
    case kPointerLineChunk:
      return formatLineChunk(start, end);
  }
  return Empty();
}
