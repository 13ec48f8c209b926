// Shared set-up of the text tests: the text platform started, the engine's fonts bound to the
// platform font table, the script state for the errors text code reports, and names and
// strings made from C text.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "engine/script/script.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

class TextFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdGPlatformInitialize());
    ASSERT_TRUE(QdScriptStateInitialize());
    QdTextLibraryInitialize();
    gExecErrors->clear();
  }
  void TearDown() override {
    for (QdFont *font : fonts_) QdFontRelease(font);
    QdPlatformFontTableGet().clear();
  }

  static QdAutoRef<QdNameRef> Name(const char *text) {
    QdAutoRef<QdNameRef> name;
    EXPECT_TRUE(QdNameCreateWithNativeChars(text, uint32_t(strlen(text)), &name));
    return name;
  }
  static QdAutoRef<QdStringRef> Text(const std::u16string &text) {
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string));
    return string;
  }
  static std::string Utf8(QdStringRef text) {
    char *bytes = nullptr;
    if (!QdStringConvertToUTF8String(text, &bytes)) return "";
    std::string result = bytes;
    QdMemoryDeallocate(bytes);
    return result;
  }
  // The execution errors' text, one "code,line,column,hint" a line.
  static std::string ExecErrors() {
    QdAutoRef<QdStringRef> text;
    return gExecErrors->copyText(&text) && text ? Utf8(text) : "";
  }
  // A font kept until the test ends.
  QdFont *Font(const char *name, uint32_t size, uint32_t flags = 0) {
    QdFont *font = nullptr;
    EXPECT_TRUE(QdFontCreate(Name(name), flags, size, &font));
    fonts_.push_back(font);
    return font;
  }

  std::vector<QdFont *> fonts_;
};
