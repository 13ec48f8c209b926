// Plays arbitrary bytes as the server's side of a verified TLS connection: the secure
// transport runs its handshake and reads over a socket pair whose other end holds the input
// and then ends. Nothing may crash or hang, and no handshake may complete.
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/net/net.h"
#include "engine/net/socket_tls.h"
#include "foundation/foundation.h"

namespace {

// An empty folder of authorities: loading it is quick, and it vouches for no one.
bool UseEmptyAuthorities() {
  signal(SIGPIPE, SIG_IGN);
  static char folder[] = "/tmp/qd_tls_fuzz_XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  gSslCertificates = folder;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdSecurityInitialize() && UseEmptyAuthorities();
  if (!initialized) abort();
  if (count > 32768) return 0;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) abort();
  if (write(pair[1], bytes, count) != static_cast<ssize_t>(count)) abort();
  shutdown(pair[1], SHUT_WR);
  {
    QdSocket socket(QdNAME("localhost:443"), pair[0], nullptr);
    socket.connected = true;
    socket.secure = true;
    socket.verify = true;
    socket.transport = QdSocketCreateTlsTransport(socket);
    char buffer[4096];
    for (int step = 0; step < 64; ++step) {
      const ssize_t received = socket.transport->receive(socket, buffer, sizeof buffer);
      // Without a trusted certificate no bytes can come through.
      if (received > 0) abort();
      if (received == 0 || errno != EAGAIN) break;
    }
  }
  close(pair[1]);
  QdErrorReset();
  return 0;
}
