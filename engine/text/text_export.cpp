// The export walk over paragraphs and the paragraph-list builders (see text_export.h).
#include "engine/text/text_export.h"

#include <string.h>

#include <vector>

#include "engine/text/block.h"
#include "engine/text/line.h"

namespace {

bool SameString(QdStringRef a, QdStringRef b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return QdStringIsEqualTo(a, b, kQdStringOptionCompareExact);
}

bool SameStyle(const QdCharacterStyle &a, const QdCharacterStyle &b) {
  if (a.mask != b.mask || a.mask2 != b.mask2) return false;
  if ((a.mask & 1) && a.foreColor != b.foreColor) return false;
  if ((a.mask & 2) && a.backColor != b.backColor) return false;
  if ((a.mask & 4) && !SameString(a.linkText, b.linkText)) return false;
  if ((a.mask & 8) && !SameString(a.imageSource, b.imageSource)) return false;
  if ((a.mask & 0x10) && !SameString(a.metadata, b.metadata)) return false;
  if ((a.mask & 0x20) && a.fontName != b.fontName &&
      (a.fontName == nullptr || b.fontName == nullptr ||
       !QdNameIsEqualToCaseless(a.fontName, b.fontName)))
    return false;
  if ((a.mask & 0x40) && a.textStyle != b.textStyle) return false;
  if ((a.mask & 0x80) && a.textSize != b.textSize) return false;
  if ((a.mask2 & 1) && a.textShift != b.textShift) return false;
  return true;
}

// The export's numbering of list paragraphs: per depth the style last numbered and its count.
struct ListNumbering {
  uint8_t styles[17] = {};
  int32_t counters[17] = {};
  bool inList = false;

  int32_t feed(const QdParagraph &paragraph) {
    if (!paragraph.isListed()) {
      if (inList) *this = ListNumbering();
      return 0;
    }
    const uint8_t style = paragraph.getListStyle();
    const uint8_t depth = paragraph.getListDepthIndex();
    if (inList) {
      for (int slot = depth + 1; slot < 17; slot++) styles[slot] = 0, counters[slot] = 0;
      inList = false;
    }
    if (style <= kQdListStyleSquare || style == kQdListStyleSkip) return 0;
    if (styles[depth] != style) counters[depth] = 0;
    styles[depth] = style;
    if (paragraph.hasAttribute(kQdParagraphHasListIndex))
      counters[depth] = paragraph.getListIndex();
    else
      counters[depth]++;
    inList = true;
    return counters[depth];
  }
};

// Whether a laid-out line of the paragraph ends at index (not the paragraph's end).
bool LineEndsAt(const std::vector<int32_t> &lineEnds, int32_t index) {
  for (int32_t end : lineEnds)
    if (end == index) return true;
  return false;
}

}  // namespace

int32_t QdTextGetParagraphsLength(QdParagraph *first) {
  if (first == nullptr) return 0;
  int64_t length = -1;
  QdParagraph *paragraph = first;
  do {
    length += paragraph->getTextLength() + 1;
    paragraph = paragraph->next();
  } while (paragraph != first);
  return length > INT32_MAX ? INT32_MAX : int32_t(length);
}

bool QdTextExportParagraphs(uint32_t flags, QdParagraph *first, int32_t start, int32_t end,
                            QdFieldExportCallback callback, void *context) {
  if (first == nullptr) return true;
  const bool effective = (flags & kQdExportEffective) != 0;
  QdParagraphOwner *owner = first->getField();

  // Locate the paragraph holding start; end stays relative to that paragraph's start.
  QdParagraph *paragraph = first;
  if (start < 0) start = 0;
  while (start > paragraph->getTextLength() && paragraph->next() != first) {
    const int32_t step = paragraph->getTextLength() + 1;
    start -= step;
    end -= step;
    paragraph = paragraph->next();
  }
  if (start > paragraph->getTextLength()) start = paragraph->getTextLength();
  if (end < start) end = start;
  if (start == end && !paragraph->hasAttributes()) return true;

  // The field's values every effective style starts from.
  QdParagraphStyle defaultParagraph;
  std::vector<uint16_t> defaultStops;
  std::vector<uint32_t> defaultAlignments;
  if (effective && (flags & kQdExportParagraphStyles) != 0) {
    defaultParagraph.mask0 = 1 | 4 | 0x80;
    defaultParagraph.mask1 = 1 | 0x10 | 0x20 | 0x40 | 0x80;
    defaultParagraph.packed = owner->getTextAlign() & 3;
    defaultParagraph.firstIndent = owner->getFirstIndent();
    defaultParagraph.flags = (owner->getVGrid() ? kQdParagraphFlagVGrid : 0) |
                             (owner->getHGrid() ? kQdParagraphFlagHGrid : 0) |
                             (owner->getDontWrap() ? kQdParagraphFlagDontWrap : 0);
    defaultStops = owner->getTabStops();
    defaultAlignments = owner->getTabAlignments();
    defaultParagraph.borderColor = owner->getBorderColor();
  }
  QdCharacterStyle defaultCharacter;
  if (effective && (flags & kQdExportCharacterStyles) != 0) {
    defaultCharacter.mask = 1 | 0x20 | 0x40 | 0x80;
    defaultCharacter.foreColor = owner->getTextColor();
    owner->getEffectiveFontAttributes(&defaultCharacter.fontName, &defaultCharacter.textSize,
                                      &defaultCharacter.textStyle);
    if (defaultCharacter.fontName == nullptr) defaultCharacter.mask &= ~0x20;
  }

  ListNumbering numbering;
  if ((flags & kQdExportListNumbers) != 0 && start == 0)
    for (QdParagraph *before = first; before != paragraph; before = before->next())
      numbering.feed(*before);

  for (bool firstReported = true;; firstReported = false) {
    const int32_t length = paragraph->getTextLength();
    QdFieldExportRecord record;
    record.paragraph = paragraph;
    record.text = paragraph->getText();
    record.first = firstReported;
    record.last = end <= length || paragraph->next() == first;
    if ((flags & kQdExportListNumbers) != 0) record.listNumber = numbering.feed(*paragraph);
    // At paragraph events the character style is the field's default style.
    record.characterStyle = defaultCharacter;
    if ((flags & kQdExportParagraphStyles) != 0) {
      record.paragraphStyle = defaultParagraph;
      record.paragraphStyle.tabStops = defaultStops.data();
      record.paragraphStyle.tabStopCount = uint16_t(defaultStops.size());
      record.paragraphStyle.tabAlignments = defaultAlignments.data();
      record.paragraphStyle.tabAlignmentCount = uint16_t(defaultAlignments.size());
      paragraph->exportStyle(&record.paragraphStyle);
      record.hasParagraphStyle = paragraph->hasAttributes();
    }
    if ((flags & kQdExportParagraphs) != 0 &&
        !callback(context, kQdExportParagraphStart, record))
      return false;

    const int32_t stop = end < length ? end : length;
    if ((flags & kQdExportRuns) != 0 && length > 0 && paragraph->getBlocks() != nullptr) {
      std::vector<int32_t> lineEnds;
      if ((flags & kQdExportLineBreaks) != 0) {
        const std::vector<QdLine *> lines = paragraph->listLines();
        for (size_t index = 0; index + 1 < lines.size(); index++) {
          int32_t lineStart = 0, lineLength = 0;
          lines[index]->getTextRange(&lineStart, &lineLength);
          lineEnds.push_back(lineStart + lineLength);
        }
      }
      const bool native = QdStringIsNative(record.text);
      std::vector<QdBlock *> blocks = paragraph->listBlocks();
      size_t at = 0;
      for (int32_t position = start; position < stop;) {
        while (at < blocks.size() && (blocks[at]->isEmpty() || blocks[at]->getEnd() <= position))
          at++;
        if (at >= blocks.size()) break;
        QdBlock *block = blocks[at];
        const int32_t runStart = block->getIndex() > position ? block->getIndex() : position;
        QdCharacterStyle style;
        if ((flags & kQdExportCharacterStyles) != 0) {
          style = defaultCharacter;
          block->exportAttributes(&style);
          record.hasCharacterStyle = block->getAttributes() != nullptr &&
                                     (block->getFlags() & kQdBlockAttributeMask) != 0;
        }
        // The run takes the following blocks of its style up to the next line end.
        int32_t runEnd = block->getEnd();
        for (size_t next = at + 1; runEnd < stop && !LineEndsAt(lineEnds, runEnd); next++) {
          while (next < blocks.size() && blocks[next]->isEmpty()) next++;
          if (next >= blocks.size()) break;
          if ((flags & kQdExportCharacterStyles) != 0) {
            QdCharacterStyle other = defaultCharacter;
            blocks[next]->exportAttributes(&other);
            if (!SameStyle(style, other)) break;
          }
          runEnd = blocks[next]->getEnd();
        }
        for (int32_t lineEnd : lineEnds)
          if (lineEnd > runStart && lineEnd < runEnd) {
            runEnd = lineEnd;
            break;
          }
        if (runEnd > stop) runEnd = stop;
        const bool lineEnded = LineEndsAt(lineEnds, runEnd);
        const bool tabCut = lineEnded && runEnd > runStart &&
                            QdStringGetCharAtIndex(record.text, uint32_t(runEnd - 1)) == 0x0B;
        record.characterStyle = style;
        record.start = runStart;
        record.length = runEnd - runStart - (tabCut ? 1 : 0);
        if (!callback(context, native ? kQdExportNativeRun : kQdExportUnicodeRun, record))
          return false;
        if (lineEnded && (runEnd < length || tabCut) &&
            !callback(context, kQdExportLineBreak, record))
          return false;
        position = runEnd;
      }
    }
    record.start = record.length = 0;
    if ((flags & kQdExportParagraphs) != 0 && !callback(context, kQdExportParagraphEnd, record))
      return false;
    if (record.last) return true;
    end -= length + 1;
    start = 0;
    paragraph = paragraph->next();
  }
}

QdParagraph *QdFieldAppendParagraph(QdParagraphOwner *owner, QdParagraph **io_list,
                                    const QdParagraphStyle *style) {
  auto *paragraph = new QdParagraph();
  paragraph->setField(owner);
  paragraph->resetBlocks();
  if (style != nullptr) {
    paragraph->importStyle(*style);
    paragraph->dropEmptyAttributes();
  }
  if (*io_list != nullptr) (*io_list)->prev()->mergeBlocks();
  QdListNode *head = *io_list;
  paragraph->appendTo(&head);
  *io_list = static_cast<QdParagraph *>(head);
  return paragraph;
}

void QdFieldAppendRun(QdParagraph *paragraph, const QdCharacterStyle &style, const void *chars,
                      uint32_t count, bool unicode) {
  if (count == 0 || paragraph == nullptr) return;
  QdAutoRef<QdStringRef> text;
  const bool made =
      unicode ? QdStringCreateWithChars(static_cast<const char16_t *>(chars), count, &text)
              : QdStringCreateWithNativeChars(static_cast<const char *>(chars), count, &text);
  if (!made) return;
  QdBlock *block = paragraph->appendRun(text);
  block->importAttributes(style);
}

void QdTextDeleteParagraphs(QdParagraph **io_list) {
  QdListNode *head = *io_list;
  while (head != nullptr) delete static_cast<QdParagraph *>(head->removeFrom(&head));
  *io_list = nullptr;
}
