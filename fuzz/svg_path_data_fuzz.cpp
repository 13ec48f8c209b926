// Feeds arbitrary bytes to the SVG path data reader. Whatever it accepts is written out, read
// back and written again: the two texts must be the same.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/foundation.h"
#include "graphics/graphics.h"
#include "vm/canvas/canvas.h"

namespace {

bool ReadInto(const char *text, size_t length, QdGPathRef *r_path) {
  if (!QdGPathCreateMutable(r_path)) abort();
  QdCanvasPathDataError error;
  if (QdCanvasPathDataRead(text, length, *r_path, &error)) return true;
  if (*error.reason != '\0' && (error.position == 0 || error.position > length + 1)) abort();
  QdGPathRelease(*r_path);
  *r_path = nullptr;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count > 8192) return 0;
  // The reader stops at the first zero byte, as it does for the text of a string.
  std::string text(reinterpret_cast<const char *>(bytes), count);
  text.resize(strlen(text.c_str()));
  QdGPathRef path;
  if (!ReadInto(text.data(), text.size(), &path)) return 0;
  std::string first, second;
  if (!QdCanvasPathDataWrite(path, &first)) abort();
  QdGPathRelease(path);
  if (!ReadInto(first.data(), first.size(), &path)) {
    fprintf(stderr, "unreadable: %s\n", first.c_str());
    abort();
  }
  if (!QdCanvasPathDataWrite(path, &second) || first != second) {
    fprintf(stderr, "first:  %s\nsecond: %s\n", first.c_str(), second.c_str());
    abort();
  }
  QdGPathRelease(path);
  return 0;
}
