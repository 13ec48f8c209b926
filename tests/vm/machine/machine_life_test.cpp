// Start-up of the machine: the registry and the __builtin__ image it reads and makes usable when
// first needed, the executable's library and the load-library callback, the current module, and
// a second start-up after shut-down.
#include <algorithm>

#include "tests/vm/machine/machine_fixture.h"
#include "vm/machine/builtin_module.h"

namespace {

// Checks what the machine sets up and takes down around running code: the builtin module's image
// and definitions, the list of registered builtin modules, library loading, the current module,
// and shutting down and starting again. The machine is started once for the suite, so
// registrations, the library callback and the current module carry over from test to test; a test
// that changes the last two puts them back, and one that shuts the machine down starts it again.
// Module pointers obtained before a shut-down must be looked up afresh afterwards.
QdScriptModule *BuiltinModule() {
  QdScriptModule *module = nullptr;
  EXPECT_TRUE(QdScriptLookupModule(QdNAME("__builtin__"), &module));
  return module;
}

// Builds on VmTest and not VmRunTest, since these tests need a running machine but no loaded
// module or instance of their own.
class MachineTest : public VmTest {};

TEST_F(MachineTest, BuiltinImageBeginsWithTheFormatHeaderAndItsFirstTypeRecords) {
  const QdTestBytes expected = {'Z', 'T', 2,    0,   0,   11,  '_', '_',  'b', 'u',
                                'i', 'l', 't',  'i', 'n', '_', '_', 0,    0,   0x20,
                                1,   1,   0x30, 0,   0,   1,   1,   0x31, 0,   1};
  // Keeps the comparison below from reading past the end of the image.
  ASSERT_GE(kQdScriptBuiltinModuleImageSize, expected.size());
  EXPECT_EQ(QdTestBytes(kQdScriptBuiltinModuleImage, kQdScriptBuiltinModuleImage + expected.size()),
            expected);
}

TEST_F(MachineTest, BuiltinModuleIsUsableWithItsTwentyDefinitions) {
  QdScriptModule *module = BuiltinModule();
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(QdScriptIsModuleUsable(module));
  EXPECT_EQ(module->definition_count, 20u);
  EXPECT_EQ(module->type_count, 32u);
  // The loop below indexes the exports up to 19, so a shorter list has to stop the test here.
  ASSERT_EQ(module->exported_definition_count, 20u);
  // Fourteen types followed by six handlers, in the order of the definitions. Adding a builtin
  // means extending this list, the loop's bound and the counts above together.
  const char *const names[] = {"any",
                               "undefined",
                               "boolean",
                               "number",
                               "string",
                               "data",
                               "array",
                               "list",
                               "bool",
                               "sint",
                               "uint",
                               "float",
                               "double",
                               "pointer",
                               "RepeatCounted",
                               "RepeatUpToCondition",
                               "RepeatUpToIterate",
                               "RepeatDownToCondition",
                               "RepeatDownToIterate",
                               "Throw"};
  for (uint32_t i = 0; i < 20; i++) {
    EXPECT_EQ(QdTestText(QdNameGetString(module->exported_definitions[i].name)), names[i]);
    // Exports stand in the same order as the definitions, so an export's position is also its
    // definition index.
    EXPECT_EQ(module->exported_definitions[i].index, i);
  }
  // With no dependencies, the module can be made usable without reading another one.
  EXPECT_EQ(module->value_count, 0u);
  EXPECT_EQ(module->bytecode_count, 0u);
  EXPECT_EQ(module->dependency_count, 0u);
}

// Each exported type is an alias "__builtin__.<name>" over the foundation's type of its shim.
TEST_F(MachineTest, BuiltinTypesResolveToTheFoundationTypes) {
  QdScriptModule *module = BuiltinModule();
  ASSERT_NE(module, nullptr);
  const struct {
    const char *name;
    QdTypeInfoRef type;
  } cases[] = {{"any", kQdAnyTypeInfo},
               {"undefined", kQdNullTypeInfo},
               {"number", kQdNumberTypeInfo},
               {"list", kQdProperListTypeInfo},
               {"uint", QdForeignUIntTypeInfo()},
               {"double", QdForeignDoubleTypeInfo()},
               {"pointer", QdForeignPointerTypeInfo()}};
  for (const auto &entry : cases) {
    QdScriptDefinition *definition;
    ASSERT_TRUE(QdScriptLookupDefinition(module, QdNAME(entry.name), &definition)) << entry.name;
    uint32_t type_index = 0;
    ASSERT_TRUE(QdScriptGetTypeIndexOfDefinition(definition, &type_index));
    // Types are compared by address: the module must refer to the foundation's own type object,
    // not to an equal one.
    EXPECT_EQ(module->types[type_index]->type_info, entry.type) << entry.name;
    // The alias is the type record right after the one the definition points at. For "number", the
    // first is the foundation's number type and the next is "__builtin__.number" with that type as
    // its target.
    QdTypeInfoRef alias = module->types[type_index + 1]->type_info;
    ASSERT_TRUE(QdTypeInfoIsAlias(alias)) << entry.name;
    EXPECT_EQ(QdTestText(QdNameGetString(QdAliasTypeInfoGetName(alias))),
              std::string("__builtin__.") + entry.name);
    EXPECT_EQ(QdAliasTypeInfoGetTarget(alias), entry.type);
  }
}

TEST_F(MachineTest, BuiltinHandlersHaveForeignHandlerTypes) {
  QdScriptModule *module = BuiltinModule();
  ASSERT_NE(module, nullptr);
  QdScriptDefinition *counted;
  // The name is given in lower case while the definition is "RepeatCounted", so the lookup must
  // find names regardless of case.
  ASSERT_TRUE(QdScriptLookupDefinition(module, QdNAME("repeatcounted"), &counted));
  EXPECT_EQ(counted->kind, kQdScriptDefinitionKindForeignHandler);
  QdTypeInfoRef type = QdScriptGetTypeOfDefinition(module, counted);
  ASSERT_TRUE(QdTypeInfoIsHandler(type));
  EXPECT_TRUE(QdHandlerTypeInfoIsForeign(type));
  ASSERT_EQ(QdHandlerTypeInfoGetParameterCount(type), 1u);
  // The count is read and written back on each call, which is how a counted loop keeps its
  // progress between calls.
  EXPECT_EQ(QdHandlerTypeInfoGetParameterMode(type, 0), kQdHandlerTypeFieldModeInOut);
  EXPECT_EQ(QdTestText(QdNameGetString(QdScriptGetNameOfParameter(module, counted, 0))), "count");
  QdScriptDefinition *thrower;
  ASSERT_TRUE(QdScriptLookupDefinition(module, QdNAME("Throw"), &thrower));
  // The declared return type is the module's own alias, so it has to be followed to its target
  // before it can be compared with the foundation's null type.
  QdTypeInfoRef returned = QdScriptGetReturnTypeOfHandler(module, thrower);
  ASSERT_TRUE(QdTypeInfoIsAlias(returned));
  EXPECT_EQ(QdAliasTypeInfoGetTarget(returned), kQdNullTypeInfo);
}

TEST_F(MachineTest, ForEachBuiltinModuleVisitsInListOrderAndStops) {
  std::vector<std::string> names;
  // A lambda without captures can serve as a plain function pointer, so the vector travels through
  // the context argument.
  auto collect = [](void *context, QdScriptModule *module) {
    static_cast<std::vector<std::string> *>(context)->push_back(
        QdTestText(QdNameGetString(module->name)));
    return true;
  };
  EXPECT_TRUE(QdScriptForEachBuiltinModule(collect, &names));
  // The standard library's modules are registered too, so "__builtin__" is one of several.
  std::vector<std::string> listed;
  // Walks the list by hand to compare the order. This has to follow the visit above: a
  // descriptor's module is null until it is read, and the visit has read them.
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next)
    listed.push_back(QdTestText(QdNameGetString(entry->module->name)));
  EXPECT_EQ(names, listed);
  EXPECT_NE(std::find(names.begin(), names.end(), "__builtin__"), names.end());
  auto stop = [](void *, QdScriptModule *) { return false; };
  // A callback that returns false ends the visit, and the visit then returns false too.
  EXPECT_FALSE(QdScriptForEachBuiltinModule(stop, nullptr));
}

// A module registered after start-up; the next start-up reads it with the others.
QdScriptBuiltinModule gExtraModule = {};

// The visit's result is not needed, as the callback returns true for each module and so does not
// end it early.
uint32_t CountBuiltinModules() {
  uint32_t count = 0;
  auto add = [](void *context, QdScriptModule *) {
    ++*static_cast<uint32_t *>(context);
    return true;
  };
  QdScriptForEachBuiltinModule(add, &count);
  return count;
}

// And one whose dependency is missing: it stays loaded and unusable.
QdScriptBuiltinModule gBrokenModule = {};

// The descriptor points into the image, so the bytes are static and outlive the registration. They
// are assembled on the first call; a later call sets the same pointer and size again.
void RegisterExtraModule() {
  static const QdTestBytes image = QdTestAssemble("module registry.extra\n");
  gExtraModule.data = image.data();
  gExtraModule.size = image.size();
  QdScriptRegisterBuiltinModule(&gExtraModule);
}

// The description assembles without trouble, as a dependency is just a name there. It fails when
// the module is to be made usable, because registry.nowhere is not registered.
void RegisterBrokenModule() {
  static const QdTestBytes image =
      QdTestAssemble("module registry.broken\ndependency registry.nowhere\n");
  gBrokenModule.data = image.data();
  gBrokenModule.size = image.size();
  QdScriptRegisterBuiltinModule(&gBrokenModule);
}

// The oldest descriptor has no next link; registering one again must not make the list a loop.
TEST_F(MachineTest, RegisteringADescriptorTwiceLeavesTheListAlone) {
  // Other modules are registered already, so the test compares with a count taken beforehand. The
  // difference is one only if this is the first test to register the extra module.
  uint32_t before = CountBuiltinModules();
  RegisterExtraModule();
  RegisterExtraModule();
  EXPECT_EQ(CountBuiltinModules(), before + 1);
}

// Builtin modules reach the program's functions whatever the callback says; other modules ask
// it, so the engine can refuse them.
TEST_F(MachineTest, EmptyLibraryNameGivesBuiltinModulesTheExecutableWithOneMoreReference) {
  auto refuse = [](QdScriptModule *, QdStringRef, QdSLibraryRef *) { return false; };
  // The callback belongs to the whole machine, so it is cleared further down before the test ends.
  QdScriptSetLoadLibraryCallback(refuse);
  QdSLibraryRef executable = QdScriptGetExecutableLibrary();
  ASSERT_NE(executable, nullptr);
  // Taken before loading, because a load gives the caller a reference of its own, released below.
  uint32_t references = QdValueGetRetainCount(executable);
  QdSLibraryRef library = nullptr;
  ASSERT_TRUE(QdScriptLoadForeignLibrary(BuiltinModule(), kQdEmptyString, &library));
  EXPECT_EQ(library, executable);
  EXPECT_EQ(QdValueGetRetainCount(executable), references + 1);
  QdValueRelease(library);
  // A null module does not count as builtin, so the callback is asked, and its refusal makes both
  // loads fail.
  EXPECT_FALSE(QdScriptLoadForeignLibrary(nullptr, kQdEmptyString, &library));
  EXPECT_FALSE(QdScriptLoadForeignLibrary(nullptr, QdSTR("libm.so.6"), &library));
  QdScriptSetLoadLibraryCallback(nullptr);
  // Without a callback the machine loads the library itself; finding cos in it shows that the
  // library is really open.
  ASSERT_TRUE(QdScriptLoadForeignLibrary(nullptr, QdSTR("libm.so.6"), &library));
  EXPECT_NE(QdSLibraryLookupSymbol(library, QdSTR("cos")), nullptr);
  QdValueRelease(library);
}

// Setting returns the former module, so a caller can put it back later. The last call does so with
// null, the state the first check expects and one that leaves no pointer behind when a later test
// shuts the machine down.
TEST_F(MachineTest, SettingTheCurrentModuleReturnsThePreviousOne) {
  QdScriptModule *module = BuiltinModule();
  EXPECT_EQ(QdScriptGetCurrentModule(), nullptr);
  EXPECT_EQ(QdScriptSetCurrentModule(module), nullptr);
  EXPECT_EQ(QdScriptGetCurrentModule(), module);
  EXPECT_EQ(QdScriptSetCurrentModule(nullptr), module);
}

// Shut-down releases the builtin modules and the error types, so a new start-up reads them again.
TEST_F(MachineTest, StartsAgainAfterShutDown) {
  // Registered before the shut-down, since the list of descriptors has to survive it while the
  // modules read from them do not.
  RegisterExtraModule();
  RegisterBrokenModule();
  QdScriptFinalize();
  QdScriptModule *module = nullptr;
  EXPECT_FALSE(QdScriptLookupModule(QdNAME("__builtin__"), &module));
  // The error types go away with the machine, so this pointer is null until the next start-up
  // makes it again.
  EXPECT_EQ(kQdScriptNoMatchingHandlerErrorTypeInfo, nullptr);
  ASSERT_TRUE(QdScriptInitialize());
  ASSERT_NE(BuiltinModule(), nullptr);
  EXPECT_TRUE(QdScriptIsModuleUsable(BuiltinModule()));
  // Asking through the descriptor reads the module if need be and fills in its module field, so
  // this must come before the field is used below.
  ASSERT_NE(QdScriptGetBuiltinModule(&gExtraModule), nullptr);
  EXPECT_TRUE(QdScriptIsModuleUsable(gExtraModule.module));
  // The module with a missing dependency is read, but stays unusable without leaving its error
  // pending.
  ASSERT_NE(QdScriptGetBuiltinModule(&gBrokenModule), nullptr);
  EXPECT_FALSE(QdScriptIsModuleUsable(gBrokenModule.module));
  EXPECT_FALSE(QdErrorIsPending());
  QdScriptInstance *instance;
  // An unusable module gives no instance, so there is none to release. TearDown also checks that
  // this refusal leaves no error pending.
  EXPECT_FALSE(QdScriptModuleCreateInstance(gBrokenModule.module, &instance));
  EXPECT_NE(kQdScriptNoMatchingHandlerErrorTypeInfo, nullptr);
}

// Three compiled-in modules, one depending on another, for the reading on first need.
QdScriptBuiltinModule gLazyBase = {}, gLazyUser = {}, gLazyAlone = {};

// The images are static because the descriptors keep pointing into them. user names base as its
// dependency, while alone is tied to neither, so it shows whether a module is read without being
// asked for.
void RegisterLazyModules() {
  static const QdTestBytes base = QdTestAssemble("module lazy.base\n");
  static const QdTestBytes user = QdTestAssemble("module lazy.user\ndependency lazy.base\n");
  static const QdTestBytes alone = QdTestAssemble("module lazy.alone kind 2\n");
  const std::pair<QdScriptBuiltinModule *, const QdTestBytes *> images[] = {
      {&gLazyBase, &base}, {&gLazyUser, &user}, {&gLazyAlone, &alone}};
  for (auto [descriptor, bytes] : images) {
    descriptor->data = bytes->data();
    descriptor->size = bytes->size();
    QdScriptRegisterBuiltinModule(descriptor);
  }
}

// Start-up reads no image; asking for a name reads that module and what it depends on, made
// usable as start-up would have; the name of a module not read yet is reserved all the same.
TEST_F(MachineTest, BuiltinModulesAreReadWhenFirstNeeded) {
  // Registering first and restarting afterwards gives all the descriptors the same starting point,
  // including those whose modules earlier tests had read.
  RegisterLazyModules();
  QdScriptFinalize();
  ASSERT_TRUE(QdScriptInitialize());
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next)
    EXPECT_EQ(entry->module, nullptr);
  uint32_t kind = 0;
  // The kind can be learned without reading the module: its field is still null afterwards.
  ASSERT_TRUE(QdScriptGetKindOfBuiltinModule(&gLazyAlone, &kind));
  EXPECT_EQ(kind, kQdScriptModuleKindLibrary);
  EXPECT_EQ(gLazyAlone.module, nullptr);

  QdScriptModule *user = nullptr;
  // The differing case must not matter. Reading lazy.user also brings in lazy.base, which nothing
  // here has asked for by name.
  ASSERT_TRUE(QdScriptLookupModule(QdNAME("LAZY.User"), &user));
  EXPECT_EQ(user, gLazyUser.module);
  EXPECT_TRUE(QdScriptIsModuleUsable(user));
  ASSERT_NE(gLazyBase.module, nullptr);
  EXPECT_TRUE(QdScriptIsModuleUsable(gLazyBase.module));
  // A module read as a dependency is marked as builtin just like one asked for directly.
  EXPECT_NE(gLazyBase.module->flags & kQdScriptModuleFlagBuiltin, 0u);
  EXPECT_NE(BuiltinModule(), nullptr);
  // Reading lazy.user and __builtin__ must leave unrelated modules unread.
  EXPECT_EQ(gLazyAlone.module, nullptr);
  QdScriptModule *missing = nullptr;
  // An unknown name is an ordinary answer of false, not an error.
  EXPECT_FALSE(QdScriptLookupModule(QdNAME("lazy.nowhere"), &missing));
  EXPECT_FALSE(QdErrorIsPending());

  QdTestModule clash;
  // The name differs from lazy.alone in case only, and that module has not been read yet, so the
  // clash has to be found through the registered descriptors.
  EXPECT_FALSE(QdTestReadModule(QdTestAssemble("module Lazy.Alone\n"), &clash));
  EXPECT_EQ(QdTestCaughtMessage(), "module already loaded");
  // Finding the clash has read the builtin module, and asking for it again gives that same module.
  ASSERT_NE(gLazyAlone.module, nullptr);
  EXPECT_EQ(QdScriptGetBuiltinModule(&gLazyAlone), gLazyAlone.module);
}

}  // namespace
