// The vocabulary of the script language: 34 constant tables of keyword rows {token, symbol
// type, which}, the enumeration of the type column, and the search that finds a token's row.
// The rows themselves are in keyword_rows.cpp, the ids they carry named in word_ids.h.
#pragma once

#include <stdint.h>

#include "engine/script/word_ids.h"

// What kind of word a row is. No row carries 1, 2 or 11.
enum QdSymbolType : uint32_t {
  kQdSymbolTypeUndefined = 0,
  kQdSymbolTypeHandlerType = 3,
  kQdSymbolTypeCommand = 4,
  kQdSymbolTypeCase = 5,
  kQdSymbolTypeCatch = 6,
  kQdSymbolTypeDefault = 7,
  kQdSymbolTypeThen = 8,
  kQdSymbolTypeElse = 9,
  kQdSymbolTypeEnd = 10,
  kQdSymbolTypeThe = 12,
  kQdSymbolTypeChunk = 13,
  kQdSymbolTypeFinally = 14,
  kQdSymbolTypeFunction = 15,
  kQdSymbolTypeTool = 16,
  kQdSymbolTypeUnaryOperator = 17,
  kQdSymbolTypeBinaryOperator = 18,
  kQdSymbolTypeSignOperator = 19,
  kQdSymbolTypeBeginGroup = 20,
  kQdSymbolTypeEndGroup = 21,
  kQdSymbolTypeProperty = 22,
  kQdSymbolTypePreposition = 23,
  kQdSymbolTypeOf = 24,
  kQdSymbolTypeIn = 25,
  kQdSymbolTypeTo = 26,
  kQdSymbolTypeFrom = 27,
  kQdSymbolTypePluralChunk = 28,
  kQdSymbolTypeDeclaration = 29,
  kQdSymbolTypeVisualEffect = 30,
  kQdSymbolTypePutModifier = 31,
};

// One constant row. `token` is lower case except in the row "cursorMovement".
struct QdKeywordEntry {
  const char *token;
  QdSymbolType type;
  uint16_t which;
};

// The tables, by the parse steps that consult them.
enum QdKeywordTableId : uint32_t {
  kQdKeywordTableSocketOptions = 0,
  kQdKeywordTableAppleEvent = 1,
  kQdKeywordTableDialogTypes = 2,
  kQdKeywordTableCommands = 3,
  kQdKeywordTableDateFormats = 4,
  kQdKeywordTableCipherOptions = 5,
  kQdKeywordTableExitTargets = 6,
  kQdKeywordTableImageFormats = 7,
  kQdKeywordTableFactors = 8,
  kQdKeywordTableFindModes = 9,
  kQdKeywordTableFlipDirections = 10,
  kQdKeywordTableGoDestinations = 11,
  kQdKeywordTableHandlerTypes = 12,
  kQdKeywordTableFrontBack = 13,
  kQdKeywordTableLockTargets = 14,
  kQdKeywordTableMarkModes = 15,
  kQdKeywordTableOpenModes = 16,
  kQdKeywordTableMessageOptions = 17,
  kQdKeywordTableStreamTargets = 18,
  kQdKeywordTablePlayOptions = 19,
  kQdKeywordTableRecordOptions = 20,
  kQdKeywordTableRepeatForms = 21,
  kQdKeywordTableResetTargets = 22,
  kQdKeywordTableShowTargets = 23,
  kQdKeywordTableSortOptions = 24,
  kQdKeywordTableSslOptions = 25,
  kQdKeywordTableStartTargets = 26,
  kQdKeywordTableModifiers = 27,
  kQdKeywordTableFileTargets = 28,
  kQdKeywordTableTools = 29,
  kQdKeywordTableUnits = 30,
  kQdKeywordTableValueTypes = 31,
  kQdKeywordTableVisualEffects = 32,
  kQdKeywordTablePutOptions = 33,
  kQdKeywordTableCount = 34,
};

extern const QdKeywordEntry *const kQdKeywordTables[kQdKeywordTableCount];
extern const uint16_t kQdKeywordTableSizes[kQdKeywordTableCount];

// Prepositions of the factor table, of "without" in the modifier table and of the put table.
enum QdPreposition : uint16_t {
  kQdPrepositionAfter = 1,
  kQdPrepositionAs = 2,
  kQdPrepositionAt = 3,
  kQdPrepositionBefore = 4,
  kQdPrepositionFrom = 5,
  kQdPrepositionIn = 6,
  kQdPrepositionInto = 7,
  kQdPrepositionOf = 8,
  kQdPrepositionOn = 9,
  kQdPrepositionRelative = 10,
  kQdPrepositionTo = 11,
  kQdPrepositionWithout = 12,
  kQdPrepositionBy = 13,
  kQdPrepositionAligned = 14,
  kQdPrepositionHeader = 15,
  kQdPrepositionNewHeader = 16,  // no row: put sets it for "new" followed by "header"
  kQdPrepositionContent = 17,
  kQdPrepositionMarkup = 18,
  kQdPrepositionBinary = 19,
  kQdPrepositionCookie = 20,
  kQdPrepositionNewest = 21,
};

// The order of the tables: negative when `token` (length `length`, already folded to lower
// case) sorts before the row's token, 0 when they are equal, positive after it.
int QdKeywordCompare(const char *row_token, const unsigned char *token, uint32_t length);

// Every row token is shorter than this, so a longer text matches no row.
constexpr uint32_t kQdKeywordMaxLength = 32;

// The row whose token equals the 8-bit text (any case), or null. An empty text finds nothing.
const QdKeywordEntry *QdKeywordTableSearch(QdKeywordTableId table, const char *token,
                                           uint32_t length);

// The token of the first factor-table row of type Property with the id, or null.
const char *QdPropertyNameForId(QdPropertyId id);
