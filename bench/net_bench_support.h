// What the network benchmarks share: the engine's loop with the network layer installed, for
// the whole program, and an object to own the sockets.
#pragma once

#include "engine/app/app.h"
#include "engine/net/net.h"

namespace qd_bench {

class SocketOwner : public QdObject {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
};

// Starts the foundation, the loop services and the network layer once.
inline void StartNetworkEngine() {
  static const bool started = [] {
    QdInitialize();
    QdPredefinedNamesCreate();
    QdDeletedObjectPoolsInitialize();
    QdEngineGlobalsCreate();
    QdEventQueueInitialize();
    QdNotifyInitialize();
    gScreen = new QdScreen;
    QdNetInitialize();
    return true;
  }();
  (void)started;
}

}  // namespace qd_bench
