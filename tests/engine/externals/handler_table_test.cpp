// External libraries loaded by stacks: the sample libraries of both interfaces, found in the
// program's folder, called from scripts through the stack's message path.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "engine/externals/external_v2.h"
#include "engine/externals/include/quaverline/external.h"
#include "engine/stack/stack_window.h"
#include "tests/engine/externals/externals_fixture.h"

namespace {

TEST_F(ExternalsTest, AStackListsAndCallsTheHandlersOfBothLibraries) {
  // "B" is found as libB.so, with the "lib" prefix.
  QdStack *stack = OpenStack("Main", "libA\nB");
  ASSERT_NE(stack->externalsList, nullptr);
  EXPECT_EQ(Property(stack, "externalPackages"), "First\nNamed");
  const std::string commands = Property(stack, "externalCommands");
  for (const char *name : {"foo", "xrun", "xfail", "xpass", "Shared", "xset", "xit"})
    EXPECT_NE(("\n" + commands + "\n").find(std::string("\n") + name + "\n"), std::string::npos)
        << name << " in " << commands;
  // "shared" of the second library is the same name as "Shared" of the first, which wins.
  EXPECT_EQ(commands.find("shared"), std::string::npos) << commands;
  const std::string functions = Property(stack, "externalFunctions");
  for (const char *name : {"xadd", "xvar", "xsecure", "xmul", "xnest"})
    EXPECT_NE(functions.find(name), std::string::npos) << name << " in " << functions;

  EXPECT_EQ(Run(stack, "put xadd(2,3) into gOut"), "5");
  EXPECT_EQ(Run(stack, "put xmul(4, 2.5) into gOut"), "10");
  EXPECT_EQ(Run(stack, "shared\n  put the result into gOut"), "shared from A");
  // Of the rows "foo" C and "foo" c the UTF-8 one is registered; it gets UTF-8 bytes.
  EXPECT_EQ(Run(stack, "foo numToChar(233)\n  put the result into gOut"), "utf8 foo c3 a9");
  EXPECT_EQ(Run(stack, "put xvar(\"tLocal\") into gOut"), "1:");
  EXPECT_EQ(Run(stack, "put \"here\" into tLocal\n  put xvar(\"tLocal\") into gOut"), "0:here");
  EXPECT_EQ(Run(stack, "put xscratch() into gOut"), "0:abc");
  // A command called as a function is not the external's.
  Run(stack, "put \"none\" into gOut\n  put foo() into gOut");
  EXPECT_EQ(Global("gOut"), "none");
}

TEST_F(ExternalsTest, ArgumentsByReferenceAndFailuresReachTheScript) {
  QdStack *stack = OpenStack("Main", "libA\nlibB");
  EXPECT_EQ(Run(stack, "put \"old\" into tVar\n  xset tVar, \"new\"\n  put tVar into gOut"), "new");
  // A value argument set by the library changes nothing outside the call.
  EXPECT_EQ(Run(stack, "put \"old\" into tVar\n  xset (tVar), \"new\"\n  put tVar into gOut"),
            "old");
  // An argument the library kept past its call reads as having no value, and can be released.
  EXPECT_EQ(Run(stack, "put \"mine\" into tVar\n  xkeep tVar\n  put xlate() into gOut"), "4");
  Run(stack, "put \"kept\" into gOut\n  xfail");
  EXPECT_NE(ExecErrors().find("634,0,0,failed here"), std::string::npos) << ExecErrors();
  Run(stack, "put \"kept\" into gOut\n  put xmul(\"x\") into gOut");
  EXPECT_EQ(Global("gOut"), "kept");
  EXPECT_NE(ExecErrors().find("634,0,0,not a number"), std::string::npos) << ExecErrors();
}

// The expression entries answer a failure through their status word alone: the script that
// called the library carries no error of theirs.
TEST_F(ExternalsTest, AnExpressionThatFailsLeavesNoScriptError) {
  QdStack *stack = OpenStack("Main", "libA");
  for (const char *entry : {"5", "29"}) {
    for (const char *expression : {"nosuchfn()", "1 +", "item 1 of"}) {
      const std::string call =
          std::string("put xcallback(") + entry + ", \"" + expression + "\") into gOut";
      EXPECT_EQ(Run(stack, call), "1:") << call;
      EXPECT_EQ(ExecErrors(), "") << call;
    }
  }
  EXPECT_EQ(Run(stack, "put 3 into t\n  put xcallback(29, \"t * 2\") into gOut"), "0:6");
}

QdExternal *gSeenCurrent = nullptr;

TEST_F(ExternalsTest, ANestedCallKeepsTheOuterCallsExternalAndIt) {
  QdStack *stack = OpenStack("Main", "libA\nlibB");
  QdExternal *named = Loaded("Named");
  ASSERT_NE(named, nullptr);
  auto set_probe = reinterpret_cast<void (*)(void (*)())>(
      QdLibraryLookupCSymbol(named->getLibrary(), "sampleSetProbe"));
  ASSERT_NE(set_probe, nullptr);
  set_probe([] { gSeenCurrent = gCurrentExternal; });
  // The inner call of the same library sets "it" of the handler, and after it returns the
  // outer call appends to its own "it" and is still the current external.
  EXPECT_EQ(Run(stack,
                "put \"outer\" into it\n  put xnest(\"xit \" & quote & \"inner\" & quote) into "
                "tOutcome\n  put tOutcome && it into gOut"),
            "nested ran inner!");
  EXPECT_EQ(gSeenCurrent, named);
  EXPECT_EQ(gCurrentExternal, nullptr);
  set_probe(nullptr);
}

TEST_F(ExternalsTest, SecureModeAnswersTheLibrarysSecurityChecks) {
  QdStack *stack = OpenStack("Main", "libA");
  EXPECT_EQ(Run(stack, "put xsecure() into gOut"), "disk 1 host 1 library 1");
  gSecurityDenied = kQdSecureDisk | kQdSecureNetwork;
  EXPECT_EQ(Run(stack, "put xsecure() into gOut"), "disk 0 host 0 library 1");
  gSecurityDenied |= kQdSecureExternal;
  EXPECT_EQ(Run(stack, "put xsecure() into gOut"), "disk 0 host 0 library 0");
  // A stack opened while externals are denied loads none.
  QdStack *denied = OpenStack("Denied", "libA");
  EXPECT_EQ(denied->externalsList, nullptr);
}

TEST_F(ExternalsTest, LibrariesLoadOnlyFromTheProgramsFolder) {
  char pattern[] = "/tmp/qd-externals-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path current = pattern;
  std::filesystem::copy_file(std::filesystem::path(QD_SAMPLE_EXTERNALS_DIR) / "libA.so",
                             current / "libC.so");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(current);
  // Found only in the current folder: not loaded, under any form of the name.
  for (const char *name : {"libC", "./libC", "C", "libC.so", "../libC"}) {
    QdStack *stack = OpenStack(name, name);
    EXPECT_EQ(stack->externalsList, nullptr) << name;
  }
  const std::string absolute = (current / "libC.so").string();
  EXPECT_EQ(OpenStack("Absolute", absolute.c_str())->externalsList, nullptr);
  // The same folder as the program's is allowed.
  QdLibrarySetFolder(::Text(pattern));
  EXPECT_NE(OpenStack("Program", "libC")->externalsList, nullptr);
  QdLibrarySetFolder(::Text(QD_SAMPLE_EXTERNALS_DIR));
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(current);
}

TEST_F(ExternalsTest, StacksShareALibraryUntilTheLastLetsGo) {
  QdStack *first = OpenStack("One", "libA");
  QdStack *second = OpenStack("Two", "libA");
  QdExternal *external = Loaded("First");
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->references, 2u);
  auto shutdowns = reinterpret_cast<int (*)()>(
      QdLibraryLookupCSymbol(external->getLibrary(), "sampleShutdownCount"));
  ASSERT_NE(shutdowns, nullptr);
  const int before = shutdowns();
  first->unloadExternals();
  EXPECT_EQ(shutdowns(), before);
  second->unloadExternals();
  EXPECT_EQ(shutdowns(), before + 1);
  EXPECT_EQ(external->references, 0u);
  // Opened again, the library is initialised again from the same external.
  second->loadExternals();
  EXPECT_EQ(Loaded("First"), external);
  EXPECT_EQ(external->references, 1u);
  EXPECT_EQ(Property(first, "externalCommands"), "");
}

// The libraries go with the stack's window, not with its opening: closing keeps them, the
// window's end finalises them, and the next message to the windowless stack loads them again.
TEST_F(ExternalsTest, AStacksExternalsLastAsLongAsItsWindow) {
  struct Windows : QdStackWindowServices {
    uint32_t realizeWindow(QdStack *) override { return ++made; }
    uint32_t made = 0;
  } windows;
  QdStackWindowServices *saved = gStackWindowServices;
  gStackWindowServices = &windows;
  QdStack *stack = OpenStack("Main", "libA");
  ASSERT_TRUE(stack->ensureWindow());
  QdExternal *external = Loaded("First");
  ASSERT_NE(external, nullptr);
  auto shutdowns = reinterpret_cast<int (*)()>(
      QdLibraryLookupCSymbol(external->getLibrary(), "sampleShutdownCount"));
  ASSERT_NE(shutdowns, nullptr);
  const int before = shutdowns();
  stack->close();
  EXPECT_EQ(Run(stack, "put xadd(2,3) into gOut"), "5");
  EXPECT_EQ(shutdowns(), before);
  stack->destroyWindow();
  EXPECT_EQ(stack->externalsList, nullptr);
  EXPECT_EQ(shutdowns(), before + 1);
  EXPECT_EQ(Run(stack, "put xadd(1,2) into gOut"), "3");
  EXPECT_TRUE(stack->hasWindow());
  EXPECT_EQ(external->references, 1u);
  stack->destroyWindow();
  gStackWindowServices = saved;
}

}  // namespace
