// The vocabulary of the script language: 34 constant tables of keyword rows {token, symbol
// type, which}, the enumerations of the type column and of the shared id families, and the
// search that finds a token's row. The rows themselves are in keyword_rows.cpp.
#pragma once

#include <stdint.h>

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

// The id families carried in `which`: command ids 1-136 (command table rows of type Command,
// handler table rows of type Declaration), function ids 1-280 and property ids 1-747 (factor
// table rows of those types; property ids 1-8 are qualifier words).
typedef uint16_t QdCommandId;
typedef uint16_t QdFunctionId;
typedef uint16_t QdPropertyId;

// Operator ids of the factor table's operator and grouping rows.
enum QdOperatorId : uint16_t {
  kQdOperatorGrouping = 1,
  kQdOperatorNot = 2,
  kQdOperatorBitNot = 3,
  kQdOperatorPower = 4,
  kQdOperatorThere = 5,
  kQdOperatorTimes = 6,
  kQdOperatorOver = 7,
  kQdOperatorDiv = 8,
  kQdOperatorMod = 9,
  kQdOperatorPlus = 10,
  kQdOperatorMinus = 11,
  kQdOperatorConcat = 12,
  kQdOperatorConcatWithSpace = 13,
  kQdOperatorLessThan = 14,
  kQdOperatorLessThanOrEqual = 15,
  kQdOperatorGreaterThanOrEqual = 16,
  kQdOperatorGreaterThan = 17,
  kQdOperatorContains = 18,
  kQdOperatorNotEqual = 19,
  kQdOperatorEqual = 20,
  kQdOperatorIs = 21,
  kQdOperatorBitAnd = 22,
  kQdOperatorBitXor = 23,
  kQdOperatorBitOr = 24,
  kQdOperatorAnd = 25,
  kQdOperatorOr = 26,
  kQdOperatorWrap = 27,
  kQdOperatorBeginsWith = 28,
  kQdOperatorEndsWith = 29,
};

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
