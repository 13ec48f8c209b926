// Reading modules: the header checks, truncated pickles, names reserved caselessly, streams of
// several modules, destruction wherever a module stands in the loaded list, and the refusal of
// records whose indices leave their arrays.
#include "tests/vm/machine/machine_fixture.h"

namespace {

// Feeds assembled module bytes to the reader, whole, altered, cut short or joined end to end, and
// checks what is refused and what stays loaded. Tests of refusal go through ReadFailure, which
// turns one read into a text to compare. Others build a data object and read several modules from
// it into an array that holds the references. The loaded list is shared by them all, so lookups by
// name show whether a failed or released module has really left it.
class ModuleReadTest : public VmTest {};

// Returns the message of the failed read, or the marker <read> on success, so that a module
// wrongly accepted shows up as a plain mismatch of text.
std::string ReadFailure(const QdTestBytes &bytes) {
  QdTestModule module;
  if (QdTestReadModule(bytes, &module)) return "<read>";
  return QdTestCaughtMessage();
}

// Bytes 0 and 1 mark the data as a module and bytes 2 and 3 hold the version. The pair {2, 1}
// keeps byte 2 right and changes only byte 3, which proves that both are compared.
TEST_F(ModuleReadTest, HeaderOtherThanVersionTwoIsRefused) {
  const QdTestBytes good = QdTestAssemble("module header.test\n");
  const struct { uint8_t byte2, byte3; } versions[] = {{1, 0}, {3, 0}, {2, 1}};
  for (const auto &version : versions) {
    QdTestBytes bytes = good;
    bytes[2] = version.byte2;
    bytes[3] = version.byte3;
    EXPECT_EQ(ReadFailure(bytes), "module format not supported") << int(version.byte2);
  }
  QdTestBytes other = good;
  other[1] = 'X';
  EXPECT_EQ(ReadFailure(other), "not a module");
  // The untouched bytes read, so each refusal above comes from the byte that was changed.
  QdTestModule module;
  EXPECT_TRUE(QdTestReadModule(good, &module));
}

// Three bytes are one short of the four-byte header. The reset at the end clears whatever state
// the failed read left behind.
TEST_F(ModuleReadTest, ShortHeaderFailsWithoutMessage) {
  EXPECT_FALSE(QdErrorIsPending());
  QdTestModule module;
  EXPECT_FALSE(QdTestReadModule({'Z', 'T', 2}, &module));
  QdErrorReset();
}

TEST_F(ModuleReadTest, ModuleCutInsideItsPickleIsAnErrorReadingModule) {
  const QdTestBytes bytes = QdTestAssemble(
      "module cut.test\nvalue v \"some text\"\ntype t foreign \"0\"\nvariable x t\nexport x\n");
  // Starts at 4, where the header is complete and the failure moves on to the module's contents.
  // It stops one byte short of the full size, so each prefix tried is incomplete.
  for (size_t size = 4; size < bytes.size(); size++)
    EXPECT_EQ(ReadFailure(QdTestBytes(bytes.begin(), bytes.begin() + size)), "error reading module")
        << size;
  // None of the failed reads may leave a partly read module in the loaded list.
  QdScriptModule *left;
  EXPECT_FALSE(QdScriptLookupModule(QdNAME("cut.test"), &left));
}

TEST_F(ModuleReadTest, SecondModuleOfACaselessNameIsAlreadyLoaded) {
  QdTestBytes stream = QdTestAssemble("module Case.Test\n");
  const QdTestBytes second = QdTestAssemble("module case.test\n");
  stream.insert(stream.end(), second.begin(), second.end());
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes(stream.data(), uint32_t(stream.size()), &data));
  QdAutoScriptObjectRefArrayBase modules;
  // The call fails as a whole, yet the module read before the clash stays in the array.
  EXPECT_FALSE(QdScriptCreateModulesFromData(data, &modules));
  EXPECT_EQ(QdTestCaughtMessage(), "module already loaded");
  ASSERT_EQ(modules.count(), 1u);
  QdScriptModule *first = reinterpret_cast<QdScriptModule *>(modules[0]);
  EXPECT_EQ(QdTestText(QdNameGetString(first->name)), "Case.Test");
  // A count of one means that the array holds the only reference and the failure leaked none.
  EXPECT_EQ(QdScriptGetRetainCountOfModule(first), 1u);
}

// The modules are joined with nothing between them, so the reader must find where each one ends
// from its own contents.
TEST_F(ModuleReadTest, StreamOfModulesReadsEachOne) {
  QdTestBytes stream;
  for (const char *name : {"one.test", "two.test", "three.test"}) {
    QdTestBytes bytes = QdTestAssemble(std::string("module ") + name + "\n");
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes(stream.data(), uint32_t(stream.size()), &data));
  {
    // The array owns the modules. Leaving this block releases them, which is why the same lookup
    // fails afterwards.
    QdAutoScriptObjectRefArrayBase modules;
    ASSERT_TRUE(QdScriptCreateModulesFromData(data, &modules));
    EXPECT_EQ(modules.count(), 3u);
    QdScriptModule *found;
    EXPECT_TRUE(QdScriptLookupModule(QdNAME("TWO.TEST"), &found));
  }
  QdScriptModule *found;
  EXPECT_FALSE(QdScriptLookupModule(QdNAME("two.test"), &found));
}

TEST_F(ModuleReadTest, EmptyStreamGivesNoModules) {
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes(nullptr, 0, &data));
  QdAutoScriptObjectRefArrayBase modules;
  // No bytes at all counts as a failure and not as a successful read of zero modules.
  EXPECT_FALSE(QdScriptCreateModulesFromData(data, &modules));
  EXPECT_EQ(modules.count(), 0u);
  QdErrorReset();
}

TEST_F(ModuleReadTest, DestroyingAModuleUnlinksItWhereverItStands) {
  QdTestModule first, middle, last;
  ASSERT_TRUE(QdTestReadModule(QdTestAssemble("module list.first\n"), &first));
  ASSERT_TRUE(QdTestReadModule(QdTestAssemble("module list.middle\n"), &middle));
  ASSERT_TRUE(QdTestReadModule(QdTestAssemble("module list.last\n"), &last));
  // Gives up the held module, which destroys it. Its neighbours must remain reachable, so the list
  // has to be joined again around the gap.
  middle.out();
  QdScriptModule *found;
  EXPECT_FALSE(QdScriptLookupModule(QdNAME("list.middle"), &found));
  EXPECT_TRUE(QdScriptLookupModule(QdNAME("list.first"), &found));
  EXPECT_TRUE(QdScriptLookupModule(QdNAME("list.last"), &found));
  // The name is free again.
  ASSERT_TRUE(QdTestReadModule(QdTestAssemble("module list.middle\n"), &middle));
}

// Each description names something beyond its array; reading refuses it whole.
TEST_F(ModuleReadTest, IndicesOutsideTheirArraysAreRefused) {
  // Some of these numbers equal the index of the record that holds them: in "type o optional 0"
  // type 0 would contain itself. In "type d defined t" type 0 reaches the later type 1 through the
  // definition t, which is refused as well. Others name an existing type of the wrong sort, such
  // as a handler whose type 0 is foreign.
  const char *const cases[] = {
      "type t defined 5\n",
      "type o optional 0\n",
      "type a foreign \"0\"\ntype o optional 2\n",
      "type a foreign \"0\"\ntype h handler (in x as 1) returns a\n",
      "type a foreign \"0\"\ntype h handler () returns 1\n",
      "type a foreign \"0\"\ntype r record (f as 1)\n",
      "type d defined t\ntype a foreign \"0\"\ntypedef t 1\n",
      "typedef t 3\n",
      "constant c 0\n",
      "variable v 0\n",
      "type a foreign \"0\"\nhandler h a\nreturn\nend\n",
      "type a foreign \"0\"\ntype h handler () returns a\nhandler f h\nlocal x as 9\nreturn\nend\n",
      "type a foreign \"0\"\nforeign-handler f a \"0\"\n",
      "property p 4 none\n",
      "property p none 2\n",
      "type a foreign \"0\"\nevent e 1\n",
      "group g 0 1\n",
      "syntax s 0\nmethod 3\n",
      "dependency other\nimport x from 1 handler x\n",
      "type a foreign \"0\"\nvariable v a\nexport 1\n",
  };
  for (const char *body : cases) {
    QdTestBytes bytes = QdTestAssemble(std::string("module bad.indices\n") + body);
    // The bodies share one module name, so getting this message and not "module already loaded"
    // also shows that a refused module leaves its name free.
    EXPECT_EQ(ReadFailure(bytes), "error reading module") << body;
  }
}

// The same records with their indices in range read.
TEST_F(ModuleReadTest, RecordsOfEveryKindReadWhenTheirIndicesHold) {
  // Reading does not resolve the foreign types or bind the foreign handler, so the module need not
  // be made usable here.
  QdTestModule module;
  ASSERT_TRUE(QdTestReadModule(QdTestAssemble(R"(module every.kind
dependency __builtin__ version 1
value three 3
value text "three"
type any foreign "0"
type maybe optional any
type pair record (left as any, right as maybe)
type h handler (in x as any, out y as maybe) returns any
type fh foreign-handler (inout z as any) returns any
type t defined t.def
import number from __builtin__ type number
typedef t.def pair
constant c three
variable v maybe
handler run h unsafe
  local scratch as any
  source "every.qd"
  line 4
  assign-constant scratch three
  return scratch
end
foreign-handler native fh "c:libm.so.6>cos"
property p v run
event e h
syntax s 2
method run 0 1
group g run native
export run
export v as value
)"),
                               &module));
  EXPECT_EQ(module->type_count, 6u);
  // The import counts as a definition and comes first: number is 0, t.def 1, c 2, v 3 and run 4,
  // on to the group g at 9.
  EXPECT_EQ(module->definition_count, 10u);
  EXPECT_EQ(module->source_file_count, 1u);
  ASSERT_EQ(module->position_count, 1u);
  EXPECT_EQ(module->positions[0].line, 4u);
  const auto *handler = reinterpret_cast<QdScriptHandlerDefinition *>(module->definitions[4]);
  EXPECT_EQ(handler->attributes, uint32_t(kQdScriptHandlerAttributeUnsafe));
  // Registers number the parameters first and then the locals: x is 0, y is 1 and scratch is 2.
  EXPECT_EQ(QdTestText(QdNameGetString(QdScriptGetNameOfRegister(module.get(), &handler->base, 1))),
            "y");
  EXPECT_EQ(QdTestText(QdNameGetString(QdScriptGetNameOfRegister(module.get(), &handler->base, 2))),
            "scratch");
}

}  // namespace
