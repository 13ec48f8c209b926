// Message digests: MD5, SHA-1, SHA-224/256, SHA-384/512 and SHA3-224/256/384/512 over
// caller-owned contexts. Nothing here allocates or touches foundation values.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kQdMd5DigestSize = 16,
  kQdSha1DigestSize = 20,
  kQdSha224DigestSize = 28,
  kQdSha256DigestSize = 32,
  kQdSha384DigestSize = 48,
  kQdSha512DigestSize = 64,
  kQdSha3_224DigestSize = 28,
  kQdSha3_256DigestSize = 32,
  kQdSha3_384DigestSize = 48,
  kQdSha3_512DigestSize = 64,
};

typedef struct QdMd5Context {
  uint32_t bit_count[2];  // message length in bits, low word first
  uint32_t state[4];      // A, B, C, D
  uint8_t buffer[64];
} QdMd5Context;

typedef struct QdSha1Context {
  uint32_t state[5];
  uint32_t bit_count[2];  // message length in bits, low word first
  uint8_t buffer[64];
} QdSha1Context;

// SHA-224 and SHA-256.
typedef struct QdSha256Context {
  uint8_t buffer[64];
  uint64_t length;  // bytes absorbed
  uint32_t state[8];
  uint32_t digest_length;  // 28 or 32
} QdSha256Context;

// SHA-384 and SHA-512.
typedef struct QdSha512Context {
  uint8_t buffer[128];
  uint64_t length;  // bytes absorbed
  uint64_t state[8];
  uint32_t digest_length;  // 48 or 64
} QdSha512Context;

typedef struct QdSha3Context {
  uint64_t state[25];
  uint8_t buffer[192];  // the first `rate` bytes are used
  uint32_t position;    // within the current block; the top bit marks a finished context
  uint32_t rate;        // block size in bytes
} QdSha3Context;

void QdMd5Init(QdMd5Context *context);
// A length of zero or less absorbs nothing.
void QdMd5Update(QdMd5Context *context, const void *bytes, int32_t length);
void QdMd5Final(QdMd5Context *context, uint8_t *r_digest);
// The digest of everything absorbed so far; the context is left as it was.
void QdMd5DigestSoFar(const QdMd5Context *context, uint8_t *r_digest);
void QdMd5Digest(const void *bytes, int32_t length, uint8_t *r_digest);

void QdSha1Init(QdSha1Context *context);
void QdSha1Update(QdSha1Context *context, const void *bytes, uint32_t length);
void QdSha1Final(QdSha1Context *context, uint8_t *r_digest);

void QdSha224Init(QdSha256Context *context);
void QdSha256Init(QdSha256Context *context);
void QdSha256Update(QdSha256Context *context, const void *bytes, uint64_t length);
// Writes digest_length bytes unless r_digest is null.
void QdSha256Final(QdSha256Context *context, uint8_t *r_digest);

void QdSha384Init(QdSha512Context *context);
void QdSha512Init(QdSha512Context *context);
void QdSha512Update(QdSha512Context *context, const void *bytes, uint64_t length);
// Writes digest_length bytes unless r_digest is null.
void QdSha512Final(QdSha512Context *context, uint8_t *r_digest);

void QdSha3Init224(QdSha3Context *context);
void QdSha3Init256(QdSha3Context *context);
void QdSha3Init384(QdSha3Context *context);
void QdSha3Init512(QdSha3Context *context);
// Absorbs nothing once the context is finished.
void QdSha3Update(QdSha3Context *context, const void *bytes, uint64_t length);
// Finishes the context on its first call; every call writes the digest (100 - rate / 2 bytes).
void QdSha3Final(QdSha3Context *context, uint8_t *r_digest);

#ifdef __cplusplus
}
#endif
