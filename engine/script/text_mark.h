// Text ranges of chunk expressions: a mark over a text narrowed part by part (line, then item,
// then word ...), the boundary search that finds one unit range inside a mark, the delimiters
// a write adds when lines or items are missing, and counting units of a range. The chunk node
// (chunk.h) evaluates its parts into indexes and narrows a mark with these.
#pragma once

#include <stdint.h>

#include "engine/script/eval_context.h"
#include "foundation/foundation.h"

// The text chunk types of chunk expressions.
enum QdTextChunkType : uint16_t {
  kQdChunkTypeLine = 61,
  kQdChunkTypeParagraph = 62,
  kQdChunkTypeSentence = 63,
  kQdChunkTypeItem = 64,
  kQdChunkTypeWord = 65,
  kQdChunkTypeTrueWord = 66,
  kQdChunkTypeToken = 67,
  kQdChunkTypeCharacter = 68,
  kQdChunkTypeCodePoint = 69,
  kQdChunkTypeCodeUnit = 70,
  kQdChunkTypeByte = 71,
};

// Part modes: ordinals, an id, one index, a range.
enum : uint16_t {
  kQdChunkModeFirst = 11,
  kQdChunkModeTenth = 20,
  kQdChunkModeLast = 21,
  kQdChunkModeMiddle = 24,
  kQdChunkModeAny = 25,
  kQdChunkModeId = 27,
  kQdChunkModeExpression = 28,
  kQdChunkModeRange = 29,
};

enum : uint16_t {
  kQdExecErrorChunkBadRangeEnd = 70,
  kQdExecErrorChunkBadRangeStart = 71,
  kQdExecErrorChunkBadExtents = 810,
};

// A text and the code-unit range [start, finish) marked in it; insertedLength counts the
// delimiters a write added. Once a byte part is marked, `data` holds the text as bytes and
// the range counts bytes. The values are retained.
struct QdTextMark {
  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdDataRef> data;
  uint32_t start = 0;
  uint32_t finish = 0;
  uint32_t insertedLength = 0;
};

// The marked range: the empty range at finish when finish is below start.
inline QdRange QdTextMarkGetRange(const QdTextMark &mark) {
  return mark.finish < mark.start ? QdRangeMake(mark.finish, 0)
                                  : QdRangeMake(mark.start, mark.finish - mark.start);
}

// The foundation's text unit of a chunk type.
QdTextUnit QdTextChunkTypeToUnit(uint16_t chunk_type);

// Finds the code units of `count` units from the 0-based `first` inside the range; `missing`
// says how many line or item delimiters the text lacks before the wanted unit. With `whole`
// (and not `inner`) the delimiter or white space next to the chunk is included, as deleting
// it needs.
void QdExecMarkTextChunkInRange(QdExecContext &ctx, QdStringRef string, QdRange range,
                                uint16_t chunk_type, uint32_t first, uint32_t count,
                                uint32_t *r_start, uint32_t *r_finish, bool whole, bool inner,
                                uint32_t *r_missing);

// Narrows the mark to the units first .. last (1-based, negative from the end) of its range.
// For writing, `add_delimiters` inserts lines or items the text lacks.
bool QdMarkTextChunk(QdExecContext &ctx, uint16_t chunk_type, int32_t first, int32_t last,
                     bool add_delimiters, bool whole, bool inner, QdTextMark &x_mark);
// The same for an ordinal mode; "next", "previous", "this" and the others fail with 810.
bool QdMarkTextChunkByOrdinal(QdExecContext &ctx, uint16_t chunk_type, uint16_t ordinal,
                              bool add_delimiters, bool whole, bool inner, QdTextMark &x_mark);
// Bytes of the mark's range, by ordinal (when not 0) or by first .. last; the text becomes
// data first.
bool QdMarkBytes(QdExecContext &ctx, uint16_t ordinal, int32_t first, int32_t last,
                 QdTextMark &x_mark);

// Lines and items with non-negative indexes for reading, in one forward pass: last below
// first is the empty range where unit first starts.
bool QdMarkDelimitedChunk(QdExecContext &ctx, uint16_t chunk_type, int32_t first, int32_t last,
                          QdTextMark &x_mark);

// The units of the chunk type in the range.
uint32_t QdExecCountTextChunks(QdExecContext &ctx, uint16_t chunk_type, QdStringRef string,
                               QdRange range);

// A new iterator (the caller deletes it) over the range for the chunk type, cutting lines and
// items by the context's delimiters under its compare options; tokens are read as the
// script's tokenizer reads them. Null when it cannot be made.
QdTextChunkIterator *QdExecCreateTextChunkIterator(QdExecContext &ctx, uint16_t chunk_type,
                                                   QdStringRef string, QdRange range);

// The marked bytes, cut to the data.
bool QdTextMarkCopyData(QdExecContext &ctx, const QdTextMark &mark, QdDataRef *r_data);
// The marked text: the empty text at finish when finish is below start.
bool QdTextMarkCopyString(QdExecContext &ctx, const QdTextMark &mark, QdStringRef *r_string);
