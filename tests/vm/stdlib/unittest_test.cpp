// Assertions and the unit-test statements, written in the language: the Test Anything
// Protocol lines they print on the standard output and the errors failed assertions throw.
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

// Runs the unit-test and assertion handlers as exported handlers of their modules and checks what
// they print or throw. Printed captures the standard output around one call and returns that text,
// or the error message if the call failed, so a table can compare both as plain strings. The
// assertion handlers print nothing that is checked here; their tests read the caught message
// instead.
class UnittestTest : public VmTest {
 protected:
  // The plan and the diagnostic are the implementation's, which the unit-test module re-exports
  // to the modules that import them.
  std::string Printed(const char *handler, std::vector<QdValueRef> arguments) {
    bool own = strcmp(handler, "QdUnitPlan") != 0 && strcmp(handler, "QdUnitDiagnostic") != 0;
    testing::internal::CaptureStdout();
    bool called = QdTestCallExported(own ? "com.zortavel.unittest" : "com.zortavel.unittest.__impl",
                                     handler, std::move(arguments));
    fflush(stdout);
    // This also ends the capture, so it runs after a failed call too; otherwise the next capture
    // could not start.
    std::string printed = testing::internal::GetCapturedStdout();
    return called ? printed : "error: " + QdTestCaughtMessage();
  }
};

QdValueRef Truth(bool truth) {
  // Both truth values are shared constants, so the caller gets a reference of its own to pass on.
  return QdValueRetain(truth ? kQdTrue : kQdFalse);
}

TEST_F(UnittestTest, TestLines) {
  const struct {
    const char *handler;
    // Values are made when the row runs, because Printed moves the argument list into the call.
    std::vector<QdValueRef> (*arguments)();
    const char *expected;
  } cases[] = {
      {"QdUnitPlan", [] { return std::vector<QdValueRef>{QdTestInt(3)}; }, "1..3\n"},
      {"QdUnitPlan", [] { return std::vector<QdValueRef>{QdTestReal(3)}; }, "1..3\n"},
      {"QdUnitTest", [] { return std::vector<QdValueRef>{Truth(false)}; }, "not ok\n"},
      {"QdUnitTestDescription",
       [] {
         return std::vector<QdValueRef>{QdTestStr("d"), Truth(true)};
       },
       "ok - d\n"},
      {"QdUnitTestFailsDescription",
       [] {
         return std::vector<QdValueRef>{QdTestStr("d"), Truth(false)};
       },
       "not ok - d # TODO\n"},
      {"QdUnitTestSkipReason", [] { return std::vector<QdValueRef>{QdTestStr("r")}; },
       "ok # SKIP r\n"},
      {"QdUnitTestSkip", [] { return std::vector<QdValueRef>{}; }, "ok # SKIP\n"},
      {"QdUnitTestFailsDescriptionAndReason",
       [] {
         return std::vector<QdValueRef>{QdTestStr("d"), Truth(true), QdTestStr("later")};
       },
       "ok - d # TODO later\n"},
      {"QdUnitTestSkipDescriptionAndReason",
       [] {
         // The description comes out as UTF-8, the same two bytes that went in.
         return std::vector<QdValueRef>{QdTestStr("\xC3\xA9"), QdTestStr("r")};
       },
       "ok - \xC3\xA9 # SKIP r\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(Printed(c.handler, c.arguments()), c.expected) << c.handler;
}

// The message's description is written, so a string keeps its quotes.
TEST_F(UnittestTest, DiagnosticsAreCommentLines) {
  // Each line of the message gets its own "# ", since an unmarked second line would not be a
  // comment to a reader of the protocol. The opening quote is on the first line and the closing
  // one on the last.
  EXPECT_EQ(Printed("QdUnitDiagnostic", {QdTestStr("first\nsecond")}), "# \"first\n# second\"\n");
  EXPECT_EQ(Printed("QdUnitDiagnostic", {QdTestInt(7)}), "# 7\n");
}

TEST_F(UnittestTest, FailedAssertionsThrowTheirReason) {
  EXPECT_TRUE(
      QdTestCallExported("com.zortavel.assert", "QdAssertExpectPrecondition", {Truth(true)}));
  EXPECT_FALSE(
      QdTestCallExported("com.zortavel.assert", "QdAssertExpectPrecondition", {Truth(false)}));
  EXPECT_EQ(QdTestCaughtMessage(), "assertion failed");
  // The reason follows the fixed text after a colon.
  EXPECT_FALSE(QdTestCallExported("com.zortavel.assert", "QdAssertExpectPreconditionWithReason",
                                  {Truth(false), QdTestStr("x is 3")}));
  EXPECT_EQ(QdTestCaughtMessage(), "assertion failed: x is 3");
}

}  // namespace
