// A read request on a socket and the test of whether the bytes received meet it: a count of
// bytes, or a terminating string met a number of times. The test keeps where its last scan
// stopped, so bytes arriving in small pieces are scanned once, and refuses to let a
// terminator that never comes grow the buffer past a limit.
#pragma once

#include <stdint.h>

#include <string>

#include "engine/object/object.h"
#include "foundation/foundation.h"

// The most bytes a read for a terminator waits through before it fails.
constexpr uint32_t kQdSocketUntilLimit = 64u * 1024 * 1024;

enum class QdReadState { kPending, kComplete, kTooLong };

struct QdSocketReadRequest {
  // Bytes wanted by a count read; once complete, the bytes to hand over.
  uint32_t count = 0;
  bool hasUntil = false;
  std::string untilString;
  // How many terminators end the read (lines, items and words count them).
  uint32_t occurrences = 1;
  QdObjectHandle owner;
  // None for a blocking read.
  QdAutoRef<QdNameRef> message;
  double deadline = 0;
  // Scan state over the held bytes: terminators found so far and where the next scan starts.
  uint32_t found = 0;
  uint32_t scanned = 0;
  // Set with kComplete when the read ended because the stream did.
  bool eof = false;
  // Once met, a read keeps its answer: its count has become the bytes to hand over, and
  // testing that count again must not lose the end of the stream.
  bool complete = false;
};

// Tests the request against the held bytes. `closed`: the descriptor is closed; `failed`: an
// error text is pending. On kComplete the request's count is the bytes to hand over, and
// asking again gives the same answer.
QdReadState QdSocketTestRead(QdSocketReadRequest &read, const uint8_t *bytes, uint32_t held,
                             bool closed, bool failed);
