// What the network benchmarks share: the engine's loop with the network layer installed, for
// the whole program, and the reading of a bulk transfer.
#pragma once

#include "bench/bench_support.h"
#include "engine/app/app.h"
#include "engine/net/net.h"

namespace qd_bench {

// Starts the engine's loop services and the network layer once.
inline void StartNetworkEngine() {
  static const bool started = [] {
    StartEngineLoop();
    QdNotifyInitialize();
    QdNetInitialize();
    return true;
  }();
  (void)started;
}

// Reads blocks of 64 KiB until `total` bytes have come or the socket ends, then closes it; the
// bytes read, 0 without a socket.
inline int64_t ReadBulkAndClose(QdSocket *socket, int64_t total, Target &target) {
  int64_t got = 0;
  while (socket != nullptr && got < total) {
    QdAutoRef<QdDataRef> data(socket->read(65536, nullptr, 1, nullptr, &target));
    if (data.get() == nullptr || QdDataGetLength(data.get()) == 0) break;
    got += QdDataGetLength(data.get());
  }
  if (socket != nullptr) socket->close();
  return got;
}

}  // namespace qd_bench
