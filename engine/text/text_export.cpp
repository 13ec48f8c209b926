// The export walk over a range of paragraphs with its list numbering, the plain, labelled and
// formatted text writers over it, the builders the importers make paragraphs with, page breaks
// and the tab lists.
#include <algorithm>
#include <string>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/text/line.h"
#include "engine/text/text_export.h"
#include "engine/text/text_strings.h"

namespace {

// Tab lists that are not lists of non-negative integers.
constexpr uint16_t kErrorBadTabList = 204;

// Leaves out the separator between paragraphs, which is why the walks below step by this length
// plus one.
int32_t Length(const QdParagraph *paragraph) {
  return paragraph->getTextLength();
}

// The numbers the walk gives numbered list paragraphs: per depth the style last numbered and
// its counter.
struct ListNumbering {
  // Deeper paragraphs share the last slot, see the clamp in feed.
  static constexpr int kDepths = 17;
  uint8_t style[kDepths] = {};
  int32_t counter[kDepths] = {};
  // True while the paragraph fed last was a numbered one.
  bool inList = false;

  void clearAll() {
    std::fill(std::begin(style), std::end(style), 0);
    std::fill(std::begin(counter), std::end(counter), 0);
    inList = false;
  }

  // Must be given the paragraphs in order, each once, because every number depends on those before
  // it. Returns 0 for a paragraph that has no number.
  int32_t feed(const QdParagraph *paragraph) {
    if (!paragraph->isListed()) {
      if (inList) clearAll();
      return 0;
    }
    const int depth = std::min<int>(paragraph->getListDepthIndex(), kDepths - 1);
    if (inList) {
      // Going back to a shallower depth ends the deeper lists. For depths 0, 1, 1, 0, 1 in one
      // style the numbers are 1, 1, 2, 2, 1: the fourth paragraph clears depth 1, so the fifth
      // starts over.
      for (int d = depth + 1; d < kDepths; ++d) style[d] = 0, counter[d] = 0;
      inList = false;
    }
    const uint8_t listStyle = paragraph->getListStyle();
    // Bullets and the styles past upper roman take no number and leave the counter of their depth
    // alone, so decimal, bullet, decimal at one depth gives 1, 0, 2.
    if (listStyle < kQdListStyleDecimal || listStyle > kQdListStyleUpperRoman) return 0;
    // A change of numbering style at the same depth starts a new count.
    if (style[depth] != listStyle) counter[depth] = 0;
    style[depth] = listStyle;
    // An explicit index replaces the counter and the following paragraphs go on from it: 5, then
    // 6.
    if (paragraph->hasAttribute(kQdParagraphHasListIndex))
      counter[depth] = paragraph->getListIndex();
    else
      counter[depth]++;
    inList = true;
    return counter[depth];
  }
};

// Fills the record that each paragraph's own attributes are later laid over, and sets the mask
// bits of the values it supplies. Values without a field default, such as list style and
// background, keep their bits clear.
void DefaultParagraphStyle(const QdFieldExportDefaults &d, QdParagraphStyle *r_style) {
  QdParagraphStyle &s = *r_style;
  s.mask0 |= 0x1 | 0x4;
  // Replaces only the two alignment bits; list style and depth share the same word.
  s.packed = (s.packed & ~3u) | (d.textAlign & 3u);
  s.firstIndent = d.firstIndent;
  s.mask1 |= 0x10 | 0x20 | 0x40 | 0x80;
  s.flags = uint8_t((d.vGrid ? kQdParagraphFlagVGrid : 0) | (d.hGrid ? kQdParagraphFlagHGrid : 0) |
                    (d.dontWrap ? kQdParagraphFlagDontWrap : 0));
  s.borderColor = d.borderColor;
  if (!d.tabStops.empty()) {
    s.mask0 |= 0x80;
    s.tabStopCount = uint16_t(d.tabStops.size());
    // Points into the defaults' own vector, so the defaults must stay alive and unchanged for as
    // long as the record is used. The alignments below do the same.
    s.tabStops = d.tabStops.data();
  }
  if (!d.tabAlignments.empty()) {
    s.mask1 |= 0x1;
    s.tabAlignmentCount = uint16_t(d.tabAlignments.size());
    s.tabAlignments = d.tabAlignments.data();
  }
}

void DefaultCharacterStyle(const QdFieldExportDefaults &d, QdCharacterStyle *r_style) {
  QdCharacterStyle &s = *r_style;
  // Every bit except background colour (0x2); text shift, in mask2, is left out too. Neither has a
  // field default, so both show up only where a block sets them.
  s.mask = 0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80;
  s.foreColor = d.textColor;
  s.linkText = kQdEmptyString;
  s.imageSource = kQdEmptyString;
  s.metadata = kQdEmptyString;
  s.fontName = d.fontName;
  s.textStyle = d.textStyle;
  s.textSize = d.textSize;
}

// Null equals only null: a null text and an empty one count as different.
bool SameText(QdStringRef a, QdStringRef b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return QdStringIsEqualTo(a, b, kQdStringOptionCompareExact);
}

// Compares the fields whose mask bits are clear as well. That works because both sides start from
// the same default record, so an unset field holds the same value in each. Font names are compared
// without regard to case.
bool SameStyle(const QdCharacterStyle &a, const QdCharacterStyle &b) {
  return a.mask == b.mask && a.mask2 == b.mask2 && a.foreColor == b.foreColor &&
         a.backColor == b.backColor && SameText(a.linkText, b.linkText) &&
         SameText(a.imageSource, b.imageSource) && SameText(a.metadata, b.metadata) &&
         (a.fontName == b.fontName ||
          (a.fontName != nullptr && b.fontName != nullptr &&
           QdNameIsEqualToCaseless(a.fontName, b.fontName))) &&
         a.textStyle == b.textStyle && a.textSize == b.textSize && a.textShift == b.textShift;
}

// The indices at which the paragraph's laid-out lines end, ascending.
std::vector<int32_t> LineEnds(const QdParagraph *paragraph) {
  // A paragraph without laid-out lines gives an empty list. NextLineEnd then answers INT32_MAX and
  // the paragraph gets no line breaks.
  std::vector<int32_t> ends;
  for (QdLine *line : paragraph->listLines()) {
    int32_t start = 0, length = 0;
    line->getTextRange(&start, &length);
    ends.push_back(start + length);
  }
  return ends;
}

// The first line end after the index, or INT32_MAX.
int32_t NextLineEnd(const std::vector<int32_t> &ends, int32_t after) {
  // Looks strictly past the index: with ends 5 and 9, index 5 gives 9, because the character at 5
  // already belongs to the next line.
  auto it = std::upper_bound(ends.begin(), ends.end(), after);
  return it != ends.end() ? *it : INT32_MAX;
}

}  // namespace

// Takes everything an owner can answer. The text and border colours are not among it and keep the
// initial values of the struct.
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

// Sends, for each paragraph in the range, a start event, its runs with their line breaks, and an
// end event, as far as the flags ask for them. Positions count one unit for the separator between
// paragraphs, and an end of INT32_MAX means no end. Returns false only when the callback does.
bool QdTextExportParagraphs(const QdFieldExportDefaults *defaults, uint32_t flags,
                            QdParagraph *first, int32_t start, int32_t end,
                            QdFieldExportCallback callback, void *context) {
  if (first == nullptr) return true;
  const bool effective = (flags & kQdExportEffective) != 0 && defaults != nullptr;
  // Locate the paragraph holding the start; the end stays relative to that paragraph.
  QdParagraph *paragraph = first;
  start = std::max(start, 0);
  // With paragraphs of 5 and 7 characters, the range 8 to 10 becomes 2 to 4 in the second one. A
  // start of 5 stays at the end of the first. INT32_MAX is not lowered, or it would turn into an
  // ordinary position.
  while (start > Length(paragraph) && paragraph->next() != first) {
    const int32_t step = Length(paragraph) + 1;
    start -= step;
    end = end == INT32_MAX ? end : end - step;
    paragraph = paragraph->next();
  }
  start = std::min(start, Length(paragraph));
  // An empty range sends no events, unless the paragraph has attributes: then its start and end
  // events still go out, so its style is kept.
  if (start >= end && !paragraph->hasAttributes()) return true;

  ListNumbering numbering;
  // Feeds the paragraphs before the range so that its first number follows on from them. When the
  // range starts inside a paragraph this is skipped and the count begins there.
  if ((flags & kQdExportListNumbers) != 0 && start == 0)
    for (QdParagraph *p = first; p != paragraph; p = p->next()) numbering.feed(p);

  // Stays blank unless the export is effective, so in other exports only the bits that a paragraph
  // sets itself reach the callback.
  QdParagraphStyle defaultParagraph;
  if (effective && (flags & kQdExportParagraphStyles) != 0)
    DefaultParagraphStyle(*defaults, &defaultParagraph);
  QdCharacterStyle defaultCharacter;
  if (effective && (flags & kQdExportCharacterStyles) != 0)
    DefaultCharacterStyle(*defaults, &defaultCharacter);

  const QdParagraph *located = paragraph;
  for (;;) {
    const int32_t length = Length(paragraph);
    QdFieldExportRecord record;
    record.text = paragraph->getText();
    record.first = paragraph == located;
    // A range that ends exactly at this paragraph's length stops here. An end one further takes in
    // the separator and so the next paragraph too, even if none of its characters: for length 5
    // and end 6, the next round has end 0.
    record.last = end <= length || paragraph->next() == first;
    if ((flags & kQdExportListNumbers) != 0) record.listNumber = numbering.feed(paragraph);
    if ((flags & kQdExportParagraphStyles) != 0) {
      record.paragraphStyle = defaultParagraph;
      paragraph->exportStyle(&record.paragraphStyle);
      // Tells whether the paragraph has attributes of its own, also when the defaults have filled
      // the record.
      record.hasParagraphStyle = paragraph->hasAttributes();
    }
    if ((flags & kQdExportParagraphs) != 0 &&
        !callback(context, kQdExportEventParagraphStart, record))
      return false;

    const int32_t limit = std::min(end, length);
    if ((flags & kQdExportRuns) != 0 && length > 0 && start < limit) {
      const bool lineBreaks = (flags & kQdExportLineBreaks) != 0;
      const std::vector<int32_t> lineEnds = lineBreaks ? LineEnds(paragraph) : std::vector<int32_t>();
      const std::vector<QdBlock *> blocks = paragraph->listBlocks();
      // Chosen once by the whole paragraph's text, so all runs of a paragraph come with the same
      // event.
      const uint32_t runEvent =
          QdStringIsNative(record.text) ? kQdExportEventNativeRun : kQdExportEventUnicodeRun;
      // Starts from the defaults each time, so that nothing of the block before stays in the
      // reused record.
      auto styleOf = [&](const QdBlock *block, QdCharacterStyle *r_style) {
        *r_style = defaultCharacter;
        block->exportAttributes(r_style);
      };
      size_t at = 0;
      while (at < blocks.size() && (blocks[at]->isEmpty() || blocks[at]->getEnd() <= start)) at++;
      int32_t runStart = start;
      while (at < blocks.size() && runStart < limit) {
        QdBlock *block = blocks[at];
        // The range may start in the middle of a block, so the later of the two positions counts.
        runStart = std::max(block->getIndex(), runStart);
        record.hasCharacterStyle = false;
        if ((flags & kQdExportCharacterStyles) != 0) {
          styleOf(block, &record.characterStyle);
          record.hasCharacterStyle = block->getAttributes() != nullptr;
        }
        // Runs never cross a laid-out line's end.
        const int32_t lineEnd = lineBreaks ? NextLineEnd(lineEnds, runStart) : INT32_MAX;
        int32_t runEnd = std::min(block->getEnd(), lineEnd);
        size_t last = at;
        // Joins following blocks into the run while it reaches the end of its last block and
        // neither the line nor the range ends there. Blocks 0 to 3 and 3 to 6 with the same
        // attributes become one run of 6. Without character styles asked for, all blocks join.
        while (runEnd < limit && runEnd < lineEnd && runEnd == blocks[last]->getEnd()) {
          // Empty blocks hold no text, so they neither make a run nor keep two alike blocks apart.
          size_t next = last + 1;
          while (next < blocks.size() && blocks[next]->isEmpty()) next++;
          if (next == blocks.size()) break;
          if ((flags & kQdExportCharacterStyles) != 0) {
            bool same;
            // An effective export compares the resolved styles, so a block that sets the field's
            // own text size joins one that sets none. Otherwise the blocks' own attributes are
            // compared and the two stay separate.
            if (effective) {
              QdCharacterStyle other;
              styleOf(blocks[next], &other);
              same = SameStyle(record.characterStyle, other);
            } else {
              same = blocks[last]->sameAttributes(*blocks[next], false);
            }
            if (!same) break;
          }
          last = next;
          runEnd = std::min(blocks[last]->getEnd(), lineEnd);
        }
        // Joined blocks can reach past the end of the range, so the run is cut back here, after
        // joining.
        const int32_t cut = std::min(runEnd, limit);
        record.start = runStart;
        record.length = cut - runStart;
        // True only when the run really reaches the line's end, not when the range stops it
        // earlier.
        const bool lineEnded = lineBreaks && runEnd == lineEnd && cut == runEnd;
        bool tabCut = false;
        if (lineEnded && record.length > 0 &&
            QdStringGetCharAtIndex(record.text, uint32_t(cut - 1)) == 0x0B) {
          // The line break event stands for the vertical tab, so the character is taken off the
          // run. A run that held only this character is still sent, with length 0.
          record.length--;
          tabCut = true;
        }
        if (!callback(context, runEvent, record)) return false;
        // The last line of a paragraph gives no break, as the paragraph end follows, unless a
        // vertical tab was taken off there. For 5 characters wrapped at 3 the events are run (0,
        // 3), break, run (3, 2).
        if (lineEnded && (cut < length || tabCut) &&
            !callback(context, kQdExportEventLineBreak, record))
          return false;
        runStart = cut;
        // Go on in the block holding the next index.
        at = runEnd < blocks[last]->getEnd() ? last : last + 1;
        while (at < blocks.size() && blocks[at]->isEmpty()) at++;
      }
    }
    if ((flags & kQdExportParagraphs) != 0 &&
        !callback(context, kQdExportEventParagraphEnd, record))
      return false;
    if (record.last) return true;
    // Makes the end relative to the next paragraph, taking off this one's text and its separator.
    end = end == INT32_MAX ? end : end - (length + 1);
    start = 0;
    paragraph = paragraph->next();
  }
}

namespace {

struct TextWriter {
  uint32_t flags;
  std::u16string text;
  // The list depth of the current paragraph, from 1, or 0 outside lists: the number of tabs that
  // put a continued line under the paragraph's text.
  int32_t depth = 0;
};

// Appends each event to one growing string. Labels need paragraph styles asked for besides list
// numbers, since the list style is read from the exported paragraph style.
bool WriteText(void *context, uint32_t event, const QdFieldExportRecord &record) {
  auto &writer = *static_cast<TextWriter *>(context);
  switch (event) {
    case kQdExportEventParagraphStart: {
      writer.depth = 0;
      if ((writer.flags & kQdExportListNumbers) == 0 || (record.paragraphStyle.mask0 & 2) == 0)
        break;
      const uint8_t style = uint8_t((record.paragraphStyle.packed >> 2) & 0xF);
      if (style == kQdListStyleNone) break;
      writer.depth = int32_t((record.paragraphStyle.packed >> 6) & 0xF) + 1;
      // Depth 3 gives two tabs, the label and one more tab, so the text starts behind the third
      // tab, where a continued line's three tabs put it too.
      writer.text.append(size_t(writer.depth - 1), u'\t');
      // A list style past upper roman gets no label, but the indent and the tab after it remain,
      // so its text lines up with the labelled items.
      if (style <= kQdListStyleSquare) {
        writer.text.push_back(QdListBulletChar(style, true));
      } else if (style <= kQdListStyleUpperRoman) {
        char16_t label[32];
        const uint32_t length = QdListFormatNumber(style, record.listNumber, label);
        writer.text.append(label, length);
      }
      writer.text.push_back(u'\t');
      break;
    }
    case kQdExportEventParagraphEnd:
      // Line feeds go between paragraphs only; the text does not end with one of its own.
      if (!record.last) writer.text.push_back(u'\n');
      break;
    case kQdExportEventLineBreak:
      writer.text.push_back(u'\n');
      writer.text.append(size_t(writer.depth), u'\t');
      break;
    default: {
      const size_t at = writer.text.size();
      // Grows the string first and lets the characters be copied straight into it. Both kinds of
      // run event come here, as the string hands out UTF-16 either way.
      writer.text.resize(at + size_t(record.length));
      QdStringGetChars(record.text, QdRangeMake(uint32_t(record.start), uint32_t(record.length)),
                       writer.text.data() + at);
      break;
    }
  }
  return true;
}

}  // namespace

// Gives the walk no defaults, so an effective flag has no effect here.
bool QdTextExportString(uint32_t flags, QdParagraph *first, int32_t start, int32_t end,
                        QdStringRef *r_text) {
  TextWriter writer{flags};
  QdTextExportParagraphs(nullptr, flags, first, start, end, WriteText, &writer);
  // Only characters up to 0x7F count as native. A single one above that, such as 0xE9, makes the
  // whole result a Unicode string.
  bool native = true;
  for (char16_t c : writer.text)
    if (c > 0x7F) {
      native = false;
      break;
    }
  if (native) {
    // Narrowing each unit to a byte loses nothing, as all are at most 0x7F here.
    std::string bytes(writer.text.begin(), writer.text.end());
    return QdStringCreateWithNativeChars(bytes.data(), uint32_t(bytes.size()), r_text);
  }
  return QdStringCreateWithChars(writer.text.data(), uint32_t(writer.text.size()), r_text);
}

bool QdFieldExportPlainText(QdParagraph *first, int32_t start, int32_t end, QdStringRef *r_text) {
  return QdTextExportString(kQdExportLabelledText, first, start, end, r_text);
}

// --- Import ---

namespace {

QdParagraph *NewParagraph(QdParagraphOwner *owner, QdStringRef text) {
  auto *paragraph = new QdParagraph;
  paragraph->setField(owner);
  paragraph->setText(text != nullptr ? text : kQdEmptyString);
  return paragraph;
}

// appendTo takes the head as a plain list node and may change it, so the head goes through a local
// of that type and is cast back.
void Append(QdParagraph **io_ring, QdParagraph *paragraph) {
  QdListNode *head = *io_ring;
  paragraph->appendTo(&head);
  *io_ring = static_cast<QdParagraph *>(head);
}

constexpr uint32_t kMaxParagraphEnd = 0x7FFFFFFD;

}  // namespace

// Gives at least one paragraph, an empty one for null or empty text. Plain "a\n\nb" becomes three
// paragraphs, the middle one empty; formatted it becomes two, "a" and "b", while "a\nb" stays one
// and reads "a b".
QdParagraph *QdFieldSplitText(QdParagraphOwner *owner, QdStringRef text, bool formatted) {
  if (text == nullptr) text = kQdEmptyString;
  const uint32_t length = QdStringGetLength(text);
  QdParagraph *ring = nullptr;
  uint32_t from = 0;
  for (;;) {
    uint32_t at = from;
    if (!QdStringFirstIndexOfChar(text, '\n', from, kQdStringOptionCompareExact, &at)) at = length;
    if (formatted) {
      // A paragraph ends only at two line feeds in a row.
      while (at < length && !(at + 1 < length && QdStringGetCharAtIndex(text, at + 1) == '\n')) {
        if (!QdStringFirstIndexOfChar(text, '\n', at + 1, kQdStringOptionCompareExact, &at))
          at = length;
      }
    }
    // Limits the length of one paragraph. The next one still starts after the separator, not at
    // this limit.
    const uint32_t stop = std::min(at, from + kMaxParagraphEnd);
    QdAutoRef<QdStringRef> piece;
    if (!QdStringCopySubstring(text, QdRangeMake(from, stop - from), &piece)) break;
    if (formatted && at > from) {
      // The single line feeds inside the paragraph become spaces.
      QdAutoRef<QdStringRef> spaced;
      if (!QdStringMutableCopy(piece.get(), &spaced) ||
          !QdStringFindAndReplaceChar(spaced.get(), '\n', ' ', kQdStringOptionCompareExact))
        break;
      piece = spaced;
    }
    QdParagraph *paragraph = NewParagraph(owner, piece.get());
    Append(&ring, paragraph);
    if (at >= length) break;
    // Steps over the separator, which is two line feeds in formatted text. A plain text that ends
    // in a line feed leaves from at the length and gets one more, empty paragraph.
    from = at + (formatted ? 2 : 1);
    if (from > length) break;
  }
  // Reached when the very first piece could not be made; callers get a ring all the same.
  if (ring == nullptr) ring = NewParagraph(owner, kQdEmptyString);
  return ring;
}

QdParagraph *QdFieldParagraphsFromPlainText(QdParagraphOwner *owner, QdStringRef text) {
  return QdFieldSplitText(owner, text, false);
}

// The new paragraph belongs to the ring, and the pointer returned is for filling it. A null ring
// becomes a ring of this one paragraph.
QdParagraph *QdFieldAppendParagraph(QdParagraphOwner *owner, QdParagraph **io_list,
                                    const QdParagraphStyle *style) {
  QdParagraph *paragraph = NewParagraph(owner, kQdEmptyString);
  if (style != nullptr) paragraph->importStyle(*style);
  Append(io_list, paragraph);
  return paragraph;
}

// The length counts characters, not bytes: for Unicode text these are UTF-16 units. An empty run,
// a null paragraph or a string that cannot be made adds nothing.
void QdFieldAppendRun(QdParagraphOwner *owner, QdParagraph *paragraph,
                      const QdCharacterStyle *style, const void *bytes, uint32_t length,
                      bool unicode) {
  if (length == 0 || paragraph == nullptr) return;
  QdAutoRef<QdStringRef> text;
  const bool made =
      unicode ? QdStringCreateWithChars(static_cast<const char16_t *>(bytes), length, &text)
              : QdStringCreateWithNativeChars(static_cast<const char *>(bytes), length, &text);
  if (!made) return;
  // A null owner leaves the paragraph with the one it has.
  if (paragraph->getField() != owner && owner != nullptr) paragraph->setField(owner);
  QdBlock *block = paragraph->appendRun(text.get());
  if (block != nullptr && style != nullptr) block->importAttributes(*style);
}

namespace {

// The reader's colours pack red low; the blocks' 0xFFRRGGBB.
uint32_t ImportColor(int32_t packed) {
  // Swaps the outer two colour bytes and makes the top one 0xFF: 0x00CC9966 becomes 0xFF6699CC.
  // Callers must sort out the -1 that means no colour beforehand.
  const uint32_t v = uint32_t(packed);
  return 0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

}  // namespace

// With a run, appends it to the last paragraph and ignores the paragraph record. Without one,
// begins a new paragraph, styled from the record if there is one. So a reader sends each paragraph
// before its runs.
void QdFieldImportCallback(QdImportParagraphs *paragraphs, const QdImportParagraphRecord *paragraph,
                           const QdImportRunRecord *run) {
  if (run != nullptr) {
    QdParagraph *last = paragraphs->ring != nullptr ? paragraphs->ring->prev() : nullptr;
    // A run that comes before any paragraph gets one made for it.
    if (last == nullptr) last = QdFieldAppendParagraph(paragraphs->owner, &paragraphs->ring, nullptr);
    QdCharacterStyle style;
    // Colours use -1 for unset because 0 is a real colour, black. For style, size and shift
    // further down, 0 means unset.
    if (run->textColor != -1) style.mask |= 0x1, style.foreColor = ImportColor(run->textColor);
    if (run->backColor != -1) style.mask |= 0x2, style.backColor = ImportColor(run->backColor);
    QdAutoRef<QdStringRef> link;
    if (run->linkText != nullptr && !QdNameIsEmpty(run->linkText)) {
      style.mask |= 0x4;
      style.linkText = QdNameGetString(run->linkText);
    }
    if (run->metadata != nullptr && !QdStringIsEmpty(run->metadata)) {
      style.mask |= 0x10;
      style.metadata = run->metadata;
    }
    // Declared out here because the style only borrows the name, which must last until
    // QdFieldAppendRun has used it.
    QdAutoRef<QdNameRef> font;
    if (run->fontName != nullptr &&
        QdNameCreateWithNativeChars(run->fontName, uint32_t(strlen(run->fontName)), &font)) {
      style.mask |= 0x20;
      style.fontName = font.get();
    }
    if (run->textStyle != 0) style.mask |= 0x40, style.textStyle = run->textStyle;
    if (run->textSize != 0) style.mask |= 0x80, style.textSize = uint16_t(run->textSize);
    if (run->textShift != 0) style.mask2 |= 0x1, style.textShift = int16_t(run->textShift);
    QdFieldAppendRun(paragraphs->owner, last, &style, run->chars, run->length, !run->native);
    return;
  }
  QdParagraph *last = paragraphs->ring != nullptr ? paragraphs->ring->prev() : nullptr;
  // The paragraph before is complete once a new one starts, so its empty blocks can go. The last
  // paragraph of an import does not pass through here.
  if (last != nullptr) last->removeEmptyBlocks();
  QdParagraph *added = QdFieldAppendParagraph(paragraphs->owner, &paragraphs->ring, nullptr);
  if (paragraph == nullptr) return;
  const QdImportParagraphRecord &p = *paragraph;
  // Alignments count from 1: left, center, right, justify.
  if (p.alignment > 0) added->setTextAlign(uint8_t((p.alignment - 1) & 3));
  // The depth is looked at only for a valid list style; without one it is ignored.
  if (p.listStyle > 0 && p.listStyle <= kQdListStyleSkip) {
    added->setListStyle(uint8_t(p.listStyle));
    if (p.listDepth > 0) added->setListDepth(uint32_t(p.listDepth));
  }
  // Zero means unset in the record, for this and the measures below. Widths and padding are forced
  // into 0 to 255, so 300 becomes 255.
  if (p.borderWidth != 0) added->setBorderWidth(uint32_t(std::clamp(p.borderWidth, 0, 255)));
  if (p.padding != 0) added->setPadding(uint32_t(std::clamp(p.padding, 0, 255)));
  if (p.firstIndent != 0) added->setFirstIndent(p.firstIndent);
  if (p.leftIndent != 0) added->setLeftIndent(p.leftIndent);
  if (p.rightIndent != 0) added->setRightIndent(p.rightIndent);
  if (p.spaceAbove != 0) added->setSpaceAbove(p.spaceAbove);
  if (p.spaceBelow != 0) added->setSpaceBelow(p.spaceBelow);
  // Colours go in through a style record with just their own bits set, and importStyle is skipped
  // when neither is given.
  QdParagraphStyle colours;
  if (p.backColor != -1) colours.mask1 |= 0x2, colours.backColor = ImportColor(p.backColor);
  if (p.borderColor != -1) colours.mask1 |= 0x40, colours.borderColor = ImportColor(p.borderColor);
  if (colours.mask1 != 0) added->importStyle(colours);
  if (p.metadata != nullptr && !QdStringIsEmpty(p.metadata)) added->setMetadata(p.metadata);
}


// --- Page breaks ---

void QdTextComputePages(QdParagraph *first, int32_t pageHeight, int32_t fixedLineHeight,
                        std::vector<uint32_t> *r_heights, std::vector<QdFieldRange> *r_ranges) {
  // Never less than 1, so that room left can be told from a used-up page.
  const int32_t page = std::max(pageHeight, 1);
  // Room equal to the page height means that nothing has been put on the page yet. Count is the
  // number of characters passed so far, separators included, and so also the last character, from
  // 1, of the page being closed.
  int32_t room = page, firstChar = 1, count = 0;
  bool single = first != nullptr && first->next() == first;
  // The range is first and last character, both included. For a line that moves to the next page
  // this must run before its length is added to count.
  auto endPage = [&](int32_t height) {
    r_heights->push_back(uint32_t(height));
    r_ranges->push_back({firstChar, count});
    firstChar = count + 1;
    room = page;
  };
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(first)) {
    const bool last = paragraph->next() == first;
    if (paragraph->isHidden()) {
      // Hidden text takes no room but still counts, or the ranges after it would be off.
      count += paragraph->getTextLength() + (last ? 0 : 1);
      continue;
    }
    if (paragraph->hasAttributes()) room = std::max(room - paragraph->getTopSpace(), 0);
    for (QdLine *line : paragraph->listLines()) {
      const int32_t height = paragraph->getLineHeight(line, fixedLineHeight);
      int32_t start = 0, length = 0;
      line->getTextRange(&start, &length);
      // With a page of 100 and lines of 40, two lines leave 20, so the third closes a page of
      // height 80 and starts the next. A page with nothing on it is not closed.
      if (height > room && room != page) endPage(page - room);
      if (height > room) {
        // A line taller than a page gets a page of its own, and the walk goes on after it.
        count += length;
        endPage(height);
        continue;
      }
      room -= height;
      count += length;
    }
    // Added after the lines, so the separator follows the paragraph's last line.
    if (!last) count++;
    if (paragraph->hasAttributes()) room = std::max(room - paragraph->getBottomSpace(), 0);
  }
  if (room != page) {
    // The last page is as high as what it holds, except that a sole paragraph gets the full page
    // height.
    r_heights->push_back(uint32_t(single ? page : page - room));
    r_ranges->push_back({firstChar, count});
  }
}

// --- Tab lists ---

bool QdFieldStopsFromList(const std::vector<uint32_t> &items, bool widths,
                          std::vector<uint16_t> *r_stops) {
  // Built apart, so the caller's list is unchanged when an item is refused.
  std::vector<uint16_t> stops;
  uint32_t previous = 0;
  for (uint32_t item : items) {
    if (item > 65535) return false;
    // Widths add up: 50, 30, 40 gives 50, 80, 120. In a list of positions an item smaller than the
    // stop before it is taken as a width, so 100, 200, 50 gives 100, 200, 250. The stops therefore
    // do not descend.
    uint32_t stop = widths || item < previous ? previous + item : item;
    // A single item above 65535 is refused, but a sum above it is capped: widths 60000, 10000 give
    // 60000, 65535.
    stop = std::min<uint32_t>(stop, 65535);
    stops.push_back(uint16_t(stop));
    previous = stop;
  }
  *r_stops = std::move(stops);
  return true;
}

// An empty text is a valid, empty list, and one comma at the very end is ignored. With a null
// context a bad list only returns false, without an error thrown.
bool QdFieldParseTabList(QdExecContext *ctx, QdStringRef text, bool widths,
                         std::vector<uint16_t> *r_stops) {
  std::vector<uint32_t> items;
  const uint32_t length = QdStringGetLength(text);
  uint32_t from = 0;
  while (from < length) {
    uint32_t at = length;
    if (!QdStringFirstIndexOfChar(text, ',', from, kQdStringOptionCompareExact, &at)) at = length;
    QdAutoRef<QdStringRef> item;
    int32_t value = 0;
    if (!QdStringCopySubstring(text, QdRangeMake(from, at - from), &item) ||
        !QdStringToInteger(item.get(), &value) || value < 0) {
      if (ctx != nullptr) ctx->throwError(kErrorBadTabList, text);
      return false;
    }
    items.push_back(uint32_t(value));
    from = at + 1;
  }
  if (!QdFieldStopsFromList(items, widths, r_stops)) {
    if (ctx != nullptr) ctx->throwError(kErrorBadTabList, text);
    return false;
  }
  return true;
}

// The reverse of QdFieldStopsFromList: stops 50, 80, 120 written as widths give "50,30,40". The
// difference is unsigned, so widths need stops that do not descend.
bool QdFieldFormatTabList(const std::vector<uint16_t> &stops, bool widths, QdStringRef *r_text) {
  std::string text;
  uint32_t previous = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (i != 0) text.push_back(',');
    text += std::to_string(widths ? stops[i] - previous : stops[i]);
    previous = stops[i];
  }
  return QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), r_text);
}

bool QdFieldParseTabAlignments(QdStringRef text, std::vector<uint32_t> *r_codes) {
  return QdTextParseTabAlignments(text, r_codes);
}

bool QdFieldFormatTabAlignments(const std::vector<uint32_t> &codes, QdStringRef *r_text) {
  static const char *const kNames[] = {"left", "center", "right", "justify"};
  std::string text;
  for (size_t i = 0; i < codes.size(); ++i) {
    // Tested before the code is used as an index. One code out of range refuses the whole list.
    if (codes[i] > kQdTabAlignJustify) return false;
    if (i != 0) text.push_back(',');
    text += kNames[codes[i]];
  }
  return QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), r_text);
}

