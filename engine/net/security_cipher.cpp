// The cipher routines and the cipher list (see security_cipher.h).
#include "engine/net/security_cipher.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "engine/net/security_module.h"
#include "engine/net/security_text.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"

using QdSecurityCrypto = QdSecurityCryptoTable;

namespace {

// The array is nine bytes with its terminating zero, so the length is given apart as 8. Magic and
// salt together make a header of 16 bytes.
constexpr char kSaltedMagic[] = "Salted__";
constexpr size_t kMagicLength = 8;
constexpr size_t kSaltLength = 8;
constexpr size_t kHeaderLength = kMagicLength + kSaltLength;

// The first `capacity` bytes of `given`, the rest zero.
void CopyPadded(QdSecurityBytes given, uint8_t *r_buffer, size_t capacity) {
  // Zeroing first lets a short value keep zeros behind it: a salt of 3 bytes ends in five zeros,
  // and one of 12 bytes is cut to its first 8.
  memset(r_buffer, 0, capacity);
  memcpy(r_buffer, given.bytes, given.length < capacity ? given.length : capacity);
}

bool HasHeader(QdSecurityBytes data) {
  // The length test comes first so that memcmp never reads past shorter data.
  return data.length >= kHeaderLength && memcmp(data.bytes, kSaltedMagic, kMagicLength) == 0;
}

// A zeroed output block. A large one is faulted in by one call before the cipher writes it:
// taking its fresh pages one fault at a time costs more than the cipher itself.
uint8_t *AllocateOutput(size_t size) {
  constexpr size_t kPrefaultSize = size_t(1) << 20;
  void *block = nullptr;
  if (!QdMemoryAllocate(size, &block)) return nullptr;
  if (size >= kPrefaultSize) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so only pages wholly inside the block are touched,
    // and madvise gets the page-aligned start it demands. With 4096-byte pages, a block at 0x1010
    // of 0x100000 bytes gives 0x2000 to 0x101000.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
    // Only a hint: an older kernel refuses it and the pages fault in as they are written.
    if (end > start) madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
  }
  return static_cast<uint8_t *>(block);
}

// Owns the library's context, so each early return of QdSecurityCipher frees it. The allocation
// can fail, so ctx must be tested before use.
struct CipherContext {
  EVP_CIPHER_CTX *ctx = gSecurityCrypto.EVP_CIPHER_CTX_new();
  ~CipherContext() {
    if (ctx != nullptr) gSecurityCrypto.EVP_CIPHER_CTX_free(ctx);
  }
};

// Key and IV of the request into the zeroed buffers; false with the code on a bad key.
bool MakeKeyAndIv(const QdSecurityCipherRequest &request, const EVP_CIPHER *cipher, int key_length,
                  QdSecurityBytes &r_data, uint8_t *r_salt, uint8_t *r_key, uint8_t *r_iv,
                  QdSecurityCipherCode *r_code) {
  const QdSecurityCrypto &lib = gSecurityCrypto;
  if (request.password_mode) {
    if (request.salt.length > 0)
      CopyPadded(request.salt, r_salt, kSaltLength);
    else if (lib.RAND_bytes(r_salt, kSaltLength) != 1)
      return false;
    // The header is skipped even when the caller gave a salt, but its salt is taken only when the
    // caller gave none. r_data is the caller's own view, so moving it on leaves the request as it
    // was.
    if (request.decrypt && HasHeader(r_data)) {
      if (request.salt.length == 0) memcpy(r_salt, r_data.bytes + kMagicLength, kSaltLength);
      r_data.bytes += kHeaderLength;
      r_data.length -= kHeaderLength;
    }
    // The classic derivation: one MD5 round, kept so that existing envelopes still open.
    if (lib.EVP_BytesToKey(cipher, lib.EVP_md5(), r_salt, request.key_or_password.bytes,
                           static_cast<int>(request.key_or_password.length), 1, r_key, r_iv) <= 0)
      return false;
  } else {
    // A raw key must fit exactly, with no padding or cutting: a 128-bit cipher takes 16 bytes and
    // refuses 15 or 17. The caller has already held key_length to the size of the key buffer.
    if (request.key_or_password.length != static_cast<size_t>(key_length)) {
      *r_code = kQdSecurityCipherBadKeyLength;
      return false;
    }
    memcpy(r_key, request.key_or_password.bytes, request.key_or_password.length);
  }
  // This must follow the derivation, which also fills r_iv: an IV the caller gives replaces the
  // derived one.
  if (request.iv.length > 0) CopyPadded(request.iv, r_iv, EVP_MAX_IV_LENGTH);
  return true;
}

}  // namespace

// Answers a block the caller must release with QdMemoryDeallocate, or null with the cause in
// r_code; r_length is set only on success. The cipher is set up twice: once to learn the key
// length, then again with the key and IV that MakeKeyAndIv produced.
uint8_t *QdSecurityCipher(const QdSecurityCipherRequest &request, size_t *r_length,
                          QdSecurityCipherCode *r_code) {
  constexpr uint32_t kMaxKeyBits = 2048;
  *r_code = kQdSecurityCipherFailed;
  // The code already holds the general failure here, so any return that sets nothing more exact
  // reports that one.
  if (!QdSecurityInitialize() || request.key_bits > kMaxKeyBits) return nullptr;
  const QdSecurityCrypto &lib = gSecurityCrypto;
  const EVP_CIPHER *cipher = lib.EVP_get_cipherbyname(request.cipher_name);
  if (cipher == nullptr) {
    *r_code = kQdSecurityCipherUnknownName;
    return nullptr;
  }
  // Key lengths past the library's largest key would not fit the key buffer.
  if (request.key_bits / 8 > EVP_MAX_KEY_LENGTH) {
    *r_code = kQdSecurityCipherBadKeyLength;
    return nullptr;
  }
  const int enc = request.decrypt ? 0 : 1;
  CipherContext context;
  EVP_CIPHER_CTX *ctx = context.ctx;
  // This first setup carries no key; it only picks the cipher, so that a key length can be set and
  // read back.
  if (ctx == nullptr || lib.EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, enc) != 1)
    return nullptr;
  // Zero key_bits keeps the cipher's own key length. Otherwise 256 bits ask for 32 bytes, and a
  // remainder is dropped.
  const int key_length_wanted = static_cast<int>(request.key_bits / 8);
  if (request.key_bits != 0 && lib.EVP_CIPHER_CTX_set_key_length(ctx, key_length_wanted) != 1)
    return nullptr;
  const int key_length = lib.EVP_CIPHER_CTX_get_key_length(ctx);
  if (key_length < 0 || key_length > EVP_MAX_KEY_LENGTH) {
    *r_code = kQdSecurityCipherBadKeyLength;
    return nullptr;
  }

  uint8_t key[EVP_MAX_KEY_LENGTH] = {};
  uint8_t iv[EVP_MAX_IV_LENGTH] = {};
  uint8_t salt[kSaltLength] = {};
  // A copy of the view, which MakeKeyAndIv moves past a salt header.
  QdSecurityBytes data = request.data;
  if (!MakeKeyAndIv(request, cipher, key_length, data, salt, key, iv, r_code)) return nullptr;

  // The reset drops the first setup, so cipher and key length are set again. The length has to
  // stand before the last call loads the key, since that call reads as many key bytes as the
  // length says.
  if (lib.EVP_CIPHER_CTX_reset(ctx) != 1 ||
      lib.EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, enc) != 1 ||
      (request.key_bits != 0 && lib.EVP_CIPHER_CTX_set_key_length(ctx, key_length_wanted) != 1) ||
      lib.EVP_CipherInit_ex(ctx, nullptr, nullptr, key, iv, enc) != 1)
    return nullptr;

  const int block = lib.EVP_CIPHER_CTX_get_block_size(ctx);
  // The library counts in int, so the input is bounded with room left for the header and the
  // padding.
  if (data.length > static_cast<size_t>(INT32_MAX) - kHeaderLength - 64) return nullptr;
  // Padding adds at most one block, and the rest is for the header and the closing zero.
  // Encrypting 20 bytes under a password with 16-byte blocks reserves 54 bytes and writes 16 + 32
  // = 48, with the zero at index 48.
  uint8_t *output = AllocateOutput(data.length + block + kHeaderLength + 2);
  if (output == nullptr) {
    *r_code = kQdSecurityCipherNoMemory;
    return nullptr;
  }
  size_t written = 0;
  // Decryption needs the same salt to derive the same key, so it travels in front of the
  // ciphertext, in the layout HasHeader looks for.
  if (!request.decrypt && request.password_mode) {
    memcpy(output, kSaltedMagic, kMagicLength);
    memcpy(output + kMagicLength, salt, kSaltLength);
    written = kHeaderLength;
  }
  int update_length = 0;
  int final_length = 0;
  // The final call writes the last block right behind the update's output. When decrypting with
  // padding it also checks that padding, so a wrong key usually fails here.
  if (lib.EVP_CipherUpdate(ctx, output + written, &update_length, data.bytes,
                           static_cast<int>(data.length)) != 1 ||
      lib.EVP_CipherFinal_ex(ctx, output + written + update_length, &final_length) != 1) {
    QdMemoryDeallocate(output);
    return nullptr;
  }
  written += update_length + final_length;
  // The closing zero is not counted in r_length.
  output[written] = 0;
  *r_length = written;
  return output;
}

bool QdSecurityEncryptWithCipher(bool decrypt, QdStringRef cipher_name, QdStringRef data,
                                 QdStringRef key_or_password, bool password_mode, QdStringRef salt,
                                 QdStringRef iv, uint32_t key_bits, QdStringRef *r_result,
                                 QdStringRef *r_error, bool *r_no_memory) {
  *r_no_memory = false;
  if (!QdSecurityInitialize()) {
    QdSecuritySetError(r_error, "ssl library not found");
    return false;
  }
  QdSecurityNativeBytes name(cipher_name), text(data), key(key_or_password), salt_bytes(salt),
      iv_bytes(iv);
  if (!name.ok() || !text.ok() || !key.ok() || !salt_bytes.ok() || !iv_bytes.ok()) {
    *r_no_memory = true;
    return false;
  }
  // The request keeps only a pointer to the name, so the string must live until QdSecurityCipher
  // returns.
  const std::string cipher = name.text();
  // The library's error queue outlives calls; emptying it keeps an older error from being reported
  // as the reason below.
  gSecurityCrypto.ERR_clear_error();
  QdSecurityCipherRequest request = {
      decrypt,       cipher.c_str(), text.bytes(),       key.bytes(),
      password_mode, key_bits,       salt_bytes.bytes(), iv_bytes.bytes()};
  size_t length = 0;
  QdSecurityCipherCode code;
  uint8_t *output = QdSecurityCipher(request, &length, &code);
  if (output != nullptr) {
    // Once the result is made the block is no longer ours; when making it fails, it still is and
    // is freed here.
    const bool made = QdSecurityCreateOutputAndRelease(output, length, r_result);
    if (!made) QdMemoryDeallocate(output);
    *r_no_memory = !made;
    return made;
  }
  switch (code) {
    case kQdSecurityCipherUnknownName:
      QdSecuritySetError(r_error, "invalid cipher name");
      return false;
    case kQdSecurityCipherBadKeyLength:
      QdSecuritySetError(r_error, "invalid keystring for specified keysize");
      return false;
    case kQdSecurityCipherNoMemory:
      *r_no_memory = true;
      return false;
    case kQdSecurityCipherFailed:
      break;
  }
  const std::string reason = QdSecurityTakeErrorReason();
  *r_error = nullptr;
  // When the library left no reason, the call answers false with a null r_error.
  if (!reason.empty()) QdSecuritySetError(r_error, reason);
  return false;
}

namespace {

void AppendCipherLine(const OBJ_NAME *name, void *r_text) {
  std::string &text = *static_cast<std::string *>(r_text);
  // Only names starting with a lower-case letter are listed, so "aes-128-cbc" stays and an
  // upper-case "AES-128-CBC" is passed over.
  if (name->name == nullptr || name->name[0] < 'a' || name->name[0] > 'z') return;
  if (!text.empty()) text += '\n';
  text += name->name;
  const EVP_CIPHER *cipher = gSecurityCrypto.EVP_get_cipherbyname(name->name);
  if (cipher != nullptr) {
    text += ',';
    // The library gives bytes and the list shows bits: 16 bytes make the line "aes-128-cbc,128". A
    // name with no cipher behind it stands without comma or number.
    text += std::to_string(gSecurityCrypto.EVP_CIPHER_get_key_length(cipher) * 8);
  }
}

}  // namespace

bool QdSecurityListCiphers(QdStringRef *r_list, QdStringRef *r_error) {
  if (!QdSecurityInitialize()) {
    QdSecuritySetError(r_error, "ssl library not found");
    return false;
  }
  std::string text;
  // The walk is sorted by name, and so are the lines; the text reaches the callback through its
  // untyped argument.
  gSecurityCrypto.OBJ_NAME_do_all_sorted(OBJ_NAME_TYPE_CIPHER_METH, AppendCipherLine, &text);
  return QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), r_list);
}
