// What the clipboard tests share: data and strings made from bytes and UTF-8, and read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"

// The length comes from the string, so bytes after an embedded NUL are kept.
inline QdAutoRef<QdDataRef> ClipData(const std::string &bytes) {
  QdAutoRef<QdDataRef> data;
  EXPECT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                                    uint32_t(bytes.size()), &data));
  return data;
}

// The bytes of data, or "<null>".
inline std::string ClipBytes(QdDataRef data) {
  // Null gets a text of its own, so a missing value shows up as a failed comparison, distinct from
  // data of no bytes.
  return data == nullptr ? "<null>"
                         : std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                                       QdDataGetLength(data));
}

inline QdAutoRef<QdStringRef> ClipString(const std::string &utf8) {
  QdAutoRef<QdStringRef> string;
  // A failed conversion is recorded without ending the test, as the helper returns a value.
  EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8.data()),
                                      uint32_t(utf8.size()), kQdStringEncodingUTF8, false, &string));
  return string;
}

inline std::string ClipText(QdStringRef string) {
  char *chars = nullptr;
  uint32_t count = 0;
  EXPECT_TRUE(QdStringConvertToUTF8(string, &chars, &count));
  // The conversion hands over a buffer to be freed, so the text is copied out first.
  std::string text(chars, count);
  QdMemoryDeallocate(chars);
  return text;
}
