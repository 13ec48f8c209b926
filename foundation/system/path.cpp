// Paths between the foundation's form and the system's: validated on the way in, decoded from
// UTF-8 on the way out.
#include "foundation/system/path.h"

#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/system/file_error.h"

QdSNativePath::~QdSNativePath() {
  if (text_ != nullptr) QdMemoryDeallocate(text_);
}

// Converts before freeing the old text, so a failed call leaves the earlier path in place. A
// successful one invalidates the pointer an earlier get() returned.
bool QdSNativePath::set(QdStringRef path) {
  uint32_t length = QdStringGetLength(path);
  if (length == 0) return QdSThrowInvalidFilename(path);
  // Code 31 is refused, while a space (32) passes.
  for (uint32_t i = 0; i < length; i++)
    if (QdStringGetCharAtIndex(path, i) < 32) return QdSThrowInvalidFilename(path);
  char *text;
  if (!QdStringConvertToUTF8String(path, &text)) return false;
  if (text_ != nullptr) QdMemoryDeallocate(text_);
  text_ = text;
  return true;
}

bool QdSPathCreateFromNative(const char *native, size_t count, QdStringRef *r_path) {
  // The search stops at count, so native needs no terminator: "ab\0cd" with count 5 becomes "ab".
  const void *end = memchr(native, '\0', count);
  if (end != nullptr) count = static_cast<size_t>(static_cast<const char *>(end) - native);
  // Without this check the cast would wrap, turning 2^32 + 1 bytes into 1.
  if (count > UINT32_MAX) return QdErrorThrowOutOfMemory();
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(native),
                                 static_cast<uint32_t>(count), kQdStringEncodingUTF8, false,
                                 r_path);
}
