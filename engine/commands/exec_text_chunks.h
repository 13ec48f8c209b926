// Writing into the text chunks of buttons and fields: put into, before or after a chunk of a
// button's text (stored back as its text) or of a field's (replaced in the field, so the rest
// of its text keeps its styles), replace inside a field's chunk, and deleting chunks. The chunk machinery of the
// script core reaches the puts through the writer QdExecTextChunksInstall gives it.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

// The range a put changes: the chunk for into (empty at its end when the end lies before its
// start), empty at its end for after and at its start for before.
QdRange QdExecInterfacePutRange(const QdChunkObjectRange &chunk, uint16_t preposition);

// Puts the text into, before or after the button's chunk; its text property is set whole.
bool QdExecInterfacePutIntoButtonChunk(QdExecContext &ctx, QdStringRef text, uint16_t preposition,
                                       const QdChunkObjectRange &chunk);
// Puts the text into, before or after the field's chunk: the missing delimiters the chunk
// marked are inserted first, then the range is replaced. Error 85 when the field refuses.
bool QdExecInterfacePutIntoFieldChunk(QdExecContext &ctx, QdStringRef text, uint16_t preposition,
                                      const QdChunkObjectRange &chunk);
// Replaces every match of the pattern in the field's chunk (the whole text when it names no
// range) under the context's string options; the matches are found in the text as it was, so
// a replacement is never searched again. With preserve the replacement takes the style of
// what it replaces.
void QdExecInterfaceReplaceInField(QdExecContext &ctx, QdStringRef pattern, QdStringRef replacement,
                                   const QdChunkObjectRange &chunk, bool preserve);

// Removes each chunk (marked whole, with the delimiter its line, item or word goes with) from
// its button's text or, in place, from its field's; other objects are passed over. The chunks
// were all marked before the first goes: a later chunk of the same text moves back with what an
// earlier one removed.
void QdExecInterfaceDeleteTextChunks(QdExecContext &ctx, QdChunkObjectRange *chunks,
                                     uint32_t count);

// Gives the script core its writer into buttons' and fields' text chunks.
void QdExecTextChunksInstall();
