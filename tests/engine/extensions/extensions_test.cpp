// Extensions loaded by scripts: library modules assembled with the builder, loaded from data and
// from a file, their exported handlers answering messages no script handled, the refusals of
// loading and unloading, and the list scripts read.
#include <fstream>
#include <set>

#include "tests/engine/extensions/extension_fixture.h"

namespace {

// A library whose handler "greet" answers "<word> <who>" and whose "fill" sets its out
// parameter.
std::string Library(const std::string &name, const std::string &word) {
  // The first raw string ends right after an opening quote and the second begins with the closing
  // one, so the word hello gives the line value word "hello". A word with a double quote in it
  // would break the module text. greet returns that constant alone, whatever who holds.
  return "module " + name + " kind 2\n" +
         R"(type any.t foreign "QdAnyTypeInfo"
type string.t foreign "QdStringTypeInfo"
type greet.type handler (in who as string.t) returns any.t
type fill.type handler (out target as string.t) returns any.t
value word ")" +
         word + R"("
value filled "filled by the library"
handler greet greet.type
  local text as any.t
  assign-constant text word
  return text
end
handler fill fill.type
  assign-constant target filled
  return
end
export greet
export fill
)";
}

using ExtensionsTest = ExtensionFixture;

// The names of the compiled-in modules read so far, and of their dependencies.
void ListReadBuiltins(std::set<std::string> *r_read, std::set<std::string> *r_needed) {
  // An entry whose module is still null has not been read, so it is skipped and adds nothing to
  // either set.
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next) {
    if (entry->module == nullptr) continue;
    r_read->insert(QdTestText(QdNameGetString(QdScriptGetNameOfModule(entry->module))));
    QdAutoRef<QdProperListRef> dependencies;
    // A failed assertion returns from this helper only, and the calling test carries on with the
    // sets as they are.
    ASSERT_TRUE(QdScriptListDependencyNamesOfModule(entry->module, &dependencies));
    for (uint32_t i = 0; i < QdProperListGetLength(dependencies); i++) {
      // The element is used without being released, so it must not outlive the dependencies list,
      // which is let go at the end of each pass.
      auto name = reinterpret_cast<QdNameRef>(QdProperListFetchElementAtIndex(dependencies, i));
      r_needed->insert(QdTestText(QdNameGetString(name)));
    }
  }
}

// The machine's and the extensions' start-up read no compiled-in module; an extension's load reads
// the ones it depends on and theirs, and nothing else.
TEST_F(ExtensionsTest, StartUpReadsOnlyTheBuiltinModulesAnExtensionNeeds) {
  // Earlier work may have read modules already, so both layers are restarted. Extensions go down
  // before the script machine and come up after it.
  QdExtensionFinalize();
  QdScriptFinalize();
  ASSERT_TRUE(QdScriptInitialize());
  ASSERT_TRUE(QdExtensionInitialize());
  std::set<std::string> read, needed;
  ListReadBuiltins(&read, &needed);
  EXPECT_TRUE(read.empty());
  ASSERT_EQ(Load(Assemble("module uses.math kind 2\ndependency com.zortavel.math\n")), "");
  EXPECT_EQ(Loaded(), "uses.math");
  // Only read needs clearing. needed is filled from modules that were read, and there were none at
  // the first listing.
  read.clear();
  ListReadBuiltins(&read, &needed);
  EXPECT_TRUE(read.count("com.zortavel.math") && read.count("__builtin__"));
  // uses.math is not compiled in, so the helper does not see its dependency list, and its one
  // dependency is added by hand. Without this the loop below would fail on com.zortavel.math.
  needed.insert("com.zortavel.math");
  for (const std::string &name : read) EXPECT_TRUE(needed.count(name)) << name;
  EXPECT_FALSE(read.count("com.zortavel.canvas") || read.count("com.zortavel.engine"));
}

TEST_F(ExtensionsTest, UnhandledMessageRunsTheLibraryHandler) {
  ASSERT_EQ(Load(Assemble(Library("greet.lib", "hello"))), "");
  EXPECT_EQ(Loaded(), "greet.lib");
  EXPECT_EQ(Run("greet \"World\""), "hello");
  // Function calls reach the handler too.
  EXPECT_EQ(Run("get greet(\"World\")\nput it into gOut"), "hello");
  // The variable starts with "old", so the answer shows that the out parameter was written back to
  // the caller's variable.
  EXPECT_EQ(Run("put \"old\" into tVar\nfill tVar\nput tVar into gOut"), "filled by the library");
}

TEST_F(ExtensionsTest, ParameterCountsAreChecked) {
  ASSERT_EQ(Load(Assemble(Library("count.lib", "hello"))), "");
  // greet declares one parameter: two arguments give error 886 and none gives 885. The code is
  // searched for inside the answer, which may hold more than the number.
  EXPECT_NE(Run("greet \"a\", \"b\"").find("886"), std::string::npos);
  EXPECT_NE(Run("greet").find("885"), std::string::npos);
}

TEST_F(ExtensionsTest, LoadingTwiceIsRefused) {
  const std::vector<uint8_t> bytes = Assemble(Library("twice.lib", "hello"));
  ASSERT_EQ(Load(bytes), "");
  // The second load is refused by its message, and the list still shows the module once.
  EXPECT_EQ(Load(bytes), "module already loaded");
  EXPECT_EQ(Loaded(), "twice.lib");
}

TEST_F(ExtensionsTest, SupportModulesMustBeNamedAfterTheMainModule) {
  // A load can carry several modules laid end to end, with the main one first. m.lib.support
  // begins with m.lib and is accepted, while m.other further down does not. Only the main module
  // appears in the list.
  std::vector<uint8_t> agreeing = Assemble(Library("m.lib", "main"));
  std::vector<uint8_t> support = Assemble("module m.lib.support kind 2\n");
  agreeing.insert(agreeing.end(), support.begin(), support.end());
  EXPECT_EQ(Load(agreeing), "");
  EXPECT_EQ(Loaded(), "m.lib");
  // The main module's name has to be free again, or the next load would be refused as already
  // loaded before its support module mattered.
  EXPECT_EQ(Unload("m.lib"), "");

  std::vector<uint8_t> other = Assemble(Library("m.lib", "main"));
  std::vector<uint8_t> stray = Assemble("module m.other kind 2\n");
  other.insert(other.end(), stray.begin(), stray.end());
  EXPECT_EQ(Load(other),
            "failed to load modules: support modules' names did not begin with 'm.lib'");
  EXPECT_EQ(Loaded(), "");
  // Nothing stayed registered, so the same names load again.
  EXPECT_EQ(Load(agreeing), "");
}

TEST_F(ExtensionsTest, UnloadingRefusesAModuleInUseAndOneNotLoaded) {
  ASSERT_EQ(Load(Assemble(Library("held.lib", "hello"))), "");
  QdScriptModule *module = nullptr;
  ASSERT_TRUE(QdScriptLookupModule(QdNAME("held.lib"), &module));
  // This extra reference is what makes the module count as in use. The release below balances it,
  // and only then does unloading succeed.
  QdScriptRetainModule(module);
  EXPECT_EQ(Unload("held.lib"), "module in use");
  QdScriptReleaseModule(module);
  // The name is given in capitals to show that unloading ignores case.
  EXPECT_EQ(Unload("HELD.LIB"), "");
  EXPECT_EQ(Unload("held.lib"), "module not loaded");
  // rfind from position 0 tests that the answer starts with "error": with the library gone,
  // nothing handles greet.
  EXPECT_EQ(Run("greet \"x\"").rfind("error", 0), 0u);
}

TEST_F(ExtensionsTest, TheNewestLibraryWinsANameClash) {
  ASSERT_EQ(Load(Assemble(Library("first.lib", "first"))), "");
  ASSERT_EQ(Load(Assemble(Library("second.lib", "second"))), "");
  // The list runs from newest to oldest, the same order in which the libraries are asked.
  EXPECT_EQ(Loaded(), "second.lib,first.lib");
  EXPECT_EQ(Run("greet \"x\""), "second");
  EXPECT_EQ(Unload("second.lib"), "");
  // Unloading the newer library uncovers the older one, whose greet was hidden but still loaded.
  EXPECT_EQ(Run("greet \"x\""), "first");
}

TEST_F(ExtensionsTest, AScriptLoadsFromAFileAndReadsTheList) {
  const std::string path = testing::TempDir() + "/file_lib.qdm";
  const std::vector<uint8_t> bytes = Assemble(Library("file.lib", "from a file"));
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the script opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Nothing stands before the bar because the result is empty after a successful load.
  EXPECT_EQ(Run("load extension from file \"" + path +
                "\"\nput the result & \"|\" & the loadedExtensions into gOut"),
            "|file.lib");
  // This is a separate run, so the library outlives the script that loaded it.
  EXPECT_EQ(Run("greet \"x\""), "from a file");
  EXPECT_EQ(Run("load extension from file \"/nonexistent/x.qdm\""), "failed to load module");
  // The brackets make an empty list visible in the answer.
  EXPECT_EQ(
      Run("unload extension \"file.lib\"\nput \"[\" & the loadedExtensions & \"]\" into gOut"),
      "[]");
}

TEST_F(ExtensionsTest, AScriptLoadsFromDataHeldInAVariable) {
  const std::string path = testing::TempDir() + "/data_lib.qdm";
  const std::vector<uint8_t> bytes = Assemble(Library("data.lib", "from data"));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The module's bytes come into a variable first; the load reads them from there.
  EXPECT_EQ(Run("put url (\"binfile:" + path +
                "\") into tModule\nload extension from data tModule\n"
                "put the result & \"|\" & the loadedExtensions into gOut"),
            "|data.lib");
  EXPECT_EQ(Run("greet \"x\""), "from data");
  // The same bytes are loaded again, and this time the refusal arrives in the result instead of
  // stopping the script.
  EXPECT_EQ(Run("put url (\"binfile:" + path +
                "\") into tModule\nload extension from data tModule\nput the result into gOut"),
            "module already loaded");
  // Bytes that are no module give the reader's own message.
  EXPECT_EQ(Run("load extension from data \"not a module\"\nput the result into gOut"),
            "not a module");
}

TEST_F(ExtensionsTest, DeniedExtensionsLoadNothing) {
  const uint32_t saved = gSecurityDenied;
  // The bit is added to whatever was denied before, and the saved value is put back below. The
  // check in between is an EXPECT, so a failure there does not skip the restoring and leave
  // extensions denied for later tests.
  gSecurityDenied |= kQdSecureExtension;
  EXPECT_EQ(Load(Assemble(Library("denied.lib", "x"))), "no permission to load module");
  gSecurityDenied = saved;
  EXPECT_EQ(Loaded(), "");
}

}  // namespace
