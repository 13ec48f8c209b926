// RSA encryption and decryption with PEM keys (see security_rsa.h).
#include "engine/net/security_rsa.h"

#include <stdlib.h>

#include "engine/net/security_module.h"
#include "engine/net/security_text.h"

namespace {

// Public keys come as SubjectPublicKeyInfo ("PUBLIC KEY") or as PKCS #1 ("RSA PUBLIC KEY").
EVP_PKEY *ReadPublicKey(QdSecurityBytes pem) {
  // The key is tried in two encodings, and each try gets its own BIO because the first read has
  // already moved through the text.
  const QdSecurityCryptoTable &lib = gSecurityCrypto;
  BIO *bio = lib.BIO_new_mem_buf(pem.bytes, static_cast<int>(pem.length));
  if (bio == nullptr) return nullptr;
  EVP_PKEY *key = lib.PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  // The parsed key holds no reference to the BIO, so the BIO can go whether or not the read gave a
  // key.
  lib.BIO_free(bio);
  if (key != nullptr) return key;
  // A fresh BIO over the same text starts again at its first byte; the old one would continue
  // where the failed read stopped.
  bio = lib.BIO_new_mem_buf(pem.bytes, static_cast<int>(pem.length));
  if (bio == nullptr) return nullptr;
  // "type-specific" selects the bare RSA structure that PKCS #1 text carries. The decoder writes
  // its result through &key, which is still null here.
  OSSL_DECODER_CTX *decoder = lib.OSSL_DECODER_CTX_new_for_pkey(
      &key, "PEM", "type-specific", "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
  if (decoder != nullptr) {
    // Anything but 1 counts as no key, so the caller has a single null to test for.
    if (lib.OSSL_DECODER_from_bio(decoder, bio) != 1) key = nullptr;
    lib.OSSL_DECODER_CTX_free(decoder);
  }
  lib.BIO_free(bio);
  return key;
}

// With a null callback, OpenSSL takes the last argument as a zero-terminated passphrase. The
// pointer from c_str() is never null, so an encrypted key fails to load instead of prompting on
// the terminal.
EVP_PKEY *ReadPrivateKey(QdSecurityBytes pem, const std::string &passphrase) {
  const QdSecurityCryptoTable &lib = gSecurityCrypto;
  BIO *bio = lib.BIO_new_mem_buf(pem.bytes, static_cast<int>(pem.length));
  if (bio == nullptr) return nullptr;
  EVP_PKEY *key =
      lib.PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<char *>(passphrase.c_str()));
  lib.BIO_free(bio);
  return key;
}

// The one-shot operation of the direction and key type: public encryption, private
// "encryption" (a raw PKCS #1 signature), private decryption, public recovery.
int Run(EVP_PKEY_CTX *ctx, bool encrypt, bool is_public, const QdSecurityBytes &in, uint8_t *out,
        size_t *r_out_length) {
  const QdSecurityCryptoTable &lib = gSecurityCrypto;
  // Init results are positive on success and zero or negative on failure.
  int ready;
  if (encrypt)
    ready = is_public ? lib.EVP_PKEY_encrypt_init(ctx) : lib.EVP_PKEY_sign_init(ctx);
  else
    ready = is_public ? lib.EVP_PKEY_verify_recover_init(ctx) : lib.EVP_PKEY_decrypt_init(ctx);
  // The padding can only be set once an init call has fixed the operation, so the order matters.
  // Both kinds of failure become -1, which the caller's "<= 0" test catches.
  if (ready <= 0 || lib.EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) <= 0) return -1;
  // On entry *r_out_length is the room in `out`; on success it becomes the number of bytes
  // written.
  if (encrypt)
    return is_public ? lib.EVP_PKEY_encrypt(ctx, out, r_out_length, in.bytes, in.length)
                     : lib.EVP_PKEY_sign(ctx, out, r_out_length, in.bytes, in.length);
  return is_public ? lib.EVP_PKEY_verify_recover(ctx, out, r_out_length, in.bytes, in.length)
                   : lib.EVP_PKEY_decrypt(ctx, out, r_out_length, in.bytes, in.length);
}

// The output, or null with the failure's text (empty for an allocation failure).
uint8_t *Crypt(bool encrypt, bool is_public, QdSecurityBytes message, QdSecurityBytes pem,
               const std::string &passphrase, size_t *r_length, std::string &r_error) {
  // PKCS #1 v1.5 encryption spends at least 11 bytes of the block: two leading bytes, eight of
  // padding and a zero separator.
  constexpr size_t kPkcs1Overhead = 11;
  const QdSecurityCryptoTable &lib = gSecurityCrypto;
  // Errors left queued by earlier calls would otherwise be reported as the reason for this one's
  // failure.
  lib.ERR_clear_error();
  EVP_PKEY *key = is_public ? ReadPublicKey(pem) : ReadPrivateKey(pem, passphrase);
  // PEM text can hold other key types, such as EC; they parse but are refused here with the same
  // text as an unreadable key.
  if (key == nullptr || lib.EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    if (key != nullptr) lib.EVP_PKEY_free(key);
    r_error = "error: invalid key" + QdSecurityTakeErrorReason();
    return nullptr;
  }
  // The modulus size in bytes, which bounds every output: 256 for a 2048-bit key.
  const size_t size = static_cast<size_t>(lib.EVP_PKEY_get_size(key));
  uint8_t *output = static_cast<uint8_t *>(malloc(size + 1));
  EVP_PKEY_CTX *ctx = output != nullptr ? lib.EVP_PKEY_CTX_new(key, nullptr) : nullptr;
  // Starts as the capacity offered to Run, which replaces it with the real length; a decryption
  // usually ends up shorter.
  size_t length = size;
  bool done = false;
  if (output == nullptr || ctx == nullptr) {
    // An empty text is how the caller recognises an allocation failure, so the other branches must
    // all set some text.
    r_error.clear();
  } else if (encrypt && message.length >= size - kPkcs1Overhead) {
    // With a 256-byte key the limit is 256 - 11 = 245, so 244 bytes pass and 245 are refused.
    r_error = "error: message too large";
  } else if (!encrypt && message.length != size) {
    // RSA output fills the whole modulus, so a 256-byte key accepts exactly 256 bytes to decrypt.
    r_error = "error: invalid message size";
  } else if (Run(ctx, encrypt, is_public, message, output, &length) <= 0) {
    // A decryption's reason would tell a bad padding from other faults.
    r_error = "error: SSL operation failed";
    if (encrypt)
      r_error += QdSecurityTakeErrorReason();
    else
      lib.ERR_clear_error();
  } else {
    done = true;
  }
  // Every outcome after the key was read passes through here, so the context and key are released
  // in one place.
  if (ctx != nullptr) lib.EVP_PKEY_CTX_free(ctx);
  lib.EVP_PKEY_free(key);
  if (!done) {
    free(output);
    return nullptr;
  }
  *r_length = length;
  return output;
}

}  // namespace

bool QdSecurityRsaEncryptDecrypt(bool encrypt, bool is_public, QdStringRef message, QdStringRef key,
                                 QdStringRef passphrase, QdStringRef *r_result,
                                 QdStringRef *r_error, bool *r_no_memory) {
  *r_no_memory = false;
  if (!QdSecurityInitialize()) {
    QdSecuritySetError(r_error, "error: ssl library initialization failed");
    return false;
  }
  // These holders may borrow the text of the strings, so they must stay alive until Crypt has
  // returned.
  QdSecurityNativeBytes message_bytes(message), key_bytes(key), passphrase_bytes(passphrase);
  if (!message_bytes.ok() || !key_bytes.ok() || !passphrase_bytes.ok()) {
    *r_no_memory = true;
    return false;
  }
  size_t length = 0;
  std::string error;
  uint8_t *output = Crypt(encrypt, is_public, message_bytes.bytes(), key_bytes.bytes(),
                          passphrase_bytes.text(), &length, error);
  if (output == nullptr) {
    *r_no_memory = error.empty();
    if (!error.empty()) QdSecuritySetError(r_error, error);
    return false;
  }
  // Crypt's buffer comes from malloc, not the foundation allocator, so the string is made from its
  // bytes and the buffer is freed here, whether or not that worked.
  bool made = QdSecurityCreateOutput(output, length, r_result);
  free(output);
  *r_no_memory = !made;
  return made;
}
