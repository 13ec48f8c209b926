// Feeds arbitrary UTF-16 text to the registry key-path splitters: the parts must rebuild the
// path.
#include <stdlib.h>

#include <string>

#include "platform/linux-system/desktop_interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count > 8192) return 0;
  // An odd last byte is dropped: 5 bytes make 2 units.
  std::u16string path(reinterpret_cast<const char16_t *>(bytes), count / 2);
  QdRegistryPath split = QdRegistrySplitValuePath(path);
  std::u16string rebuilt = split.root;
  // The flags tell an absent part from an empty one, so a path's trailing backslash can be
  // rebuilt.
  if (split.has_subkey) rebuilt += u"\\" + split.subkey;
  if (split.has_value_name) rebuilt += u"\\" + split.value_name;
  if (rebuilt != path) abort();
  QdRegistryCheckQueryPath(split);
  QdRegistryCheckSetPath(split);
  QdRegistryPath rest = QdRegistrySplitRootAndRest(path);
  // Only lengths are checked for this split, counting one separator when subkey is not empty.
  if (rest.root.size() + (rest.subkey.empty() ? 0 : rest.subkey.size() + 1) > path.size()) abort();
  return 0;
}
