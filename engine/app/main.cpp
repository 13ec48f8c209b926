// The engine program. Until the engine's start-up exists it starts the foundation, shows what
// it does with a few values, and shuts it down again.
#include <stdio.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

namespace {

// Prints a label and the value's description as UTF-8.
void ShowValue(const char *label, QdValueRef value) {
  QdStringRef description = nullptr;
  char *text = nullptr;
  if (QdValueCopyDescription(value, &description) &&
      QdStringConvertToUTF8String(description, &text)) {
    printf("  %-34s %s\n", label, text);
  } else {
    QdErrorReset();
    printf("  %-34s (no description)\n", label);
  }
  QdMemoryDeallocate(text);
  QdValueRelease(description);
}

void ShowStrings() {
  QdStringRef native = nullptr, unicode = nullptr;
  const char16_t kUpper[] = u"ÉCOLE";
  QdStringCreateWithCString(
      "\xE9"
      "cole",
      &native);  // Windows-1252 é
  QdStringCreateWithChars(kUpper, 5, &unicode);
  ShowValue("native text", native);
  ShowValue("UTF-16 text", unicode);
  printf("  %-34s %s\n", "equal ignoring case:",
         QdStringIsEqualTo(native, unicode, kQdStringOptionCompareCaseless) ? "yes" : "no");
  printf("  %-34s 0x%08X / 0x%08X\n",
         "caseless hashes:", QdStringHash(native, kQdStringOptionCompareCaseless),
         QdStringHash(unicode, kQdStringOptionCompareCaseless));
  QdValueRelease(unicode);
  QdValueRelease(native);
}

void ShowNumbersAndArrays() {
  QdStringRef text = nullptr, query = nullptr, amp = nullptr, equals = nullptr;
  QdNumberRef number = nullptr;
  QdArrayRef fields = nullptr;
  QdStringCreateWithCString("0x1F", &text);
  if (QdNumberParse(text, &number)) ShowValue("\"0x1F\" parsed:", number);
  QdStringCreateWithCString("x=1&y=2&z", &query);
  QdStringCreateWithCString("&", &amp);
  QdStringCreateWithCString("=", &equals);
  if (QdStringSplit(query, amp, equals, kQdStringOptionCompareExact, &fields))
    ShowValue("\"x=1&y=2&z\" split:", fields);
  QdStringRef formatted = nullptr;
  if (QdStringFormat(&formatted, "%d items, pi is %.3f, fields %@", 3, 3.14159, fields))
    ShowValue("formatted:", formatted);
  QdValueRelease(formatted);
  QdValueRelease(fields);
  QdValueRelease(equals);
  QdValueRelease(amp);
  QdValueRelease(query);
  QdValueRelease(number);
  QdValueRelease(text);
}

void ShowDigest() {
  uint8_t digest[kQdSha256DigestSize];
  QdSha256Context context;
  QdSha256Init(&context);
  QdSha256Update(&context, "abc", 3);
  QdSha256Final(&context, digest);
  printf("  %-34s ", "SHA-256 of \"abc\":");
  for (uint8_t byte : digest) printf("%02x", byte);
  printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (!QdInitialize()) {
    fprintf(stderr, "quaverline: the foundation failed to start\n");
    return 1;
  }
  if (!QdSInitialize() || !QdSCommandLineCapture(argc, argv)) {
    fprintf(stderr, "quaverline: the system layer failed to start\n");
    QdFinalize();
    return 1;
  }
  printf("Quaverline foundation started.\n");
  printf("  %-34s 0x%08X 0x%08X 0x%08X\n", "hashes of null, true, false:", QdValueHash(kQdNull),
         QdValueHash(kQdTrue), QdValueHash(kQdFalse));
  ShowStrings();
  ShowNumbersAndArrays();
  ShowDigest();
  QdSFinalize();
  QdFinalize();
  printf("Quaverline foundation stopped.\n");
  return 0;
}
