// Feeds arbitrary text to the date parser in every named form the convert command knows (plain,
// "english" and "system", alone and as two forms read one after the other), and renders every
// date it reads in each of those forms again.
#include <stdlib.h>

#include "engine/exec/exec.h"
#include "foundation/foundation.h"

namespace {

// seconds, dateItems, the dates, the times and the internet date; 1000 for "english", 2000
// for "system".
const uint32_t kForms[] = {0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,
                           11,   12,   13,   14,   15,   1011, 1013, 1014, 1010, 1007, 2011,
                           2013, 2014, 2010, 2007, 2004};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize() && QdDateTimeInitEnglishLocale();
  if (!initialized) abort();
  if (count < 1 || count > 512) return 0;
  QdDateTimeSettings settings;
  settings.use_system_date = (bytes[0] & 1) != 0;
  settings.century_cutoff = bytes[0] >> 1;
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes + 1),
                                     static_cast<uint32_t>(count - 1), &text))
    abort();
  for (uint32_t from : kForms) {
    QdDateTime when = {};
    if (!QdExecDateTimeParse(settings, text, from, 0, &when) &&
        !QdExecDateTimeParse(settings, text, from, 10, &when))
      continue;
    for (uint32_t to : kForms) {
      QdAutoRef<QdValueRef> rendered;
      QdExecDateTimeFormat(settings, when, to, to == 11 ? 10 : 0, &rendered);
    }
  }
  QdErrorReset();
  return 0;
}
