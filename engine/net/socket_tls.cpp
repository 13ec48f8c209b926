// The TLS transport of secure sockets (see socket_tls.h). Connections come from the shared
// client context (TLS 1.2 as the least version, the trusted authorities loaded); a verified
// connection checks the chain and then the peer's name against the host.
#include "engine/net/socket_tls.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>

#include <algorithm>

#include "engine/net/security_certificates.h"
#include "engine/net/security_client_context.h"
#include "engine/net/security_module.h"
#include "engine/net/socket.h"

namespace {

constexpr int kAppDataIndex = 0;

class TlsTransport : public QdSocketTransport {
 public:
  ~TlsTransport() override;
  ssize_t receive(QdSocket &socket, void *bytes, size_t size) override;
  ssize_t send(QdSocket &socket, const void *bytes, size_t size) override;
  bool hasBufferedBytes() const override;
  std::string copyErrorText() const override { return error_; }
  void shutdown(QdSocket &socket) override;
  short adjustEvents(short events) const override;

  // The verify callback's account of a certificate the chain check refused.
  void noteRefusedCertificate(X509_STORE_CTX *store);

 private:
  // One step of the client handshake; false when it failed (the error text says why), true
  // when it completed or waits, with `r_need` the events it waits for (0 once complete).
  bool handshake(QdSocket &socket, short *r_need);
  bool start(QdSocket &socket);
  // True when data can flow; else false with errno EAGAIN (connecting, or the handshake
  // waits for `r_need`) or EPIPE (it failed).
  bool ready(QdSocket &socket, short *r_need);
  // Reads the library's answer to a failed call: -1 with EAGAIN (and the events it waits
  // for in `r_need`) when it waits, else -1 with EPIPE and the error text.
  ssize_t failure(int code, short *r_need);
  ssize_t fail(const std::string &text);
  void takeQueuedError();

  SSL *tls_ = nullptr;
  bool complete_ = false;
  bool failed_ = false;
  short handshake_need_ = 0;
  short read_need_ = 0;
  short write_need_ = 0;
  std::string error_;
};

int VerifyCallback(int passed, X509_STORE_CTX *store) {
  if (passed == 1) return 1;
  const int index = gSecurityTls.SSL_get_ex_data_X509_STORE_CTX_idx();
  auto *tls = static_cast<SSL *>(gSecurityCrypto.X509_STORE_CTX_get_ex_data(store, index));
  auto *transport =
      tls != nullptr ? static_cast<TlsTransport *>(gSecurityTls.SSL_get_ex_data(tls, kAppDataIndex))
                     : nullptr;
  if (transport != nullptr) transport->noteRefusedCertificate(store);
  return 0;
}

std::string NameLine(X509_NAME *name) {
  char text[256] = {};
  if (name != nullptr) gSecurityCrypto.X509_NAME_oneline(name, text, sizeof text);
  return text;
}

}  // namespace

std::string QdSocketTlsHost(const QdSocket &socket) {
  std::string host = socket.verifyHost.get() != nullptr && !QdNameIsEmpty(socket.verifyHost.get())
                         ? QdSocketNameText(socket.verifyHost.get())
                         : QdSocketNameText(socket.name.get());
  size_t cut = host.find(':');
  if (cut == std::string::npos) cut = host.find('|');
  if (cut != std::string::npos) host.resize(cut);
  return host;
}

TlsTransport::~TlsTransport() {
  if (tls_ != nullptr) gSecurityTls.SSL_free(tls_);
}

void TlsTransport::noteRefusedCertificate(X509_STORE_CTX *store) {
  X509 *certificate = gSecurityCrypto.X509_STORE_CTX_get_current_cert(store);
  const int code = gSecurityCrypto.X509_STORE_CTX_get_error(store);
  char line[320];
  snprintf(line, sizeof line, "-Error with certificate at depth: %i\n",
           gSecurityCrypto.X509_STORE_CTX_get_error_depth(store));
  error_ = line;
  error_ += "  issuer   = " +
            NameLine(certificate != nullptr ? gSecurityCrypto.X509_get_issuer_name(certificate)
                                            : nullptr) +
            "\n";
  error_ += "  subject  = " +
            NameLine(certificate != nullptr ? gSecurityCrypto.X509_get_subject_name(certificate)
                                            : nullptr) +
            "\n";
  snprintf(line, sizeof line, "  err %i:%s\n", code,
           gSecurityCrypto.X509_verify_cert_error_string(code));
  error_ += line;
}

ssize_t TlsTransport::fail(const std::string &text) {
  if (error_.empty()) error_ = text;
  failed_ = true;
  errno = EPIPE;
  return -1;
}

void TlsTransport::takeQueuedError() {
  const unsigned long code = gSecurityCrypto.ERR_get_error();
  gSecurityCrypto.ERR_clear_error();
  if (code == 0 || !error_.empty()) return;
  char text[256] = {};
  gSecurityCrypto.ERR_error_string_n(code, text, sizeof text);
  error_ = text;
}

ssize_t TlsTransport::failure(int code, short *r_need) {
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
    *r_need = code == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    errno = EAGAIN;
    return -1;
  }
  *r_need = 0;
  takeQueuedError();
  return fail("TLS connection failed");
}

bool TlsTransport::start(QdSocket &socket) {
  if (!QdSecurityInitialize()) {
    fail("cannot load SSL library");
    return false;
  }
  const std::string host = QdSocketTlsHost(socket);
  if (socket.verify && host.empty()) {
    fail("can't verify a certificate without a host name");
    return false;
  }
  std::string error;
  SSL_CTX *context = QdSecurityGetClientContext(&error);
  if (context == nullptr) {
    if (error.empty()) {
      takeQueuedError();
      error = "cannot make a TLS context";
    }
    fail(error);
    return false;
  }
  tls_ = gSecurityTls.SSL_new(context);
  if (tls_ == nullptr || gSecurityTls.SSL_set_fd(tls_, socket.descriptor) != 1) {
    takeQueuedError();
    fail("cannot make a TLS connection");
    return false;
  }
  gSecurityTls.SSL_set_ex_data(tls_, kAppDataIndex, this);
  gSecurityTls.SSL_set_verify(tls_, socket.verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE,
                              VerifyCallback);
  gSecurityTls.SSL_set_connect_state(tls_);
  // A server name is a DNS name; an address goes without one.
  if (!host.empty() && !QdSslHostIsAddress(host))
    gSecurityTls.SSL_ctrl(tls_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                          const_cast<char *>(host.c_str()));
  return true;
}

bool TlsTransport::handshake(QdSocket &socket, short *r_need) {
  *r_need = 0;
  if (failed_) {
    errno = EPIPE;
    return false;
  }
  if (complete_) return true;
  if (tls_ == nullptr && !start(socket)) return false;
  gSecurityCrypto.ERR_clear_error();
  const int result = gSecurityTls.SSL_do_handshake(tls_);
  if (result != 1) {
    failure(gSecurityTls.SSL_get_error(tls_, result), r_need);
    handshake_need_ = *r_need;
    return !failed_;
  }
  handshake_need_ = 0;
  if (socket.verify) {
    const long code = QdSslCheckPeerHostName(tls_, QdSocketTlsHost(socket));
    if (code != X509_V_OK) {
      fail(gSecurityCrypto.X509_verify_cert_error_string(code));
      return false;
    }
  }
  complete_ = true;
  return true;
}

bool TlsTransport::ready(QdSocket &socket, short *r_need) {
  *r_need = 0;
  if (socket.connected && handshake(socket, r_need) && complete_) return true;
  if (!failed_) errno = EAGAIN;
  return false;
}

ssize_t TlsTransport::receive(QdSocket &socket, void *bytes, size_t size) {
  if (!ready(socket, &read_need_)) return -1;
  // Records decrypt one at a time; as many as are at hand fill the buffer.
  size_t total = 0;
  while (total < size) {
    gSecurityCrypto.ERR_clear_error();
    const int count = static_cast<int>(std::min<size_t>(size - total, INT32_MAX));
    const int result = gSecurityTls.SSL_read(tls_, static_cast<char *>(bytes) + total, count);
    if (result > 0) {
      total += static_cast<size_t>(result);
      continue;
    }
    const int code = gSecurityTls.SSL_get_error(tls_, result);
    if (code == SSL_ERROR_ZERO_RETURN) break;
    if (total > 0 && (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE)) {
      read_need_ = code == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
      break;
    }
    if (total > 0) break;  // the failure shows again at the next read
    return failure(code, &read_need_);
  }
  return static_cast<ssize_t>(total);
}

ssize_t TlsTransport::send(QdSocket &socket, const void *bytes, size_t size) {
  if (!ready(socket, &write_need_)) return -1;
  if (size == 0) return 0;
  gSecurityCrypto.ERR_clear_error();
  const int count = static_cast<int>(std::min<size_t>(size, INT32_MAX));
  const int result = gSecurityTls.SSL_write(tls_, bytes, count);
  if (result > 0) return result;
  return failure(gSecurityTls.SSL_get_error(tls_, result), &write_need_);
}

bool TlsTransport::hasBufferedBytes() const {
  // Read-ahead may hold whole records the descriptor no longer shows.
  return tls_ != nullptr && complete_ && gSecurityTls.SSL_has_pending(tls_) == 1;
}

void TlsTransport::shutdown(QdSocket &socket) {
  // A close notice only after a completed handshake; a failed connection just ends.
  if (tls_ != nullptr && complete_ && !failed_) {
    gSecurityCrypto.ERR_clear_error();
    gSecurityTls.SSL_shutdown(tls_);
    gSecurityCrypto.ERR_clear_error();
  }
}

short TlsTransport::adjustEvents(short events) const {
  if (failed_) return events;
  // The handshake begins at the next turn once connected, whatever the script waits for.
  if (tls_ == nullptr || (!complete_ && handshake_need_ == 0)) events |= POLLOUT;
  if (!complete_ && handshake_need_ != 0)
    events = static_cast<short>((events & ~POLLOUT) | handshake_need_);
  // A write that waits for the peer's bytes must not wake at every writable turn.
  if (write_need_ == POLLIN && (events & POLLOUT) != 0)
    events = static_cast<short>((events & ~POLLOUT) | POLLIN);
  if (read_need_ == POLLOUT) events |= POLLOUT;
  return events;
}

std::unique_ptr<QdSocketTransport> QdSocketCreateTlsTransport(QdSocket &socket) {
  return std::make_unique<TlsTransport>();
}
