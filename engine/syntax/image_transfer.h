// What import and export share: the image-format words, the snapshot source clause and its
// evaluation, and the failure of the image routines this build does not have.
#pragma once

#include "engine/script/script.h"

// Formats of the image-format table that the two commands test, and the ones they set.
enum : uint32_t {
  kQdTransferFormatAudioClip = 1,
  kQdTransferFormatEps = 3,
  kQdTransferFormatGif = 4,
  kQdTransferFormatPng = 7,
  kQdTransferFormatSnapshot = 8,
  kQdTransferFormatStack = 9,
  kQdTransferFormatVideoClip = 10,
  kQdTransferFormatRaw = 17,
  kQdTransferFormatArgb = 18,
  kQdTransferFormatBgra = 21,
  kQdTransferFormatRawWithPalette = 26,
  kQdTransferFormatWidget = 28,
};

// Reads a word of the keyword table (its which value to `r_which`); any other token is
// given back.
bool QdParseSkipTableWord(QdScriptPoint &point, QdKeywordTableId table, uint16_t *r_which);
// An expression operand; fails with the code when there is none.
QdParseStatus QdParseImageOperand(QdScriptPoint &point, uint16_t code, QdExpression *&r_expression);
// The word that opens import and export: Normal with the format for an image-format word,
// NoMatch (the token given back) for any other token, Error with `missing_code` at the end of
// the line.
QdParseStatus QdParseLeadingFormat(QdScriptPoint &point, uint16_t missing_code, uint16_t *r_format);
// "[with mask-format M]": the mask file after "with" and a word of the image-format table.
QdParseStatus QdParseMaskClause(QdScriptPoint &point, uint16_t format_code, uint16_t mask_code,
                                QdExpression *&r_mask);
// Reads a word of the given symbol type from the factor table (of, in, from, to ...).
bool QdParseSkipFactorWord(QdScriptPoint &point, QdSymbolType type);

// The value-type words the transfer forms take: "array" (of "from array" and "to array") and
// "color" (of "with N color palette").
constexpr uint16_t kQdValueTypeWordArray = 9;
constexpr uint16_t kQdValueTypeWordColor = 2;
// Skips the value-type word `which` if it comes next.
bool QdParseSkipValueTypeWord(QdScriptPoint &point, uint16_t which);

// "from [rect R] [of] {window W [of] [display D] | object [with|without effects]}" and
// "at size S". Either window or object is set, or neither for the screen.
struct QdSnapshotSource {
  ~QdSnapshotSource();
  QdExpression *rectangle = nullptr;
  QdExpression *window = nullptr;
  QdExpression *display = nullptr;
  QdChunk *object = nullptr;
  QdExpression *size = nullptr;
  bool effects = false;
};

// The codes of the clause's parts, and whether "with metadata" may follow the object (the
// "with" is then given back).
struct QdSnapshotParseCodes {
  uint16_t rectangle;
  uint16_t display;
  bool metadataMayFollow;
};

QdParseStatus QdParseSnapshotSource(QdScriptPoint &point, const QdSnapshotParseCodes &codes,
                                    QdSnapshotSource &x_source);

// The rectangle (zero when absent) and the size (zero when absent).
bool QdEvalSnapshotArea(QdExecContext &ctx, const QdSnapshotSource &source, uint16_t rectangle_code,
                        uint16_t size_code, QdRectangle *r_rectangle, QdPoint *r_size);

// Resolves a destination that must be a group or a card; code 131 otherwise, also when it
// names nothing.
bool QdEvalGroupOrCard(QdExecContext &ctx, QdChunk *destination, QdObjectPtr &r_object);
