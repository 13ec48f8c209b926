// The canvas library's enumeration name tables: enumerated settings travel to extension code as
// lower-case phrases and are kept as indexes, which the graphics library takes unchanged.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

enum QdCanvasNameTable : uint32_t {
  kQdCanvasBlendModeNames,
  kQdCanvasEffectTypeNames,
  kQdCanvasEffectPropertyNames,
  kQdCanvasEffectSourceNames,
  kQdCanvasGradientTypeNames,
  kQdCanvasFillRuleNames,
  kQdCanvasImageFilterNames,
  kQdCanvasJoinStyleNames,
  kQdCanvasCapStyleNames,
  kQdCanvasNameTableCount
};

// Fills every table (all slots emptied first); false when memory runs out.
bool QdCanvasNamesInitialize();
// Releases every name of every table.
void QdCanvasNamesFinalize();

// The index of the first non-empty slot whose name equals the string without regard to case;
// false, with the number untouched, when none does.
bool QdCanvasNameToNumber(QdCanvasNameTable table, QdStringRef name, int32_t *x_number);
// A new reference to the slot's name as a string; false (nothing stored) when the number is
// outside the table or its slot is empty.
bool QdCanvasNumberToName(QdCanvasNameTable table, int32_t number, QdStringRef *r_name);
