// The browser module through the real program: an installer made by the packaging tool runs
// with -u a stack whose script loads an extension that calls the browser library by the
// module's foreign handlers, which the program binds by name. Without a display no web-engine
// factory can be made.
#include <string>

#include "tests/engine/extensions/browser_user_module.h"
#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

class BrowserModulesProgramTest : public StackScriptProgramTest {};

TEST_F(BrowserModulesProgramTest, AStackScriptReachesTheBrowserLibraryThroughTheProgram) {
  std::vector<uint8_t> module;
  std::string error;
  ASSERT_TRUE(QdModuleAssemble(kBrowserUser, &module, &error)) << error;
  const std::string path = work_ / "browser.qdm";
  WriteWholeFile(path, module);
  RunResult run = Run("  load extension from file \"" + path +
                      "\"\n"
                      "  put \"echo:\" && echoThroughList(\"list\") into msg\n"
                      "  put \"webkit:\" && findFactory(\"webkit\") into msg\n"
                      "  put \"default:\" && findFactory(\"default\") into msg\n");
  ExpectLines(run, "echo: list\n");
  ExpectLines(run, "webkit: false\n");
  ExpectLines(run, "default: false\n");
}

}  // namespace
