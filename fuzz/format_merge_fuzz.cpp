// Feeds arbitrary templates to format and merge. For format the first line is the template and
// each further line an argument; for merge the whole input is the text, and every embedded
// expression or statement list evaluates to its own source, or fails when that is empty.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/exec/exec.h"
#include "engine/exec/format.h"
#include "foundation/foundation.h"

namespace {

bool EchoSource(void *, QdStringRef source, bool statements, QdValueRef *r_value) {
  if (QdStringIsEmpty(source)) return false;
  *r_value = QdValueRetain(source);
  return true;
}

QdStringRef Native(const uint8_t *bytes, size_t count) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes),
                                     static_cast<uint32_t>(count), &string))
    abort();
  return string;
}

// A width or precision of millions asks format for that many characters, which is what the
// script asked for but only exhausts the fuzzer's memory: leave out arguments that read as
// large numbers in any written form, and templates with long digit runs.
bool AsksForHugeText(const std::vector<std::string> &lines) {
  size_t run = 0;
  for (char c : lines[0]) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > 5) return true;
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    for (char &c : line)
      if (c == 0) c = ' ';
    const char *text = line.c_str();
    while (*text != 0) {
      char *stop = nullptr;
      double number = strtod(text, &stop);
      if (stop != text && !(fabs(number) <= 100000)) return true;
      text = stop != text ? stop : text + 1;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
  if (count > 4096) return 0;
  std::vector<QdValueRef> lines;
  std::vector<std::string> texts;
  const uint8_t *start = bytes, *end = bytes + count;
  while (start <= end && lines.size() < 64) {
    const uint8_t *feed = static_cast<const uint8_t *>(memchr(start, '\n', end - start));
    const uint8_t *stop = feed != nullptr ? feed : end;
    lines.push_back(Native(start, stop - start));
    texts.emplace_back(reinterpret_cast<const char *>(start), stop - start);
    if (feed == nullptr) break;
    start = feed + 1;
  }
  QdStringRef text = nullptr;
  uint32_t error = 0;
  if (!AsksForHugeText(texts) &&
      QdExecStringsEvalFormat(static_cast<QdStringRef>(lines[0]), lines.data() + 1,
                              static_cast<uint32_t>(lines.size() - 1), &text, &error))
    QdValueRelease(text);
  for (QdValueRef line : lines) QdValueRelease(line);

  QdAutoRef<QdStringRef> whole(Native(bytes, count));
  QdStringRef merged = nullptr;
  if (QdExecStringsMergeText(EchoSource, nullptr, whole, &merged)) QdValueRelease(merged);
  QdErrorReset();
  return 0;
}
