// The chunk property machinery of fields: the range walk, the getters per value kind, the
// setters with their splitting and joining of runs, the relayout pass and the attribute
// stores.
#include "engine/text/field_chunk_properties.h"

#include <algorithm>

#include "engine/script/script.h"
#include "engine/text/field.h"
#include "engine/text/text_export.h"
#include "engine/text/text_strings.h"

// Reads and writes attributes over a character range of one part of a field. Getters fold the runs
// or paragraphs in the range into one result: a common value, no value, or mixed. Setters open a
// relayout pass, change each touched paragraph, report it to the pass, and let the pass redraw or
// lay out again when it goes out of scope. Its begin() must see the range first, because locating
// the first paragraph rewrites the offsets to count from that paragraph. A failed write stops the
// walk, and changes already made stay.
QdParagraph *QdFieldChunkFindParagraph(QdField *field, uint32_t part, int32_t *io_start,
                                       int32_t *io_finish, int32_t *r_number,
                                       QdParagraph **r_head) {
  QdParagraph *head = field->getParagraphsForCard(part);
  if (r_head != nullptr) *r_head = head;
  // Without a paragraph list the offsets and the number are left untouched, so callers must check
  // the result before using them.
  if (head == nullptr) return nullptr;
  int32_t number = 0;
  QdParagraph *paragraph = QdFieldFindParagraph(head, io_start, io_finish, &number);
  if (r_number != nullptr) *r_number = number;
  return paragraph;
}

// --- Run-level getters ---

namespace {

// Walks the runs with the comparison rules of the run getters: `read` gives a run's own value
// (or nothing, or fails), `equal` compares two present values.
template <typename T, typename Read, typename Equal>
bool CompareRuns(QdField *field, uint32_t part, int32_t start, int32_t finish, Read read,
                 Equal equal, bool hasDefault, const T &defaultValue,
                 QdFieldChunkValue<T> *r_result) {
  // The flag for the first run is needed because an empty reference cannot tell whether no run has
  // been seen or the first run had no value.
  bool first = true, failed = false, mixed = false;
  std::optional<T> reference;
  QdFieldChunkForEachRun(field, part, start, finish, [&](QdParagraph *, QdBlock &run) {
    std::optional<T> value;
    // A failed read ends the walk, and the function then returns false without touching the
    // caller's result.
    if (!read(run, &value)) {
      failed = true;
      return false;
    }
    if (first) {
      reference = value;
      first = false;
      return true;
    }
    // Two absent values agree. If one is absent, the present one is compared with the default:
    // with a default of 12, an absent run beside 12 agrees, while one beside 14 is mixed. Without
    // a default, absent and present differ.
    bool same;
    if (reference.has_value() && value.has_value())
      same = equal(*reference, *value);
    else if (!reference.has_value() && !value.has_value())
      same = true;
    else if (!hasDefault)
      same = false;
    else
      same = equal(reference.has_value() ? *reference : *value, defaultValue);
    // One difference settles the answer, so the remaining runs are not read.
    if (!same) {
      mixed = true;
      return false;
    }
    // Against a default, the run with a value of its own gives the answer's value.
    if (!reference.has_value()) reference = value;
    return true;
  });
  if (failed) return false;
  *r_result = QdFieldChunkValue<T>();
  // A mixed result has no value, not even the default.
  if (mixed) {
    r_result->mixed = true;
    return true;
  }
  // If no run supplied a value the default answers, when there is one; otherwise the result is
  // neither mixed nor has a value.
  if (reference.has_value())
    r_result->value = reference;
  else if (hasDefault)
    r_result->value = defaultValue;
  return true;
}

// A named template, so that the getters can pass the comparison for their type as an ordinary
// function.
template <typename T>
bool Equal(const T &a, const T &b) {
  return a == b;
}

// Compares channel by channel, since the walk needs a function and not an operator on the colour
// type.
bool SameColor(const QdColor &a, const QdColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

bool QdFieldChunkGetRunFlagFor(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                               int32_t finish, QdNameRef name, QdFieldRunFlagReader reader,
                               bool hasDefault, bool defaultValue,
                               QdFieldChunkValue<bool> *r_result) {
  // The one run getter here whose reader can fail, so the success of the walk is returned; the
  // others supply readers that report success each time and ignore it.
  return CompareRuns<bool>(
      field, part, start, finish,
      [&](const QdBlock &run, std::optional<bool> *r_value) {
        return reader(ctx, run, name, r_value);
      },
      Equal<bool>, hasDefault, defaultValue, r_result);
}

void QdFieldChunkGetRunInteger(QdField *field, uint32_t part, int32_t start, int32_t finish,
                               QdFieldRunIntegerReader reader, bool hasDefault,
                               int32_t defaultValue, QdFieldChunkValue<int32_t> *r_result) {
  CompareRuns<int32_t>(
      field, part, start, finish,
      [&](const QdBlock &run, std::optional<int32_t> *r_value) {
        *r_value = reader(run);
        // An empty optional from the reader is an absent value, not a failure.
        return true;
      },
      Equal<int32_t>, hasDefault, defaultValue, r_result);
}

void QdFieldChunkGetRunName(QdField *field, uint32_t part, int32_t start, int32_t finish,
                            QdFieldRunNameReader reader, QdFieldChunkValue<QdNameRef> *r_result) {
  // Every run is present: a run without a font reads as null, which differs from any name.
  CompareRuns<QdNameRef>(
      field, part, start, finish,
      [&](const QdBlock &run, std::optional<QdNameRef> *r_value) {
        *r_value = reader(run);
        return true;
      },
      Equal<QdNameRef>, false, nullptr, r_result);
  // If all runs are without a font, the shared null is turned into no value. The result is still
  // not mixed, so a caller can tell this from runs with differing names.
  if (r_result->value.has_value() && *r_result->value == nullptr) r_result->value.reset();
}

void QdFieldChunkGetRunColor(QdField *field, uint32_t part, int32_t start, int32_t finish,
                             QdFieldRunColorReader reader, bool hasDefault,
                             const QdColor &defaultValue, QdFieldChunkValue<QdColor> *r_result) {
  CompareRuns<QdColor>(
      field, part, start, finish,
      [&](const QdBlock &run, std::optional<QdColor> *r_value) {
        *r_value = reader(run);
        return true;
      },
      SameColor, hasDefault, defaultValue, r_result);
}

void QdFieldChunkGetRunStyle(QdField *field, uint32_t part, int32_t start, int32_t finish,
                             QdFieldRunStyleReader reader, bool hasDefault, uint16_t defaultValue,
                             QdFieldChunkValue<uint16_t> *r_result) {
  CompareRuns<uint16_t>(
      field, part, start, finish,
      [&](const QdBlock &run, std::optional<uint16_t> *r_value) {
        // A style of 0 is treated as absent, which lets the default stand in for it. With a
        // default of 1, runs of 0 and 1 agree and the result is 1; with no default they are mixed.
        const uint16_t style = reader(run);
        if (style != 0) *r_value = style;
        return true;
      },
      Equal<uint16_t>, hasDefault, defaultValue, r_result);
}

void QdFieldChunkGetRunBool(QdField *field, uint32_t part, int32_t start, int32_t finish,
                            QdFieldRunBoolReader reader, QdFieldChunkValue<bool> *r_result) {
  // No default is supplied, so two runs agree only if their readers give the same answer.
  CompareRuns<bool>(
      field, part, start, finish,
      [&](const QdBlock &run, std::optional<bool> *r_value) {
        *r_value = reader(run);
        return true;
      },
      Equal<bool>, false, false, r_result);
}

QdStringRef QdFieldChunkGetRunString(QdField *field, uint32_t part, int32_t start,
                                     int32_t finish, QdFieldRunStringReader reader) {
  QdFieldChunkValue<QdStringRef> result;
  CompareRuns<QdStringRef>(
      field, part, start, finish,
      [&](const QdBlock &run, std::optional<QdStringRef> *r_value) {
        // Null is replaced before the comparison, so the comparer below gets no null reference and
        // a missing text still counts as a value.
        QdStringRef text = reader(run);
        *r_value = text != nullptr ? text : kQdEmptyString;
        return true;
      },
      [](QdStringRef a, QdStringRef b) {
        return QdStringIsEqualTo(a, b, kQdStringOptionCompareExact);
      },
      false, nullptr, &result);
  // Mixed text and an empty range both come back as the empty string, so a caller cannot tell
  // these cases apart from the result.
  return !result.mixed && result.value.has_value() ? *result.value : kQdEmptyString;
}

// --- Paragraph-level getters ---

namespace {

// The paragraph counterpart of CompareRuns, with simpler rules: there is no default and a reader
// cannot fail. The result is reset at the start, so an empty walk reports no value and not mixed.
template <typename T, typename Read, typename Equal>
void CompareParagraphs(QdField *field, uint32_t part, int32_t start, int32_t finish, Read read,
                       Equal equal, QdFieldChunkValue<T> *r_result) {
  *r_result = QdFieldChunkValue<T>();
  bool first = true;
  std::optional<T> reference;
  QdFieldChunkForEachParagraph(field, part, start, finish, false, [&](QdParagraph *paragraph) {
    std::optional<T> value = read(*paragraph);
    if (first) {
      reference = std::move(value);
      first = false;
      return true;
    }
    // Presence must match before values are compared: two paragraphs without the attribute agree,
    // and one with it beside one without it is mixed, whatever the value is.
    const bool same = reference.has_value() == value.has_value() &&
                      (!value.has_value() || equal(*reference, *value));
    if (!same) r_result->mixed = true;
    // The comparison result also steers the walk, which goes on while paragraphs agree.
    return same;
  });
  // The value is handed over only when nothing differed, so mixed and a value do not occur
  // together.
  if (!r_result->mixed) r_result->value = std::move(reference);
}

}  // namespace

void QdFieldChunkGetParagraphOptionalInteger(QdField *field, uint32_t part, int32_t start,
                                             int32_t finish, QdFieldParagraphIntegerReader reader,
                                             QdFieldChunkValue<int32_t> *r_result) {
  // Whether a paragraph can be absent from the comparison depends on the reader passed in: a plain
  // reader may return nothing, an effective one returns a value.
  CompareParagraphs<int32_t>(field, part, start, finish, reader, Equal<int32_t>, r_result);
}

void QdFieldChunkGetParagraphInteger(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                     QdFieldParagraphIntegerReader reader,
                                     QdFieldChunkValue<int32_t> *r_result) {
  CompareParagraphs<int32_t>(field, part, start, finish, reader, Equal<int32_t>, r_result);
}

void QdFieldChunkGetParagraphOptionalBool(QdField *field, uint32_t part, int32_t start,
                                          int32_t finish, QdFieldParagraphBoolReader reader,
                                          QdFieldChunkValue<bool> *r_result) {
  CompareParagraphs<bool>(field, part, start, finish, reader, Equal<bool>, r_result);
}

void QdFieldChunkGetParagraphBool(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                  QdFieldParagraphBoolReader reader,
                                  QdFieldChunkValue<bool> *r_result) {
  CompareParagraphs<bool>(field, part, start, finish, reader, Equal<bool>, r_result);
}

void QdFieldChunkGetParagraphValue(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphValueReader reader,
                                   QdFieldChunkValue<QdValueRef> *r_result) {
  // Wrapping the reference makes null a present value. Paragraphs that all have null agree on a
  // present null, and null beside another reference is mixed. References are compared directly
  // with ==.
  CompareParagraphs<QdValueRef>(
      field, part, start, finish,
      [&](const QdParagraph &paragraph) { return std::optional<QdValueRef>(reader(paragraph)); },
      Equal<QdValueRef>, r_result);
}

void QdFieldChunkGetParagraphWordArray(QdField *field, uint32_t part, int32_t start,
                                       int32_t finish, QdFieldParagraphWordArrayReader reader,
                                       QdFieldChunkValue<std::vector<uint32_t>> *r_result) {
  // Lists agree only when they have the same length and the same elements in the same order.
  CompareParagraphs<std::vector<uint32_t>>(field, part, start, finish, reader,
                                           Equal<std::vector<uint32_t>>, r_result);
}

void QdFieldChunkGetParagraphColor(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphColorReader reader,
                                   QdFieldChunkValue<QdColor> *r_result) {
  CompareParagraphs<QdColor>(field, part, start, finish, reader, SameColor, r_result);
}

void QdFieldChunkGetParagraphIntegerArray(QdField *field, uint32_t part, int32_t start,
                                          int32_t finish,
                                          QdFieldParagraphIntegerArrayReader reader,
                                          QdFieldChunkValue<std::vector<uint16_t>> *r_result) {
  CompareParagraphs<std::vector<uint16_t>>(field, part, start, finish, reader,
                                           Equal<std::vector<uint16_t>>, r_result);
}

// --- The relayout pass ---

void QdFieldChunkRelayout::begin(uint32_t part, int32_t start, int32_t finish) {
  // Lets end() run its work once per begin(), and not at all if begin() was never reached.
  begun_ = true;
  // The scroll position is recorded before any change, because laying the text out again can move
  // it and end() has to restore it.
  savedHScroll_ = field_->hScroll;
  savedVScroll_ = field_->vScroll;
  // The search overwrites the offsets it is given, so it works on copies.
  int32_t s = start, f = finish;
  QdParagraph *head = nullptr;
  firstParagraph_ = QdFieldChunkFindParagraph(field_, part, &s, &f, nullptr, &head);
  // Drawing matters only if the field is open and the paragraphs being edited are the very list it
  // is showing. Edits to another card's text still mark paragraphs for layout but draw nothing.
  touchesShownText_ = field_->isOpen() && head != nullptr && head == field_->paragraphs;
  if (!touchesShownText_) return;
  if (layoutChanging_) {
    // Only the active field has its selection saved here; for others the flag stays as it was and
    // end() has nothing to select again.
    if (gActiveField.refersTo(field_))
      selectionSaved_ = field_->getSelectionIndices(&savedSelectionStart_, &savedSelectionEnd_);
    return;
  }
  // When the layout is not expected to change, a strip starting at the first touched paragraph is
  // enough. Its height grows as paragraphs are reported.
  redrawTop_ = field_->getParagraphY(firstParagraph_);
  redrawHeight_ = 0;
}

void QdFieldChunkRelayout::paragraphChanged(QdParagraph *paragraph) {
  // Marked before the early returns, so that text not on display is also laid out afresh when it
  // is next needed.
  paragraph->setNeedsLayout();
  // Once one paragraph's lines have changed, end() lays out everything, so measuring further
  // paragraphs would be wasted work. The same holds when a layout change was announced from the
  // start.
  if (!touchesShownText_ || linesChanged_) return;
  if (layoutChanging_) return;
  // An attribute expected to affect only drawing may still change the lines; a true result here
  // switches the pass from redrawing a strip to a full relayout. Otherwise the paragraph's height
  // is added to the strip.
  if (paragraph->layout(false, true))
    linesChanged_ = true;
  else
    redrawHeight_ += paragraph->getHeight(field_->fixedLineSpacing);
}

void QdFieldChunkRelayout::end() {
  // Makes a second call harmless, for example an explicit end() followed by the pass going out of
  // scope.
  if (!begun_) return;
  begun_ = false;
  // The field is checked again because it may have been closed while the writers ran.
  if (!touchesShownText_ || !field_->isOpen()) return;
  if (layoutChanging_ || linesChanged_) {
    // Heights may have changed: lay the text out again and keep where the reader was.
    field_->relayoutAll(false);
    // The order matters: the cursor, scroll position and scroll bars depend on the new layout, so
    // they follow relayoutAll(), and the selection is set again after that.
    field_->resetCursor();
    field_->scrollTo(savedHScroll_, savedVScroll_);
    field_->resetScrollbars(false);
    if (selectionSaved_) field_->selectIndices(savedSelectionStart_, savedSelectionEnd_);
    field_->layerRedrawAll();
    return;
  }
  // Only the strip path clears a found-text mark itself.
  if (field_->foundLength != 0) field_->clearFound();
  const QdRectangle text = field_->getTextRect();
  // Converts the strip's offset within the text to field coordinates. With an origin of 20, a
  // margin of 4, a first paragraph at 60 and a scroll of 30, the top is 54.
  const int32_t top =
      field_->getTextOriginY() + field_->topMargin + redrawTop_ - field_->vScroll;
  // Cuts the strip to the visible text area. Continuing the example with a strip 80 high and a
  // text area from 20 to 120, the bottom is 120, not 134, and 66 units are redrawn.
  const int32_t y = std::max<int32_t>(top, text.y);
  const int32_t bottom = std::min<int32_t>(top + redrawHeight_, text.y + text.height);
  // A strip scrolled wholly out of view has its bottom at or above its top and needs no drawing.
  if (bottom > y)
    field_->redrawTextRect(
        {text.x, int16_t(y), text.width, uint16_t(std::min<int32_t>(bottom - y, 65535))});
}

// --- Setters ---

namespace {

// Splits and writes the runs of one paragraph in [start, end); false when the writer failed.
template <typename Write>
bool WriteRunsOfParagraph(QdParagraph *paragraph, int32_t start, int32_t end, Write write,
                          bool *r_split) {
  paragraph->findBlock(0);
  // Joining comes before the run pointer is taken, because it can change the list. It also keeps
  // repeated edits from leaving ever more small runs.
  paragraph->mergeBlocks();
  QdBlock *run = paragraph->getBlocks();
  while (!run->isLast() && run->getEnd() <= start) run = run->next();
  // The range starts inside this run, so the part before it is split off and keeps its attributes.
  // For a run 0 to 10 and a range 3 to 7, work continues on 3 to 10.
  if (run->getIndex() < start) {
    run = run->splitAt(start);
    *r_split = true;
  }
  for (;;) {
    // The range ends inside this run. The pointer stays on the front part, so in the example 3 to
    // 7 is written and 7 to 10 is left alone.
    if (run->getEnd() > end) {
      run->splitAt(end);
      *r_split = true;
    }
    // Runs written before a failure keep their new value, and splits stay in place; nothing is
    // rolled back.
    if (!write(*run)) return false;
    // The writer may have removed the run's last attribute, so an empty record is dropped.
    run->dropEmptyAttributes();
    // An open run holds a font chosen from its old attributes, so it is opened again, starting
    // from the field's font.
    if (run->isOpen()) run->reopenFont(paragraph->getFieldFont());
    if (run->isLast() || run->getEnd() >= end) return true;
    run = run->next();
  }
}

template <typename Write>
bool SetRuns(QdField *field, bool layoutChanging, uint32_t part, int32_t start, int32_t finish,
             Write write) {
  QdFieldChunkRelayout pass(field, layoutChanging);
  // Must come before the search below, which replaces start and finish with offsets inside the
  // first paragraph.
  pass.begin(part, start, finish);
  QdParagraph *head = nullptr;
  QdParagraph *paragraph = QdFieldChunkFindParagraph(field, part, &start, &finish, nullptr, &head);
  // Nothing to write to counts as success.
  if (paragraph == nullptr) return true;
  for (;;) {
    paragraph->setField(field);
    bool split = false;
    const int32_t length = paragraph->getTextLength();
    const bool written =
        WriteRunsOfParagraph(paragraph, start, std::min(length, finish), write, &split);
    // A split changes the run list from which the lines were built, so the old lines are discarded
    // before the paragraph is laid out.
    if (split) paragraph->clearLines();
    // Reported even if the writer failed, since some of the paragraph's runs may already have
    // changed.
    pass.paragraphChanged(paragraph);
    // The pass ends when it goes out of scope, on this path too.
    if (!written) return false;
    // Shifts the range to count from the next paragraph; the extra 1 is the paragraph break. With
    // a 5-character paragraph and a range 3 to 9, characters 3 to 5 are written here and then 0 to
    // 3 of the next one.
    finish -= length + 1;
    start = std::max(0, start - (length + 1));
    paragraph = paragraph->next();
    // The list is circular, so arriving back at the head means the end. A range that stops right
    // after a break leaves finish at 0, and the next paragraph's runs are not written.
    if (finish <= 0 || paragraph == head) return true;
  }
}

template <typename Write>
bool SetParagraphs(QdField *field, bool layoutChanging, uint32_t part, int32_t start,
                   int32_t finish, Write write) {
  // The pass is declared outside the walk so that it covers all paragraphs and ends once, after
  // the last of them.
  QdFieldChunkRelayout pass(field, layoutChanging);
  pass.begin(part, start, finish);
  return QdFieldChunkForEachParagraph(field, part, start, finish, true, [&](QdParagraph *p) {
    p->setField(field);
    p->mergeBlocks();
    // The result is held back until the empty record is dropped and the paragraph is reported, so
    // a failed write still leaves the paragraph tidy and marked for layout. Returning it then
    // stops the walk.
    const bool written = write(*p);
    p->dropEmptyAttributes();
    pass.paragraphChanged(p);
    return written;
  });
}

}  // namespace

bool QdFieldChunkSetRunsValue(QdExecContext *ctx, QdField *field, bool layoutChanging,
                              uint32_t part, int32_t start, int32_t finish,
                              QdFieldRunWriter writer, const void *value) {
  // The value pointer goes to the writer unexamined, so its type must be the one that this writer
  // expects; null reaches it too.
  return SetRuns(field, layoutChanging, part, start, finish,
                 [&](QdBlock &run) { return writer(ctx, field, run, value); });
}

bool QdFieldChunkSetRuns(QdExecContext *ctx, QdField *field, bool layoutChanging, uint32_t part,
                         int32_t start, int32_t finish, QdFieldRunWriter writer,
                         const void *value) {
  return QdFieldChunkSetRunsValue(ctx, field, layoutChanging, part, start, finish, writer, value);
}

bool QdFieldChunkSetRunsBool(QdExecContext *ctx, QdField *field, bool layoutChanging,
                             uint32_t part, int32_t start, int32_t finish,
                             QdFieldRunWriter writer, bool value) {
  // The address of the parameter is enough, because the writers run before this function returns.
  // The writer must read a bool.
  return QdFieldChunkSetRunsValue(ctx, field, layoutChanging, part, start, finish, writer,
                                  &value);
}

bool QdFieldChunkSetRunsStyleFlag(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                  uint32_t part, int32_t start, int32_t finish, QdNameRef name,
                                  QdFieldRunFlagWriter writer, bool value) {
  // Style flags are told apart by name, so one writer can serve several of them.
  return SetRuns(field, layoutChanging, part, start, finish,
                 [&](QdBlock &run) { return writer(ctx, field, run, name, value); });
}

bool QdFieldChunkSetParagraphsValue(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                    uint32_t part, int32_t start, int32_t finish,
                                    QdFieldParagraphWriter writer, const void *value) {
  // The paragraph writer gets no field, only the context, the paragraph and the value.
  return SetParagraphs(field, layoutChanging, part, start, finish,
                       [&](QdParagraph &paragraph) { return writer(ctx, paragraph, value); });
}

bool QdFieldChunkSetParagraphsWord(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                   uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphWriter writer, uint32_t value) {
  // Suits writers that read a 32-bit integer; a bool writer has to go through the function below.
  return QdFieldChunkSetParagraphsValue(ctx, field, layoutChanging, part, start, finish, writer,
                                        &value);
}

bool QdFieldChunkSetParagraphsBool(QdExecContext *ctx, QdField *field, bool layoutChanging,
                                   uint32_t part, int32_t start, int32_t finish,
                                   QdFieldParagraphWriter writer, bool value) {
  // The writer must read its value as a bool, as the shared helper for optional bools does.
  return QdFieldChunkSetParagraphsValue(ctx, field, layoutChanging, part, start, finish, writer,
                                        &value);
}

void QdParagraphSetRunsInRange(QdParagraph *paragraph, int32_t start, int32_t finish,
                               QdFieldRunWriter writer, const void *value) {
  const int32_t length = paragraph->getTextLength();
  // Start is limited first and finish is then kept at or after it, so the range cannot be
  // reversed. With a length of 10, a range 12 to 5 becomes 10 to 10.
  start = std::clamp(start, 0, length);
  finish = std::clamp(finish, start, length);
  bool split = false;
  // The writer is called with no context and no field, so it has to cope with null for both. Its
  // success is not reported to the caller.
  WriteRunsOfParagraph(paragraph, start, finish,
                       [&](QdBlock &run) { return writer(nullptr, nullptr, run, value); }, &split);
  if (split) paragraph->clearLines();
  // There is no relayout pass here: the paragraph is only marked, and laying it out and redrawing
  // it are left to the caller.
  paragraph->setNeedsLayout();
}

void QdParagraphSetRunsInRangeValue(QdParagraph *paragraph, int32_t start, int32_t finish,
                                    QdFieldRunWriter writer, const void *value) {
  QdParagraphSetRunsInRange(paragraph, start, finish, writer, value);
}

// --- Attribute stores ---

namespace {

void SetPresence(QdParagraphAttributes &record, uint32_t bit, bool on) {
  // The mask strips everything but the presence part, so other bits in the caller's constant
  // cannot reach the record.
  const uint32_t presenceBit = bit & kQdParagraphPresenceMask;
  record.presence = on ? record.presence | presenceBit : record.presence & ~presenceBit;
}

}  // namespace

void QdParagraphAttributesSetByte(QdParagraphAttributes &record, uint32_t bit,
                                  uint8_t QdParagraphAttributes::*slot, const uint32_t *value) {
  // Keeps the low 8 bits without a limit, so callers must cap large values first; 256 would be
  // stored as 0. Null zeroes the slot and clears the presence bit, as in the other stores.
  record.*slot = value != nullptr ? uint8_t(*value) : 0;
  SetPresence(record, bit, value != nullptr);
}

void QdParagraphAttributesSetShort(QdParagraphAttributes &record, uint32_t bit,
                                   int16_t QdParagraphAttributes::*slot, const int32_t *value) {
  // Values beyond the signed 16-bit range stop at its ends: 40000 is stored as 32767 and -40000 as
  // -32768.
  record.*slot = value != nullptr ? int16_t(std::clamp(*value, -32768, 32767)) : 0;
  SetPresence(record, bit, value != nullptr);
}

void QdParagraphAttributesSetCount(QdParagraphAttributes &record, uint32_t bit,
                                   uint16_t QdParagraphAttributes::*slot, const uint32_t *value) {
  // A count that is present is at least 1, so a written 0 is stored as 1 and 70000 as 65535. The
  // slot holds 0 only when the attribute is absent.
  record.*slot = value != nullptr ? uint16_t(std::clamp<uint32_t>(*value, 1, 65535)) : 0;
  SetPresence(record, bit, value != nullptr);
}

void QdParagraphAttributesSetSpacing(QdParagraphAttributes &record, uint32_t bit,
                                     int16_t QdParagraphAttributes::*slot, const int32_t *value) {
  // Spacing cannot be negative: -5 is stored as 0 and still counts as present, unlike null.
  record.*slot = value != nullptr ? int16_t(std::clamp(*value, 0, 32767)) : 0;
  SetPresence(record, bit, value != nullptr);
}

bool QdParagraphAttributesSetColor(QdParagraphAttributes &record, uint32_t bit,
                                   uint32_t QdParagraphAttributes::*slot, QdStringRef color) {
  // A null or empty string removes the colour and counts as success.
  if (color == nullptr || QdStringIsEmpty(color)) {
    record.*slot = 0;
    SetPresence(record, bit, false);
    return true;
  }
  QdColor parsed;
  // Parsing goes to a local first, so a string that is not a colour leaves both the slot and the
  // presence bit unchanged.
  if (!QdColorParse(color, &parsed, nullptr)) return false;
  QdParagraphAttributesSetColor(record, bit, slot, parsed);
  return true;
}

void QdParagraphAttributesSetColor(QdParagraphAttributes &record, uint32_t bit,
                                   uint32_t QdParagraphAttributes::*slot, const QdColor &color) {
  record.*slot = QdTextPackColor(color);
  // The bit is set whatever the colour is, and it is the bit, not a zero slot, that tells whether
  // a colour exists.
  SetPresence(record, bit, true);
}

// --- Tab lists ---

bool QdFieldChunkConvertTabList(QdExecContext *ctx, const std::vector<uint32_t> &numbers,
                                bool widths, std::vector<uint16_t> *r_stops) {
  // Nothing is raised when the list is accepted. On refusal the caller gets false, and also the
  // same error number as for a bad list depth if there is a context.
  if (QdFieldStopsFromList(numbers, widths, r_stops)) return true;
  if (ctx != nullptr) ctx->throwError(453);
  return false;
}
