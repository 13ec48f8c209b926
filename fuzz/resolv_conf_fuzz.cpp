// Feeds arbitrary text to the resolv.conf reader: every server it lists is one word of the text.
#include <stdlib.h>

#include <string>

#include "platform/linux-system/desktop_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count > 65536) return 0;
  std::string text(reinterpret_cast<const char *>(bytes), count);
  for (const std::string &server : QdResolvConfParse(text)) {
    if (server.empty() || text.find(server) == std::string::npos) abort();
    if (server.find_first_of(" \t\n#;") != std::string::npos) abort();
  }
  return 0;
}
