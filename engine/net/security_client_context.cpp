// The shared client context (see security_client_context.h).
#include "engine/net/security_client_context.h"

#include "engine/net/security_certificates.h"

namespace {

constexpr int kVerifyDepth = 9;
// Room for several records at once, so a bulk transfer takes fewer reads of the descriptor.
constexpr size_t kReadBufferSize = 65536;

SSL_CTX *gClientContext = nullptr;
// What the shared context's authorities were loaded from; empty when it may not be reused.
std::string gClientAuthorities;

SSL_CTX *MakeClientContext(std::string *r_error) {
  SSL_CTX *context = gSecurityTls.SSL_CTX_new(gSecurityTls.TLS_client_method());
  if (context == nullptr) return nullptr;
  // Versions before 1.2 are refused whatever the peer offers.
  gSecurityTls.SSL_CTX_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
  gSecurityTls.SSL_CTX_ctrl(context, SSL_CTRL_MODE,
                            SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER,
                            nullptr);
  gSecurityTls.SSL_CTX_ctrl(context, SSL_CTRL_SET_READ_AHEAD, 1, nullptr);
  gSecurityTls.SSL_CTX_set_default_read_buffer_len(context, kReadBufferSize);
  gSecurityTls.SSL_CTX_set_verify_depth(context, kVerifyDepth);
  if (!QdSecurityLoadCAs(context, r_error)) {
    gSecurityCrypto.ERR_clear_error();
    gSecurityTls.SSL_CTX_free(context);
    return nullptr;
  }
  return context;
}

}  // namespace

SSL_CTX *QdSecurityGetClientContext(std::string *r_error) {
  r_error->clear();
  std::string authorities;
  const bool described = QdSecurityDescribeCAs(&authorities);
  if (gClientContext != nullptr && described && !gClientAuthorities.empty() &&
      authorities == gClientAuthorities)
    return gClientContext;
  SSL_CTX *context = MakeClientContext(r_error);
  if (context == nullptr) return nullptr;
  QdSecurityReleaseClientContext();
  gClientContext = context;
  if (described) gClientAuthorities = std::move(authorities);
  return context;
}

void QdSecurityReleaseClientContext() {
  if (gClientContext != nullptr) gSecurityTls.SSL_CTX_free(gClientContext);
  gClientContext = nullptr;
  gClientAuthorities.clear();
}
