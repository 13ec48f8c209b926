// The one walk every textual export of a field's paragraphs goes through (plain text, text
// with list labels, formatted text and the styled formats), its callback record, the builders
// importers make paragraphs with, and the styled-text holder that carries a paragraph list
// through the clipboard, drag and drop and stack files (record tag 25).
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/stream/stream.h"
#include "engine/text/block.h"
#include "engine/text/paragraph.h"

class QdExecContext;
class QdLogicalFontTable;

// A range of a field's text: 1-based first and last characters, or code units where said.
struct QdFieldRange {
  int32_t first;
  int32_t last;
};

// The paragraph holding the index; the index and end become relative to it and the count is
// its 1-based number. An index beyond the text gives the last paragraph with both at its end.
QdParagraph *QdFieldFindParagraph(QdParagraph *first, int32_t *io_index, int32_t *io_end,
                                  int32_t *r_count);

// Page breaks over laid-out paragraphs: the heights of pages of the given height that cut no
// line, and the 1-based code-unit range of each. A line taller than a page is a page of its
// own.
void QdTextComputePages(QdParagraph *first, int32_t pageHeight, int32_t fixedLineHeight,
                        std::vector<uint32_t> *r_heights, std::vector<QdFieldRange> *r_ranges);

// Tab stops from a list: widths add to the previous stop, and so does a stop smaller than the
// one before it. False for an item above 65535.
bool QdFieldStopsFromList(const std::vector<uint32_t> &items, bool widths,
                          std::vector<uint16_t> *r_stops);
// The same from comma-separated text; anything but non-negative integers is error 204 (when a
// context is given).
bool QdFieldParseTabList(QdExecContext *ctx, QdStringRef text, bool widths,
                         std::vector<uint16_t> *r_stops);
bool QdFieldFormatTabList(const std::vector<uint16_t> &stops, bool widths, QdStringRef *r_text);
// "left", "center", "right" in any case; the formatter also writes "justify".
bool QdFieldParseTabAlignments(QdStringRef text, std::vector<uint32_t> *r_codes);
bool QdFieldFormatTabAlignments(const std::vector<uint32_t> &codes, QdStringRef *r_text);

// The style of one exported run: the block style record (it owns nothing).
using QdCharacterStyle = QdBlockStyle;

// Walk flags.
enum : uint32_t {
  kQdExportParagraphs = 0x1,
  kQdExportLineBreaks = 0x2,
  kQdExportRuns = 0x4,
  kQdExportListNumbers = 0x8,
  kQdExportParagraphStyles = 0x10,
  kQdExportCharacterStyles = 0x20,
  kQdExportEffective = 0x40,
  // The combinations of the text exports.
  kQdExportPlainText = kQdExportParagraphs | kQdExportRuns,
  kQdExportLabelledText = kQdExportPlainText | kQdExportListNumbers | kQdExportParagraphStyles,
  kQdExportFormattedText = kQdExportLabelledText | kQdExportLineBreaks,
};

// Walk events.
enum : uint32_t {
  kQdExportEventParagraphStart = 0,
  kQdExportEventParagraphEnd = 1,
  kQdExportEventLineBreak = 2,
  kQdExportEventNativeRun = 3,
  kQdExportEventUnicodeRun = 4,
};

// What every callback receives; valid only during the call.
struct QdFieldExportRecord {
  bool hasParagraphStyle = false;
  QdParagraphStyle paragraphStyle;
  bool hasCharacterStyle = false;
  QdCharacterStyle characterStyle;
  // The paragraph's whole text, and the run's range inside it.
  QdStringRef text = nullptr;
  int32_t start = 0, length = 0;
  bool first = false, last = false;
  int32_t listNumber = 0;
};

// False stops the walk.
typedef bool (*QdFieldExportCallback)(void *context, uint32_t event,
                                      const QdFieldExportRecord &record);

// The field's own values an effective walk starts every style from.
struct QdFieldExportDefaults {
  uint8_t textAlign = 0;
  bool vGrid = false, hGrid = false, dontWrap = false;
  int16_t firstIndent = 0;
  std::vector<uint16_t> tabStops;
  std::vector<uint32_t> tabAlignments;
  uint32_t borderColor = 0, textColor = 0;
  // Borrowed from the owner.
  QdNameRef fontName = nullptr;
  uint16_t textSize = 0, textStyle = 0;
};

// The defaults the paragraphs' owner gives (colours black).
QdFieldExportDefaults QdFieldExportDefaultsOf(const QdParagraphOwner &owner);

// The walk over [start, end) of the ring, indices counting one unit for every paragraph break.
// Defaults may be null when the flags ask for nothing effective. False when a callback stopped
// it.
bool QdTextExportParagraphs(const QdFieldExportDefaults *defaults, uint32_t flags,
                            QdParagraph *first, int32_t start, int32_t end,
                            QdFieldExportCallback callback, void *context);

// The text of the range: kQdExportPlainText gives the runs with a line feed between
// paragraphs; kQdExportLabelledText prefixes each list paragraph with its label;
// kQdExportFormattedText also breaks at each laid-out line end (followed by a tab per list
// depth).
bool QdTextExportString(uint32_t flags, QdParagraph *first, int32_t start, int32_t end,
                        QdStringRef *r_text);
// The labelled text of a range of paragraphs.
bool QdFieldExportPlainText(QdParagraph *first, int32_t start, int32_t end, QdStringRef *r_text);

// --- Import ---

// Paragraphs of the text for the owner, none shared with anything: unformatted, one paragraph
// per line; formatted, a paragraph ends at two line feeds in a row and single line feeds become
// spaces. A text ending in a line feed gets a last empty paragraph, the empty text one empty
// paragraph.
QdParagraph *QdFieldSplitText(QdParagraphOwner *owner, QdStringRef text, bool formatted);
// One paragraph per line, the final empty line dropped: "a" gives one paragraph, "a" and a line
// feed two.
QdParagraph *QdFieldParagraphsFromPlainText(QdParagraphOwner *owner, QdStringRef text);

// What the RTF reader and the plain-text splitter report of a paragraph and of a run.
// Colours pack red in bits 0-7, green 8-15, blue 16-23; -1 is unset.
struct QdImportParagraphRecord {
  int32_t alignment = 0;
  int32_t listStyle = 0, listDepth = 0;
  int32_t borderWidth = 0, padding = 0, firstIndent = 0, leftIndent = 0, rightIndent = 0;
  int32_t spaceAbove = 0, spaceBelow = 0;
  int32_t backColor = -1, borderColor = -1;
  QdStringRef metadata = nullptr;
};
struct QdImportRunRecord {
  int32_t textColor = -1, backColor = -1;
  const char *fontName = nullptr;
  uint32_t textSize = 0;
  uint16_t textStyle = 0;
  int32_t textShift = 0;
  QdNameRef linkText = nullptr;
  QdStringRef metadata = nullptr;
  bool native = true;
  const void *chars = nullptr;
  uint32_t length = 0;
};

// The list a reader builds: its owner and the ring.
struct QdImportParagraphs {
  QdParagraphOwner *owner = nullptr;
  QdParagraph *ring = nullptr;
};
// With a run: a block of its characters on the last paragraph; otherwise a new paragraph,
// styled by the record when given.
void QdFieldImportCallback(QdImportParagraphs *paragraphs, const QdImportParagraphRecord *paragraph,
                           const QdImportRunRecord *run);
// A new paragraph of the owner at the end of the list, with the style when given.
QdParagraph *QdFieldAppendParagraph(QdParagraphOwner *owner, QdParagraph **io_list,
                                    const QdParagraphStyle *style);
// A block of the characters (UTF-16 when unicode, else native bytes) at the end of the
// paragraph, with the style; nothing for a zero length.
void QdFieldAppendRun(QdParagraphOwner *owner, QdParagraph *paragraph,
                      const QdCharacterStyle *style, const void *bytes, uint32_t length,
                      bool unicode);

// --- The styled-text holder ---

class QdStyledText : public QdObject {
 public:
  QdStyledText() = default;
  ~QdStyledText() override;

  bool acceptVisitor(QdObjectVisitor *visitor) override;
  bool visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) override;

  // Takes the ring; what was held is freed.
  void setParagraphs(QdParagraph *ring);
  QdParagraph *getParagraphs() const { return paragraphs_; }
  // Gives every paragraph the owner and hands the ring over, leaving the holder empty.
  QdParagraph *takeParagraphs(QdParagraphOwner *owner);
  void clearParagraphs();

  // The tag and every paragraph record.
  QdIoStatus saveRecord(QdFileHandle *stream, uint32_t version);
  // After the tag: paragraph records (tags 12 and 26) until another tag, which is given back to
  // the stream. Each paragraph is checked as every paragraph read is; a failing one fails the
  // whole record and nothing is kept. The runs' font indexes name entries of the font table
  // read before the record (none: the runs keep no font of their own).
  QdIoStatus loadRecord(QdFileHandle *stream, uint32_t version, bool mapped,
                        const QdLogicalFontTable *fonts = nullptr);

 private:
  QdParagraph *paragraphs_ = nullptr;
};

// Makes find on cards search their fields.
void QdFieldInstallSearchServices();

// Registers the holder's record class (tag 25) with the stack reader.
void QdStyledTextRegisterRecordClass();
// Reads a styled-text blob (as the private clipboard type holds it) into a new paragraph ring
// for the owner; false when the data is not one well-formed styled-text record.
bool QdStyledTextParagraphsFromData(QdDataRef data, QdParagraphOwner *owner, QdParagraph **r_ring);
// A styled-text blob of copies of the ring (which stays the caller's).
bool QdStyledTextDataFromParagraphs(QdParagraph *ring, QdDataRef *r_data);
