// Conversion between the foundation's paths and the system's native paths. Both use "/" as
// separator; the native form is the path's UTF-8 text, refused when it holds a control
// character (a NUL would cut the path short).
#pragma once

#include <stddef.h>

#include "foundation/api/base.h"

// The native form of a foundation path, owned for the holder's lifetime.
class QdSNativePath {
 public:
  QdSNativePath() = default;
  QdSNativePath(const QdSNativePath &) = delete;
  QdSNativePath &operator=(const QdSNativePath &) = delete;
  ~QdSNativePath();

  // Throws the invalid-file-name error for an empty path or one with a control character.
  bool set(QdStringRef path);
  const char *get() const { return text_; }

 private:
  char *text_ = nullptr;
};

// The foundation form of a native path: its text up to the first NUL or the count.
bool QdSPathCreateFromNative(const char *native, size_t count, QdStringRef *r_path);
