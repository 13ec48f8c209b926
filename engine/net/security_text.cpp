// Text helpers of the security routines (see security_text.h).
#include "engine/net/security_text.h"

#include "engine/net/security_module.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"

QdSecurityNativeBytes::QdSecurityNativeBytes(QdStringRef string) {
  // A null string keeps the defaults: ok, no characters and length 0.
  if (string == nullptr) return;
  // Large texts go through ciphers whole, so a native one is not copied first.
  if (QdStringIsNative(string)) {
    // owned_ stays null on this path, so the destructor has no borrowed text to release.
    chars_ = QdStringGetNativeCharPtrAndLength(string, &count_);
    ok_ = chars_ != nullptr;
    return;
  }
  ok_ = QdStringConvertToNative(string, &owned_, &count_);
  chars_ = owned_;
}

QdSecurityNativeBytes::~QdSecurityNativeBytes() {
  QdMemoryDeallocate(owned_);
}

void QdSecuritySetError(QdStringRef *r_error, const std::string &text) {
  QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), r_error);
}

std::string QdSecurityTakeErrorReason() {
  // ERR_get_error takes the oldest queued error, which is the first cause; 0 means that the queue
  // was empty.
  unsigned long error = gSecurityCrypto.ERR_get_error();
  const char *reason = error != 0 ? gSecurityCrypto.ERR_reason_error_string(error) : nullptr;
  gSecurityCrypto.ERR_clear_error();
  return reason != nullptr ? std::string(" (SSL error: ") + reason + ")" : std::string();
}

bool QdSecurityCreateOutput(const uint8_t *bytes, size_t length, QdStringRef *r_result) {
  return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes),
                                       static_cast<uint32_t>(length), r_result);
}

bool QdSecurityCreateOutputAndRelease(uint8_t *bytes, size_t length, QdStringRef *r_result) {
  const auto count = static_cast<uint32_t>(length);
  // The buffer must have room for one byte past the output, since its capacity is given as count +
  // 1: 16 bytes of output need a block of at least 17.
  return QdStringCreateWithNativeCharBufferAndRelease(reinterpret_cast<char *>(bytes), count,
                                                      count + 1, r_result);
}
