// Feeds arbitrary bytes to the single-instance hand-over message reader; what it accepts must
// make the same message again.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/linux-system/single_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  std::string command_line;
  if (QdHandOverMessageParse(bytes, count, &command_line)) {
    std::string again = QdHandOverMessageMake(command_line);
    if (again.size() != count || memcmp(again.data(), bytes, count) != 0) abort();
  }
  return 0;
}
