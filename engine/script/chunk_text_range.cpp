// Marking a chunk's text parts in the text of the object it names.
#include "engine/script/chunk_text_range.h"

#include <algorithm>

bool QdChunkMarkObjectRange(QdExecContext &ctx, QdChunk &chunk, bool addDelimiters,
                            QdChunkObjectRange &r_range, bool whole) {
  QdObjectPtr object;
  if (!chunk.getObject(ctx, object)) return false;
  return QdChunkMarkObjectRangeOf(ctx, chunk, object, addDelimiters, r_range, whole);
}

bool QdChunkMarkObjectRangeOf(QdExecContext &ctx, QdChunk &chunk, const QdObjectPtr &object,
                              bool addDelimiters, QdChunkObjectRange &r_range, bool whole) {
  r_range = QdChunkObjectRange();
  r_range.object = object;
  if (r_range.object.object == nullptr) {
    ctx.throwError(kQdExecErrorChunkNoObject);
    return false;
  }
  QdStringRef text = nullptr;
  if (gChunkObjectLookup == nullptr ||
      !gChunkObjectLookup->copyObjectText(ctx, r_range.object, &text)) {
    if (!ctx.hasError()) ctx.throwError(kQdExecErrorChunkElementValue);
    return false;
  }
  QdTextMark mark;
  mark.text.reset(text);
  mark.start = 0;
  mark.finish = QdStringGetLength(text);
  r_range.chunkType = chunk.getTextChunkType();
  if (chunk.isTextFunction()) {
    // In a field the chunk's own parts start from the range the function names there; in any
    // other object from its whole text.
    if (object.object->getChunkType() == kQdChunkTypeField) {
      uint32_t start = 0, finish = 0;
      if (gChunkFieldRangeFinder == nullptr ||
          !gChunkFieldRangeFinder(object.object, chunk.functionId, &start, &finish)) {
        ctx.throwError(kQdExecErrorChunkBadMark);
        return false;
      }
      mark.finish = std::min(finish, mark.finish);
      mark.start = std::min(start, mark.finish);
    }
    r_range.chunkType = kQdChunkTypeCharacter;
  }
  if (!chunk.hasNoTextParts() && !chunk.markText(ctx, addDelimiters, whole, mark)) {
    if (!ctx.hasError()) ctx.throwError(kQdExecErrorChunkBadMark);
    return false;
  }
  if (mark.data) {
    ctx.throwError(kQdExecErrorChunkBadMark);
    return false;
  }
  const QdRange range = QdTextMarkGetRange(mark);
  r_range.start = range.offset;
  r_range.finish = range.offset + range.length;
  r_range.insertedLength = mark.insertedLength;
  r_range.text = mark.text;
  return true;
}

uint32_t QdChunkObjectRangeInsertionPoint(QdStringRef oldText, QdStringRef markedText) {
  // The delimiters went in at one place: the first code unit where the texts part. Should the
  // inserted units repeat the ones after them, any point in the repeat gives the same text.
  const uint32_t length = std::min(QdStringGetLength(oldText), QdStringGetLength(markedText));
  uint32_t at = 0;
  while (at < length && QdStringGetCharAtIndex(oldText, at) == QdStringGetCharAtIndex(markedText, at))
    ++at;
  return at;
}

QdRange QdRangeFollowRemoval(QdRange later, QdRange removed) {
  const uint32_t removedEnd = removed.offset + removed.length;
  auto moved = [&](uint32_t at) {
    return at <= removed.offset ? at : at >= removedEnd ? at - removed.length : removed.offset;
  };
  const uint32_t start = moved(later.offset);
  return QdRangeMake(start, moved(later.offset + later.length) - start);
}
