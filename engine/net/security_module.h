// The security module: OpenSSL's libcrypto and libssl, loaded at first use by their sonames
// through the system loader, with every function the engine calls bound by name. A library
// that lacks any one of them is refused whole, and the rest of the engine runs without it.
#pragma once

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

// clang-format off
#define QD_SECURITY_CRYPTO_FUNCTIONS(X) \
  X(OPENSSL_init_crypto) X(EVP_get_cipherbyname) X(EVP_md5) X(EVP_BytesToKey) \
  X(EVP_CIPHER_get_key_length) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) \
  X(EVP_CIPHER_CTX_reset) X(EVP_CIPHER_CTX_set_key_length) X(EVP_CIPHER_CTX_get_key_length) \
  X(EVP_CIPHER_CTX_get_block_size) X(EVP_CipherInit_ex) X(EVP_CipherUpdate) \
  X(EVP_CipherFinal_ex) X(OBJ_NAME_do_all_sorted) X(ERR_get_error) X(ERR_peek_error) \
  X(ERR_clear_error) X(ERR_reason_error_string) X(RAND_seed) X(RAND_bytes) \
  X(BIO_new_mem_buf) X(BIO_free) X(PEM_read_bio_PUBKEY) X(PEM_read_bio_PrivateKey) \
  X(OSSL_DECODER_CTX_new_for_pkey) X(OSSL_DECODER_from_bio) X(OSSL_DECODER_CTX_free) \
  X(EVP_PKEY_free) X(EVP_PKEY_get_base_id) X(EVP_PKEY_get_size) X(EVP_PKEY_CTX_new) \
  X(EVP_PKEY_CTX_free) X(EVP_PKEY_CTX_set_rsa_padding) X(EVP_PKEY_encrypt_init) \
  X(EVP_PKEY_encrypt) X(EVP_PKEY_decrypt_init) X(EVP_PKEY_decrypt) X(EVP_PKEY_sign_init) \
  X(EVP_PKEY_sign) X(EVP_PKEY_verify_recover_init) X(EVP_PKEY_verify_recover) \
  X(ERR_error_string_n) X(X509_verify_cert_error_string) X(X509_STORE_CTX_get_error) \
  X(X509_STORE_CTX_get_error_depth) X(X509_STORE_CTX_get_current_cert) \
  X(X509_STORE_CTX_get_ex_data) X(X509_get_issuer_name) X(X509_get_subject_name) \
  X(X509_NAME_oneline) X(X509_check_host) X(X509_check_ip_asc) X(X509_free) \
  X(X509_get_default_cert_file) X(X509_get_default_cert_dir) X(X509_get_default_cert_file_env) \
  X(X509_get_default_cert_dir_env) X(OSSL_PROVIDER_try_load) X(OSSL_PROVIDER_unload)

#define QD_SECURITY_TLS_FUNCTIONS(X) \
  X(OPENSSL_init_ssl) X(TLS_client_method) X(SSL_CTX_new) X(SSL_CTX_free) X(SSL_CTX_ctrl) \
  X(SSL_CTX_set_verify) X(SSL_CTX_set_verify_depth) X(SSL_CTX_set_default_verify_paths) \
  X(SSL_CTX_load_verify_file) X(SSL_new) X(SSL_free) X(SSL_set_fd) X(SSL_set_connect_state) \
  X(SSL_ctrl) X(SSL_do_handshake) X(SSL_read) X(SSL_write) X(SSL_get_error) X(SSL_shutdown) \
  X(SSL_pending) X(SSL_get_verify_result) X(SSL_get1_peer_certificate) X(SSL_set_ex_data) \
  X(SSL_get_ex_data) X(SSL_get_ex_data_X509_STORE_CTX_idx) X(SSL_set_verify) X(SSL_has_pending) \
  X(SSL_CTX_set_default_read_buffer_len)
// clang-format on

#define QD_SECURITY_DECLARE_SLOT(name) decltype(&::name) name;
struct QdSecurityCryptoTable {
  QD_SECURITY_CRYPTO_FUNCTIONS(QD_SECURITY_DECLARE_SLOT)
};
struct QdSecurityTlsTable {
  QD_SECURITY_TLS_FUNCTIONS(QD_SECURITY_DECLARE_SLOT)
};
#undef QD_SECURITY_DECLARE_SLOT

// Valid while QdSecurityInitialize last answered true.
extern QdSecurityCryptoTable gSecurityCrypto;
extern QdSecurityTlsTable gSecurityTls;
extern bool gSecurityInitialized;

// Binds and initialises once (seeding the library's generator and the randomSeed); true when
// the library is usable. A failure leaves nothing bound, and the next call tries again.
bool QdSecurityInitialize();
void QdSecurityFinalize();
void QdSecurityReset();

// Loads `module` (a soname, resolved by the system loader) and stores the address of each of
// `names` in `r_slots`; the first missing name releases the module and clears every slot.
// Answers the module's handle, or null.
void *QdSecurityBindModule(const char *module, const char *const *names, size_t count,
                           void **r_slots);
