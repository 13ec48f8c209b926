// Helpers the tests share: values read back as std::string or UTF-16 units, the pending error's
// message, and strings to test with, each held by a QdAutoRef so a failed assertion cannot leak.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "foundation/foundation.h"

// The C string of a string, or "" for one that has none.
inline std::string QdTestText(QdStringRef string) {
  const char *chars = QdStringGetCString(string);
  return chars == nullptr ? std::string() : std::string(chars);
}

// The description of a value; failing to describe it fails the test.
inline std::string QdTestDescription(QdValueRef value) {
  QdAutoRef<QdStringRef> description;
  EXPECT_TRUE(QdValueCopyDescription(value, &description));
  return description ? QdTestText(description) : "<failed>";
}

// A string's text as UTF-16, read without changing its form.
inline std::u16string QdTestUnits(QdStringRef string) {
  std::u16string units(QdStringGetLength(string), u'\0');
  QdStringGetChars(string, kQdRangeAll, units.data());
  return units;
}

// A string's text as native characters, read without changing its form.
inline std::string QdTestNativeText(QdStringRef string) {
  std::string chars(QdStringGetLength(string), '\0');
  QdStringGetNativeChars(string, kQdRangeAll, chars.data());
  return chars;
}

// The message of the pending error, which is then cleared.
inline std::string QdTestCaughtMessage() {
  QdAutoRef<QdErrorRef> error;
  if (!QdErrorCatch(&error)) return "<nothing pending>";
  return QdTestText(QdErrorGetMessage(error));
}

inline QdAutoRef<QdStringRef> QdTestString(const char *text) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string)) << text;
  return string;
}

inline QdAutoRef<QdStringRef> QdTestString(std::u16string_view units) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithChars(units.data(), uint32_t(units.size()), &string));
  return string;
}

// Native characters, which may include NUL.
inline QdAutoRef<QdStringRef> QdTestNativeString(std::string_view text) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string));
  return string;
}
