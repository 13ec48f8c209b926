// Module queries and interface text: the names and types a module exports, and its interface
// written as the declarations other modules compile against.
#include "tests/vm/machine/machine_fixture.h"

namespace {

// Reads one module that exports types, handlers, properties and more, then asks for its names, its
// types and its interface text. SetUp only reads the module, which is enough for the name lists
// and the interface text. The type queries also need it usable, so their test calls MakeUsable
// partway, which loads the second dependency and has the types resolved. The records refer to each
// other by name: the property Count, for example, uses the variable count as both getter and
// setter.
class ModuleQueriesTest : public VmTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdTestReadModule(QdTestAssemble(R"(module shapes
dependency __builtin__
dependency geometry.base
import number from __builtin__ type number
import string from __builtin__ type string
import undefined from __builtin__ type undefined
type number.type defined number
type string.type defined string
type nothing.type defined undefined
type maybe optional number.type
type point record (x as number.type, y as number.type)
type f.type handler (in x as number.type, inout y as string.type) returns nothing.type
type native.type foreign-handler (in x as number.type) returns maybe
type getter.type handler () returns string.type
type alias.type defined number
value pi 3.14
typedef Point point
typedef Callback f.type
typedef Size number.type
constant Pi pi
variable count maybe
handler f f.type unsafe
  return
end
handler describe getter.type
  return
end
foreign-handler native native.type "c:libm.so.6>cos"
property Count count count
property Description describe none
event changed f.type
export Point
export Callback
export Size
export Pi
export count
export f
export describe
export native
export Count
export Description
export changed
)"),
                                 &module_));
  }

  // The loop tests the list before asking for its length, so a list left null gives an empty
  // vector. Elements keep the order they are listed in, so the comparisons check order too.
  std::vector<std::string> Names(bool (*list)(QdScriptModule *, QdProperListRef *)) {
    QdAutoRef<QdProperListRef> names;
    EXPECT_TRUE(list(module_.get(), &names));
    std::vector<std::string> texts;
    for (uint32_t i = 0; names && i < QdProperListGetLength(names); i++)
      texts.push_back(QdTestText(
          QdNameGetString(static_cast<QdNameRef>(QdProperListFetchElementAtIndex(names, i)))));
    return texts;
  }

  // Makes the module usable against a stand-in for its second dependency.
  void MakeUsable() {
    // Dependencies are looked up by name among the loaded modules, so geometry.base has to be read
    // before module_ is made usable.
    ASSERT_TRUE(QdTestReadModule(QdTestAssemble("module geometry.base\n"), &base_));
    QdScriptSetBuiltinModuleHooks(module_.get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(QdScriptModuleEnsureUsable(module_.get())) << QdTestCaughtMessage();
  }

  // Members are destroyed in reverse order of declaration, so module_ goes before the base_ it
  // depends on.
  QdTestModule base_, module_;
};

TEST_F(ModuleQueriesTest, ExportedNamesByKind) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(Names(QdScriptListDependencyNamesOfModule), (Texts{"__builtin__", "geometry.base"}));
  EXPECT_EQ(Names(QdScriptListConstantNamesOfModule), Texts{"Pi"});
  EXPECT_EQ(Names(QdScriptListPropertyNamesOfModule), (Texts{"Count", "Description"}));
  EXPECT_EQ(Names(QdScriptListEventNamesOfModule), Texts{"changed"});
  // Foreign handlers are not handlers by name.
  EXPECT_EQ(Names(QdScriptListHandlerNamesOfModule), (Texts{"f", "describe"}));
}

TEST_F(ModuleQueriesTest, TypeQueriesNeedAUsableModule) {
  QdValueRef value;
  // On a module that was only read, the query returns false and leaves no error pending. The same
  // constant is found once the module is usable.
  EXPECT_FALSE(QdScriptQueryConstantOfModule(module_.get(), QdNAME("pi"), &value));
  EXPECT_FALSE(QdErrorIsPending());
  MakeUsable();
  // PI finds the export Pi, because names match whatever their case.
  ASSERT_TRUE(QdScriptQueryConstantOfModule(module_.get(), QdNAME("PI"), &value));
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(value)), 3.14);
  QdTypeInfoRef getter, setter;
  ASSERT_TRUE(QdScriptQueryPropertyOfModule(module_.get(), QdNAME("count"), &getter, &setter));
  EXPECT_TRUE(QdTypeInfoIsOptional(getter));
  // Both sides of the property are the variable count, so they share its optional number type.
  EXPECT_EQ(getter, setter);
  ASSERT_TRUE(
      QdScriptQueryPropertyOfModule(module_.get(), QdNAME("Description"), &getter, &setter));
  EXPECT_EQ(getter, kQdStringTypeInfo);
  EXPECT_EQ(setter, nullptr);
  QdTypeInfoRef type;
  ASSERT_TRUE(QdScriptQueryHandlerSignatureOfModule(module_.get(), QdNAME("f"), &type));
  EXPECT_EQ(QdHandlerTypeInfoGetParameterCount(type), 2u);
  // native is exported too, but this query answers only for handlers written in the module, not
  // for foreign ones.
  EXPECT_FALSE(QdScriptQueryHandlerSignatureOfModule(module_.get(), QdNAME("native"), &type));
  ASSERT_TRUE(QdScriptQueryEventOfModule(module_.get(), QdNAME("changed"), &type));
  QdAutoRef<QdProperListRef> parameters;
  ASSERT_TRUE(QdScriptListHandlerParameterNamesOfModule(module_.get(), QdNAME("f"), &parameters));
  ASSERT_EQ(QdProperListGetLength(parameters), 2u);
  EXPECT_EQ(QdTestText(QdNameGetString(
                static_cast<QdNameRef>(QdProperListFetchElementAtIndex(parameters, 1)))),
            "y");
}

// Runs on a module that was read but not made usable, so the text comes from the records alone.
// Types are followed to what they stand for: count, declared as maybe, is written as optional
// number. The __builtin__ dependency, the two properties and the event get no line, and the
// constant appears without its value.
TEST_F(ModuleQueriesTest, InterfaceTextDeclaresEachExport) {
  QdAutoRef<QdStreamRef> stream;
  ASSERT_TRUE(QdMemoryOutputStreamCreate(&stream));
  ASSERT_TRUE(QdScriptModuleWriteInterface(module_.get(), stream));
  void *bytes;
  size_t size;
  ASSERT_TRUE(QdMemoryOutputStreamFinish(stream, &bytes, &size));
  // The buffer comes with a length, so the text is copied by size, and before the buffer is freed.
  std::string text(static_cast<char *>(bytes), size);
  QdMemoryDeallocate(bytes);
  EXPECT_EQ(text,
            "import module shapes\n"
            "  use geometry.base\n"
            "  record type Point\n"
            "    x as number\n"
            "    y as number\n"
            "  end type\n"
            "  handler type Callback(in x as number, inout y as string) returns nothing\n"
            "  type Size is number\n"
            "  constant Pi\n"
            "  variable count as optional number\n"
            "  unsafe handler f(in x as number, inout y as string) returns nothing\n"
            "  handler describe() returns string\n"
            "  foreign handler native(in x as number) returns optional number\n"
            "end module\n");
}

}  // namespace
