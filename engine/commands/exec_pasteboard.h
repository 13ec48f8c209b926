// The clipboard forms of copy, cut and paste: objects travel as an object blob, text ranges
// of fields as the field's styled text and of buttons as plain text.
#pragma once

#include <cstdint>

#include "engine/script/script.h"
#include "engine/stack/stack.h"

// The selected objects.
void QdExecPasteboardExecCopy(QdExecContext &ctx);
void QdExecPasteboardExecCut(QdExecContext &ctx);
// The objects named; cutting deletes them once they are on the clipboard.
void QdExecPasteboardExecCopyObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                     uint32_t count);
void QdExecPasteboardExecCutObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                    uint32_t count);
// A marked range of a field's or button's text. A field copies and cuts only while open on its
// current card, selecting the range on the way; a button's range is copied as plain text.
void QdExecPasteboardExecCopyTextRange(QdExecContext &ctx, const QdChunkObjectRange &range);
void QdExecPasteboardExecCutTextRange(QdExecContext &ctx, const QdChunkObjectRange &range);
// The objects on the clipboard join the default stack in any tool, as each kind pastes itself:
// cards after its current card, controls on its current card (selected under the pointer
// tool), stacks as main stacks. "it" receives the long id of the last one; with nothing
// pasted the result says so. A stack that cannot be modified gives error 134.
void QdExecPasteboardExecPaste(QdExecContext &ctx);
