// The fixture of the script language's tests: the language's process-wide state made for each
// suite, the error lists empty before each test, and scripts written as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

class ScriptTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(QdScriptStateInitialize()); }
  static void TearDownTestSuite() { QdScriptStateFinalize(); }
  void SetUp() override {
    gParseErrors->clear();
    gExecErrors->clear();
    gErrorLock = 0;
  }

  static QdAutoRef<QdStringRef> Utf8(const std::string &text) {
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                        static_cast<uint32_t>(text.size()), kQdStringEncodingUTF8,
                                        false, &string));
    return string;
  }

  static std::string Text(QdStringRef string) {
    char *chars = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !QdStringConvertToUTF8(string, &chars, &count)) return "<none>";
    std::string text(chars, count);
    QdMemoryDeallocate(chars);
    return text;
  }

  static std::string ListText(QdScriptErrorList *list) {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(list->copyText(&text));
    return Text(text);
  }
};

// The fixture of tests that parse: the syntax classes registered with the factories too.
class SyntaxTest : public ScriptTest {
 protected:
  static void SetUpTestSuite() {
    ScriptTest::SetUpTestSuite();
    QdSyntaxInitialize();
  }
  static void TearDownTestSuite() {
    QdSyntaxUnregisterAll();
    ScriptTest::TearDownTestSuite();
  }
};
