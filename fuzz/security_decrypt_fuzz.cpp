// Feeds arbitrary bytes to the password-form decryption (with or without a "Salted__"
// envelope) and to the RSA key reader. Nothing may crash, and whatever decrypts must be no
// longer than its input.
#include <stdlib.h>

#include "engine/net/net.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdSecurityInitialize();
  if (!initialized) abort();
  if (count > 4096) return 0;

  const QdSecurityBytes data = {bytes, count};
  const uint8_t password[] = "password";
  QdSecurityCipherRequest request = {true, "aes-128-cbc", data,        {password, 8}, true,
                                     0,    {nullptr, 0},  {nullptr, 0}};
  size_t length = 0;
  QdSecurityCipherCode code;
  uint8_t *output = QdSecurityCipher(request, &length, &code);
  if (output != nullptr && length > count) abort();
  QdMemoryDeallocate(output);

  QdStringRef text, result = nullptr, error = nullptr;
  if (!QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes),
                                     static_cast<uint32_t>(count), &text))
    abort();
  bool no_memory = false;
  QdSecurityRsaEncryptDecrypt(false, true, kQdEmptyString, text, nullptr, &result, &error,
                              &no_memory);
  QdValueRelease(result);
  QdValueRelease(error);
  QdValueRelease(text);
  QdErrorReset();
  return 0;
}
