// The text form of a point list: lines of "x,y" pairs, a blank line or a malformed pair making
// a break between sub-paths. It reads the numbers with the object model's number scanner.
#include "engine/object/number_text.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "graphics/graphics.h"

#include <string.h>

namespace {

// Appends one point, doubling the array when it is full.
bool AppendPoint(QdPoint **x_points, uint32_t *x_capacity, uint32_t count, QdPoint point) {
  if (count == *x_capacity) {
    uint32_t capacity = *x_capacity < 8 ? 8 : *x_capacity * 2;
    QdPoint *grown;
    if (!QdMemoryReallocate(*x_points, size_t(capacity) * sizeof(QdPoint), (void **)&grown))
      return false;
    *x_points = grown;
    *x_capacity = capacity;
  }
  (*x_points)[count] = point;
  return true;
}

bool IsNumberStart(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

}  // namespace

bool QdStringParsePoints(QdPoint **x_points, uint32_t *x_count, QdStringRef text) {
  uint32_t length;
  const char *start = QdStringGetNativeCharPtrAndLength(text, &length);
  // The scanners stop at the first zero character, as over a C string.
  length = uint32_t(strnlen(start, length));
  const char *cursor = start;
  uint32_t capacity = *x_count, count = 0;
  bool whole = true;
  while (length > 0) {
    bool xDone, yDone;
    int32_t x = QdCharsParseInteger(&cursor, &length, ',', &xDone, true, false);
    int32_t y = QdCharsParseInteger(&cursor, &length, ',', &yDone, true, false);
    while (length > 0 && !IsNumberStart(*cursor)) cursor++, length--;
    QdPoint point = {int16_t(x), int16_t(y)};
    if (!xDone || !yDone) {
      point = {kQdPointBreak, kQdPointBreak};
      whole = false;
    }
    bool appended = AppendPoint(x_points, &capacity, count, point);
    if (appended) count++;
    // A blank line ends a sub-path.
    if (appended && cursor - start >= 2 && cursor[-1] == '\n' && cursor[-2] == '\n') {
      appended = AppendPoint(x_points, &capacity, count, {kQdPointBreak, kQdPointBreak});
      if (appended) count++;
      whole = false;
    }
    if (!appended) {
      *x_count = count;
      return false;
    }
  }
  *x_count = count;
  return whole;
}
