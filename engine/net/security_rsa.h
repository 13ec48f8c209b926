// RSA with keys in PEM text over the security module: PKCS #1 v1.5 padding, public or private
// keys in either direction.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "foundation/api/base.h"

enum QdSecurityRsaKeyType : uint8_t {
  kQdSecurityRsaPublicKey = 0,
  kQdSecurityRsaPrivateKey = 2,
};

// The string form: the output bytes as a native string in r_result, or the failure's text
// ("error: invalid key", "error: message too large", ...) in r_error; r_no_memory is set for
// an allocation failure. Every decryption failure past the size check has one text, so that
// the answer says nothing about the padding.
bool QdSecurityRsaEncryptDecrypt(bool encrypt, bool is_public, QdStringRef message, QdStringRef key,
                                 QdStringRef passphrase, QdStringRef *r_result,
                                 QdStringRef *r_error, bool *r_no_memory);
