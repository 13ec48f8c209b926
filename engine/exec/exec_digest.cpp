// The digest table and the digest functions (see exec_digest.h).
#include "engine/exec/exec_digest.h"

#include <string.h>

#include <string>

#include "foundation/api/digest.h"

namespace {

// The context is set up, fed and closed in that order, and the final step writes the digest into
// r_digest, which must have room for it. With a count of 0 the loop is skipped and the result is
// the digest of the empty message.
void Md5(const uint8_t *bytes, uint32_t count, uint8_t *r_digest) {
  QdMd5Context context;
  QdMd5Init(&context);
  // The MD5 update takes a signed length: feed it in pieces that fit.
  while (count > 0) {
    // Updates add up, so cutting the input does not change the digest: a count of 0xC0000000 goes
    // in as three pieces of 0x40000000 each.
    uint32_t piece = count > 0x40000000u ? 0x40000000u : count;
    QdMd5Update(&context, bytes, static_cast<int32_t>(piece));
    bytes += piece;
    count -= piece;
  }
  QdMd5Final(&context, r_digest);
}

void Sha1(const uint8_t *bytes, uint32_t count, uint8_t *r_digest) {
  QdSha1Context context;
  QdSha1Init(&context);
  QdSha1Update(&context, bytes, count);
  QdSha1Final(&context, r_digest);
}

// The initializer is a template argument, so each instance has the plain signature that the
// table's compute pointer needs. SHA-224 and SHA-256 differ here only in that initializer and
// share the update and final steps.
template <void (*kInit)(QdSha256Context *)>
void Sha256Family(const uint8_t *bytes, uint32_t count, uint8_t *r_digest) {
  QdSha256Context context;
  kInit(&context);
  QdSha256Update(&context, bytes, count);
  QdSha256Final(&context, r_digest);
}

template <void (*kInit)(QdSha512Context *)>
void Sha512Family(const uint8_t *bytes, uint32_t count, uint8_t *r_digest) {
  QdSha512Context context;
  kInit(&context);
  QdSha512Update(&context, bytes, count);
  QdSha512Final(&context, r_digest);
}

template <void (*kInit)(QdSha3Context *)>
void Sha3Family(const uint8_t *bytes, uint32_t count, uint8_t *r_digest) {
  QdSha3Context context;
  kInit(&context);
  QdSha3Update(&context, bytes, count);
  QdSha3Final(&context, r_digest);
}

bool Compute(const QdMessageDigestRow &row, QdDataRef data, QdDataRef *r_digest) {
  // 64 bytes hold the longest digest in the table, that of the two 512-bit rows; row.length then
  // picks how many of them go into the result. A longer digest would need a larger buffer here and
  // in the name-based identifiers.
  uint8_t digest[64];
  row.compute(QdDataGetBytePtr(data), QdDataGetLength(data), digest);
  return QdDataCreateWithBytes(digest, row.length, r_digest);
}

}  // namespace

// Rows 0 and 1 are also taken by index, by the MD5 and SHA-1 functions and by the name-based
// identifiers, so new rows must not go in front of them.
const QdMessageDigestRow kQdMessageDigestTable[10] = {
    {"md5", kQdMd5DigestSize, Md5},
    {"sha-1", kQdSha1DigestSize, Sha1},
    {"sha-224", kQdSha224DigestSize, Sha256Family<QdSha224Init>},
    {"sha-256", kQdSha256DigestSize, Sha256Family<QdSha256Init>},
    {"sha-384", kQdSha384DigestSize, Sha512Family<QdSha384Init>},
    {"sha-512", kQdSha512DigestSize, Sha512Family<QdSha512Init>},
    {"sha3-224", kQdSha3_224DigestSize, Sha3Family<QdSha3Init224>},
    {"sha3-256", kQdSha3_256DigestSize, Sha3Family<QdSha3Init256>},
    {"sha3-384", kQdSha3_384DigestSize, Sha3Family<QdSha3Init384>},
    {"sha3-512", kQdSha3_512DigestSize, Sha3Family<QdSha3Init512>},
};

bool QdExecSecurityComputeDigestByName(QdDataRef data, QdStringRef type, QdDataRef *r_digest) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToNative(type, &chars, &count)) return false;
  // The copy keeps the full count and lets the native buffer be freed at once, before any of the
  // returns below.
  std::string name(chars, count);
  QdMemoryDeallocate(chars);
  // Every row name is ASCII, so lower-casing the ASCII letters is the whole case mapping that
  // can make a name match.
  for (char &c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (const QdMessageDigestRow &row : kQdMessageDigestTable)
    if (strlen(row.name) == name.size() && name == row.name) return Compute(row, data, r_digest);
  // An unknown name ends like a failed conversion, with false and r_digest not written.
  return false;
}

void QdExecSecurityEvalMd5digest(QdExecContext &ctx, QdDataRef data, QdDataRef &r_digest) {
  if (!Compute(kQdMessageDigestTable[0], data, &r_digest)) ctx.setStatus(kQdExecStatusError);
}

void QdExecSecurityEvalSha1digest(QdExecContext &ctx, QdDataRef data, QdDataRef &r_digest) {
  if (!Compute(kQdMessageDigestTable[1], data, &r_digest)) ctx.setStatus(kQdExecStatusError);
}

void QdExecSecurityEvalMessageDigest(QdExecContext &ctx, QdDataRef data, QdStringRef type,
                                     QdDataRef &r_digest) {
  if (!QdExecSecurityComputeDigestByName(data, type, &r_digest)) ctx.setStatus(kQdExecStatusError);
}
