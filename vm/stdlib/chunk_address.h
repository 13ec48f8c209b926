// Positions of the standard library's units (bytes of data, code units and characters of
// strings, elements of lists): 1-based, negative counting from the end, resolved strictly into
// 0-based ranges. A refused position raises "chunk index out of range".
#pragma once

#include "foundation/foundation.h"

enum QdStdlibUnit {
  kQdStdlibUnitByte,
  kQdStdlibUnitCodeunit,
  kQdStdlibUnitChar,
  kQdStdlibUnitElement
};

// The number of units of the container.
uint32_t QdStdlibCountUnits(QdValueRef container, QdStdlibUnit unit);

// first to last. A reversed range is empty, at its start or, past the last unit, at the end.
bool QdStdlibResolveRange(QdValueRef container, QdStdlibUnit unit, int32_t first, int32_t last,
                          QdRange *r_range);
// One unit: 1..n or -n..-1.
bool QdStdlibResolveElement(QdValueRef container, QdStdlibUnit unit, int32_t index,
                            QdRange *r_range);
// The position just after the unit (index 0 is before the first unit).
bool QdStdlibResolveAfter(QdValueRef container, QdStdlibUnit unit, int32_t index,
                          uint32_t *r_position);
// The position of the unit itself (index n + 1 is after the last unit).
bool QdStdlibResolveBefore(QdValueRef container, QdStdlibUnit unit, int32_t index,
                           uint32_t *r_position);

// The units a search after or before a position covers, from the position to the end or from
// the start up to it. Before 0 means the whole value where zero_is_whole is set, else it is
// refused. IsLast is inverted for the before form, so the plain search finds the nearest match.
bool QdStdlibSearchAfter(QdValueRef container, QdStdlibUnit unit, int32_t after, QdRange *r_range);
bool QdStdlibSearchBefore(QdValueRef container, QdStdlibUnit unit, int32_t before,
                          bool zero_is_whole, QdRange *r_range);
