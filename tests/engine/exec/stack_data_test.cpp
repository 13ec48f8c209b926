// The stack-data test: headers count only at the start of the text, the binary signature
// needs more than eight characters, and a script-only stack is the word script and a quoted
// name alone on its line.
#include <gtest/gtest.h>

#include <string>

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

namespace {

class StackDataTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(QdScriptStateInitialize()); }
  static void TearDownTestSuite() { QdScriptStateFinalize(); }
};

TEST_F(StackDataTest, TellsStackDataFromNames) {
  struct Case {
    const char *text;
    bool data;
  };
  const Case kCases[] = {
      {"# Quilldex 2.7 stack\nrest", true},
      // A text that only mentions the header is a name (or other text), not stack data.
      {"my notes on # Quilldex files", false},
      {"QUAV2700x", true},
      {"QUAV2700", false},
      {"quav27000", false},
      {"\xEF\xBB\xBFscript \"tools\"\n", true},
      {"script \"Library\"", true},
      {"script \"Library\"\non openStack\nend openStack", true},
      {"script \"Library\" extra", false},
      {"script Library", false},
      {"My Stack", false},
      {"", false},
  };
  for (const Case &c : kCases) {
    QdAutoRef<QdStringRef> text;
    // Native bytes, as the byte-order mark appears when a file's bytes are read as text.
    ASSERT_TRUE(QdStringCreateWithCString(c.text, &text));
    EXPECT_EQ(QdExecInterfaceIsStackData(text), c.data) << c.text;
  }
}

}  // namespace
