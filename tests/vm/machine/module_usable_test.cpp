// Making modules usable: dependencies and their shared instances, imports and their kinds,
// cycles, widget dependencies, initializers, and type records turned into type information.
#include "tests/vm/machine/machine_fixture.h"

// Foreign types bind by symbol to the foundation's exported type accessors and to its
// aggregate type constructor, which the running program carries.
namespace {

// Loads small modules from text and tries to make them usable, checking either the exact failure
// message or the types and instances that result. MakeUsable reads a list of descriptions in order
// and asks only for the last, so the earlier ones serve as its dependencies. Tests that need hooks
// read the module themselves, because the initializer and the shim table have to be set between
// reading and making usable. Modules find each other by name in the shared loaded list, so they
// must be read before the module that needs them is made usable.
class ModuleUsableTest : public VmTest {};

// Reads every description in order and makes the last usable; the message of its failure, or
// "" when it became usable.
std::string MakeUsable(const std::vector<std::string> &descriptions,
                       std::vector<QdTestModule> *r_modules) {
  *r_modules = std::vector<QdTestModule>(descriptions.size());
  // Reading finishes for the whole list before anything is resolved, so descriptions may depend on
  // one another in any direction, even in a circle. The "read: " prefix keeps a bad description
  // apart from a failure to become usable.
  for (size_t i = 0; i < descriptions.size(); i++)
    if (!QdTestReadModule(QdTestAssemble(descriptions[i]), &(*r_modules)[i]))
      return "read: " + QdTestCaughtMessage();
  if (QdScriptModuleEnsureUsable(r_modules->back().get())) return "";
  // A failure without an error gets its own marker, because an empty text would look like success.
  return QdErrorIsPending() ? QdTestCaughtMessage() : "<nothing pending>";
}

// Starting from cycle.c, the walk goes to cycle.b, then cycle.a, and back to cycle.c.
TEST_F(ModuleUsableTest, DependencyCycleIsRefused) {
  std::vector<QdTestModule> modules;
  EXPECT_EQ(
      MakeUsable({"module cycle.a\ndependency cycle.c\n", "module cycle.b\ndependency cycle.a\n",
                  "module cycle.c\ndependency cycle.b\n"},
                 &modules),
      "cyclic module dependency");
  for (const QdTestModule &module : modules) {
    EXPECT_FALSE(QdScriptIsModuleUsable(module.get()));
    // The refusal must also clear any mark set on the way, in each module of the circle and not
    // only in the one that was asked for.
    EXPECT_EQ(module->flags, 0u);
  }
}

// The messages use the name that the import looks for in the dependency, such as Missing, and not
// the local name x. In the last case an ordinary handler is imported as a foreign one. Both kinds
// are described by the same word, so the message says handler twice.
TEST_F(ModuleUsableTest, DependencyProblemsNameTheModules) {
  const struct {
    std::vector<std::string> descriptions;
    const char *message;
  } cases[] = {
      {{"module lonely\ndependency nowhere\n"},
       "lonely not usable - dependent module not found nowhere"},
      {{"module a.widget kind 3\n", "module user\ndependency A.Widget\n"},
       "user not usable - depends on widget module A.Widget"},
      {{"module user\ndependency __builtin__\nimport x from __builtin__ type Missing\n"},
       "user not usable - __builtin__.Missing not found"},
      {{"module user\ndependency __builtin__\nimport x from __builtin__ constant number\n"},
       "user not usable - __builtin__.number expected to be constant, but is type"},
      {{"module lib\ntype a foreign \"QdNumberTypeInfo\"\n"
        "type h handler () returns a\nhandler f h\nreturn\nend\nexport f\n",
        "module user\ndependency lib\nimport g from lib foreign-handler f\n"},
       "user not usable - lib.f expected to be handler, but is handler"},
  };
  for (const auto &entry : cases) {
    // Declared inside the loop so that its modules are gone before the next case. Several cases
    // load a module named user, and a second one would be refused while the first was still
    // loaded.
    std::vector<QdTestModule> modules;
    EXPECT_EQ(MakeUsable(entry.descriptions, &modules), entry.message);
  }
}

// top imports again from middle, which itself only imports it from __builtin__ and exports it as
// Again. The import must end at the real definition in __builtin__, not at the import record in
// middle.
TEST_F(ModuleUsableTest, ImportsResolveThroughAnImportOfTheDependency) {
  std::vector<QdTestModule> modules;
  ASSERT_EQ(MakeUsable({"module middle\ndependency __builtin__\n"
                        "import counted from __builtin__ handler RepeatCounted\n"
                        "export counted as Again\n",
                        "module top\ndependency middle\nimport again from middle handler again\n"
                        "type t defined again\n"},
                       &modules),
            "");
  QdScriptModule *builtin;
  ASSERT_TRUE(QdScriptLookupModule(QdNAME("__builtin__"), &builtin));
  const QdScriptImportedDefinition &imported = modules[1]->imported_definitions[0];
  EXPECT_EQ(imported.resolved_module, builtin);
  // The numbers 14 here and 28 below are positions in the arrays of __builtin__, so inserting a
  // definition or type ahead of them shifts both.
  EXPECT_EQ(imported.resolved_definition, builtin->definitions[14]);
  // A defined type of an external definition shares the type of the definition it resolved to.
  EXPECT_EQ(modules[1]->types[0]->type_info, builtin->types[28]->type_info);
  // Each dependency holds the shared instance of its module.
  EXPECT_EQ(modules[1]->dependencies[0].instance, modules[0]->shared_instance);
  // Only the last module was asked to become usable, yet middle has its dependency filled in too,
  // since making top usable does the same for what it depends on.
  EXPECT_EQ(modules[0]->dependencies[0].instance, builtin->shared_instance);
}

// An exported definition of a record becomes a named type, and an exported definition of an
// optional becomes an alias; both carry a name such as shapes.Point. A definition that is not
// exported becomes an alias with an empty name, even though hidden stands for the same record as
// Point. Types 3, 4 and 5 are the defined types that reach these three definitions.
TEST_F(ModuleUsableTest, ExportedTypeDefinitionsAreNamedAfterTheModule) {
  std::vector<QdTestModule> modules;
  ASSERT_EQ(MakeUsable({R"(module shapes
type number foreign "QdNumberTypeInfo"
type point record (x as number, y as number)
type maybe optional number
typedef Point point
typedef Maybe maybe
typedef hidden point
type point.named defined Point
type maybe.named defined Maybe
type hidden.alias defined hidden
export Point
export Maybe
)"},
                       &modules),
            "");
  QdScriptModule *module = modules[0].get();
  EXPECT_EQ(module->types[0]->type_info, kQdNumberTypeInfo);
  QdTypeInfoRef named = module->types[3]->type_info;
  ASSERT_TRUE(QdTypeInfoIsNamed(named));
  EXPECT_EQ(QdTestText(QdNameGetString(QdNamedTypeInfoGetName(named))), "shapes.Point");
  EXPECT_EQ(QdNamedTypeInfoGetBoundTypeInfo(named), module->types[1]->type_info);
  QdTypeInfoRef alias = module->types[4]->type_info;
  ASSERT_TRUE(QdTypeInfoIsAlias(alias));
  EXPECT_EQ(QdTestText(QdNameGetString(QdAliasTypeInfoGetName(alias))), "shapes.Maybe");
  QdTypeInfoRef hidden = module->types[5]->type_info;
  ASSERT_TRUE(QdTypeInfoIsAlias(hidden));
  EXPECT_TRUE(QdNameIsEmpty(QdAliasTypeInfoGetName(hidden)));
}

// A binding that reads as a number is a shim only in a module with a shim table; elsewhere it is
// a symbol's name, which the program does not have.
TEST_F(ModuleUsableTest, NumberedForeignTypeIsAShimOrASymbol) {
  std::vector<QdTestModule> modules;
  EXPECT_EQ(MakeUsable({"module numbered\ntype t foreign \"7\"\n"}, &modules),
            "numbered not usable - unable to resolve foreign type '7'");

  QdTestModule shimmed;
  ASSERT_TRUE(QdTestReadModule(QdTestAssemble("module shimmed\ntype t foreign \"7\"\n"), &shimmed));
  // The table has to be in place before the module is made usable, because that is when bindings
  // are resolved. Entry 7 then gives the proper list type.
  QdScriptSetBuiltinModuleHooks(shimmed.get(), nullptr, nullptr, &kQdScriptBuiltinShims);
  ASSERT_TRUE(QdScriptModuleEnsureUsable(shimmed.get()));
  EXPECT_EQ(shimmed->types[0]->type_info, kQdProperListTypeInfo);
}

// A binding without a colon names a function that returns the type. With a colon, the part before
// it names a constructor and the part after it is the constructor's argument. The entry with
// nothing after the colon finds its constructor but fails without raising an error.
TEST_F(ModuleUsableTest, ForeignTypeBindingsThatDoNotResolve) {
  const struct {
    const char *binding;
    const char *message;
  } cases[] = {
      {"NoSuchTypeAccessor",
       "binding.test not usable - unable to resolve foreign type "
       "'NoSuchTypeAccessor'"},
      {"NoSuchConstructor:x",
       "binding.test not usable - unable to resolve foreign type "
       "constructor 'NoSuchConstructor'"},
      {"QdAggregateTypeInfo:", "<nothing pending>"},
      // A module from outside the program may name only type-information functions, not any
      // function the program exports.
      {"QdScriptFinalize",
       "binding.test not usable - unable to resolve foreign type 'QdScriptFinalize'"},
      {"QdErrorThrowGeneric:x",
       "binding.test not usable - unable to resolve foreign type constructor "
       "'QdErrorThrowGeneric'"},
  };
  for (const auto &entry : cases) {
    std::vector<QdTestModule> modules;
    EXPECT_EQ(
        MakeUsable({std::string("module binding.test\ntype t foreign \"") + entry.binding + "\"\n"},
                   &modules),
        entry.message);
  }
  std::vector<QdTestModule> modules;
  ASSERT_EQ(
      MakeUsable({"module binding.test\ntype t foreign \"QdAggregateTypeInfo:dd\"\n"}, &modules),
      "");
  EXPECT_TRUE(QdTypeInfoIsForeign(modules[0]->types[0]->type_info));
}

// A number past the end of the table fails with the same message as an unknown symbol, so the
// index must be checked before the table is read.
TEST_F(ModuleUsableTest, ShimNumberBeyondTheTableIsRefused) {
  QdTestModule module;
  ASSERT_TRUE(
      QdTestReadModule(QdTestAssemble("module shim.range\ntype t foreign \"20\"\n"), &module));
  QdScriptSetBuiltinModuleHooks(module.get(), nullptr, nullptr, &kQdScriptBuiltinShims);
  EXPECT_FALSE(QdScriptModuleEnsureUsable(module.get()));
  EXPECT_EQ(QdTestCaughtMessage(), "shim.range not usable - unable to resolve foreign type '20'");
}

// A defined type naming a definition that has no type fails with nothing pending.
TEST_F(ModuleUsableTest, DefinedTypeOfAConstantFailsSilently) {
  // The index of c is valid, so reading succeeds and the failure comes only when the type is
  // resolved.
  std::vector<QdTestModule> modules;
  EXPECT_EQ(
      MakeUsable({"module silent\nvalue one 1\nconstant c one\ntype t defined c\n"}, &modules),
      "<nothing pending>");
}

// The initializer takes no arguments, so the test sets its result and reads its call count through
// these globals.
bool gInitializerResult = false;
int gInitializerCalls = 0;

bool CountingInitializer(void) {
  gInitializerCalls++;
  return gInitializerResult;
}

// A failed attempt leaves the module loaded and unusable; a later one starts again.
TEST_F(ModuleUsableTest, InitializerFailureCanBeRetried) {
  QdTestModule module;
  ASSERT_TRUE(QdTestReadModule(
      QdTestAssemble(
          "module init.test\ndependency __builtin__\ntype t foreign \"QdNumberTypeInfo\"\n"),
      &module));
  QdScriptSetBuiltinModuleHooks(module.get(), CountingInitializer, nullptr, nullptr);
  gInitializerResult = false;
  EXPECT_FALSE(QdScriptModuleEnsureUsable(module.get()));
  EXPECT_FALSE(QdScriptIsModuleUsable(module.get()));
  // No type information may remain after the failed attempt, so the next one starts from
  // unresolved types.
  EXPECT_EQ(module->types[0]->type_info, nullptr);
  gInitializerResult = true;
  EXPECT_TRUE(QdScriptModuleEnsureUsable(module.get()));
  // A module that is already usable returns true at once. The count of 2 below is one failed run
  // and one successful run, with none for this call.
  EXPECT_TRUE(QdScriptModuleEnsureUsable(module.get()));
  EXPECT_EQ(gInitializerCalls, 2);
  EXPECT_EQ(module->types[0]->type_info, kQdNumberTypeInfo);
}

// Kind 2 is a library, whose instance is created once and handed out again. Kind 3 is a widget,
// which gets a new instance each time.
TEST_F(ModuleUsableTest, LibraryInstanceIsSharedAndWidgetInstancesAreNot) {
  std::vector<QdTestModule> modules;
  ASSERT_EQ(MakeUsable({"module lib.kind kind 2\ntype b foreign \"QdNumberTypeInfo\"\n"
                        "variable count b\n"},
                       &modules),
            "");
  QdScriptInstance *first, *second;
  ASSERT_TRUE(QdScriptModuleCreateInstance(modules[0].get(), &first));
  ASSERT_TRUE(QdScriptModuleCreateInstance(modules[0].get(), &second));
  EXPECT_EQ(first, second);
  EXPECT_TRUE(QdScriptIsModuleALibrary(modules[0].get()));
  // A number variable starts at the type's default.
  EXPECT_EQ(first->slots[0], QdTypeInfoGetDefault(kQdNumberTypeInfo));
  // Each create call gives its caller a reference, even when the pointer is the same, so two
  // releases are needed. After the second, the module must no longer point to the instance.
  QdScriptReleaseInstance(first);
  QdScriptReleaseInstance(second);
  EXPECT_EQ(modules[0]->shared_instance, nullptr);

  std::vector<QdTestModule> widgets;
  ASSERT_EQ(MakeUsable({"module widget.kind kind 3\n"}, &widgets), "");
  ASSERT_TRUE(QdScriptModuleCreateInstance(widgets[0].get(), &first));
  ASSERT_TRUE(QdScriptModuleCreateInstance(widgets[0].get(), &second));
  EXPECT_NE(first, second);
  QdScriptReleaseInstance(first);
  QdScriptReleaseInstance(second);
}

// The words are indexed by kind, and the loop bound must match their number. Kinds 0 and 11 lie on
// either side of the known range and give unknown; 5 and 6 share the word handler.
TEST_F(ModuleUsableTest, DefinitionKindWords) {
  const char *const words[] = {"unknown", "external", "type",  "constant", "variable", "handler",
                               "handler", "property", "event", "syntax",   "group",    "unknown"};
  for (uint32_t kind = 0; kind < 12; kind++)
    EXPECT_EQ(QdTestText(QdScriptDescribeDefinitionKind(kind)), words[kind]);
}

}  // namespace
