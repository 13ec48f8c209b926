// Feeds arbitrary bytes to the HTML reader, the first byte choosing UTF-8 or native text: no
// crash, and the paragraphs it builds keep blocks that cover their text.
#include "fuzz/text_interchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  QdFuzzTextInitialize();
  if (count < 1 || count > (1 << 18)) return 0;
  QdFuzzCheckAndDeleteParagraphs(QdFieldParagraphsFromHtml(
      QdParagraphOwnerGetDefault(), reinterpret_cast<const char *>(bytes + 1), count - 1,
      (bytes[0] & 1) != 0));
  QdErrorReset();
  return 0;
}
