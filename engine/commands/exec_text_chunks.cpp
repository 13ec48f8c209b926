// Writing into the text chunks of buttons and fields (see exec_text_chunks.h).
#include "engine/commands/exec_text_chunks.h"

#include "engine/controls/controls.h"
#include "engine/text/text.h"

namespace {

// Edits the text of buttons and fields through chunks whose offsets were marked in a snapshot of
// that text. A button edit changes a mutable copy of the snapshot and stores it whole as the text
// property. A field edit goes to the live field range by range, so offsets taken from the snapshot
// have to be kept in step with what earlier edits did. Puts come in through the installed writer,
// which converts the value to a string and picks the route by the object's chunk type.
constexpr uint16_t kErrorFieldRefusedText = 85;
// The field's editing modes, what the text put in place of a range is styled as: a plain run
// of its own, the run before it, or the style of the first character it replaces.
constexpr int kFieldReplacePlain = 0, kFieldReplaceJoiningRun = 1, kFieldReplaceKeepingStyle = 2;

// The cast is unchecked: the caller must already know that the chunk's object is a field.
QdField *FieldOf(const QdChunkObjectRange &chunk) {
  return static_cast<QdField *>(chunk.object.object);
}

bool SetTextProperty(QdExecContext &ctx, const QdObjectPtr &object, QdStringRef text) {
  QdExecValue value;
  // The extra reference taken here is balanced by the release below, so the caller keeps its own.
  QdExecValueSetValueRef(value, QdValueRetain(text));
  object.object->setProperty(&ctx, object.partId, kQdPropertyIdText, nullptr, false, value);
  QdExecValueRelease(value);
  // The setter reports only through the context, so an error already pending there also reads as
  // failure.
  return !ctx.hasError();
}

bool PutIntoObjectChunk(QdExecContext &ctx, const QdChunkObjectRange &chunk, uint16_t preposition,
                        QdValueRef value) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.convertToString(value, &text)) return false;
  switch (chunk.object.object->getChunkType()) {
    case kQdChunkTypeButton:
      return QdExecInterfacePutIntoButtonChunk(ctx, text, preposition, chunk);
    case kQdChunkTypeField:
      return QdExecInterfacePutIntoFieldChunk(ctx, text, preposition, chunk);
    default:
      // Other objects yield false with no error raised here.
      return false;
  }
}

}  // namespace

// For a chunk from 4 to 9, into gives offset 4 length 5, after gives 9 length 0, and before gives
// 4 length 0. Any preposition other than after and into is treated as before.
QdRange QdExecInterfacePutRange(const QdChunkObjectRange &chunk, uint16_t preposition) {
  if (preposition == kQdPrepositionAfter) return QdRangeMake(chunk.finish, 0);
  if (preposition != kQdPrepositionInto) return QdRangeMake(chunk.start, 0);
  // With start 4 and finish 2 the put inserts at 2; without this line the subtraction below would
  // go under zero.
  if (chunk.finish < chunk.start) return QdRangeMake(chunk.finish, 0);
  return QdRangeMake(chunk.start, chunk.finish - chunk.start);
}

bool QdExecInterfacePutIntoButtonChunk(QdExecContext &ctx, QdStringRef text, uint16_t preposition,
                                       const QdChunkObjectRange &chunk) {
  // Chunk type 0 names the whole text, so the new text simply takes its place. Before and after
  // still need the old text and go on below.
  if (chunk.chunkType == 0 && preposition == kQdPrepositionInto)
    return SetTextProperty(ctx, chunk.object, text);
  // The marked text already holds the delimiters the chunk needed.
  QdStringRef whole = nullptr;
  if (!QdStringMutableCopy(chunk.text.get(), &whole)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  // Owns the mutable copy from here on, so every return below releases it.
  QdAutoRef<QdStringRef> changed(whole);
  if (!QdStringReplace(whole, QdExecInterfacePutRange(chunk, preposition), text)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  return SetTextProperty(ctx, chunk.object, whole);
}

bool QdExecInterfacePutIntoFieldChunk(QdExecContext &ctx, QdStringRef text, uint16_t preposition,
                                      const QdChunkObjectRange &chunk) {
  if (chunk.chunkType == 0 && preposition == kQdPrepositionInto)
    return SetTextProperty(ctx, chunk.object, text);
  QdField *field = FieldOf(chunk);
  const uint32_t part = chunk.object.partId;
  const uint32_t fill = chunk.insertedLength;
  // Putting into item 3 of "a" marks "a,," with start 3 and two inserted delimiters. The field
  // still holds "a", so ",," goes in at 1 first, and only then does offset 3 exist in the field.
  if (fill > 0) {
    // The delimiters the chunk lacked end where it starts in the marked text: they go into the
    // field at that place first.
    QdAutoRef<QdStringRef> padding;
    // The first test keeps start minus fill from going below zero before it is used as an offset.
    if (fill > chunk.start ||
        !QdStringCopySubstring(chunk.text.get(), QdRangeMake(chunk.start - fill, fill), &padding)) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    const int32_t at = int32_t(chunk.start - fill);
    if (!field->replaceTextRange(part, at, at, padding, false, kFieldReplaceJoiningRun)) {
      ctx.throwError(kErrorFieldRefusedText);
      return false;
    }
  }
  // The field now matches the marked text up to the chunk, so the range needs no correction.
  const QdRange range = QdExecInterfacePutRange(chunk, preposition);
  if (!field->replaceTextRange(part, int32_t(range.offset), int32_t(range.offset + range.length),
                               text, false, kFieldReplaceJoiningRun)) {
    ctx.throwError(kErrorFieldRefusedText);
    return false;
  }
  return true;
}

void QdExecInterfaceReplaceInField(QdExecContext &ctx, QdStringRef pattern, QdStringRef replacement,
                                   const QdChunkObjectRange &chunk, bool preserve) {
  QdField *field = FieldOf(chunk);
  QdStringRef text = chunk.text.get();
  // A chunk that ends before it starts counts as empty, and the loop does not run.
  const uint32_t end = chunk.finish < chunk.start ? chunk.start : chunk.finish;
  // Signed, because a replacement shorter than its match makes the shift negative.
  const int64_t growth = int64_t(QdStringGetLength(replacement));
  // Where the unchanged text's offsets lie in the field once the earlier matches are replaced.
  int64_t shift = 0;
  uint32_t at = chunk.start;
  QdRange found;
  while (at < end &&
         QdStringFind(text, QdRangeMake(at, end - at), pattern, ctx.getStringOptions(), &found)) {
    // An empty match would leave the search position where it is and loop forever.
    if (found.length == 0) break;
    const int64_t from = int64_t(found.offset) + shift;
    if (from < 0 || from + found.length > INT32_MAX ||
        !field->replaceTextRange(chunk.object.partId, int32_t(from), int32_t(from + found.length),
                                 replacement, false,
                                 preserve ? kFieldReplaceKeepingStyle : kFieldReplacePlain)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    // Replacing "ab" by "xyz" in "ab ab": the first match adds 1 to the shift, so the second,
    // found at 3 in the old text, is written at 4 to 6 in the field.
    shift += growth - int64_t(found.length);
    at = found.offset + found.length;
  }
}

namespace {

// The same object under another part id counts as a different text.
bool SameText(const QdChunkObjectRange &a, const QdChunkObjectRange &b) {
  return a.object.object == b.object.object && a.object.partId == b.object.partId;
}

// Cuts the range out of the button's text as the chunk marked it; the text left, which later
// chunks of the button now name, comes back in r_left.
bool DeleteFromButton(QdExecContext &ctx, const QdChunkObjectRange &chunk, QdRange range,
                      QdAutoRef<QdStringRef> &r_left) {
  QdStringRef left = nullptr;
  if (!QdStringMutableCopy(chunk.text.get(), &left)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  // Handed to the caller's reference before the edit, so the copy is released even when a step
  // below fails.
  r_left.reset(left);
  if (!QdStringReplace(left, range, kQdEmptyString)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  return SetTextProperty(ctx, chunk.object, left);
}

}  // namespace

void QdExecInterfaceDeleteTextChunks(QdExecContext &ctx, QdChunkObjectRange *chunks,
                                     uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const QdChunkObjectRange &chunk = chunks[i];
    // Skips empty and reversed chunks, including later ones that an earlier removal has emptied.
    if (chunk.finish <= chunk.start) continue;
    const QdRange removed = QdRangeMake(chunk.start, chunk.finish - chunk.start);
    QdAutoRef<QdStringRef> left;
    switch (chunk.object.object->getChunkType()) {
      case kQdChunkTypeButton:
        if (!DeleteFromButton(ctx, chunk, removed, left)) return;
        break;
      case kQdChunkTypeField:
        if (!FieldOf(chunk)->replaceTextRange(chunk.object.partId, int32_t(chunk.start),
                                              int32_t(chunk.finish), kQdEmptyString, false,
                                              kFieldReplaceJoiningRun)) {
          ctx.throwError(kErrorFieldRefusedText);
          return;
        }
        break;
      default:
        continue;
    }
    // Removing 2 to 5 takes a later chunk at 7 to 9 back to 4 to 6.
    for (uint32_t j = i + 1; j < count; ++j) {
      QdChunkObjectRange &later = chunks[j];
      if (!SameText(later, chunk)) continue;
      const QdRange moved = QdRangeFollowRemoval(
          QdRangeMake(later.start, later.finish > later.start ? later.finish - later.start : 0),
          removed);
      later.start = moved.offset;
      later.finish = moved.offset + moved.length;
      // A button's next deletion starts from its chunk's own text, so without this it would bring
      // back what was just removed. For fields it stays null, since they are edited in place.
      if (left.get() != nullptr) later.text = left;
    }
  }
}

void QdExecTextChunksInstall() {
  gChunkObjectTextPutter = PutIntoObjectChunk;
}
