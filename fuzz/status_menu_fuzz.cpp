// Feeds arbitrary text to the status-icon menu parser: every line becomes one item, and every
// item's command id finds a pick path.
#include <stdlib.h>

#include <functional>
#include <string>

#include "platform/linux-ui/status_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count > 16384) return 0;
  std::string text(reinterpret_cast<const char *>(bytes), count);
  auto items = QdStatusMenuParse(text);
  size_t total = 0;
  std::function<void(const std::vector<QdStatusMenuItem> &)> walk =
      [&](const std::vector<QdStatusMenuItem> &list) {
        for (const QdStatusMenuItem &item : list) {
          ++total;
          if (QdStatusMenuFindTag(items, item.command_id).size() < item.pickText().size()) abort();
          walk(item.children);
        }
      };
  walk(items);
  size_t lines = text.empty() ? 0 : 1;
  for (char c : text) lines += c == '\n';
  if (total != lines) abort();
  if (QdStatusIconTooltip(text).size() > text.size()) abort();
  return 0;
}
