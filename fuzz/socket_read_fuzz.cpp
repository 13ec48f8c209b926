// Feeds the socket reader's completion tests with random pieces of arrival: a read form (a
// count, a terminator met some number of times, the end of the stream) and then chunks that
// arrive one by one. Each completed read is checked against a plain scan from the start.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/net/read_request.h"

namespace {

// Where a plain left-to-right scan finds the end of the n-th terminator; 0 when it does not.
size_t NaiveEnd(const std::string &held, const std::string &until, uint32_t occurrences) {
  size_t from = 0;
  for (uint32_t i = 0; i < occurrences; ++i) {
    const size_t at = held.find(until, from);
    if (at == std::string::npos) return 0;
    from = at + until.size();
  }
  return from;
}

QdSocketReadRequest MakeRead(uint8_t form, uint16_t count, uint8_t occurrences,
                             const std::string &until) {
  QdSocketReadRequest read;
  switch (form % 4) {
    case 0:
      read.count = count;
      break;
    case 1:
      read.hasUntil = true;
      read.untilString = until.empty() ? std::string("\n") : until;
      read.occurrences = occurrences % 4 + 1;
      break;
    case 2:
      read.hasUntil = true;
      read.untilString = "\x04";
      break;
    default:
      read.hasUntil = true;
      break;
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5) return 0;
  const uint8_t form = data[0];
  const uint16_t count = static_cast<uint16_t>(data[1] | (data[2] << 8)) % 512;
  const uint8_t occurrences = data[3];
  const size_t until_length = data[4] % 4;
  size_t at = 5;
  if (size < at + until_length) return 0;
  std::string until(reinterpret_cast<const char *>(data + at), until_length);
  // A terminator is a C string.
  until = until.substr(0, until.find('\0'));
  at += until_length;

  std::string held;
  QdSocketReadRequest read = MakeRead(form, count, occurrences, until);
  auto check = [&](bool closed) {
    for (;;) {
      const QdReadState state =
          QdSocketTestRead(read, reinterpret_cast<const uint8_t *>(held.data()),
                           static_cast<uint32_t>(held.size()), closed, false);
      if (state != QdReadState::kComplete) return;
      if (read.count > held.size()) __builtin_trap();
      const bool terminated = read.hasUntil && !read.untilString.empty() &&
                              read.untilString[0] != '\x04' && !read.eof;
      if (terminated &&
          NaiveEnd(held, read.untilString, read.occurrences) != read.count)
        __builtin_trap();
      if (!read.hasUntil && !read.eof && read.count != count && count != 0) __builtin_trap();
      held.erase(0, read.count);
      const bool empty_read = read.count == 0;
      read = MakeRead(form, count, occurrences, until);
      // A read that takes nothing would be met again at once.
      if (empty_read || closed) return;
    }
  };
  while (at < size) {
    const size_t length = std::min<size_t>(data[at] % 64, size - at - 1);
    held.append(reinterpret_cast<const char *>(data + at + 1), length);
    at += length + 1;
    check(false);
  }
  check(true);
  return 0;
}
