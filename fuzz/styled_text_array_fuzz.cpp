// Builds a styled-text array from fuzz bytes and reads it. The bytes are a small program over a
// stack of arrays: open a nested array, close it into its parent under a key, store a string
// under a key; keys and strings come from short tables, so the reader meets every key it knows,
// sequences, non-sequences and deep nesting.
#include <vector>

#include "fuzz/text_interchange_fuzz_support.h"

namespace {

const char *const kKeys[] = {"1", "2", "3", "runs", "text", "unicodeText", "style",
                             "metadata", "textColor", "backgroundColor", "textFont", "textSize",
                             "textStyle", "textShift", "linkText", "imageSource", "listStyle",
                             "listDepth", "listIndex", "tabStops", "a"};
const char *const kValues[] = {"", "x", "a\nb", "\n\n", "bold,italic", "nonsense", "12",
                               "-4", "255,0,0", "red", "disc", "17", "0", "10,20,5",
                               "Serif,bold", "true"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  QdFuzzTextInitialize();
  if (count > (1 << 14)) return 0;
  std::vector<QdArrayRef> stack;
  QdArrayRef root = nullptr;
  if (!QdArrayCreateMutable(&root)) abort();
  stack.push_back(root);
  for (size_t i = 0; i + 1 < count; i += 2) {
    const uint8_t op = bytes[i] % 3;
    QdNameRef key = nullptr;
    const char *keyText = kKeys[bytes[i + 1] % (sizeof kKeys / sizeof *kKeys)];
    if (!QdNameCreateWithNativeChars(keyText, uint32_t(strlen(keyText)), &key)) abort();
    if (op == 0 && stack.size() < 4096) {
      QdArrayRef child = nullptr;
      if (!QdArrayCreateMutable(&child)) abort();
      stack.push_back(child);
    } else if (op == 1 && stack.size() > 1) {
      QdArrayRef child = stack.back();
      stack.pop_back();
      QdArrayStoreValue(stack.back(), false, key, child);
      QdValueRelease(child);
    } else {
      const char *value = kValues[(bytes[i] / 3) % (sizeof kValues / sizeof *kValues)];
      QdStringRef string = nullptr;
      if (!QdStringCreateWithCString(value, &string)) abort();
      QdArrayStoreValue(stack.back(), false, key, string);
      QdValueRelease(string);
    }
    QdValueRelease(key);
  }
  // Close what is open as element 1 of its parent.
  while (stack.size() > 1) {
    QdArrayRef child = stack.back();
    stack.pop_back();
    QdArrayStoreValueAtIndex(stack.back(), 1, child);
    QdValueRelease(child);
  }
  QdFuzzCheckAndDeleteParagraphs(QdFieldParagraphsFromStyledText(QdParagraphOwnerGetDefault(), root),
                                 true);
  QdValueRelease(root);
  QdErrorReset();
  return 0;
}
