// Every module of the standard library is usable once the machine has started, and each of its
// foreign handlers binds to the shim of the function it is named after.
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

class StdlibModulesTest : public VmTest {};

std::vector<std::string> ModuleNames() {
  const char *names[64];
  size_t count = QdStdlibGetModuleNames(names, 64);
  EXPECT_LE(count, 64u);
  return std::vector<std::string>(names, names + (count < 64 ? count : 64));
}

TEST_F(StdlibModulesTest, EveryModuleIsUsable) {
  std::vector<std::string> names = ModuleNames();
  EXPECT_GE(names.size(), 8u);
  for (const std::string &name : names) {
    QdScriptModule *module = nullptr;
    ASSERT_TRUE(QdScriptLookupModule(QdNAME(name.c_str()), &module)) << name;
    EXPECT_TRUE(QdScriptIsModuleUsable(module)) << name;
  }
}

TEST_F(StdlibModulesTest, ForeignHandlersBindToTheirNamesakes) {
  for (const std::string &name : ModuleNames()) {
    QdScriptModule *module = nullptr;
    ASSERT_TRUE(QdScriptLookupModule(QdNAME(name.c_str()), &module)) << name;
    const char *const *shims;
    size_t shim_count;
    ASSERT_TRUE(QdStdlibGetShimNames(name.c_str(), &shims, &shim_count));
    std::vector<bool> used(shim_count);
    ASSERT_EQ(module->definition_name_count, module->definition_count) << name;
    for (uint32_t i = 0; i < module->definition_count; i++) {
      if (module->definitions[i]->kind != kQdScriptDefinitionKindForeignHandler) continue;
      auto *foreign = reinterpret_cast<QdScriptForeignHandlerDefinition *>(module->definitions[i]);
      std::string binding = QdTestText(foreign->binding);
      // Functions of the foundation bound by name ("c:QdStringEncode") use no shim.
      if (binding.rfind("c:", 0) == 0) continue;
      std::string handler = QdTestText(QdNameGetString(module->definition_names[i]));
      size_t number = std::stoul(binding);
      ASSERT_LT(number, shim_count) << name << " " << handler;
      used[number] = true;
      // Private handlers ("__Exit") bind to a function of another name.
      if (handler.rfind("__", 0) != 0) {
        EXPECT_EQ(shims[number], handler) << name << " " << number;
      }
    }
    // Type shims are bound by type records, not by handlers.
    for (size_t i = 0; i < shim_count; i++)
      if (!std::string(shims[i]).ends_with("TypeInfo")) {
        EXPECT_TRUE(used[i]) << name << " " << shims[i];
      }
  }
}

}  // namespace
