// Text helpers of the security routines: the native bytes of a script string, and the error
// texts handed back to scripts.
#pragma once

#include <stdint.h>

#include <string>

#include "engine/net/security_cipher.h"

// The native 8-bit form of a string (none for a null string), owned while the holder lives.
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
  char *chars_ = nullptr;
  uint32_t count_ = 0;
  bool ok_ = true;
};

void QdSecuritySetError(QdStringRef *r_error, const std::string &text);
// " (SSL error: reason)" of the library's first queued error, or "" when none is queued; the
// queue is emptied.
std::string QdSecurityTakeErrorReason();
// A native string of the output bytes; false (out of memory) when it cannot be made.
bool QdSecurityCreateOutput(const uint8_t *bytes, size_t length, QdStringRef *r_result);
