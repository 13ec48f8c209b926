// The digest functions md5Digest, sha1Digest and messageDigest over the engine's digests: raw
// digest bytes of a byte string, the algorithm chosen by its lower-case name.
#pragma once

#include "engine/script/script.h"

struct QdMessageDigestRow {
  const char *name;
  uint32_t length;
  void (*compute)(const uint8_t *bytes, uint32_t count, uint8_t *r_digest);
};

// "md5", "sha-1", "sha-224" ... "sha3-512", searched in order.
extern const QdMessageDigestRow kQdMessageDigestTable[10];

// Null when the name is no row's (compared after lower-casing, so case does not matter).
bool QdExecSecurityComputeDigestByName(QdDataRef data, QdStringRef type, QdDataRef *r_digest);
void QdExecSecurityEvalMd5digest(QdExecContext &ctx, QdDataRef data, QdDataRef &r_digest);
void QdExecSecurityEvalSha1digest(QdExecContext &ctx, QdDataRef data, QdDataRef &r_digest);
// An unknown name fails without a code of its own.
void QdExecSecurityEvalMessageDigest(QdExecContext &ctx, QdDataRef data, QdStringRef type,
                                     QdDataRef &r_digest);
