// The properties of a chunk of a field's text (the textFont of a word, the textStyle of a range
// of characters, the listStyle of a line): the walk over the paragraphs and style runs a range
// covers, the getters per value kind that read one value a run or a paragraph and tell whether
// they are mixed, the setters that split runs at the range's edges and lay out and redraw only
// what changed, the attribute stores with their clamps, the run and paragraph adapters, and
// the getters and setters of the field's property-table rows for chunks.
//
// Ranges are [start, finish) in UTF-16 code units of the whole text of one card's paragraphs
// (part 0 is the shown card, or the shared text), each paragraph counting its characters plus
// one for its break.
#pragma once

#include <stdint.h>

#include <optional>
#include <vector>

#include "engine/text/block.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_export.h"

class QdExecContext;
class QdField;
struct QdTextRangePropertyRef;

// --- The range walk ---

// The paragraph of the part's text that holds start, start and finish made relative to it;
// r_number is its 1-based number and r_head the ring's first paragraph. A start past the text
// gives the last paragraph with both at its end. Null for a field without text.
QdParagraph *QdFieldChunkFindParagraph(QdField *field, uint32_t part, int32_t *io_start,
                                       int32_t *io_finish, int32_t *r_number,
                                       QdParagraph **r_head = nullptr);

// The runs of the range in one paragraph, from the run that holds start (an offset at a run's
// end belongs to the next; empty runs there are skipped unless last) while the next run starts
// before finish. The visitor returns false to stop the whole walk.
template <typename Visit>
bool QdFieldChunkForEachRunOfParagraph(QdParagraph *paragraph, int32_t start, int32_t finish,
                                       Visit &&visit);

// Every run of every paragraph of the range, each later paragraph from its first run. The
// visitor gets (paragraph, run) and returns false to stop.
template <typename Visit>
bool QdFieldChunkForEachRun(QdField *field, uint32_t part, int32_t start, int32_t finish,
                            Visit &&visit);

// Every paragraph the range touches: the one that holds start, then the next ones while the
// remaining finish stays above 0 (with `throughBreak`, at least 0: a range that ends just
// after a break reaches the next paragraph).
template <typename Visit>
bool QdFieldChunkForEachParagraph(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                  bool throughBreak, Visit &&visit);

// --- Getter results ---

// A chunk's value: mixed when the runs or paragraphs differ, else the common value, absent
// when none of them has one of its own (and no default stands in).
template <typename T>
struct QdFieldChunkValue {
  bool mixed = false;
  std::optional<T> value;
};

// --- Run-level getters ---
// A run reader gives the run's own value or nothing. Runs compare as the getters' rules say:
// both present equal values, both absent equal; with a default an absent run counts as having
// it, without one a run with and a run without a value are mixed.

using QdFieldRunFlagReader = bool (*)(QdExecContext *ctx, const QdBlock &run, QdNameRef name,
                                      std::optional<bool> *r_value);
using QdFieldRunIntegerReader = std::optional<int32_t> (*)(const QdBlock &run);
using QdFieldRunNameReader = QdNameRef (*)(const QdBlock &run);
using QdFieldRunColorReader = std::optional<QdColor> (*)(const QdBlock &run);
using QdFieldRunStyleReader = uint16_t (*)(const QdBlock &run);
using QdFieldRunBoolReader = bool (*)(const QdBlock &run);
using QdFieldRunStringReader = QdStringRef (*)(const QdBlock &run);

// False when a reader failed the context (a bad style name).
bool QdFieldChunkGetRunFlagFor(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                               int32_t finish, QdNameRef name, QdFieldRunFlagReader reader,
                               bool hasDefault, bool defaultValue,
                               QdFieldChunkValue<bool> *r_result);
void QdFieldChunkGetRunInteger(QdField *field, uint32_t part, int32_t start, int32_t finish,
                               QdFieldRunIntegerReader reader, bool hasDefault,
                               int32_t defaultValue, QdFieldChunkValue<int32_t> *r_result);
// Every run counts as present: a name and none differ. The name is borrowed.
void QdFieldChunkGetRunName(QdField *field, uint32_t part, int32_t start, int32_t finish,
                            QdFieldRunNameReader reader, QdFieldChunkValue<QdNameRef> *r_result);
void QdFieldChunkGetRunColor(QdField *field, uint32_t part, int32_t start, int32_t finish,
                             QdFieldRunColorReader reader, bool hasDefault,
                             const QdColor &defaultValue, QdFieldChunkValue<QdColor> *r_result);
// A style word of 0 is absent.
void QdFieldChunkGetRunStyle(QdField *field, uint32_t part, int32_t start, int32_t finish,
                             QdFieldRunStyleReader reader, bool hasDefault, uint16_t defaultValue,
                             QdFieldChunkValue<uint16_t> *r_result);
// Always present: mixed when the runs differ.
void QdFieldChunkGetRunBool(QdField *field, uint32_t part, int32_t start, int32_t finish,
                            QdFieldRunBoolReader reader, QdFieldChunkValue<bool> *r_result);
// The runs' common string (the empty string for runs without one, compared by text); the
// empty string when they differ. Borrowed.
QdStringRef QdFieldChunkGetRunString(QdField *field, uint32_t part, int32_t start,
                                     int32_t finish, QdFieldRunStringReader reader);

// --- Paragraph-level getters ---
// The first paragraph of the range is the reference; every paragraph must agree with it in
// presence and value. Effective readers always give a value.

using QdFieldParagraphIntegerReader = std::optional<int32_t> (*)(const QdParagraph &paragraph);
using QdFieldParagraphBoolReader = std::optional<bool> (*)(const QdParagraph &paragraph);
// Interned values compared by identity; borrowed.
using QdFieldParagraphValueReader = QdValueRef (*)(const QdParagraph &paragraph);
using QdFieldParagraphWordArrayReader =
    std::optional<std::vector<uint32_t>> (*)(const QdParagraph &paragraph);
using QdFieldParagraphColorReader = std::optional<QdColor> (*)(const QdParagraph &paragraph);
using QdFieldParagraphIntegerArrayReader =
    std::optional<std::vector<uint16_t>> (*)(const QdParagraph &paragraph);

void QdFieldChunkGetParagraphOptionalInteger(QdField *field, uint32_t part, int32_t start,
                                             int32_t finish, QdFieldParagraphIntegerReader reader,
                                             QdFieldChunkValue<int32_t> *r_result);
void QdFieldChunkGetParagraphInteger(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                     QdFieldParagraphIntegerReader reader,
                                     QdFieldChunkValue<int32_t> *r_result);
void QdFieldChunkGetParagraphOptionalBool(QdField *field, uint32_t part, int32_t start,
                                          int32_t finish, QdFieldParagraphBoolReader reader,
                                          QdFieldChunkValue<bool> *r_result);
void QdFieldChunkGetParagraphBool(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                  QdFieldParagraphBoolReader reader,
                                  QdFieldChunkValue<bool> *r_result);
void QdFieldChunkGetParagraphValue(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphValueReader reader,
                                   QdFieldChunkValue<QdValueRef> *r_result);
void QdFieldChunkGetParagraphWordArray(QdField *field, uint32_t part, int32_t start,
                                       int32_t finish, QdFieldParagraphWordArrayReader reader,
                                       QdFieldChunkValue<std::vector<uint32_t>> *r_result);
void QdFieldChunkGetParagraphColor(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphColorReader reader,
                                   QdFieldChunkValue<QdColor> *r_result);
void QdFieldChunkGetParagraphIntegerArray(QdField *field, uint32_t part, int32_t start,
                                          int32_t finish,
                                          QdFieldParagraphIntegerArrayReader reader,
                                          QdFieldChunkValue<std::vector<uint16_t>> *r_result);

// --- The relayout pass ---

// One setter call's layout bookkeeping: begin remembers the scroll (and, for a change of
// metrics in the active field, the selection) and where redrawing starts; each changed
// paragraph is laid out again when shown; end puts scroll and selection back and redraws
// what changed. end runs on every path, a failed writer's included.
class QdFieldChunkRelayout {
 public:
  QdFieldChunkRelayout(QdField *field, bool layoutChanging)
      : field_(field), layoutChanging_(layoutChanging) {}
  ~QdFieldChunkRelayout() { end(); }
  QdFieldChunkRelayout(const QdFieldChunkRelayout &) = delete;
  QdFieldChunkRelayout &operator=(const QdFieldChunkRelayout &) = delete;

  void begin(uint32_t part, int32_t start, int32_t finish);
  // The paragraph's runs or attributes changed: it is laid out again when it is shown.
  void paragraphChanged(QdParagraph *paragraph);
  void end();
  bool touchesShownText() const { return touchesShownText_; }

 private:
  QdField *field_;
  bool layoutChanging_;
  bool begun_ = false;
  bool touchesShownText_ = false;
  bool linesChanged_ = false;
  bool selectionSaved_ = false;
  int32_t savedHScroll_ = 0, savedVScroll_ = 0;
  int32_t savedSelectionStart_ = 0, savedSelectionEnd_ = 0;
  QdParagraph *firstParagraph_ = nullptr;
  int32_t redrawTop_ = 0, redrawHeight_ = 0;
};

// --- Setters ---
// A run writer changes one run; false (with the context failed) stops the walk, the runs
// already changed staying changed. A paragraph writer the same for a paragraph. The field
// passed to a run writer is null when a paragraph outside a field is styled.

using QdFieldRunWriter = bool (*)(QdExecContext *ctx, QdField *field, QdBlock &run,
                                  const void *value);
using QdFieldRunFlagWriter = bool (*)(QdExecContext *ctx, QdField *field, QdBlock &run,
                                      QdNameRef name, bool value);
using QdFieldParagraphWriter = bool (*)(QdExecContext *ctx, QdParagraph &paragraph,
                                        const void *value);

// Splits the runs at the range's edges and writes each run of the range; a run left without
// an attribute of its own loses its record, and equal neighbours are joined before the next
// change. `value` is what the writer reads (null clears, for the writers that allow it).
bool QdFieldChunkSetRunsValue(QdExecContext *ctx, QdField *field, bool layoutChanging,
                              uint32_t part, int32_t start, int32_t finish,
                              QdFieldRunWriter writer, const void *value);
bool QdFieldChunkSetRuns(QdExecContext *ctx, QdField *field, bool layoutChanging, uint32_t part,
                         int32_t start, int32_t finish, QdFieldRunWriter writer,
                         const void *value);
bool QdFieldChunkSetRunsBool(QdExecContext *ctx, QdField *field, bool layoutChanging,
                             uint32_t part, int32_t start, int32_t finish,
                             QdFieldRunWriter writer, bool value);
bool QdFieldChunkSetRunsStyleFlag(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                  uint32_t part, int32_t start, int32_t finish, QdNameRef name,
                                  QdFieldRunFlagWriter writer, bool value);

// Writes every paragraph the range touches (a range ending just after a break reaches the
// next paragraph); an empty attribute record is dropped afterwards.
bool QdFieldChunkSetParagraphsValue(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                    uint32_t part, int32_t start, int32_t finish,
                                    QdFieldParagraphWriter writer, const void *value);
bool QdFieldChunkSetParagraphsWord(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                   uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphWriter writer, uint32_t value);
bool QdFieldChunkSetParagraphsBool(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                   uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphWriter writer, bool value);

// The runs of one paragraph in [start, finish) (clamped to it), split and written as above,
// without layout; for importers that style ranges of a paragraph they build.
void QdParagraphSetRunsInRange(QdParagraph *paragraph, int32_t start, int32_t finish,
                               QdFieldRunWriter writer, const void *value);
void QdParagraphSetRunsInRangeValue(QdParagraph *paragraph, int32_t start, int32_t finish,
                                    QdFieldRunWriter writer, const void *value);

// --- Attribute stores ---
// Each stores a value with its presence bit in a paragraph's attribute record; nothing (null)
// clears the bit and zeroes the slot. Bits 20-31 of the presence word (alignment, list style
// and depth) are never touched.

void QdParagraphAttributesSetByte(QdParagraphAttributes &record, uint32_t bit,
                                  uint8_t QdParagraphAttributes::*slot, const uint32_t *value);
void QdParagraphAttributesSetShort(QdParagraphAttributes &record, uint32_t bit,
                                   int16_t QdParagraphAttributes::*slot, const int32_t *value);
// Below 2 becomes 1, above 65535 becomes 65535.
void QdParagraphAttributesSetCount(QdParagraphAttributes &record, uint32_t bit,
                                   uint16_t QdParagraphAttributes::*slot, const uint32_t *value);
// Clamped to 0..32767.
void QdParagraphAttributesSetSpacing(QdParagraphAttributes &record, uint32_t bit,
                                     int16_t QdParagraphAttributes::*slot, const int32_t *value);
// The empty string clears; else a colour name or "r,g,b" for the screen's parser. False,
// nothing changed, for text that is no colour.
bool QdParagraphAttributesSetColor(QdParagraphAttributes &record, uint32_t bit,
                                   uint32_t QdParagraphAttributes::*slot, QdStringRef color);
void QdParagraphAttributesSetColor(QdParagraphAttributes &record, uint32_t bit,
                                   uint32_t QdParagraphAttributes::*slot, const QdColor &color);

// --- Run adapters ---
// Readers give the run's own value; writers take what the rows hand them.

std::optional<QdColor> QdFieldRunReadForeColor(const QdBlock &run);
std::optional<QdColor> QdFieldRunReadBackColor(const QdBlock &run);
QdNameRef QdFieldRunReadTextFont(const QdBlock &run);
std::optional<int32_t> QdFieldRunReadTextSize(const QdBlock &run);
std::optional<int32_t> QdFieldRunReadTextShift(const QdBlock &run);
uint16_t QdFieldRunReadTextStyle(const QdBlock &run);
// Error 346 for a name that is not exactly one style keyword.
bool QdFieldRunReadTextStyleFlag(QdExecContext *ctx, const QdBlock &run, QdNameRef name,
                                 std::optional<bool> *r_value);
QdStringRef QdFieldRunReadLinkText(const QdBlock &run);
QdStringRef QdFieldRunReadImageSource(const QdBlock &run);
QdStringRef QdFieldRunReadMetadata(const QdBlock &run);
bool QdFieldRunReadVisited(const QdBlock &run);
bool QdFieldRunReadFlagged(const QdBlock &run);

// value: const QdColor * (null clears).
bool QdFieldRunWriteForeColor(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
bool QdFieldRunWriteBackColor(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
// value: QdNameRef (null or empty clears).
bool QdFieldRunWriteTextFont(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
// value: const int32_t * (null clears).
bool QdFieldRunWriteTextSize(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
bool QdFieldRunWriteTextShift(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
// value: const uint16_t * (null or 0 clears).
bool QdFieldRunWriteTextStyle(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
// A run without a style of its own starts from the field's effective style.
bool QdFieldRunWriteTextStyleFlag(QdExecContext *ctx, QdField *field, QdBlock &run,
                                  QdNameRef name, bool value);
// value: QdStringRef (the empty string clears).
bool QdFieldRunWriteLinkText(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
bool QdFieldRunWriteImageSource(QdExecContext *ctx, QdField *field, QdBlock &run,
                                const void *value);
bool QdFieldRunWriteMetadata(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
// value: const bool *.
bool QdFieldRunWriteVisited(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);
bool QdFieldRunWriteFlagged(QdExecContext *ctx, QdField *field, QdBlock &run, const void *value);

// --- Paragraph adapters ---
// Explicit readers are absent without the presence bit; effective readers always answer.

std::optional<int32_t> QdFieldParagraphReadTextAlign(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveTextAlign(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadListStyle(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadListDepth(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadListIndent(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadListIndex(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveListIndex(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadFirstIndent(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveFirstIndent(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadLeftIndent(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveLeftIndent(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadRightIndent(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveRightIndent(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadSpaceAbove(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveSpaceAbove(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadSpaceBelow(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveSpaceBelow(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadBorderWidth(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectiveBorderWidth(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadPadding(const QdParagraph &paragraph);
std::optional<int32_t> QdFieldParagraphReadEffectivePadding(const QdParagraph &paragraph);
// The colour record (each 8-bit part × 257), absent without its presence bit.
std::optional<QdColor> QdFieldParagraphReadBackColor(const QdParagraph &paragraph);
std::optional<QdColor> QdFieldParagraphReadBorderColor(const QdParagraph &paragraph);
std::optional<bool> QdFieldParagraphReadHGrid(const QdParagraph &paragraph);
std::optional<bool> QdFieldParagraphReadEffectiveHGrid(const QdParagraph &paragraph);
std::optional<bool> QdFieldParagraphReadVGrid(const QdParagraph &paragraph);
std::optional<bool> QdFieldParagraphReadEffectiveVGrid(const QdParagraph &paragraph);
std::optional<bool> QdFieldParagraphReadDontWrap(const QdParagraph &paragraph);
std::optional<bool> QdFieldParagraphReadEffectiveDontWrap(const QdParagraph &paragraph);
std::optional<bool> QdFieldParagraphReadHidden(const QdParagraph &paragraph);
std::optional<std::vector<uint16_t>> QdFieldParagraphReadTabStops(const QdParagraph &paragraph);
std::optional<std::vector<uint16_t>> QdFieldParagraphReadEffectiveTabStops(
    const QdParagraph &paragraph);
std::optional<std::vector<uint16_t>> QdFieldParagraphReadTabWidths(const QdParagraph &paragraph);
std::optional<std::vector<uint16_t>> QdFieldParagraphReadEffectiveTabWidths(
    const QdParagraph &paragraph);
std::optional<std::vector<uint32_t>> QdFieldParagraphReadTabAlign(const QdParagraph &paragraph);
std::optional<std::vector<uint32_t>> QdFieldParagraphReadEffectiveTabAlign(
    const QdParagraph &paragraph);
QdValueRef QdFieldParagraphReadMetadata(const QdParagraph &paragraph);

// Writers; value: const int32_t * / const uint32_t * / const bool * (null clears unless said),
// a QdStringRef for colours and metadata, a std::vector for tab lists.
// textAlign: the alignment value (0, 512, 1024, 1536).
bool QdFieldParagraphWriteTextAlign(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteListStyle(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
// Null does nothing; outside 1..16 is error 453; a paragraph without a list gets a disc list.
bool QdFieldParagraphWriteListDepth(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
// Also removes an explicit first indent; a paragraph without a list gets a disc list.
bool QdFieldParagraphWriteListIndent(QdExecContext *ctx, QdParagraph &paragraph,
                                     const void *value);
bool QdFieldParagraphWriteListIndex(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteFirstIndent(QdExecContext *ctx, QdParagraph &paragraph,
                                      const void *value);
bool QdFieldParagraphWriteLeftIndent(QdExecContext *ctx, QdParagraph &paragraph,
                                     const void *value);
bool QdFieldParagraphWriteRightIndent(QdExecContext *ctx, QdParagraph &paragraph,
                                      const void *value);
bool QdFieldParagraphWriteSpaceAbove(QdExecContext *ctx, QdParagraph &paragraph,
                                     const void *value);
bool QdFieldParagraphWriteSpaceBelow(QdExecContext *ctx, QdParagraph &paragraph,
                                     const void *value);
bool QdFieldParagraphWriteBorderWidth(QdExecContext *ctx, QdParagraph &paragraph,
                                      const void *value);
bool QdFieldParagraphWritePadding(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteBackColor(QdExecContext *ctx, QdParagraph &paragraph,
                                    const void *value);
bool QdFieldParagraphWriteBorderColor(QdExecContext *ctx, QdParagraph &paragraph,
                                      const void *value);
bool QdFieldParagraphWriteHGrid(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteVGrid(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteDontWrap(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteHidden(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
// value: const std::vector<uint32_t> * as the script gave it, converted as stops or widths.
bool QdFieldParagraphWriteTabStops(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteTabWidths(QdExecContext *ctx, QdParagraph &paragraph,
                                    const void *value);
// value: const std::vector<uint32_t> * of alignment codes.
bool QdFieldParagraphWriteTabAlign(QdExecContext *ctx, QdParagraph &paragraph, const void *value);
bool QdFieldParagraphWriteMetadata(QdExecContext *ctx, QdParagraph &paragraph, const void *value);

// --- Tab lists ---

// The script's numbers as stops: a number is a width (added to the previous stop) when
// converting widths or when it is smaller than the previous stop, else an absolute stop. A
// number above 65535 is error 453 (when a context is given).
bool QdFieldChunkConvertTabList(QdExecContext *ctx, const std::vector<uint32_t> &numbers,
                                bool widths, std::vector<uint16_t> *r_stops);

// --- Rows of the field's property table for chunks ---
// Getters and setters of modes 1 and 2; the reference is a QdTextRangePropertyRef.

// The field, card part and range of a chunk row's reference; for a setter the delimiters the
// chunk lacked are added to the field's text first.
QdField *QdFieldChunkOf(void *reference, uint32_t *r_part, int32_t *r_start, int32_t *r_finish);
QdField *QdFieldChunkForWriting(QdExecContext *ctx, void *reference, uint32_t *r_part,
                                int32_t *r_start, int32_t *r_finish);

// Run rows.
void QdFieldChunkGetLinkText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetLinkText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetImageSource(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetImageSource(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetMetadata(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetMetadata(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetVisited(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetVisited(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetEncoding(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetFlagged(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetFlagged(QdExecContext *ctx, void *reference, const void *value);
// The flagged stretches of the range as 1-based first and last characters relative to its
// first character (runs in a row form one stretch), and the reverse: the range's flags cleared,
// then each listed stretch flagged.
std::vector<QdFieldRange> QdFieldChunkCopyFlaggedRanges(QdField *field, uint32_t part,
                                                        int32_t start, int32_t finish);
void QdFieldChunkSetFlaggedRanges(QdExecContext *ctx, QdField *field, uint32_t part,
                                  int32_t start, int32_t finish,
                                  const std::vector<QdFieldRange> &ranges);
void QdFieldChunkGetForeColor(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveForeColor(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetForeColor(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetBackColor(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveBackColor(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetBackColor(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetTextFont(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTextFont(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTextFont(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetTextSize(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTextSize(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTextSize(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetTextStyle(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTextStyle(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTextStyle(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetTextShift(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTextShift(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTextShift(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetTextStyleFlag(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTextStyleFlag(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTextStyleFlag(QdExecContext *ctx, void *reference, const void *value);
// The value shape of the chunk textStyle rows: a style word ("plain", a comma list).
extern const struct QdExecCustomTypeInfo kQdFieldChunkTextStyleType;

// text, position and paragraph rows: chunk75b

// --- Template bodies ---

template <typename Visit>
bool QdFieldChunkForEachRunOfParagraph(QdParagraph *paragraph, int32_t start, int32_t finish,
                                       Visit &&visit) {
  QdBlock *run = paragraph->getBlocks();
  if (run == nullptr) return true;
  // The run holding start: an offset at a run's end belongs to the next one, and empty runs
  // there are passed over unless last.
  while (!run->isLast() &&
         (run->getEnd() < start || (run->getEnd() == start && run->getIndex() < start) ||
          (run->isEmpty() && run->getIndex() == start)))
    run = run->next();
  for (;;) {
    if (!visit(paragraph, *run)) return false;
    if (run->isLast()) return true;
    run = run->next();
    if (run->getIndex() >= finish) return true;
  }
}

template <typename Visit>
bool QdFieldChunkForEachRun(QdField *field, uint32_t part, int32_t start, int32_t finish,
                            Visit &&visit) {
  QdParagraph *head = nullptr;
  QdParagraph *paragraph = QdFieldChunkFindParagraph(field, part, &start, &finish, nullptr, &head);
  if (paragraph == nullptr) return true;
  for (;;) {
    if (!QdFieldChunkForEachRunOfParagraph(paragraph, start, finish, visit)) return false;
    const int32_t length = paragraph->getTextLength() + 1;
    finish -= length;
    start = start < length ? 0 : start - length;
    paragraph = paragraph->next();
    if (finish <= 0 || paragraph == head) return true;
  }
}

template <typename Visit>
bool QdFieldChunkForEachParagraph(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                  bool throughBreak, Visit &&visit) {
  QdParagraph *head = nullptr;
  QdParagraph *paragraph = QdFieldChunkFindParagraph(field, part, &start, &finish, nullptr, &head);
  if (paragraph == nullptr) return true;
  for (;;) {
    if (!visit(paragraph)) return false;
    finish -= paragraph->getTextLength() + 1;
    paragraph = paragraph->next();
    if (paragraph == head || (throughBreak ? finish < 0 : finish <= 0)) return true;
  }
}
