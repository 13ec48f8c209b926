// The chunk rows of the field's property table beyond the run rows (see field_chunk_rows.h):
// the text-valued rows go through the field's export walk and the interchange readers and
// writers over the chunk's range, the position rows through the laid-out lines.
#include "engine/text/field_chunk_rows.h"

#include <algorithm>
#include <climits>

#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "engine/text/field.h"
#include "engine/text/field_chunk_properties.h"
#include "engine/text/field_interchange.h"
#include "engine/text/line.h"
#include "engine/text/text_export.h"

namespace {

// A chunk reference resolved to its field, the part whose text it lies in, and the half-open range
// [start, finish) in code units of that whole text, not of one paragraph.
struct Chunk {
  QdField *field;
  uint32_t part;
  int32_t start, finish;
};

// For getters: it just reads the reference. ChunkForWriting may change the field's text first, so
// a getter must not use it.
Chunk ChunkOf(void *reference) {
  Chunk chunk;
  chunk.field = QdFieldChunkOf(reference, &chunk.part, &chunk.start, &chunk.finish);
  return chunk;
}

// For a setter: the delimiters the chunk lacked are added to the text first; a null field when
// that failed.
Chunk ChunkForWriting(QdExecContext *ctx, void *reference) {
  Chunk chunk;
  chunk.field = QdFieldChunkForWriting(ctx, reference, &chunk.part, &chunk.start, &chunk.finish);
  return chunk;
}

// --- The chunk as text ---

bool CopyExport(uint32_t flags, const Chunk &chunk, QdStringRef *r_text) {
  return QdTextExportString(flags, chunk.field->getParagraphsForCard(chunk.part), chunk.start,
                            chunk.finish, r_text);
}

// The string made by the export goes out through r_value with its reference, so it is neither
// retained nor released here. When the export fails, r_value is left unwritten and only the status
// tells.
template <uint32_t kFlags>
void GetExport(QdExecContext *ctx, void *reference, void *r_value) {
  QdStringRef text = nullptr;
  if (!CopyExport(kFlags, ChunkOf(reference), &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdStringRef *>(r_value) = text;
}

// The UTF-16 forms carry no byte order mark and use the machine's order.
template <uint32_t kFlags>
void GetUnicodeExport(QdExecContext *ctx, void *reference, void *r_value) {
  // Unlike in GetExport, the string is a mere step on the way: the encoded data goes out, and the
  // auto reference drops the string on success and failure alike.
  QdAutoRef<QdStringRef> text;
  if (!CopyExport(kFlags, ChunkOf(reference), &text) ||
      !QdStringEncode(text, kQdStringEncodingUTF16, false, static_cast<QdDataRef *>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}

// Replaces the chunk as a script's change does: no undo, and the replaced text's style goes on
// to what replaces it.
void ReplaceWithText(const Chunk &chunk, QdStringRef text) {
  chunk.field->replaceTextRange(chunk.part, chunk.start, chunk.finish, text, false, 2);
}

}  // namespace

void QdFieldChunkGetText(QdExecContext *ctx, void *reference, void *r_value) {
  GetExport<kQdExportPlainText>(ctx, reference, r_value);
}

// A null value pointer and a null string both count as the empty text, so either one deletes the
// chunk's characters.
void QdFieldChunkSetText(QdExecContext *ctx, void *reference, const void *value) {
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  const Chunk chunk = ChunkForWriting(ctx, reference);
  if (chunk.field != nullptr)
    ReplaceWithText(chunk, text != nullptr && *text != nullptr ? *text : kQdEmptyString);
}

void QdFieldChunkGetUnicodeText(QdExecContext *ctx, void *reference, void *r_value) {
  GetUnicodeExport<kQdExportPlainText>(ctx, reference, r_value);
}

void QdFieldChunkSetUnicodeText(QdExecContext *ctx, void *reference, const void *value) {
  const QdDataRef data = value != nullptr ? *static_cast<const QdDataRef *>(value) : nullptr;
  QdAutoRef<QdStringRef> text;
  // Decoding comes before ChunkForWriting because that call may already add delimiters to the
  // field. Data that can't be decoded thus sets the error and leaves the text as it was.
  if (!QdStringDecode(data != nullptr ? data : kQdEmptyData, kQdStringEncodingUTF16, false,
                      &text)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  const Chunk chunk = ChunkForWriting(ctx, reference);
  if (chunk.field != nullptr) ReplaceWithText(chunk, text);
}

// Mind the names: this row exports with the labelled flag, while the text row above is the one
// that uses kQdExportPlainText.
void QdFieldChunkGetPlainText(QdExecContext *ctx, void *reference, void *r_value) {
  GetExport<kQdExportLabelledText>(ctx, reference, r_value);
}
void QdFieldChunkGetUnicodePlainText(QdExecContext *ctx, void *reference, void *r_value) {
  GetUnicodeExport<kQdExportLabelledText>(ctx, reference, r_value);
}
void QdFieldChunkGetFormattedText(QdExecContext *ctx, void *reference, void *r_value) {
  GetExport<kQdExportFormattedText>(ctx, reference, r_value);
}
void QdFieldChunkGetUnicodeFormattedText(QdExecContext *ctx, void *reference, void *r_value) {
  GetUnicodeExport<kQdExportFormattedText>(ctx, reference, r_value);
}

void QdFieldChunkGetRtfText(QdExecContext *ctx, void *reference, void *r_value) {
  const Chunk chunk = ChunkOf(reference);
  QdFieldGetRtfTextOfRange(ctx, chunk.field, chunk.part, chunk.start, chunk.finish, r_value);
}
void QdFieldChunkSetRtfText(QdExecContext *ctx, void *reference, const void *value) {
  const Chunk chunk = ChunkForWriting(ctx, reference);
  if (chunk.field != nullptr)
    QdFieldSetRtfTextOfRange(chunk.field, chunk.part, chunk.start, chunk.finish, value);
}

// The false near the end asks for the chunk's own formatting; the effective row below differs from
// this one just in passing true.
void QdFieldChunkGetHtmlText(QdExecContext *ctx, void *reference, void *r_value) {
  const Chunk chunk = ChunkOf(reference);
  QdFieldGetHtmlTextOfRange(ctx, chunk.field, chunk.part, chunk.start, chunk.finish, false,
                            r_value);
}
void QdFieldChunkGetEffectiveHtmlText(QdExecContext *ctx, void *reference, void *r_value) {
  const Chunk chunk = ChunkOf(reference);
  QdFieldGetHtmlTextOfRange(ctx, chunk.field, chunk.part, chunk.start, chunk.finish, true, r_value);
}
void QdFieldChunkSetHtmlText(QdExecContext *ctx, void *reference, const void *value) {
  const Chunk chunk = ChunkForWriting(ctx, reference);
  if (chunk.field != nullptr)
    QdFieldSetHtmlTextOfRange(chunk.field, chunk.part, chunk.start, chunk.finish, value);
}

namespace {

// One body for four rows: kFormatted picks the formatted variant and kEffective the effective one.
// Both are handed on unchanged to the styled-text writer.
template <bool kFormatted, bool kEffective>
void GetStyled(QdExecContext *ctx, void *reference, void *r_value) {
  const Chunk chunk = ChunkOf(reference);
  QdFieldGetStyledTextOfRange(ctx, chunk.field, chunk.part, chunk.start, chunk.finish, kFormatted,
                              kEffective, r_value);
}

}  // namespace

void QdFieldChunkGetStyledText(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyled<false, false>(ctx, reference, r_value);
}
void QdFieldChunkGetEffectiveStyledText(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyled<false, true>(ctx, reference, r_value);
}
void QdFieldChunkSetStyledText(QdExecContext *ctx, void *reference, const void *value) {
  const Chunk chunk = ChunkForWriting(ctx, reference);
  if (chunk.field != nullptr)
    QdFieldSetStyledTextOfRange(chunk.field, chunk.part, chunk.start, chunk.finish, value);
}
void QdFieldChunkGetFormattedStyledText(QdExecContext *ctx, void *reference, void *r_value) {
  GetStyled<true, false>(ctx, reference, r_value);
}
void QdFieldChunkGetEffectiveFormattedStyledText(QdExecContext *ctx, void *reference,
                                                 void *r_value) {
  GetStyled<true, true>(ctx, reference, r_value);
}

// --- Where the chunk stands ---

bool QdFieldChunkGetFormattedBox(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                 QdFieldFormattedBox *r_box) {
  *r_box = {};
  // Positions come from laid-out lines, so the part's paragraph ring has to be the very one the
  // field is showing; another card's ring gives the zero box.
  QdParagraph *ring = field->getParagraphsForCard(part);
  if (!field->isOpen() || ring == nullptr || ring != field->paragraphs) return false;
  const int32_t fixed = field->fixedLineSpacing;
  // A reversed range is treated as an empty one at start.
  if (finish < start) finish = start;

  // The top of the start's line, from the field's scrolled text top.
  int32_t from = start, to = finish;
  // The search rewrites from and to as offsets within the paragraph it returns, which is why
  // copies are passed and start and finish stay whole-text offsets for the later steps.
  QdParagraph *first = QdFieldFindParagraph(ring, &from, &to, nullptr);
  int32_t x = 0, lineTop = 0;
  // Just the line's top is wanted here. The x is overwritten later and unused, since the left edge
  // comes from the extents below.
  first->getIndexPosition(from, fixed, &x, &lineTop);
  const int32_t top = field->getParagraphTop(first) + lineTop;

  // The x extent over every paragraph the range's characters reach.
  int32_t smallest = INT32_MAX, largest = INT32_MIN;
  QdParagraph *paragraph = first;
  for (;;) {
    // The offsets go in by pointer because the loop counts on them being moved on to the next
    // paragraph: once to is 0 or less nothing of the range is left. The ring check stops the walk
    // from starting over at the head.
    paragraph->getRangeExtent(&from, &to, &smallest, &largest);
    paragraph = paragraph->next();
    if (to <= 0 || paragraph == ring) break;
  }
  if (smallest > largest) smallest = largest = 0;

  // The bottom of the line of the range's last unit (the start itself when it is empty).
  int32_t last = std::max(start, finish - 1);
  // For start 5 and finish 9 the unit looked up is 8. Using 9 could land on the following line and
  // make the box a line too tall. For an empty chunk at 5 it is 5, so the box is one line high.
  QdParagraph *lastParagraph = QdFieldFindParagraph(ring, &last, nullptr, nullptr);
  int32_t lastTop = 0;
  lastParagraph->getIndexPosition(last, fixed, &x, &lastTop);
  const int32_t bottom =
      field->getParagraphTop(lastParagraph) + lastTop + lastParagraph->getLineHeightAt(last, fixed);

  // Up to here top and bottom are measured from the text's own top; adding the text origin turns
  // them into card coordinates. With top 40, bottom 72 and an origin y of 100, the box has top 140
  // and height 32.
  r_box->top = field->getTextOriginY() + top;
  r_box->left = field->getTextOriginX() + smallest;
  r_box->width = largest - smallest;
  r_box->height = std::max(0, bottom - top);
  return true;
}

namespace {

// The result flag can be dropped because the box is zeroed before anything is checked: a closed
// field or a part not on show makes the rows below read 0.
QdFieldFormattedBox BoxOf(void *reference) {
  const Chunk chunk = ChunkOf(reference);
  QdFieldFormattedBox box;
  QdFieldChunkGetFormattedBox(chunk.field, chunk.part, chunk.start, chunk.finish, &box);
  return box;
}

}  // namespace

void QdFieldChunkGetCharIndex(QdExecContext *, void *reference, void *r_value) {
  // Indices shown to scripts count characters from 1, while start counts code units from 0. If the
  // 4 units before the chunk make up 3 characters, the index is 4.
  const Chunk chunk = ChunkOf(reference);
  *static_cast<uint32_t *>(r_value) =
      uint32_t(1 + chunk.field->countChars(chunk.part, 0, chunk.start));
}

void QdFieldChunkGetLineIndex(QdExecContext *, void *reference, void *r_value) {
  const Chunk chunk = ChunkOf(reference);
  int32_t start = chunk.start, finish = chunk.finish, number = 1;
  QdParagraph *ring = chunk.field->getParagraphsForCard(chunk.part);
  if (ring != nullptr) QdFieldFindParagraph(ring, &start, &finish, &number);
  *static_cast<uint32_t *>(r_value) = uint32_t(number);
}

void QdFieldChunkGetFormattedTop(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = BoxOf(reference).top;
}
void QdFieldChunkGetFormattedLeft(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = BoxOf(reference).left;
}
void QdFieldChunkGetFormattedWidth(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = BoxOf(reference).width;
}
void QdFieldChunkGetFormattedHeight(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = BoxOf(reference).height;
}
void QdFieldChunkGetFormattedRect(QdExecContext *, void *reference, void *r_value) {
  // The box is worked out once, so the four numbers belong together. The order is left, top,
  // width, height, not right and bottom.
  const QdFieldFormattedBox box = BoxOf(reference);
  int32_t *quad = static_cast<int32_t *>(r_value);
  quad[0] = box.left;
  quad[1] = box.top;
  quad[2] = box.width;
  quad[3] = box.height;
}
