// Start-up and shutdown of the network layer.
#include "engine/net/net.h"

#include "engine/net/socket_readiness.h"
#include "engine/net/socket_tls.h"
#include "engine/object/object.h"

namespace {

// An object being deleted ends its sockets.
class NetSystemServices : public QdSystemServices {
 public:
  void closeSocketsForObject(QdObject *object) override { QdSocketsCloseForObject(object); }
};

NetSystemServices gNetSystemServices;

}  // namespace

void QdNetInitialize() {
  QdSocketsInstallPollSource();
  gSystemServices = &gNetSystemServices;
  gSocketSecureTransportFactory = QdSocketCreateTlsTransport;
  // The security module binds at its first use, not here.
  QdSecurityReset();
}

void QdNetFinalize() {
  QdSocketsCloseAll();
  QdSecurityFinalize();
}
