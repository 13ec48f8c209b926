// Feeds arbitrary bytes to the RTF reader: no crash, and the paragraphs it builds keep blocks
// that cover their text.
#include "fuzz/text_interchange_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  QdFuzzTextInitialize();
  if (count > (1 << 18)) return 0;
  QdFuzzCheckAndDeleteParagraphs(
      QdFieldParagraphsFromRtf(QdParagraphOwnerGetDefault(), reinterpret_cast<const char *>(bytes), count));
  QdErrorReset();
  return 0;
}
