// Sorting lists of values and arrays of sort items by text, binary, numeric, international or
// date-time keys, ascending or descending; both engines are stable merge sorts.
#pragma once

#include <vector>

#include "engine/exec/date_time.h"
#include "foundation/foundation.h"

// The sort types and directions, as the sort-options keywords number them.
enum : uint32_t {
  kQdSortText = 7,
  kQdSortBinary = 8,
  kQdSortNumeric = 9,
  kQdSortInternational = 10,
  kQdSortDateTime = 11,
  kQdSortAscending = 12,
  kQdSortDescending = 13,
};

// The key a sort type gives to an element that has none.
constexpr double kQdSortFailureKey = -1.7976931348623157e308;

struct QdSortItem {
  QdValueRef key;    // owned: a string, data or number
  uint64_t payload;  // the caller's element, carried along
};

// A sort's key expression ("sort ... by expression"): the script core evaluates it with "each"
// set to the element, giving a new value, or false when the evaluation fails. The sorting
// engines hold the error lock while it runs.
struct QdSortKeyExpression {
  bool (*evaluate)(void *context, QdValueRef element, QdValueRef *r_key);
  void *context;
};

// The values in sorted order (the same references, not retained again); nothing is written
// for no values or an unknown type. An element whose key expression fails is keyed by itself.
void QdExecStringsSortValues(QdStringOptions options, const QdDateTimeSettings &dates,
                             uint32_t direction, uint32_t type, const QdValueRef *values,
                             uint32_t count, std::vector<QdValueRef> *r_sorted,
                             const QdSortKeyExpression *key = nullptr);
// Writes the key of the item at *x_count and counts it; the caller sets the payload. An
// element whose key expression fails gets the failure key of the type.
void QdExecStringsAddSortKey(QdStringOptions options, const QdDateTimeSettings &dates,
                             QdSortItem *items, uint32_t *x_count, uint32_t type,
                             QdValueRef element, const QdSortKeyExpression *key = nullptr);
void QdExecStringsSortItems(QdSortItem *items, uint32_t count, uint32_t direction, uint32_t type,
                            QdStringOptions options);
// The order (indices into the elements) that sort items keyed by QdExecStringsAddSortKey take
// in QdExecStringsSortItems, with the keys made once into shared storage rather than values.
void QdExecStringsSortItemOrder(QdStringOptions options, const QdDateTimeSettings &dates,
                                uint32_t direction, uint32_t type, const QdValueRef *elements,
                                uint32_t count, std::vector<uint32_t> *r_order,
                                const QdSortKeyExpression *key = nullptr);
// The numeric key of a value: its number, else the number at the start of its text.
double QdExecStringsNumericSortKey(QdValueRef value);
