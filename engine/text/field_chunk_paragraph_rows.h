// The paragraph rows of a chunk of a field's text: getters and setters of the field's property
// table over a QdTextRangePropertyRef. Plain getters read a paragraph's own value (absent
// without it), effective getters the value it is laid out with; setters change every paragraph
// the range touches, one ending just after a paragraph break reaching the next paragraph too.
#pragma once

// Exposes paragraph attributes of a text range through functions of two uniform shapes, one for
// reading and one for writing, so that a property table can hold them side by side. The reference
// and the value travel as untyped pointers, so the compiler cannot catch a mismatch: the caller
// has to pass the range reference and a value slot of the type that the attribute uses. The
// functions return nothing, so a failed write cannot be seen from a return value. Attributes that
// can be inherited or defaulted come as a plain and an effective getter with one shared setter.
class QdExecContext;

// The paragraph adapters express alignment in steps of 512, so a stored code of 2 is read as 1024.
void QdFieldChunkGetTextAlign(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTextAlign(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTextAlign(QdExecContext *ctx, void *reference, const void *value);
// List style has no effective variant: its adapter reads a value from any paragraph, with no test
// for presence.
void QdFieldChunkGetListStyle(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetListStyle(QdExecContext *ctx, void *reference, const void *value);
// Depth counts from 1 here, although the paragraph holds an index from 0. The adapter for writing
// accepts 1 to 16 and raises an error for anything else.
void QdFieldChunkGetListDepth(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetListDepth(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetListIndent(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetListIndent(QdExecContext *ctx, void *reference, const void *value);
// The plain and effective index adapters read the same number; they differ in that the plain one
// yields nothing when the paragraph has no index of its own.
void QdFieldChunkGetListIndex(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveListIndex(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetListIndex(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetFirstIndent(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveFirstIndent(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetFirstIndent(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetHGrid(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveHGrid(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetHGrid(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetVGrid(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveVGrid(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetVGrid(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetDontWrap(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveDontWrap(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetDontWrap(QdExecContext *ctx, void *reference, const void *value);
// Hidden is a plain yes or no with no absent state, which is why there is no effective getter
// beside it.
void QdFieldChunkGetHidden(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetHidden(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetVisible(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetVisible(QdExecContext *ctx, void *reference, const void *value);
// The colour adapters read a colour as three 16-bit channels but take it as a string when writing,
// so a value that was read cannot be handed straight back.
void QdFieldChunkGetBackgroundColor(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetBackgroundColor(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetBorderColor(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetBorderColor(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetTabStops(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTabStops(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTabStops(QdExecContext *ctx, void *reference, const void *value);
// Stops and widths are two views of one stored list. Stops of 50, 120 and 200 read as widths of
// 50, 70 and 80, and writing either view replaces the other.
void QdFieldChunkGetTabWidths(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTabWidths(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTabWidths(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetTabAlign(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveTabAlign(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetTabAlign(QdExecContext *ctx, void *reference, const void *value);
// Metadata is handled as a reference, with no presence bit consulted by its adapter.
void QdFieldChunkGetParagraphMetadata(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetParagraphMetadata(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetLeftIndent(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveLeftIndent(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetLeftIndent(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetRightIndent(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveRightIndent(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetRightIndent(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetSpaceAbove(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveSpaceAbove(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetSpaceAbove(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetSpaceBelow(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveSpaceBelow(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetSpaceBelow(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetBorderWidth(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveBorderWidth(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetBorderWidth(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetPadding(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectivePadding(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetPadding(QdExecContext *ctx, void *reference, const void *value);
