// The execution level of the encrypt and decrypt commands and of the cipherNames and
// randomBytes functions: the security library does the work; the output goes into "it", a
// failure's text into the result, an allocation failure is script error 1.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

void QdExecSecurityEncryptWithKey(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                  QdStringRef key, QdStringRef iv, uint32_t bits);
void QdExecSecurityDecryptWithKey(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                  QdStringRef key, QdStringRef iv, uint32_t bits);
void QdExecSecurityEncryptWithPassword(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                       QdStringRef password, QdStringRef salt, QdStringRef iv,
                                       uint32_t bits);
void QdExecSecurityDecryptWithPassword(QdExecContext &ctx, QdStringRef data, QdStringRef cipher,
                                       QdStringRef password, QdStringRef salt, QdStringRef iv,
                                       uint32_t bits);
void QdExecSecurityRsaEncrypt(QdExecContext &ctx, QdStringRef data, bool is_public, QdStringRef key,
                              QdStringRef passphrase);
void QdExecSecurityRsaDecrypt(QdExecContext &ctx, QdStringRef data, bool is_public, QdStringRef key,
                              QdStringRef passphrase);

// Each answers a new reference.
void QdExecSecurityEvalCiphernames(QdExecContext &ctx, QdStringRef &r_names);
void QdExecSecurityEvalRandombytes(QdExecContext &ctx, uint32_t count, QdDataRef &r_bytes);
// The legacy qdEncrypt cipher is not part of this engine: it always fails, without a code.
void QdExecSecurityEvalQdencrypt(QdExecContext &ctx, QdStringRef text, QdStringRef &r_value);
