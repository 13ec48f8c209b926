// The completion rules of socket reads, apart from any socket so they can be fed any bytes.
#include "engine/net/read_request.h"

#include <string.h>

namespace {

QdReadState CompleteWith(QdSocketReadRequest &read, uint32_t count, bool eof) {
  read.count = count;
  read.eof = eof;
  read.complete = true;
  return QdReadState::kComplete;
}

// Looks for the remaining terminators from where the last scan stopped; true when the last
// one needed was found, with the count up to and including it.
bool ScanForTerminators(QdSocketReadRequest &read, const uint8_t *bytes, uint32_t held) {
  const std::string &until = read.untilString;
  const uint32_t length = static_cast<uint32_t>(until.size());
  // Met before: asking again gives the same answer.
  if (read.found >= read.occurrences) {
    read.count = read.scanned;
    return true;
  }
  while (read.scanned + length <= held) {
    const uint8_t *from = bytes + read.scanned;
    const void *hit = length == 1 ? memchr(from, until[0], held - read.scanned)
                                  : memmem(from, held - read.scanned, until.data(), length);
    if (hit == nullptr) {
      // A terminator may start in the last length - 1 bytes and end in bytes yet to come.
      read.scanned = held - (length - 1);
      return false;
    }
    read.scanned = static_cast<uint32_t>(static_cast<const uint8_t *>(hit) - bytes) + length;
    if (++read.found >= read.occurrences) {
      read.count = read.scanned;
      return true;
    }
  }
  return false;
}

}  // namespace

QdReadState QdSocketTestRead(QdSocketReadRequest &read, const uint8_t *bytes, uint32_t held,
                             bool closed, bool failed) {
  if (read.complete) return QdReadState::kComplete;
  if (read.hasUntil) {
    const std::string &until = read.untilString;
    if (until.empty() || until[0] == '\0') return CompleteWith(read, held, closed);
    if (until[0] == '\x04') {
      if (closed && !failed) return CompleteWith(read, held, true);
      return QdReadState::kPending;
    }
    if (ScanForTerminators(read, bytes, held)) return CompleteWith(read, read.count, false);
    if (held > kQdSocketUntilLimit) return QdReadState::kTooLong;
  } else if (read.count == 0) {
    if (held > 0) return CompleteWith(read, held, closed);
  } else if (held >= read.count) {
    return CompleteWith(read, read.count, false);
  }
  if (closed && !failed) return CompleteWith(read, held, true);
  return QdReadState::kPending;
}
