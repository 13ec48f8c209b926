// Symmetric ciphers by name over the security module: the raw-key form and the password form
// with its "Salted__" envelope (bytes 0-7 "Salted__", 8-15 the salt, then the cipher output),
// and the list of the library's ciphers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "foundation/api/base.h"

enum QdSecurityCipherCode : uint16_t {
  kQdSecurityCipherFailed = 0,  // the library's queued error, if any, says why
  kQdSecurityCipherUnknownName = 789,
  kQdSecurityCipherBadKeyLength = 790,
  kQdSecurityCipherNoMemory = 791,
};

struct QdSecurityBytes {
  const uint8_t *bytes;
  size_t length;
};

struct QdSecurityCipherRequest {
  bool decrypt;
  const char *cipher_name;
  QdSecurityBytes data;
  QdSecurityBytes key_or_password;
  bool password_mode;
  uint32_t key_bits;     // 0: the cipher's default key length
  QdSecurityBytes salt;  // empty: 8 random bytes when encrypting, the header's when decrypting
  QdSecurityBytes iv;    // empty: derived (password form) or zero (key form)
};

// The output in a new block of the foundation allocator (QdMemoryDeallocate frees it), zero
// from the byte after it to its end, or null with the code of the failure.
uint8_t *QdSecurityCipher(const QdSecurityCipherRequest &request, size_t *r_length,
                          QdSecurityCipherCode *r_code);

// The string form: the output as a native string, or the failure's text ("ssl library not
// found", "invalid cipher name", ...) in r_error; r_no_memory is set for an allocation failure.
bool QdSecurityEncryptWithCipher(bool decrypt, QdStringRef cipher_name, QdStringRef data,
                                 QdStringRef key_or_password, bool password_mode, QdStringRef salt,
                                 QdStringRef iv, uint32_t key_bits, QdStringRef *r_result,
                                 QdStringRef *r_error, bool *r_no_memory);

// One line per cipher, "name,bits" (names the library cannot resolve stand alone), sorted; or
// "ssl library not found" in r_error and no list.
bool QdSecurityListCiphers(QdStringRef *r_list, QdStringRef *r_error);
