// The single-token test: names, numbers and quoted strings that make up the whole text pass;
// texts of two tokens, a token with trailing text, and the empty text do not.
#include <gtest/gtest.h>

#include "engine/script/script.h"
#include "tests/support/value_text.h"

namespace {

TEST(SingleToken, WholeTextMustBeOneToken) {
  ASSERT_TRUE(QdScriptStateInitialize());
  struct Case {
    const char *text;
    bool single;
  } cases[] = {{"HOME", true},     {"LC_ALL", true}, {"two words", false},
               {"a+b", false},     {"", false},      {"PATH ", false},
               {"42", true}};
  for (const Case &c : cases)
    EXPECT_EQ(QdStringIsSingleToken(QdTestString(c.text)), c.single) << c.text;
  QdScriptStateFinalize();
}

}  // namespace
