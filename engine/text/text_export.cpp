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

QdFieldExportDefaults QdFieldExportDefaultsOf(const QdParagraphOwner &owner) {
  QdFieldExportDefaults d;
  d.textAlign = owner.getTextAlign();
  d.vGrid = owner.getVGrid();
  d.hGrid = owner.getHGrid();
  d.dontWrap = owner.getDontWrap();
  d.firstIndent = owner.getFirstIndent();
  d.tabStops = owner.getTabStops();
  d.tabAlignments = owner.getTabAlignments();
  owner.getEffectiveFontAttributes(&d.fontName, &d.textSize, &d.textStyle);
  return d;
}

bool QdTextExportParagraphs(const QdFieldExportDefaults *defaults, uint32_t flags,
                            QdParagraph *first, int32_t start, int32_t end,
                            QdFieldExportCallback callback, void *context) {
  if (first == nullptr) return true;
  const bool effective = (flags & kQdExportEffective) != 0 && defaults != nullptr;

  // Locate the paragraph holding start; end stays relative to that paragraph's start.
  QdParagraph *paragraph = first;
  if (start < 0) start = 0;
  while (start > paragraph->getTextLength() && paragraph->next() != first) {
    const int32_t step = paragraph->getTextLength() + 1;
    start -= step;
    if (end != INT32_MAX) end -= step;
    paragraph = paragraph->next();
  }
  if (start > paragraph->getTextLength()) start = paragraph->getTextLength();
  if (end < start) end = start;
  if (start == end && !paragraph->hasAttributes()) return true;

  // The field's values every effective style starts from.
  QdParagraphStyle defaultParagraph;
  if (effective && (flags & kQdExportParagraphStyles) != 0) {
    const QdFieldExportDefaults &d = *defaults;
    defaultParagraph.mask0 = 1 | 4;
    defaultParagraph.mask1 = 0x10 | 0x20 | 0x40 | 0x80;
    defaultParagraph.packed = d.textAlign & 3;
    defaultParagraph.firstIndent = d.firstIndent;
    defaultParagraph.flags = (d.vGrid ? kQdParagraphFlagVGrid : 0) |
                             (d.hGrid ? kQdParagraphFlagHGrid : 0) |
                             (d.dontWrap ? kQdParagraphFlagDontWrap : 0);
    defaultParagraph.borderColor = d.borderColor;
    if (!d.tabStops.empty()) {
      defaultParagraph.mask0 |= 0x80;
      defaultParagraph.tabStopCount = uint16_t(d.tabStops.size());
      defaultParagraph.tabStops = d.tabStops.data();
    }
    if (!d.tabAlignments.empty()) {
      defaultParagraph.mask1 |= 1;
      defaultParagraph.tabAlignmentCount = uint16_t(d.tabAlignments.size());
      defaultParagraph.tabAlignments = d.tabAlignments.data();
    }
  }
  QdCharacterStyle defaultCharacter;
  if (effective && (flags & kQdExportCharacterStyles) != 0) {
    const QdFieldExportDefaults &d = *defaults;
    defaultCharacter.mask = 0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80;
    defaultCharacter.foreColor = d.textColor;
    defaultCharacter.linkText = kQdEmptyString;
    defaultCharacter.imageSource = kQdEmptyString;
    defaultCharacter.metadata = kQdEmptyString;
    defaultCharacter.fontName = d.fontName;
    defaultCharacter.textStyle = d.textStyle;
    defaultCharacter.textSize = d.textSize;
  }

  ListNumbering numbering;
  if ((flags & kQdExportListNumbers) != 0 && start == 0)
    for (QdParagraph *before = first; before != paragraph; before = before->next())
      numbering.feed(*before);

  for (bool firstReported = true;; firstReported = false) {
    const int32_t length = paragraph->getTextLength();
    QdFieldExportRecord record;
    record.text = paragraph->getText();
    record.first = firstReported;
    record.last = end <= length || paragraph->next() == first;
    if ((flags & kQdExportListNumbers) != 0) record.listNumber = numbering.feed(*paragraph);
    if ((flags & kQdExportParagraphStyles) != 0) {
      record.paragraphStyle = defaultParagraph;
      paragraph->exportStyle(&record.paragraphStyle);
      record.hasParagraphStyle = paragraph->hasAttributes();
    }
    if ((flags & kQdExportParagraphs) != 0 &&
        !callback(context, kQdExportEventParagraphStart, record))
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
        if (!callback(context, native ? kQdExportEventNativeRun : kQdExportEventUnicodeRun, record))
          return false;
        if (lineEnded && (runEnd < length || tabCut) &&
            !callback(context, kQdExportEventLineBreak, record))
          return false;
        position = runEnd;
      }
    }
    record.start = record.length = 0;
    if ((flags & kQdExportParagraphs) != 0 && !callback(context, kQdExportEventParagraphEnd, record))
      return false;
    if (record.last) return true;
    if (end != INT32_MAX) end -= length + 1;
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
  QdListNode *head = *io_list;
  paragraph->appendTo(&head);
  *io_list = static_cast<QdParagraph *>(head);
  return paragraph;
}

void QdFieldAppendRun(QdParagraphOwner *owner, QdParagraph *paragraph,
                      const QdCharacterStyle *style, const void *bytes, uint32_t length,
                      bool unicode) {
  if (length == 0 || paragraph == nullptr) return;
  QdAutoRef<QdStringRef> text;
  const bool made =
      unicode ? QdStringCreateWithChars(static_cast<const char16_t *>(bytes), length, &text)
              : QdStringCreateWithNativeChars(static_cast<const char *>(bytes), length, &text);
  if (!made) return;
  if (owner != nullptr && paragraph->getField() != owner) paragraph->setField(owner);
  QdBlock *block = paragraph->appendRun(text);
  if (style != nullptr) block->importAttributes(*style);
}
