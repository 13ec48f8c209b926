// The run adapters and the run rows of a field chunk's properties: link text, image source,
// metadata, visited, encoding, flagged and the flagged ranges, the text and background colours,
// font, size, style, shift and one named style, each read over the runs of the range and
// written into them through the chunk property machinery.
#include <algorithm>

#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "engine/text/field.h"
#include "engine/text/field_chunk_properties.h"
#include "engine/text/text_export.h"
#include "engine/text/text_style.h"

// --- Run adapters ---

std::optional<QdColor> QdFieldRunReadForeColor(const QdBlock &run) {
  QdColor color;
  // No value means the run has no colour of its own, which must stay distinct from a run that is
  // explicitly black.
  if (!run.getForeColor(&color)) return std::nullopt;
  return color;
}

std::optional<QdColor> QdFieldRunReadBackColor(const QdBlock &run) {
  QdColor color;
  if (!run.getBackColor(&color)) return std::nullopt;
  return color;
}

// A null name stands for a run without a font of its own; the effective font getter relies on this
// to fall back to the field's font.
QdNameRef QdFieldRunReadTextFont(const QdBlock &run) {
  QdNameRef name = nullptr;
  return run.getTextFont(&name) ? name : nullptr;
}

// The run's 16-bit size is widened so that size and shift can go through the same integer reader,
// QdFieldChunkGetRunInteger.
std::optional<int32_t> QdFieldRunReadTextSize(const QdBlock &run) {
  uint16_t size = 0;
  if (!run.getTextSize(&size)) return std::nullopt;
  return size;
}

std::optional<int32_t> QdFieldRunReadTextShift(const QdBlock &run) {
  int16_t shift = 0;
  if (!run.getTextShift(&shift)) return std::nullopt;
  return shift;
}

// Here 0 says that the run sets no style. That is not the same as kQdTextStylePlain, which is a
// style a run can carry.
uint16_t QdFieldRunReadTextStyle(const QdBlock &run) {
  uint16_t style = 0;
  return run.getTextStyle(&style) ? style : 0;
}

// There are three outcomes: false with an error for a missing or unknown style name, true with no
// value for a run without a style of its own, and true with on or off otherwise. The context may
// be null, in which case just the return value reports the failure.
bool QdFieldRunReadTextStyleFlag(QdExecContext *ctx, const QdBlock &run, QdNameRef name,
                                 std::optional<bool> *r_value) {
  uint16_t code = 0;
  if (name == nullptr || !QdTextStyleParseName(QdNameGetString(name), &code)) {
    if (ctx != nullptr) ctx->setStatus(kQdExecStatusError);
    return false;
  }
  uint16_t style = 0;
  if (run.getTextStyle(&style))
    *r_value = QdTextStyleHasFlag(style, code);
  else
    r_value->reset();
  return true;
}

// The string is passed on without a retain; PutString takes the reference that a row's caller
// receives.
QdStringRef QdFieldRunReadLinkText(const QdBlock &run) {
  return run.getLinkText();
}

QdStringRef QdFieldRunReadImageSource(const QdBlock &run) {
  return run.getImageSource();
}

// The flag is tested first, so a run not marked as carrying metadata reads as null.
QdStringRef QdFieldRunReadMetadata(const QdBlock &run) {
  return run.hasFlag(kQdBlockFlagMetadata) ? run.getMetadata() : nullptr;
}

bool QdFieldRunReadVisited(const QdBlock &run) {
  return run.hasFlag(kQdBlockFlagVisited);
}

bool QdFieldRunReadFlagged(const QdBlock &run) {
  return run.hasFlag(kQdBlockFlagFlagged);
}

// The value is a pointer to a QdColor. SetColor passes null for the empty colour, and that null
// goes to the run as it is.
bool QdFieldRunWriteForeColor(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  run.setForeColor(static_cast<const QdColor *>(value));
  return true;
}

bool QdFieldRunWriteBackColor(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  run.setBackColor(static_cast<const QdColor *>(value));
  return true;
}

bool QdFieldRunWriteTextFont(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  // Here the value pointer is the name itself, not the address of one. The cast just undoes the
  // const that the shared writer signature imposes. A null name is what the font row passes for
  // empty text.
  QdNameRef name = QdNameRef(const_cast<void *>(value));
  run.setTextFont(name);
  return true;
}

bool QdFieldRunWriteTextSize(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  const auto *size = static_cast<const int32_t *>(value);
  // Null takes the run's own size away. Otherwise the size is clamped before narrowing, because a
  // bare cast would wrap: 70000 becomes 65535 here and not 4464.
  run.setTextSize(size != nullptr ? std::optional<uint16_t>(uint16_t(std::clamp(*size, 0, 65535)))
                                  : std::nullopt);
  return true;
}

bool QdFieldRunWriteTextShift(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  const auto *shift = static_cast<const int32_t *>(value);
  // Unlike the size, a null shift is written as 0. The clamp keeps the value within 16 signed
  // bits, so 40000 becomes 32767.
  run.setTextShift(shift != nullptr ? std::clamp(*shift, -32768, 32767) : 0);
  return true;
}

bool QdFieldRunWriteTextStyle(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  const auto *style = static_cast<const uint16_t *>(value);
  // Null and 0 both remove the run's own style; writing kQdTextStylePlain instead sets one
  // explicitly.
  run.setTextStyle(style != nullptr && *style != 0 ? std::optional<uint16_t>(*style)
                                                   : std::nullopt);
  return true;
}

bool QdFieldRunWriteTextStyleFlag(QdExecContext *ctx, QdField *field, QdBlock &run,
                                  QdNameRef name, bool value) {
  uint16_t code = 0;
  // The name is resolved before the run is touched, so an unknown style leaves the run unchanged.
  if (name == nullptr || !QdTextStyleParseName(QdNameGetString(name), &code)) {
    if (ctx != nullptr) ctx->setStatus(kQdExecStatusError);
    return false;
  }
  uint16_t style = 0;
  // A run without its own style starts from the field's effective one, because whatever is set
  // here replaces that inherited style as a whole. In an italic field, turning bold on gives the
  // run bold and italic; starting from plain would lose the italic. Font and size are fetched just
  // to satisfy the call.
  if (!run.getTextStyle(&style)) {
    QdNameRef font = nullptr;
    uint16_t size = 0;
    style = kQdTextStylePlain;
    if (field != nullptr) field->getEffectiveFontAttributes(&font, &size, &style);
    if (style == 0) style = kQdTextStylePlain;
  }
  QdTextStyleSetFlag(&style, code, value);
  run.setTextStyle(style);
  return true;
}

bool QdFieldRunWriteLinkText(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  // As with the font, the value is the string itself. The same holds for the image source and
  // metadata writers below, and it matches what SetString hands over from InString.
  run.setLinkText(QdStringRef(const_cast<void *>(value)));
  return true;
}

bool QdFieldRunWriteImageSource(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  run.setImageSource(QdStringRef(const_cast<void *>(value)));
  return true;
}

bool QdFieldRunWriteMetadata(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  run.setMetadata(QdStringRef(const_cast<void *>(value)));
  return true;
}

bool QdFieldRunWriteVisited(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  // The value is read without a null test, so callers must pass the address of a bool. The flagged
  // writer has the same precondition.
  run.setVisited(*static_cast<const bool *>(value));
  return true;
}

bool QdFieldRunWriteFlagged(QdExecContext *, QdField *, QdBlock &run, const void *value) {
  run.setFlagged(*static_cast<const bool *>(value));
  return true;
}

// --- The rows' reference ---

QdField *QdFieldChunkOf(void *reference, uint32_t *r_part, int32_t *r_start, int32_t *r_finish) {
  // The casts are unchecked: the reference has to be a QdTextRangePropertyRef whose object is a
  // field.
  auto *range = static_cast<QdTextRangePropertyRef *>(reference);
  *r_part = range->object.part;
  *r_start = range->start;
  *r_finish = range->finish;
  return static_cast<QdField *>(range->object.object);
}

QdField *QdFieldChunkForWriting(QdExecContext *, void *reference, uint32_t *r_part,
                                int32_t *r_start, int32_t *r_finish) {
  // The offsets handed back are those stored in the reference; they are not shifted after an
  // insertion.
  auto *range = static_cast<QdTextRangePropertyRef *>(reference);
  QdField *field = QdFieldChunkOf(reference, r_part, r_start, r_finish);
  // The usual case: the chunk lies within the existing text and nothing has to be added.
  if (range->extendedText == nullptr || range->insertedLength == 0) return field;
  // The chunk named lines or items past the text's end: the delimiters go in first, once.
  QdAutoRef<QdStringRef> old, inserted;
  if (field->copyTextOfRange(*r_part, 0, INT32_MAX, &old)) {
    // The extended text is the field's text with the missing delimiters put in, so up to the
    // insertion point the two agree and one offset serves both. If the text is "a" and the
    // extended text is "a" plus two delimiters, the point is 1, and the 2 units at 1 are copied
    // out and inserted at 1.
    const uint32_t at = QdChunkObjectRangeInsertionPoint(old, range->extendedText);
    if (QdStringCopySubstring(range->extendedText, QdRangeMake(at, range->insertedLength),
                              &inserted))
      field->replaceTextRange(*r_part, int32_t(at), int32_t(at), inserted, false, 0);
  }
  // Clearing the request makes a later call with the same reference take the early return above
  // and not insert the delimiters a second time.
  range->extendedText = nullptr;
  range->insertedLength = 0;
  return field;
}

// --- Rows ---

namespace {

// The receiver gets a reference of its own, hence the retain, and gets the empty string in place
// of null.
void PutString(void *r_value, QdStringRef text) {
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(text != nullptr ? text : kQdEmptyString));
}

// The result is borrowed from the caller's value and not retained, so it must not be kept beyond
// the setter's call.
QdStringRef InString(const void *value) {
  const auto *text = static_cast<const QdStringRef *>(value);
  return text != nullptr && *text != nullptr ? *text : kQdEmptyString;
}

// The mixed getters' out record.
QdPropertyMixedOut &Mixed(void *r_value) {
  return *static_cast<QdPropertyMixedOut *>(r_value);
}

// The optional native slot inside a mixed out record: the pointer the getter may clear.
void **OptionalSlot(void *r_value) {
  // For an optional row the record's value is the address of a pointer. A getter writes the number
  // through that pointer, or sets the pointer to null to say that there is nothing.
  return static_cast<void **>(Mixed(r_value).value);
}

// The reader is a template argument, so each string row is the same walk over the runs with a
// different adapter.
template <QdStringRef (*kRead)(const QdBlock &)>
void GetString(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  PutString(r_value, QdFieldChunkGetRunString(field, part, start, finish, kRead));
}

// Null input arrives at the writer as the empty string, not as a null pointer, because InString
// replaces it.
template <QdFieldRunWriter kWrite>
void SetString(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  QdFieldChunkSetRunsValue(ctx, field, false, part, start, finish, kWrite, InString(value));
}

// The field's effective colour of a slot property, as the object's row reads it.
bool EffectiveFieldColor(QdExecContext *ctx, QdField *field, uint32_t part, uint32_t property,
                         QdNamedColor *r_color) {
  // The colour is fetched as the property's text and parsed again, which yields its name along
  // with its components. GetColor needs both.
  QdExecValue value;
  if (!field->getProperty(ctx, part, property, nullptr, true, &value)) return false;
  QdAutoRef<QdStringRef> text;
  const bool ok = QdExecValueCopyAsString(*ctx, value, &text);
  // Released before the result is tested, so that a failed conversion doesn't leak the value.
  QdExecValueRelease(value);
  if (!ok) return false;
  QdNamedColorParse(ctx, text, r_color);
  return !ctx->hasError();
}

// The plain form reports just what the runs set. The effective form first reads the field's colour
// and uses it for runs that set none, so the property id matters in that form alone.
template <QdFieldRunColorReader kRead, uint32_t kProperty, bool kEffective>
void GetColor(QdExecContext *ctx, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdNamedColor fieldColor = {nullptr, {0, 0, 0}};
  if (kEffective && !EffectiveFieldColor(ctx, field, part, kProperty, &fieldColor)) return;
  QdFieldChunkValue<QdColor> result;
  QdFieldChunkGetRunColor(field, part, start, finish, kRead, kEffective, fieldColor.color,
                          &result);
  auto *named = static_cast<QdNamedColor *>(Mixed(r_value).value);
  // The mixed mark and the colour record are both filled in. A mixed chunk still gets an empty
  // name, so the receiver finds a valid string there.
  Mixed(r_value).mixed = result.mixed;
  if (result.mixed || !result.value.has_value()) {
    // No colour of the runs' own reads as the empty text.
    named->name = QdStringRef(QdValueRetain(kQdEmptyString));
  } else {
    // Runs without a colour of their own read as the field's, with its name.
    const bool fieldsOwn = kEffective && fieldColor.name != nullptr &&
                           result.value->red == fieldColor.color.red &&
                           result.value->green == fieldColor.color.green &&
                           result.value->blue == fieldColor.color.blue;
    // The match is by value: a run whose own colour equals the field's is also given the field's
    // colour name. In any other case the colour goes out without a name.
    QdNamedColorInit(*named, *result.value, fieldsOwn ? fieldColor.name : nullptr);
  }
  QdNamedColorClear(fieldColor);
}

template <QdFieldRunWriter kWrite>
void SetColor(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  const auto *named = static_cast<const QdNamedColor *>(value);
  // Clearing is asked for with the empty colour, which becomes a null pointer for the run writer.
  // The value pointer itself must not be null.
  const QdColor *color = QdNamedColorIsEmpty(*named) ? nullptr : &named->color;
  QdFieldChunkSetRunsValue(ctx, field, false, part, start, finish, kWrite, color);
  if (field->isOpen()) field->layerRedrawAll();
}

// The field's effective text font, size and style.
void FieldFont(QdField *field, QdNameRef *r_name, uint16_t *r_size, uint16_t *r_style) {
  *r_name = nullptr;
  *r_size = 0;
  *r_style = kQdTextStylePlain;
  // The results are preset above, so whatever the call leaves alone reads as no font, size 0 or
  // plain.
  field->getEffectiveFontAttributes(r_name, r_size, r_style);
  // A chain that sets no style reads as plain.
  if (*r_style == 0) *r_style = kQdTextStylePlain;
}

}  // namespace

void QdFieldChunkGetLinkText(QdExecContext *ctx, void *reference, void *r_value) {
  GetString<QdFieldRunReadLinkText>(ctx, reference, r_value);
}
void QdFieldChunkSetLinkText(QdExecContext *ctx, void *reference, const void *value) {
  SetString<QdFieldRunWriteLinkText>(ctx, reference, value);
}

void QdFieldChunkGetImageSource(QdExecContext *ctx, void *reference, void *r_value) {
  GetString<QdFieldRunReadImageSource>(ctx, reference, r_value);
}
void QdFieldChunkSetImageSource(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  // An image stands in for characters: an empty chunk has none to stand in for.
  if (start >= finish) return;
  // Resolved a second time on purpose: the test above used the read-only form, so that an empty
  // chunk, say 7 to 7, returns without delimiters having been added to the text.
  field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  QdFieldChunkSetRunsValue(ctx, field, true, part, start, finish, QdFieldRunWriteImageSource,
                           InString(value));
}

void QdFieldChunkGetMetadata(QdExecContext *ctx, void *reference, void *r_value) {
  GetString<QdFieldRunReadMetadata>(ctx, reference, r_value);
}
void QdFieldChunkSetMetadata(QdExecContext *ctx, void *reference, const void *value) {
  SetString<QdFieldRunWriteMetadata>(ctx, reference, value);
}

void QdFieldChunkGetVisited(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<bool> result;
  // This row is a bare bool with no room for a mixed mark, so a chunk with both visited and
  // unvisited runs reads as false.
  QdFieldChunkGetRunBool(field, part, start, finish, QdFieldRunReadVisited, &result);
  *static_cast<bool *>(r_value) = !result.mixed && result.value.value_or(false);
}
void QdFieldChunkSetVisited(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  QdFieldChunkSetRunsBool(ctx, field, false, part, start, finish, QdFieldRunWriteVisited,
                          *static_cast<const bool *>(value));
}

void QdFieldChunkGetEncoding(QdExecContext *ctx, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdAutoRef<QdStringRef> text;
  // The answer comes from the characters themselves and not from a run attribute: 0 if the chunk's
  // text fits the native encoding, 1 if it does not.
  if (!field->copyTextOfRange(part, start, finish, &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<uint32_t *>(r_value) = QdStringCanBeNative(text) ? 0 : 1;
}

void QdFieldChunkGetFlagged(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<bool> result;
  QdFieldChunkGetRunBool(field, part, start, finish, QdFieldRunReadFlagged, &result);
  // Unlike the visited row, this one can report a mixed chunk. The bool is written in that case as
  // well.
  Mixed(r_value).mixed = result.mixed;
  *static_cast<bool *>(Mixed(r_value).value) = result.value.value_or(false);
}
void QdFieldChunkSetFlagged(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  QdFieldChunkSetRunsBool(ctx, field, false, part, start, finish, QdFieldRunWriteFlagged,
                          *static_cast<const bool *>(value));
}

// Neighbouring flagged runs are joined into stretches, even across paragraphs. The ranges returned
// count characters from 1, relative to the chunk's start, with both ends included.
std::vector<QdFieldRange> QdFieldChunkCopyFlaggedRanges(QdField *field, uint32_t part,
                                                        int32_t start, int32_t finish) {
  // Code-unit stretches first, in offsets of the whole text.
  std::vector<QdFieldRange> units;
  int32_t s = start, f = finish, offset = start;
  QdParagraph *head = nullptr;
  // The search turns s and f into offsets within the paragraph found. What was taken off start is
  // the paragraph's own position: for start 12 in a paragraph that begins at 10, s is 2 and offset
  // becomes 10.
  QdParagraph *paragraph = QdFieldChunkFindParagraph(field, part, &s, &f, nullptr, &head);
  offset = start - s;
  // The whole-text position where the current stretch began, or -1 when there is none. It lives
  // outside the paragraph loop so that a stretch can run on into the next paragraph.
  int32_t open = -1;
  while (paragraph != nullptr) {
    const int32_t length = paragraph->getTextLength();
    const int32_t end = std::min(f, length);
    QdFieldChunkForEachRunOfParagraph(paragraph, s, end, [&](QdParagraph *, QdBlock &run) {
      // Empty runs are passed over, so an unflagged run without characters doesn't split a stretch
      // in two.
      if (run.isEmpty() || run.getIndex() >= end) return true;
      if (run.hasFlag(kQdBlockFlagFlagged)) {
        // The first run may begin before the chunk; the larger of the two offsets keeps the
        // stretch inside it.
        if (open < 0) open = offset + std::max(run.getIndex(), s);
      } else if (open >= 0) {
        units.push_back({open, offset + run.getIndex()});
        open = -1;
      }
      return true;
    });
    // Close the stretch here just when the chunk ends within this paragraph. Otherwise the first
    // runs of the next paragraph decide whether it goes on.
    if (open >= 0 && f <= length) {
      units.push_back({open, offset + end});
      open = -1;
    }
    // The 1 stands for the paragraph break, which takes up a unit of the text but belongs to no
    // run. After a paragraph of length 5 at offset 10, an f of 9 becomes 3, an s of 2 becomes 0
    // and the offset becomes 16.
    f -= length + 1;
    s = std::max(0, s - (length + 1));
    offset += length + 1;
    paragraph = paragraph->next();
    if (f <= 0 || paragraph == head) break;
  }
  // Reached with an open stretch when the chunk takes in the break after its last paragraph. By
  // then offset lies past that break, so 1 is taken off: for a paragraph of length 5 at 10 and a
  // finish of 16, the stretch ends at 15.
  if (open >= 0) units.push_back({open, std::min(finish, offset - 1)});
  std::vector<QdFieldRange> ranges;
  // From half-open units to inclusive characters: with start 10 and one unit per character, the
  // stretch 12 to 15 becomes 3 to 5. The end needs no adjustment, since the excluded unit and
  // counting from 1 cancel out.
  for (const QdFieldRange &unit : units)
    ranges.push_back({field->countChars(part, start, unit.first) + 1,
                      field->countChars(part, start, unit.last)});
  return ranges;
}

void QdFieldChunkSetFlaggedRanges(QdExecContext *ctx, QdField *field, uint32_t part,
                                  int32_t start, int32_t finish,
                                  const std::vector<QdFieldRange> &ranges) {
  // The whole chunk is unflagged first, so the given ranges replace the old ones and don't add to
  // them.
  if (!QdFieldChunkSetRunsBool(ctx, field, false, part, start, finish, QdFieldRunWriteFlagged,
                               false))
    return;
  // The ranges count from the chunk's start while charsToIndices counts from the start of the
  // part. With 10 characters before the chunk, the range 3 to 5 asks for 3 characters from index
  // 12.
  const int32_t before = field->countChars(part, 0, start);
  for (const QdFieldRange &range : ranges) {
    // Ranges that begin before 1 or run backwards are skipped, and the rest are still applied.
    if (range.first < 1 || range.last < range.first) continue;
    int32_t from = 0, to = 0;
    field->charsToIndices(part, before + range.first - 1, range.last - range.first + 1, &from,
                          &to);
    // A range may reach beyond the chunk; cutting it to start and finish keeps the surrounding
    // text's flags as they are. What ends up empty is not written.
    from = std::max(from, start);
    to = std::min(to, finish);
    if (from < to &&
        !QdFieldChunkSetRunsBool(ctx, field, false, part, from, to, QdFieldRunWriteFlagged, true))
      return;
  }
}

// The property id has no effect with kEffective false; it is there because both colour rows share
// the GetColor template.
void QdFieldChunkGetForeColor(QdExecContext *ctx, void *reference, void *r_value) {
  GetColor<QdFieldRunReadForeColor, kQdPropertyIdForegroundcolor, false>(ctx, reference, r_value);
}
void QdFieldChunkGetEffectiveForeColor(QdExecContext *ctx, void *reference, void *r_value) {
  GetColor<QdFieldRunReadForeColor, kQdPropertyIdForegroundcolor, true>(ctx, reference, r_value);
}
void QdFieldChunkSetForeColor(QdExecContext *ctx, void *reference, const void *value) {
  SetColor<QdFieldRunWriteForeColor>(ctx, reference, value);
}
void QdFieldChunkGetBackColor(QdExecContext *ctx, void *reference, void *r_value) {
  GetColor<QdFieldRunReadBackColor, kQdPropertyIdBackgroundcolor, false>(ctx, reference, r_value);
}
void QdFieldChunkGetEffectiveBackColor(QdExecContext *ctx, void *reference, void *r_value) {
  GetColor<QdFieldRunReadBackColor, kQdPropertyIdBackgroundcolor, true>(ctx, reference, r_value);
}
void QdFieldChunkSetBackColor(QdExecContext *ctx, void *reference, const void *value) {
  SetColor<QdFieldRunWriteBackColor>(ctx, reference, value);
}

void QdFieldChunkGetTextFont(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<QdNameRef> result;
  QdFieldChunkGetRunName(field, part, start, finish, QdFieldRunReadTextFont, &result);
  Mixed(r_value).mixed = result.mixed;
  // When the runs set no font, just the mixed mark is written and the caller's string slot keeps
  // what it held.
  if (!result.mixed && result.value.has_value())
    PutString(Mixed(r_value).value, QdNameGetString(*result.value));
}
void QdFieldChunkGetEffectiveTextFont(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<QdNameRef> result;
  QdFieldChunkGetRunName(field, part, start, finish, QdFieldRunReadTextFont, &result);
  Mixed(r_value).mixed = result.mixed;
  if (result.mixed) return;
  QdNameRef name = result.value.value_or(nullptr);
  uint16_t size, style;
  // The field's font is looked up just when the runs gave none. Size and style are by-products of
  // that call and go unused.
  if (name == nullptr) FieldFont(field, &name, &size, &style);
  if (name != nullptr) PutString(Mixed(r_value).value, QdNameGetString(name));
}
void QdFieldChunkSetTextFont(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  QdStringRef text = InString(value);
  QdAutoRef<QdNameRef> name;
  // Empty text skips the creation and leaves the name null, which asks for the runs' own font to
  // be removed and isn't an error.
  if (!QdStringIsEmpty(text) && !QdNameCreate(text, &name)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // The runs are given the bare name; the auto reference keeps it alive until the write has
  // returned.
  QdFieldChunkSetRunsValue(ctx, field, true, part, start, finish, QdFieldRunWriteTextFont,
                           name.get());
}

void QdFieldChunkGetTextSize(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<int32_t> result;
  QdFieldChunkGetRunInteger(field, part, start, finish, QdFieldRunReadTextSize, false, 0,
                            &result);
  Mixed(r_value).mixed = result.mixed;
  void **slot = OptionalSlot(r_value);
  // A mixed chunk leaves the slot alone, so a null slot means exactly that the runs set no size of
  // their own.
  if (result.mixed) return;
  if (!result.value.has_value())
    *slot = nullptr;
  else
    *static_cast<uint32_t *>(*slot) = uint32_t(*result.value);
}
void QdFieldChunkGetEffectiveTextSize(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<int32_t> result;
  QdFieldChunkGetRunInteger(field, part, start, finish, QdFieldRunReadTextSize, false, 0,
                            &result);
  Mixed(r_value).mixed = result.mixed;
  if (result.mixed) return;
  QdNameRef name;
  uint16_t size, style;
  // Worked out after the mixed test because it is just the fallback for a chunk whose runs set no
  // size.
  FieldFont(field, &name, &size, &style);
  *static_cast<uint32_t *>(Mixed(r_value).value) = uint32_t(result.value.value_or(size));
}
void QdFieldChunkSetTextSize(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  const auto *size = static_cast<const uint32_t *>(value);
  // Limited while still unsigned: 4000000000 would turn negative as a 32-bit signed number, and
  // the run writer would then clamp it to 0 and not to 65535.
  const int32_t given = size != nullptr ? int32_t(std::min<uint32_t>(*size, 65535)) : 0;
  QdFieldChunkSetRunsValue(ctx, field, true, part, start, finish, QdFieldRunWriteTextSize,
                           size != nullptr ? &given : nullptr);
}

void QdFieldChunkGetTextStyle(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<uint16_t> result;
  // No style set is reported as 0, which FormatStyle shows as empty text; this row has no optional
  // slot to clear.
  QdFieldChunkGetRunStyle(field, part, start, finish, QdFieldRunReadTextStyle, false, 0, &result);
  Mixed(r_value).mixed = result.mixed;
  *static_cast<uint16_t *>(Mixed(r_value).value) = result.value.value_or(0);
}
void QdFieldChunkGetEffectiveTextStyle(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdNameRef name;
  uint16_t size, style;
  // The field's style has to be known before the runs are read, because it is passed along as the
  // value for runs without a style of their own.
  FieldFont(field, &name, &size, &style);
  QdFieldChunkValue<uint16_t> result;
  QdFieldChunkGetRunStyle(field, part, start, finish, QdFieldRunReadTextStyle, true, style,
                          &result);
  Mixed(r_value).mixed = result.mixed;
  *static_cast<uint16_t *>(Mixed(r_value).value) = result.value.value_or(style);
}
void QdFieldChunkSetTextStyle(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  // The value goes through untouched. A null or 0 thus takes the runs' own styles away, as decided
  // in QdFieldRunWriteTextStyle.
  QdFieldChunkSetRunsValue(ctx, field, false, part, start, finish, QdFieldRunWriteTextStyle,
                           value);
}

void QdFieldChunkGetTextShift(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<int32_t> result;
  QdFieldChunkGetRunInteger(field, part, start, finish, QdFieldRunReadTextShift, false, 0,
                            &result);
  Mixed(r_value).mixed = result.mixed;
  // As with the text size: null for runs that set no shift, and untouched when the chunk is mixed.
  void **slot = OptionalSlot(r_value);
  if (result.mixed) return;
  if (!result.value.has_value())
    *slot = nullptr;
  else
    *static_cast<int32_t *>(*slot) = *result.value;
}
void QdFieldChunkGetEffectiveTextShift(QdExecContext *, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdFieldChunkValue<int32_t> result;
  // No field value is looked up for the shift; runs without one count as 0, so this row holds a
  // plain number where the one above has an optional slot.
  QdFieldChunkGetRunInteger(field, part, start, finish, QdFieldRunReadTextShift, true, 0,
                            &result);
  Mixed(r_value).mixed = result.mixed;
  *static_cast<int32_t *>(Mixed(r_value).value) = result.value.value_or(0);
}
void QdFieldChunkSetTextShift(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  // Passed on as a pointer to a 32-bit integer; the limit to 16 bits and the handling of null are
  // left to the run writer.
  QdFieldChunkSetRunsValue(ctx, field, true, part, start, finish, QdFieldRunWriteTextShift,
                           value);
}

namespace {

// The name of the style asked for travels in the reference's index, next to the range it applies
// to.
QdNameRef StyleName(void *reference) {
  return static_cast<QdTextRangePropertyRef *>(reference)->object.index;
}

// The two forms write differently shaped results: the effective one stores a bool directly, the
// other stores it through an optional slot that it can clear.
template <bool kEffective>
void GetStyleFlag(QdExecContext *ctx, void *reference, void *r_value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkOf(reference, &part, &start, &finish);
  QdNameRef name = StyleName(reference);
  bool fieldHas = false;
  if (kEffective) {
    uint16_t code = 0;
    // The effective form resolves the name itself, since it needs the field's own on or off state
    // before the runs are read. In the other form the run reader checks the name.
    if (name == nullptr || !QdTextStyleParseName(QdNameGetString(name), &code)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    QdNameRef font;
    uint16_t size, style;
    FieldFont(field, &font, &size, &style);
    fieldHas = QdTextStyleHasFlag(style, code);
  }
  QdFieldChunkValue<bool> result;
  if (!QdFieldChunkGetRunFlagFor(ctx, field, part, start, finish, name,
                                 QdFieldRunReadTextStyleFlag, kEffective, fieldHas, &result)) {
    // The run reader may already have set a status; the general error is added just when there is
    // none yet.
    if (!ctx->hasError()) ctx->setStatus(kQdExecStatusError);
    return;
  }
  Mixed(r_value).mixed = result.mixed;
  if (result.mixed) return;
  if (kEffective) {
    *static_cast<bool *>(Mixed(r_value).value) = result.value.value_or(fieldHas);
    return;
  }
  // A cleared slot says that the runs set no style at all, which differs from a style that is set
  // but lacks this flag.
  void **slot = OptionalSlot(r_value);
  if (!result.value.has_value())
    *slot = nullptr;
  else
    *static_cast<bool *>(*slot) = *result.value;
}

}  // namespace

void QdFieldChunkGetTextStyleFlag(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyleFlag<false>(ctx, reference, r_value);
}
void QdFieldChunkGetEffectiveTextStyleFlag(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyleFlag<true>(ctx, reference, r_value);
}
void QdFieldChunkSetTextStyleFlag(QdExecContext *ctx, void *reference, const void *value) {
  uint32_t part;
  int32_t start, finish;
  QdField *field = QdFieldChunkForWriting(ctx, reference, &part, &start, &finish);
  // Nothing (the empty value) turns the style off.
  const bool on = value != nullptr && *static_cast<const bool *>(value);
  // Off is written as a style too: a run without its own style receives the field's style minus
  // this flag, so turning bold off in a bold field takes effect on the chunk.
  QdFieldChunkSetRunsStyleFlag(ctx, field, false, part, start, finish, StyleName(reference),
                               QdFieldRunWriteTextStyleFlag, on);
}

// --- The textStyle value shape ---

namespace {

void ParseStyle(QdExecContext *ctx, QdStringRef string, void *r_native) {
  // The native form is a single 16-bit style, the same shape that the textStyle getters and setter
  // above read and write.
  auto &style = *static_cast<uint16_t *>(r_native);
  style = 0;
  // "mixed" read back from a getter writes as plain.
  if (QdStringIsEqualToCString(string, "mixed", kQdStringOptionCompareCaseless)) {
    style = kQdTextStylePlain;
    return;
  }
  if (!QdTextStyleParseList(string, &style)) ctx->setStatus(kQdExecStatusError);
}

void FormatStyle(QdExecContext *ctx, const void *native, QdExecValue *r_value) {
  const uint16_t style = *static_cast<const uint16_t *>(native);
  QdStringRef text = nullptr;
  // 0 is the getters' answer for no style set and gives empty text, so it is told apart from an
  // explicit plain style.
  const bool made = style == 0 ? QdStringCreateWithCString("", &text)
                               : QdTextAttributeFormat(kQdTextAttributeTextStyle, style, &text);
  if (!made) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // The new string isn't released here: its reference goes along with the value.
  QdExecValueSetValueRef(*r_value, text);
}

// The native value is a bare number that holds no reference, so there is nothing to release.
void FreeStyle(QdExecContext *, void *) {}

}  // namespace

const QdExecCustomTypeInfo kQdFieldChunkTextStyleType = {"Interface.TextStyle", sizeof(uint16_t),
                                                         ParseStyle, FormatStyle, FreeStyle};
