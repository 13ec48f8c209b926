// What the TLS tests share: certificates made at test time (an authority and the leaves it
// signs, with their names and validity chosen by the test) and a loopback TLS server on a
// thread of the test that echoes what it receives, over OpenSSL linked into the test itself.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace qd_tls_test {

struct Certificate {
  std::string certificatePem;
  std::string keyPem;
};

struct CertificateRequest {
  std::string commonName;
  std::string altNames;  // as OpenSSL's configuration writes them: "DNS:a,IP:1.2.3.4"; may be empty
  long validFromDays = -1;
  long validToDays = 30;
  bool authority = false;
};

inline std::string PemOf(int (*write)(BIO *, void *), void *object) {
  BIO *bio = BIO_new(BIO_s_mem());
  write(bio, object);
  char *bytes = nullptr;
  const long length = BIO_get_mem_data(bio, &bytes);
  std::string text(bytes, static_cast<size_t>(length));
  BIO_free(bio);
  return text;
}

inline int WriteCertificate(BIO *bio, void *x509) {
  return PEM_write_bio_X509(bio, static_cast<X509 *>(x509));
}
inline int WriteKey(BIO *bio, void *key) {
  return PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY *>(key), nullptr, nullptr, 0,
                                  nullptr, nullptr);
}

inline X509 *ReadCertificate(const std::string &pem) {
  BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return certificate;
}

inline EVP_PKEY *ReadKey(const std::string &pem) {
  BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return key;
}

inline void AddExtension(X509 *certificate, X509 *issuer, int nid, const std::string &value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) return;
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// A P-256 certificate signed by the issuer, or by itself when there is none.
inline Certificate MakeCertificate(const CertificateRequest &request,
                                   const Certificate *issuer = nullptr) {
  static std::atomic<long> serial{1};
  EVP_PKEY *key = EVP_EC_gen("P-256");
  X509 *certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
  X509_gmtime_adj(X509_getm_notBefore(certificate), request.validFromDays * 86400);
  X509_gmtime_adj(X509_getm_notAfter(certificate), request.validToDays * 86400);
  X509_set_pubkey(certificate, key);
  X509_NAME *name = X509_get_subject_name(certificate);
  if (!request.commonName.empty())
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(request.commonName.c_str()),
                               -1, -1, 0);
  else
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("test"), -1, -1, 0);
  X509 *issuer_certificate = issuer != nullptr ? ReadCertificate(issuer->certificatePem) : nullptr;
  EVP_PKEY *issuer_key = issuer != nullptr ? ReadKey(issuer->keyPem) : nullptr;
  X509_set_issuer_name(certificate, issuer_certificate != nullptr
                                        ? X509_get_subject_name(issuer_certificate)
                                        : name);
  X509 *signer = issuer_certificate != nullptr ? issuer_certificate : certificate;
  AddExtension(certificate, signer, NID_basic_constraints,
               request.authority ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
  if (issuer != nullptr) AddExtension(certificate, signer, NID_authority_key_identifier, "keyid");
  if (!request.altNames.empty())
    AddExtension(certificate, signer, NID_subject_alt_name, request.altNames);
  X509_sign(certificate, issuer_key != nullptr ? issuer_key : key, EVP_sha256());
  Certificate made{PemOf(WriteCertificate, certificate), PemOf(WriteKey, key)};
  X509_free(certificate);
  X509_free(issuer_certificate);
  EVP_PKEY_free(issuer_key);
  EVP_PKEY_free(key);
  return made;
}

inline Certificate MakeAuthority() {
  CertificateRequest request;
  request.commonName = "Test Authority";
  request.authority = true;
  return MakeCertificate(request);
}

// A server on the address that shakes hands with each connection in turn and echoes what it
// reads until the client closes; a first line "bulk N" asks for N bytes instead, after which
// the server closes, and "hold N" for N bytes after which it goes on echoing. `maxVersion` limits the versions it speaks (0: any).
class TlsEchoServer {
 public:
  TlsEchoServer(const Certificate &certificate, const char *address = "127.0.0.1",
                int maxVersion = 0) {
    // A client that gives up mid-handshake must not end the test with the write after it.
    signal(SIGPIPE, SIG_IGN);
    context_ = SSL_CTX_new(TLS_server_method());
    X509 *x509 = ReadCertificate(certificate.certificatePem);
    EVP_PKEY *key = ReadKey(certificate.keyPem);
    SSL_CTX_use_certificate(context_, x509);
    SSL_CTX_use_PrivateKey(context_, key);
    X509_free(x509);
    EVP_PKEY_free(key);
    if (maxVersion != 0) {
      // An old server: its versions only, at the level that still allows them.
      SSL_CTX_set_min_proto_version(context_, maxVersion);
      SSL_CTX_set_max_proto_version(context_, maxVersion);
      SSL_CTX_set_cipher_list(context_, "DEFAULT@SECLEVEL=0");
    }
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in socket_address{};
    socket_address.sin_family = AF_INET;
    inet_pton(AF_INET, address, &socket_address.sin_addr);
    bind(listener_, reinterpret_cast<sockaddr *>(&socket_address), sizeof socket_address);
    listen(listener_, 16);
    socklen_t length = sizeof socket_address;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&socket_address), &length);
    port_ = ntohs(socket_address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TlsEchoServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // A client the test left open must not keep the server reading: its connection ends too.
    {
      std::lock_guard<std::mutex> lock(connection_mutex_);
      if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);
    }
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
  }
  std::string port() const { return std::to_string(port_); }
  int handshakes() const { return handshakes_; }

 private:
  void serve() {
    while (!stopping_) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) break;
      {
        std::lock_guard<std::mutex> lock(connection_mutex_);
        connection_ = connection;
        if (stopping_) ::shutdown(connection, SHUT_RDWR);
      }
      // Its tickets and the echo go out at once rather than wait for the client's ACK.
      const int no_delay = 1;
      setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
      SSL *tls = SSL_new(context_);
      SSL_set_fd(tls, connection);
      if (SSL_accept(tls) == 1) {
        handshakes_++;
        char bytes[4096];
        for (;;) {
          const int count = SSL_read(tls, bytes, sizeof bytes);
          if (count > 5 && std::string(bytes, 5) == "bulk ") {
            sendBulk(tls, atol(std::string(bytes + 5, count - 5).c_str()));
            break;
          }
          if (count > 5 && std::string(bytes, 5) == "hold ") {
            sendBulk(tls, atol(std::string(bytes + 5, count - 5).c_str()));
            continue;
          }
          if (count <= 0 || SSL_write(tls, bytes, count) <= 0) break;
        }
        SSL_shutdown(tls);
      }
      SSL_free(tls);
      ERR_clear_error();
      std::lock_guard<std::mutex> lock(connection_mutex_);
      connection_ = -1;
      ::close(connection);
    }
  }

  static void sendBulk(SSL *tls, long count) {
    const std::string chunk(65536, 'x');
    for (long sent = 0; sent < count;) {
      const int part = static_cast<int>(std::min<long>(count - sent, chunk.size()));
      const int written = SSL_write(tls, chunk.data(), part);
      if (written <= 0) return;
      sent += written;
    }
  }

  SSL_CTX *context_ = nullptr;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex connection_mutex_;
  int connection_ = -1;  // the connection being served, under the mutex
  std::atomic<int> handshakes_{0};
  std::thread thread_;
};

}  // namespace qd_tls_test
