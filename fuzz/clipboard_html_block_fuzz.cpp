// Feeds arbitrary bytes to the "HTML Format" block decoder. What it answers lies inside the
// block, and a block made around any bytes decodes to the document around them.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/linux-ui/clipboard_codecs.h"
#include "platform/linux-ui/linux_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  const std::string document = QdClipboardDecodeHtmlBlock(bytes, count);
  if (document.size() > count) abort();
  if (!document.empty() && memmem(bytes, count, document.data(), document.size()) == nullptr)
    abort();

  std::string block;
  if (!QdClipboardEncodeHtmlBlock(bytes, count, &block)) abort();
  const std::string again =
      QdClipboardDecodeHtmlBlock(reinterpret_cast<const uint8_t *>(block.data()), block.size());
  const std::string expected = "<html><body><!--StartFragment -->" +
                               std::string(reinterpret_cast<const char *>(bytes), count) +
                               "<!--EndFragment --></body></html>";
  if (again != expected) abort();
  return 0;
}
