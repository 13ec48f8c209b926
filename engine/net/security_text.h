// Text helpers of the security routines: the native bytes of a script string, and the error
// texts handed back to scripts.
#pragma once

#include <stdint.h>

#include <string>

#include "engine/net/security_cipher.h"

// The native 8-bit form of a string (none for a null string), valid while the holder lives: a
// native string's own text is borrowed, any other is converted into a copy the holder owns.
class QdSecurityNativeBytes {
 public:
  explicit QdSecurityNativeBytes(QdStringRef string);
  ~QdSecurityNativeBytes();
  QdSecurityNativeBytes(const QdSecurityNativeBytes &) = delete;
  QdSecurityNativeBytes &operator=(const QdSecurityNativeBytes &) = delete;

  bool ok() const { return ok_; }
  QdSecurityBytes bytes() const { return {reinterpret_cast<const uint8_t *>(chars_), count_}; }
  std::string text() const { return std::string(chars_ != nullptr ? chars_ : "", count_); }

 private:
  const char *chars_ = nullptr;
  char *owned_ = nullptr;
  uint32_t count_ = 0;
  bool ok_ = true;
};

void QdSecuritySetError(QdStringRef *r_error, const std::string &text);
// " (SSL error: reason)" of the library's first queued error, or "" when none is queued; the
// queue is emptied.
std::string QdSecurityTakeErrorReason();
// A native string of the output bytes; false (out of memory) when it cannot be made.
bool QdSecurityCreateOutput(const uint8_t *bytes, size_t length, QdStringRef *r_result);
// The same over a buffer from the foundation allocator, which the string takes over when it
// is made; on failure the buffer stays the caller's.
bool QdSecurityCreateOutputAndRelease(uint8_t *bytes, size_t length, QdStringRef *r_result);
