// Every module of the standard library is usable once the machine has started, each of its
// foreign handlers binds to the shim of the function it is named after, and each carries the
// syntax definitions the compiler maps its phrases with.
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

// The tests check the tables that tie the library together and run none of its handlers, which is
// why the plain machine fixture is enough. ModuleNames supplies the modules to walk, and each is
// looked up by name before its definitions are read. Bindings are matched against the module's
// shim table in both directions, and syntax definitions are turned into text by Methods so that
// they can be compared with expected lines.
class StdlibModulesTest : public VmTest {};

std::vector<std::string> ModuleNames() {
  const char *names[64];
  size_t count = QdStdlibGetModuleNames(names, 64);
  EXPECT_LE(count, 64u);
  // The count is capped because EXPECT_LE records a failure but does not stop the function. With a
  // count of 70 the test fails, yet only the 64 entries of the array are read.
  return std::vector<std::string>(names, names + (count < 64 ? count : 64));
}

TEST_F(StdlibModulesTest, EveryModuleIsUsable) {
  std::vector<std::string> names = ModuleNames();
  // A lower bound keeps the loop from passing with nothing to check if the list of names came back
  // empty.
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
    // One mark per shim, set as handlers claim them, so that shims no handler uses can be found
    // after the loop.
    std::vector<bool> used(shim_count);
    // The loop uses one index for both the definitions and their names, so the two counts must
    // agree before either is read.
    ASSERT_EQ(module->definition_name_count, module->definition_count) << name;
    for (uint32_t i = 0; i < module->definition_count; i++) {
      // The kind is tested before the cast, as only foreign handler definitions have the layout
      // that the cast assumes.
      if (module->definitions[i]->kind != kQdScriptDefinitionKindForeignHandler) continue;
      auto *foreign = reinterpret_cast<QdScriptForeignHandlerDefinition *>(module->definitions[i]);
      std::string binding = QdTestText(foreign->binding);
      // Functions of the foundation bound by name ("c:QdStringEncode") use no shim.
      if (binding.rfind("c:", 0) == 0) continue;
      std::string handler = QdTestText(QdNameGetString(module->definition_names[i]));
      // The remaining bindings are decimal indexes into the shim table, so "3" stands for
      // shims[3]. std::stoul throws on text that does not begin with a number, so the "c:"
      // bindings have to be skipped before this.
      size_t number = std::stoul(binding);
      // This has to stop the test, because the index is used on both the marks and the shim table
      // straight afterwards.
      ASSERT_LT(number, shim_count) << name << " " << handler;
      used[number] = true;
      // Private handlers ("__Exit") bind to a function of another name.
      if (handler.rfind("__", 0) != 0) {
        // An index that is off by one would still be in range but would call the wrong function.
        // Comparing names catches that.
        EXPECT_EQ(shims[number], handler) << name << " " << number;
      }
    }
    // Type shims are bound by type records, not by handlers.
    for (size_t i = 0; i < shim_count; i++)
      if (!std::string(shims[i]).ends_with("TypeInfo")) {
        // The opposite direction: a shim that no handler claimed fails here, even if every handler
        // found its own shim.
        EXPECT_TRUE(used[i]) << name << " " << shims[i];
      }
  }
}

// The methods of one syntax definition as "handler codes..." lines.
std::string Methods(QdScriptModule *module, const char *syntax) {
  QdAutoRef<QdProperListRef> methods;
  // An unknown syntax gives "missing", which differs from the empty text of a syntax that has no
  // methods.
  if (!QdScriptQuerySyntaxOfModule(module, QdNAME(syntax), &methods)) return "missing";
  std::string text;
  for (uint32_t i = 0; i < QdProperListGetLength(methods); i++) {
    // Each entry is itself a list, with the handler's name first and its integer codes after it.
    // The entry for QdLogicEvalNot with 0 and 4 becomes "QdLogicEvalNot 0 4" and a newline.
    auto entry = static_cast<QdProperListRef>(QdProperListFetchElementAtIndex(methods, i));
    text += QdTestText(QdNameGetString(
        static_cast<QdNameRef>(QdProperListFetchElementAtIndex(entry, 0))));
    // Starts at 1 because element 0 is the name. An entry without codes, such as the one for
    // QdSystemExecQuit, gives the name alone.
    for (uint32_t j = 1; j < QdProperListGetLength(entry); j++)
      text += " " + std::to_string(QdNumberFetchAsInteger(
                        static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(entry, j))));
    text += "\n";
  }
  return text;
}

TEST_F(StdlibModulesTest, SyntaxDefinitionsNameTheirHandlersAndArguments) {
  // The expected text is compared whole, so the handler, the codes, their order and the number of
  // methods all count. The last row asks for a syntax that does not exist and covers the "missing"
  // answer.
  const struct {
    const char *module, *syntax, *methods;
  } cases[] = {
      {"com.zortavel.arithmetic", "NumberIsNumber", "QdArithmeticEvalEqualToNumber 0 4 4\n"},
      {"com.zortavel.arithmetic", "addnumberto", "QdArithmeticExecAddNumberToNumber 0 4\n"},
      {"com.zortavel.logic", "LogicNot", "QdLogicEvalNot 0 4\n"},
      {"com.zortavel.bitwise", "BitwiseShiftLeft", "QdBitwiseEvalBitwiseShiftLeft 0 4 4\n"},
      {"com.zortavel.math", "BaseConvert", "QdMathEvalConvertBase 0 4 8 4\n"},
      {"com.zortavel.mathfoundation", "PiConstant", "QdMathFoundationEvalPi 4\n"},
      {"com.zortavel.list", "RepeatForEachElementInList", "QdListRepeatForEachElement 6 0 8\n"},
      {"com.zortavel.list", "ListIndexAfter", "QdListEvalIndexOfElementAfter 0 4 8 12 4\n"},
      {"com.zortavel.array", "AmongKeysOfArray", "QdArrayEvalIsAmongTheKeysOfCaseless 0 4 8 4\n"},
      {"com.zortavel.string", "ReplaceString", "QdStringExecReplace 0 4 8\n"},
      {"com.zortavel.char", "CodeOfChar", "QdStringEvalCodeOfChar 0 4\n"},
      {"com.zortavel.codeunit", "DeleteRangeCodeunitOf", "QdCodeunitExecDeleteCodeunitRangeOf 0 4 8\n"},
      {"com.zortavel.byte", "RandomBytes", "QdDataExecRandomBytes 0 4\n"},
      {"com.zortavel.binary", "EmptyData", "QdDataEvalEmpty 4\n"},
      {"com.zortavel.sort", "SortListUsingHandler", "QdSortExecSortListUsingHandler 0 4\n"},
      {"com.zortavel.type", "NothingIsNotNothing", "QdNothingEvalIsNotEqualToNothing 0 4 4\n"},
      {"com.zortavel.typeconvert", "StringSplitBy", "QdTypeConvertExecSplitStringByDelimiter 0 4\n"},
      {"com.zortavel.system", "QuitWithStatus", "QdSystemExecQuit\n"},
      {"com.zortavel.date", "UniversalTime", "QdDateExecGetUniversalTime 4\n"},
      {"com.zortavel.file", "FileContents", "QdFileExecGetContents 0 4\n"},
      {"com.zortavel.stream", "WriteToStream", "QdStreamExecWriteToStream 0 4\n"},
      {"com.zortavel.assert", "ExpectPreconditionWithReason",
       "QdAssertExpectPreconditionWithReason 0 4\n"},
      {"com.zortavel.unittest", "UnitPlan", "QdUnitPlan 0\n"},
      {"com.zortavel.logic", "NoSuchSyntax", "missing"},
  };
  for (const auto &c : cases) {
    QdScriptModule *module = nullptr;
    ASSERT_TRUE(QdScriptLookupModule(QdNAME(c.module), &module)) << c.module;
    EXPECT_EQ(Methods(module, c.syntax), c.methods) << c.module << " " << c.syntax;
  }
  // Every listed syntax maps to a named definition of its module.
  for (const std::string &name : ModuleNames()) {
    QdScriptModule *module = nullptr;
    ASSERT_TRUE(QdScriptLookupModule(QdNAME(name.c_str()), &module)) << name;
    QdAutoRef<QdProperListRef> names;
    ASSERT_TRUE(QdScriptListSyntaxNamesOfModule(module, &names)) << name;
    for (uint32_t i = 0; i < QdProperListGetLength(names); i++) {
      const std::string syntax = QdTestText(QdNameGetString(
          static_cast<QdNameRef>(QdProperListFetchElementAtIndex(names, i))));
      const std::string methods = Methods(module, syntax.c_str());
      // Searching backwards from position 0 can match only at the very start, so the text must
      // begin with "Qd". Both "missing" and an empty text fail. Only the first method's name is
      // checked this way.
      EXPECT_NE(methods.rfind("Qd", 0), std::string::npos) << name << " " << syntax << methods;
    }
  }
}

}  // namespace
