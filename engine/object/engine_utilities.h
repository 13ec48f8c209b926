// Engine utilities between the object model and the rest of the engine: matching an object
// against a name a user wrote, the tool names, the font-language table, and the sorted range
// lists of page ranges.
#pragma once

#include <stdint.h>

#include "engine/object/chunk_type.h"
#include "foundation/api/base.h"

// The object's name as such, or the chunk type's name followed by the name in double quotes
// (button "OK"); caseless.
bool QdObjectNameMatches(QdStringRef searched, QdChunkType type, QdStringRef objectName);
// The word scripts name the chunk type's objects by, in lower case; "" for the types a quoted
// name may follow with any text (menus, markers, the generic control).
const char *QdChunkTypeGetName(QdChunkType type);

// The tool whose name's first three characters the name starts with (a name of at most two
// characters matches none); false when none does. "undefined" is tool 0.
bool QdToolNumberFromName(QdStringRef name, uint32_t *r_tool);
// The tool's name; null for a number past the last tool.
const char *QdToolName(uint32_t tool);

// The font-language code of a language name (caseless); 0 for an unknown name.
uint8_t QdFontLanguageFromString(QdStringRef name);
// The first name with the code; "" when none.
const char *QdFontLanguageToName(uint8_t language);
// The font language of a Windows character set; 0 when none.
uint8_t QdLanguageFromCharset(uint8_t charset);

// An inclusive range of a range list; lists are sorted, with neither overlaps nor adjacency.
struct QdRangePair {
  int32_t from;
  int32_t to;
};
// Inserts the range, merging it with the pairs it overlaps or touches; false when memory runs
// out (the list is unchanged). The list's block is from the C allocator.
bool QdRangeListInsert(QdRangePair **x_array, uint32_t *x_count, int32_t from, int32_t to);
bool QdRangeListContains(const QdRangePair *array, uint32_t count, int32_t value);
