// Recognising the elevated helper's switch.
#include "platform/linux-system/elevated_helper.h"

#include <cctype>
#include <cstring>

bool QdOsIsElevatedHelperSwitch(const char *argument) {
  static const char kSwitch[] = "-elevated-slave";
  // sizeof counts the closing NUL, hence the 1 taken off: 15 characters.
  const size_t prefix = sizeof kSwitch - 1;
  // Checking the exact length first keeps the digit loop below inside the string.
  if (argument == nullptr || strlen(argument) != prefix + 8 ||
      strncmp(argument, kSwitch, prefix) != 0)
    return false;
  for (size_t i = prefix; i < prefix + 8; ++i)
    if (!isxdigit(static_cast<unsigned char>(argument[i]))) return false;
  return true;
}
