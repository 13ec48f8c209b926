// Styled-text arrays written from and read into paragraphs (see styled_text_array.h).
#include "engine/text/styled_text_array.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "engine/script/script.h"
#include "engine/text/block.h"
#include "engine/text/text_export.h"
#include "engine/text/text_strings.h"
#include "engine/text/text_style.h"

namespace {

// --- Values ---

bool Store(QdArrayRef array, const char *key, QdValueRef value) {
  return QdArrayStoreValueWithNativeKey(array, false, key, uint32_t(strlen(key)), value);
}

// False when the number cannot be made or the store fails. The style writers chain these results,
// so the first failure stops all later stores.
bool StoreNumber(QdArrayRef array, const char *key, int32_t number) {
  QdAutoRef<QdNumberRef> value;
  return QdNumberCreateWithInteger(number, &value) && Store(array, key, value);
}

bool StoreText(QdArrayRef array, const char *key, const std::string &text) {
  QdAutoRef<QdStringRef> value;
  return QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &value) &&
         Store(array, key, value);
}

bool StoreBoolean(QdArrayRef array, const char *key, bool on) {
  return Store(array, key, on ? kQdTrue : kQdFalse);
}

// Ignores the top byte and writes the other three in decimal: 0xFF336699 gives "51,102,153".
std::string FormatColor(uint32_t packed) {
  char text[24];
  snprintf(text, sizeof text, "%d,%d,%d", int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF),
           int(packed & 0xFF));
  return text;
}

// A count of zero gives an empty string, so an effective export of a paragraph without tab stops
// still gets its "tabStops" key, with nothing in it.
std::string FormatStops(const uint16_t *stops, uint16_t count) {
  std::string text;
  for (uint16_t i = 0; i < count; i++) {
    if (i > 0) text += ',';
    text += std::to_string(stops[i]);
  }
  return text;
}

// Only the low two bits of a code pick the name, which keeps the index inside the four names
// whatever the code holds.
std::string FormatAlignments(const uint32_t *alignments, uint16_t count) {
  static const char *const kNames[] = {"left", "center", "right", "justify"};
  std::string text;
  for (uint16_t i = 0; i < count; i++) {
    if (i > 0) text += ',';
    text += kNames[alignments[i] & 3];
  }
  return text;
}

const char *AlignName(uint32_t align) {
  static const char *const kNames[] = {"left", "center", "right", "justify"};
  return kNames[align & 3];
}

// A key is written when the paragraph's own mask bit is set or, for most keys, when the export is
// effective. In the effective case the values come from the defaults that the walk put into the
// record before the paragraph's own attributes were laid over them.
bool WriteParagraphStyle(QdArrayRef array, const QdParagraphStyle &s, bool effective) {
  bool ok = true;
  const uint8_t listStyle = (s.packed >> 2) & 0xF;
  if ((s.mask0 & 1) || effective) ok = ok && StoreText(array, "textAlign", AlignName(s.packed));
  // The list keys ignore effective, since a field has no default list style. The depth is stored
  // from 0 and written from 1: packed 0x8C holds alignment 0, list style 3 and depth index 2, so
  // "listDepth" becomes 3.
  if ((s.mask0 & 2) && listStyle != 0) {
    ok = ok && StoreText(array, "listStyle", QdTextGetListStyleName(listStyle));
    ok = ok && StoreNumber(array, "listDepth", int32_t((s.packed >> 6) & 0xF) + 1);
    if (s.mask1 & 8) ok = ok && StoreNumber(array, "listIndent", s.listIndent);
  }
  // Mask1 bit 8 marks the indent as a list indent, so "firstIndent" is held back even in an
  // effective export. The two keys are not written together.
  if (((s.mask0 & 4) || effective) && !(s.mask1 & 8))
    ok = ok && StoreNumber(array, "firstIndent", s.firstIndent);
  if ((s.mask0 & 8) || effective) ok = ok && StoreNumber(array, "leftIndent", s.leftIndent);
  if (s.mask2 & 4) ok = ok && StoreNumber(array, "listIndex", s.listIndex);
  if ((s.mask0 & 0x10) || effective) ok = ok && StoreNumber(array, "rightIndent", s.rightIndent);
  if ((s.mask0 & 0x20) || effective) ok = ok && StoreNumber(array, "spaceAbove", s.spaceAbove);
  if ((s.mask0 & 0x40) || effective) ok = ok && StoreNumber(array, "spaceBelow", s.spaceBelow);
  if ((s.mask0 & 0x80) || effective)
    ok = ok && StoreText(array, "tabStops", FormatStops(s.tabStops, s.tabStopCount));
  if ((s.mask1 & 1) || effective)
    ok = ok && StoreText(array, "tabAlign", FormatAlignments(s.tabAlignments, s.tabAlignmentCount));
  // Written only when the paragraph sets it: the defaults carry no paragraph background, so an
  // effective export has no value to give here.
  if (s.mask1 & 2) ok = ok && StoreText(array, "backgroundColor", FormatColor(s.backColor));
  if ((s.mask1 & 4) || effective) ok = ok && StoreNumber(array, "borderWidth", s.borderWidth);
  if ((s.mask1 & 0x10) || effective)
    ok = ok && StoreBoolean(array, "hGrid", (s.flags & kQdParagraphFlagHGrid) != 0);
  if ((s.mask1 & 0x20) || effective)
    ok = ok && StoreBoolean(array, "vGrid", (s.flags & kQdParagraphFlagVGrid) != 0);
  if ((s.mask1 & 0x40) || effective)
    ok = ok && StoreText(array, "borderColor", FormatColor(s.borderColor));
  if ((s.mask1 & 0x80) || effective)
    ok = ok && StoreBoolean(array, "dontWrap", (s.flags & kQdParagraphFlagDontWrap) != 0);
  if ((s.mask2 & 1) || effective) ok = ok && StoreNumber(array, "padding", s.padding);
  // The flag itself decides here, not a mask bit. A plain export therefore writes "hidden" only as
  // true, while an effective one writes false as well.
  const bool hidden = (s.flags & kQdParagraphFlagHidden) != 0;
  if (hidden || effective) ok = ok && StoreBoolean(array, "hidden", hidden);
  return ok;
}

// Takes no effective argument: for such an export the walk starts from a default style whose mask
// bits are already set, so testing the mask is enough. Background colour and text shift have no
// default bit and appear only when the run sets them.
bool WriteRunStyle(QdArrayRef array, const QdCharacterStyle &s) {
  bool ok = true;
  if (s.mask & 1) ok = ok && StoreText(array, "textColor", FormatColor(s.foreColor));
  if (s.mask & 2) ok = ok && StoreText(array, "backgroundColor", FormatColor(s.backColor));
  // The effective defaults set the link and image bits with empty strings. Without this test each
  // unlinked run would get empty keys.
  auto present = [](QdStringRef text) { return text != nullptr && !QdStringIsEmpty(text); };
  if ((s.mask & 4) && present(s.linkText)) ok = ok && Store(array, "linkText", s.linkText);
  if ((s.mask & 8) && present(s.imageSource))
    ok = ok && Store(array, "imageSource", s.imageSource);
  if ((s.mask & 0x20) && s.fontName != nullptr)
    ok = ok && Store(array, "textFont", QdNameGetString(s.fontName));
  if (s.mask & 0x40) {
    QdAutoRef<QdStringRef> style;
    ok = ok && QdTextAttributeFormat(kQdTextAttributeTextStyle, s.textStyle, &style) &&
         Store(array, "textStyle", style);
  }
  if (s.mask & 0x80) ok = ok && StoreNumber(array, "textSize", s.textSize);
  if (s.mask2 & 1) ok = ok && StoreNumber(array, "textShift", s.textShift);
  return ok;
}

// --- Writer ---

struct Writer {
  // Makes style arrays get written for paragraphs and runs that set nothing themselves.
  bool effective = false;
  QdAutoRef<QdArrayRef> result;
  // Counts the paragraphs begun, and so is also the index, from 1, at which the current one is
  // stored in the result.
  int32_t paragraphs = 0;
  // The arrays being filled. A non-null run is one that is not yet stored in runs, because a line
  // break may still add to its text.
  QdAutoRef<QdArrayRef> paragraph, runs, run;
  int32_t runCount = 0;
  QdAutoRef<QdStringRef> runText;

  // Stores the text only now, when it can grow no more. With no run pending there is nothing to do
  // and that counts as success. Both references are dropped even when storing fails, so one run
  // cannot be stored twice.
  bool storePendingRun() {
    if (run.get() == nullptr) return true;
    bool ok = Store(run, "text", runText) && QdArrayStoreValueAtIndex(runs, runCount, run.get());
    run = QdAutoRef<QdArrayRef>();
    runText = QdAutoRef<QdStringRef>();
    return ok;
  }
  // Counts before the run is stored, so the first run of a paragraph lands at index 1 and the
  // array stays a sequence. A run still pending must be stored first, as its references are
  // overwritten here.
  bool startRun() {
    runCount++;
    return QdArrayCreateMutable(&run) && QdStringCreateMutable(0, &runText);
  }
};

// Turns the walk's events into nested arrays: a paragraph start opens a paragraph and its runs,
// each run event closes the run before it, and a paragraph end closes the last run and stores the
// whole. Returning false stops the walk.
bool WriteCallback(void *context, uint32_t event, const QdFieldExportRecord &record) {
  Writer &w = *static_cast<Writer *>(context);
  switch (event) {
    case kQdExportEventParagraphStart: {
      w.paragraphs++;
      if (!QdArrayCreateMutable(&w.paragraph)) return false;
      // Unlike a run's, a paragraph's style array is stored even when no key was written to it.
      if (record.hasParagraphStyle || w.effective) {
        QdAutoRef<QdArrayRef> style;
        if (!QdArrayCreateMutable(&style) ||
            !WriteParagraphStyle(style, record.paragraphStyle, w.effective) ||
            !Store(w.paragraph, "style", style.get()))
          return false;
      }
      // Metadata goes beside "style", not inside it, and is taken only from a paragraph that has
      // attributes of its own.
      if (record.hasParagraphStyle && (record.paragraphStyle.mask2 & 2) &&
          record.paragraphStyle.metadata != nullptr &&
          !Store(w.paragraph, "metadata", record.paragraphStyle.metadata))
        return false;
      w.runCount = 0;
      return QdArrayCreateMutable(&w.runs);
    }
    case kQdExportEventNativeRun:
    case kQdExportEventUnicodeRun: {
      if (!w.storePendingRun() || !w.startRun()) return false;
      // The length can be 0, when a formatted run held nothing but the vertical tab that ended its
      // line. The run is kept, and the line break event that follows puts the character back.
      if (!QdStringAppendSubstring(w.runText, record.text,
                                   QdRangeMake(uint32_t(record.start), uint32_t(record.length))))
        return false;
      const QdCharacterStyle &s = record.characterStyle;
      if ((s.mask & 0x10) && s.metadata != nullptr && !QdStringIsEmpty(s.metadata) &&
          !Store(w.run, "metadata", s.metadata))
        return false;
      if (record.hasCharacterStyle || w.effective) {
        // Metadata alone is no style.
        QdAutoRef<QdArrayRef> style;
        if (!QdArrayCreateMutable(&style) || !WriteRunStyle(style, s) ||
            (!QdArrayIsEmpty(style) && !Store(w.run, "style", style.get())))
          return false;
      }
      return true;
    }
    case kQdExportEventLineBreak:
      // The walk sends a break right after the run it ends, so that run is normally still pending
      // and takes the character at its end. Otherwise a run is started to hold it.
      if (w.run.get() == nullptr && !w.startRun()) return false;
      return QdStringAppendChar(w.runText, 0x0B);
    case kQdExportEventParagraphEnd:
      // "runs" is stored even when it is empty. The reader relies on this key to tell a paragraph
      // entry from a bare run.
      if (!w.storePendingRun() || !Store(w.paragraph, "runs", w.runs.get())) return false;
      return QdArrayStoreValueAtIndex(w.result, w.paragraphs, w.paragraph.get());
  }
  return true;
}

// --- Reader ---

bool FetchKey(QdArrayRef array, const char *key, QdValueRef *r_value) {
  return QdArrayFetchValueWithNativeKey(array, false, key, uint32_t(strlen(key)), r_value);
}

bool IsArray(QdValueRef value) {
  return value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
}

// The value as a string, or null for nothing or an array.
QdAutoRef<QdStringRef> ToText(QdValueRef value) {
  QdAutoRef<QdStringRef> text;
  if (value == nullptr || IsArray(value)) return text;
  QdExecContext context(nullptr, nullptr, nullptr);
  QdStringRef converted = nullptr;
  if (QdExecConvertToString(context, value, &converted)) text = QdAutoRef<QdStringRef>(converted);
  return text;
}

// Counts as empty: null, an array without elements, a value that cannot be made a string, and one
// whose string is empty.
bool IsEmptyValue(QdValueRef value) {
  if (value == nullptr) return true;
  if (IsArray(value)) return QdArrayIsEmpty(static_cast<QdArrayRef>(value));
  QdAutoRef<QdStringRef> text = ToText(value);
  return text.get() == nullptr || QdStringIsEmpty(text);
}

// Null means the key is to be left unset. With allowEmpty false an empty value is treated like a
// missing key; with true the empty string itself comes back and gets applied.
QdAutoRef<QdStringRef> StyleText(QdArrayRef style, const char *key, bool allowEmpty) {
  QdValueRef value = nullptr;
  if (style == nullptr || !FetchKey(style, key, &value)) return QdAutoRef<QdStringRef>();
  QdAutoRef<QdStringRef> text = ToText(value);
  if (text.get() != nullptr && !allowEmpty && QdStringIsEmpty(text)) return QdAutoRef<QdStringRef>();
  return text;
}

// Builds the ring of paragraphs while walking the array. Each paragraph has its blocks merged
// once, when its successor is begun; the last one is merged by QdFieldParagraphsFromStyledText.
struct Reader {
  QdParagraphOwner *owner;
  QdParagraph *list = nullptr;

  // The ring is circular, so the node before the head is the tail. With a single paragraph that is
  // the head itself.
  QdParagraph *last() const { return list == nullptr ? nullptr : list->prev(); }

  QdParagraph *newParagraph(QdArrayRef style, QdValueRef metadata) {
    if (list != nullptr) list->prev()->mergeBlocks();
    QdParagraph *paragraph = QdFieldAppendParagraph(owner, &list, nullptr);
    if (style != nullptr) paragraph->setAttributesFromArray(style);
    if (metadata != nullptr) {
      QdAutoRef<QdStringRef> text = ToText(metadata);
      if (text.get() != nullptr) paragraph->setMetadata(text);
    }
    return paragraph;
  }

  void appendPiece(QdParagraph *paragraph, QdArrayRef style, QdStringRef metadata,
                   QdStringRef piece) {
    // No block is made for an empty piece. In "a\n\nb" the middle paragraph therefore stays
    // without a run.
    if (QdStringIsEmpty(piece)) return;
    QdBlock *block = paragraph->appendRun(piece);
    // Comes before the test for a style, because a run may have metadata and no style at all.
    if (metadata != nullptr) block->setMetadata(metadata);
    if (style == nullptr) return;
    QdColor color;
    QdAutoRef<QdStringRef> text;
    if ((text = StyleText(style, "textColor", false)).get() != nullptr &&
        QdColorParse(text, &color, nullptr))
      block->setForeColor(&color);
    if ((text = StyleText(style, "backgroundColor", false)).get() != nullptr &&
        QdColorParse(text, &color, nullptr))
      block->setBackColor(&color);
    // The range is tested before the cast, as converting a double that does not fit an integer is
    // undefined. Fractions are cut off, so 12.7 shifts by 12, and a value out of range leaves the
    // shift unset.
    double number = 0;
    if ((text = StyleText(style, "textShift", false)).get() != nullptr &&
        QdTextParseNumber(text, &number) && number > -32768 && number < 32768)
      block->setTextShift(int32_t(number));
    if ((text = StyleText(style, "textFont", false)).get() != nullptr) {
      uint32_t comma = 0;
      // Only the part before the first comma names the font: "a,b" gives "a". Without a comma the
      // whole text is used.
      uint32_t length = QdStringGetLength(text);
      if (QdStringFirstIndexOfChar(text, ',', 0, kQdStringOptionCompareExact, &comma))
        length = comma;
      QdAutoRef<QdStringRef> head;
      QdAutoRef<QdNameRef> name;
      if (QdStringCopySubstring(text, QdRangeMake(0, length), &head) &&
          QdNameCreate(head, &name))
        block->setTextFont(name);
    }
    if ((text = StyleText(style, "textSize", false)).get() != nullptr &&
        QdTextParseNumber(text, &number) && number >= 0 && number < 65536)
      block->setTextSize(uint16_t(number));
    uint16_t textStyle = 0;
    if ((text = StyleText(style, "textStyle", false)).get() != nullptr &&
        QdTextStyleParseList(text, &textStyle))
      block->setTextStyle(textStyle);
    // An empty link or image source is applied as given, unlike the keys above, where empty means
    // unset.
    if ((text = StyleText(style, "linkText", true)).get() != nullptr) block->setLinkText(text);
    if ((text = StyleText(style, "imageSource", true)).get() != nullptr)
      block->setImageSource(text);
  }

  void readRun(QdArrayRef entry, int depth) {
    // An empty array is not followed as a sequence. It falls through to the run code, finds no
    // text there and adds nothing.
    if (QdArrayIsSequence(entry) && !QdArrayIsEmpty(entry)) {
      if (depth >= kQdStyledTextMaxDepth) return;
      for (uint32_t index = 1; index <= QdArrayGetCount(entry); index++) {
        QdValueRef value = nullptr;
        if (QdArrayFetchValueAtIndex(entry, int32_t(index), &value) && IsArray(value))
          readRun(static_cast<QdArrayRef>(value), depth + 1);
      }
      return;
    }
    QdValueRef value = nullptr;
    QdArrayRef style = nullptr;
    if (FetchKey(entry, "style", &value) && IsArray(value) && !IsEmptyValue(value))
      style = static_cast<QdArrayRef>(value);
    QdAutoRef<QdStringRef> metadata;
    if (FetchKey(entry, "metadata", &value) && !IsEmptyValue(value)) metadata = ToText(value);
    QdValueRef textValue = nullptr;
    // "unicodeText" is only a fallback, looked up when "text" is missing or empty.
    if (!FetchKey(entry, "text", &textValue) || IsEmptyValue(textValue))
      FetchKey(entry, "unicodeText", &textValue);
    if (textValue == nullptr || IsArray(textValue)) return;
    QdAutoRef<QdStringRef> text = ToText(textValue);
    if (text.get() == nullptr || QdStringIsEmpty(text)) return;
    // readParagraphs has made a paragraph before it calls here; this keeps last() from being null
    // for any other caller.
    if (list == nullptr) newParagraph(nullptr, nullptr);
    const uint32_t length = QdStringGetLength(text);
    uint32_t from = 0;
    // Each line feed ends the paragraph. "ab\ncd" appends (0, 2), starts a paragraph, then appends
    // (3, 2). A text that ends in a line feed leaves an empty paragraph behind it.
    for (;;) {
      uint32_t lineFeed = length;
      const bool found =
          QdStringFirstIndexOfChar(text, '\n', from, kQdStringOptionCompareExact, &lineFeed);
      if (!found) lineFeed = length;
      QdAutoRef<QdStringRef> piece;
      if (QdStringCopySubstring(text, QdRangeMake(from, lineFeed - from), &piece))
        appendPiece(last(), style, metadata, piece);
      if (!found) break;
      QdParagraph *before = last();
      before->mergeBlocks();
      QdParagraph *after = QdFieldAppendParagraph(owner, &list, nullptr);
      after->copyAttributes(*before);
      // The explicit list number must not be copied along: a paragraph numbered 5 and split in two
      // should count 5, 6 and not 5, 5.
      after->setListIndex(std::nullopt);
      after->dropEmptyAttributes();
      from = lineFeed + 1;
    }
  }

  // An entry is a nested sequence, a paragraph (it has "runs") or a bare run. Bare runs in a row
  // share one paragraph; the flag that says whether the next one needs a new paragraph is shared
  // by all nesting levels, so a nested sequence does not split them.
  void readParagraphs(QdArrayRef array, bool *io_newParagraph, int depth) {
    for (uint32_t index = 1; index <= QdArrayGetCount(array); index++) {
      QdValueRef value = nullptr;
      if (!QdArrayFetchValueAtIndex(array, int32_t(index), &value) || !IsArray(value)) continue;
      QdArrayRef entry = static_cast<QdArrayRef>(value);
      if (QdArrayIsSequence(entry) && !QdArrayIsEmpty(entry)) {
        if (depth < kQdStyledTextMaxDepth) readParagraphs(entry, io_newParagraph, depth + 1);
        continue;
      }
      QdValueRef runsValue = nullptr;
      if (FetchKey(entry, "runs", &runsValue)) {
        const bool runsArray = IsArray(runsValue);
        QdArrayRef runs = runsArray ? static_cast<QdArrayRef>(runsValue) : nullptr;
        // Accepts a sequence, an empty array or an empty plain value; the last two give a
        // paragraph without runs. For anything else the whole entry is skipped and the flag stays
        // as it was.
        if (runsArray ? !QdArrayIsEmpty(runs) && !QdArrayIsSequence(runs)
                      : !IsEmptyValue(runsValue))
          continue;
        QdValueRef style = nullptr, metadata = nullptr;
        FetchKey(entry, "style", &style);
        FetchKey(entry, "metadata", &metadata);
        newParagraph(IsArray(style) ? static_cast<QdArrayRef>(style) : nullptr, metadata);
        for (uint32_t run = 1; runs != nullptr && run <= QdArrayGetCount(runs); run++) {
          QdValueRef runValue = nullptr;
          if (QdArrayFetchValueAtIndex(runs, int32_t(run), &runValue) && IsArray(runValue))
            readRun(static_cast<QdArrayRef>(runValue), depth + 1);
        }
        *io_newParagraph = true;
      } else {
        // True at the very start and after each paragraph entry, so a bare run is not added to a
        // paragraph that had its own "runs".
        if (*io_newParagraph) newParagraph(nullptr, nullptr);
        readRun(entry, depth + 1);
        *io_newParagraph = false;
      }
    }
  }
};

}  // namespace

bool QdTextExportStyledText(QdParagraph *first, int32_t start, int32_t end, bool formatted,
                            bool effective, QdArrayRef *r_array,
                            const QdFieldExportDefaults *defaults) {
  Writer writer;
  writer.effective = effective;
  if (!QdArrayCreateMutable(&writer.result)) return false;
  // List numbers are not asked for: the array carries the list style, depth and explicit index,
  // not the computed number.
  const uint32_t flags = kQdExportParagraphs | kQdExportRuns | kQdExportParagraphStyles |
                         kQdExportCharacterStyles | (formatted ? uint32_t(kQdExportLineBreaks) : 0u) |
                         (effective ? uint32_t(kQdExportEffective) : 0u);
  // The walk ignores the effective flag when it gets no defaults, so the owner's are worked out
  // here for callers that pass none.
  const QdFieldExportDefaults own =
      first != nullptr ? QdFieldExportDefaultsOf(*first->getField()) : QdFieldExportDefaults();
  QdTextExportParagraphs(defaults != nullptr ? defaults : &own, flags, first, start, end,
                         WriteCallback, &writer);
  *r_array = writer.result.take();
  return true;
}

// Null comes back only for a null array or one that is no sequence. A sequence without a usable
// entry gives one empty paragraph, so the caller can count on a ring in every other case.
QdParagraph *QdFieldParagraphsFromStyledText(QdParagraphOwner *owner, QdArrayRef array) {
  if (array == nullptr || !QdArrayIsSequence(array)) return nullptr;
  Reader reader{owner};
  bool newParagraph = true;
  reader.readParagraphs(array, &newParagraph, 0);
  if (reader.list == nullptr) reader.newParagraph(nullptr, nullptr);
  reader.list->prev()->mergeBlocks();
  return reader.list;
}
