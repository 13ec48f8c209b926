// Feeds arbitrary formats and bytes to binaryDecode, and arbitrary text to the date parser
// and the wildcard and regular-expression filters. The first byte gives the format's length;
// the format is the bytes after it, the data the rest.
#include <stdlib.h>

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized =
      QdInitialize() && QdScriptStateInitialize() && QdDateTimeInitEnglishLocale();
  if (!initialized) abort();
  if (count == 0 || count > (1 << 20)) return 0;
  size_t format_length = bytes[0] < count - 1 ? bytes[0] : count - 1;
  const char *format_chars = reinterpret_cast<const char *>(bytes + 1);
  const uint8_t *rest = bytes + 1 + format_length;
  uint32_t rest_count = static_cast<uint32_t>(count - 1 - format_length);

  QdAutoRef<QdStringRef> format;
  QdAutoRef<QdDataRef> data;
  if (!QdStringCreateWithNativeChars(format_chars, static_cast<uint32_t>(format_length), &format) ||
      !QdDataCreateWithBytes(rest, rest_count, &data)) {
    abort();
  }
  QdValueRef slots[8] = {};
  uint32_t produced = 0, error = 0;
  if (QdExecFiltersEvalBinarydecode(format, data, slots, 8, &produced, &error)) {
    for (QdValueRef slot : slots) QdValueRelease(slot);
  }

  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(rest), rest_count, &text)) {
    abort();
  }
  QdDateTime when = {};
  QdDateTimeSettings settings;
  QdExecDateTimeParse(settings, text, 0, 0, &when);
  QdAutoRef<QdStringRef> filtered;
  QdExecStringsExecFilterWildcard(text, format, false, kQdLineEndString, 3, &filtered, &error);
  QdExecStringsExecFilterRegex(text, format, true, kQdLineEndString, 0, &filtered, &error);
  QdRegexCacheFlush();
  QdErrorReset();
  return 0;
}
