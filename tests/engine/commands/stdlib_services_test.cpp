// The engine's services for the standard library, installed by the program's start-up: a quit
// from an extension module raises the engine's quit flag with the status so the event loop ends
// and the engine shuts down in order, and secure mode's disk denial holds for the file module.
#include "engine/app/app.h"
#include "engine/program/program.h"
#include "engine/script/script.h"
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

class StdlibServicesTest : public StdlibTest {
 protected:
  static void SetUpTestSuite() {
    StdlibTest::SetUpTestSuite();
    QdEngineInstallLibraries();
  }
  void SetUp() override { QdEngineResetGlobals(); }
};

TEST_F(StdlibServicesTest, QuitFromAModuleEndsTheEngineThroughItsShutdown) {
  ASSERT_EQ(gQuitRequested, 0);
  QdNumberRef status;
  ASSERT_TRUE(QdNumberCreateWithInteger(4, &status));
  ASSERT_TRUE(QdTestCallExported("com.zortavel.system", "QdSystemExecQuitWithStatus", {status}))
      << QdTestCaughtMessage();
  // The process is still here: the flag ends the event loop, whose shutdown then runs.
  EXPECT_EQ(gQuitRequested, 1);
  EXPECT_EQ(gExitCode, 4);
  EXPECT_TRUE(gExitCodeChosen);
  EXPECT_TRUE(QdExecAbortPending());
  QdExecSetAbortPending(false);
}

// Last in the program: a denial is never lifted.
TEST_F(StdlibServicesTest, SecureModeDeniesTheFileModule) {
  Bind("com.zortavel.file", "QdFileExecGetContents", "in out");
  EXPECT_EQ(
      Outcome({QdTestStr(QD_TEST_DATA_DIR "/CMakeLists.txt"), QdTestNothing()}).rfind("error", 0),
      std::string::npos);
  QdSecureDeny(kQdSecureDisk);
  EXPECT_EQ(Outcome({QdTestStr(QD_TEST_DATA_DIR "/CMakeLists.txt"), QdTestNothing()}),
            "error: disk access is not allowed");
}

}  // namespace
