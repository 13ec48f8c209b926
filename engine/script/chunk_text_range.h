// The object a chunk expression names together with the range of that object's text its text
// parts mark ("word 2 of field 1", "char 3 to 5 of field x"): what text-range properties and
// writes into an object's text work on. The range counts UTF-16 code units of the object's
// text as its text property gives it, so for a field each paragraph counts its characters
// plus one for its break.
#pragma once

#include <stdint.h>

#include "engine/script/chunk.h"

struct QdChunkObjectRange {
  QdObjectPtr object;
  // The chunk's first text type (QdChunk::getTextChunkType); 0 when the chunk has no text
  // parts, and then the range is the whole text.
  uint16_t chunkType = 0;
  uint32_t start = 0;
  uint32_t finish = 0;
  // The object's text as marked: with the line and item delimiters a write lacked added when
  // `addDelimiters` was asked, `insertedLength` code units of them.
  QdAutoRef<QdStringRef> text;
  uint32_t insertedLength = 0;
};

// Resolves the object (none: error 77; an object without text: 94) and marks the chunk's
// text parts in its text (83 when marking fails; byte parts mark no text range of an object).
// With whole the range takes the delimiter a deleted line, item or word goes with.
bool QdChunkMarkObjectRange(QdExecContext &ctx, QdChunk &chunk, bool addDelimiters,
                            QdChunkObjectRange &r_range, bool whole = false);
// The same for an object the caller resolved already (through QdChunk::getObject).
bool QdChunkMarkObjectRangeOf(QdExecContext &ctx, QdChunk &chunk, const QdObjectPtr &object,
                              bool addDelimiters, QdChunkObjectRange &r_range, bool whole = false);

// What is left of a range of a text once another range is cut out of that text.
QdRange QdRangeFollowRemoval(QdRange later, QdRange removed);

// Where the delimiters a write added stand in the old text: the marked text is the old text
// with the inserted code units put in at the returned offset.
uint32_t QdChunkObjectRangeInsertionPoint(QdStringRef oldText, QdStringRef markedText);
