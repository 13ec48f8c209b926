// Set and delete in running scripts: global properties set by a handler and by a do, the
// errors of set, and deleting chunks of variables, elements and whole variables.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "engine/commands/global_property_workers.h"
#include "engine/object/predefined_names.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_expression.h"
#include "script_run_fixture.h"
#include "tests/engine/object/test_objects.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

// One script holds the handlers that the run-time tests call by name. Run gives it to the button
// and sends the message; most handlers collect their results in the global gOut, which the test
// then reads back, with "|" between the parts. The deletePath handler is called with two
// parameters and answers through the result instead. The parse-error test at the end uses short
// scripts of its own and runs nothing.
const char *const kScript = R"(global gOut
on setItemDel
  set the itemDelimiter to ";"
  put item 2 of "a;b" into gOut
  set the lineDelimiter to "/"
  put "|" & line 2 of "x/y" after gOut
  set the numberFormat to "0.00"
  put "|" & (1 / 3) & "|" & the numberFormat after gOut
  set the caseSensitive to true
  put "|" & ("A" = "a") after gOut
end setItemDel

on doKeepsDelimiter
  do "set the itemDelimiter to " & quote & ";" & quote & "; put item 2 of " & quote & "x;y" & quote & " into gOut"
  put "|" & item 2 of "a,b" after gOut
end doKeepsDelimiter

on delimitersStayWithTheirRun
  set the itemDelimiter to ";"
  set the lineDelimiter to "/"
  set the columnDelimiter to ":"
  set the rowDelimiter to "#"
  do "put the itemDelimiter & the lineDelimiter & the columnDelimiter & the rowDelimiter into gOut; set the columnDelimiter to " & quote & "=" & quote & "; put the columnDelimiter after gOut"
  put "|" & the itemDelimiter & the lineDelimiter & the columnDelimiter & the rowDelimiter after gOut
  showDelimiters
  put "|" & the itemDelimiter & the lineDelimiter & the columnDelimiter & the rowDelimiter after gOut
end delimitersStayWithTheirRun

on showDelimiters
  put "|" & (the itemDelimiter is comma) & (the lineDelimiter is return) after gOut
  put (the columnDelimiter is tab) & (the rowDelimiter is return) after gOut
  set the itemDelimiter to "!"
end showDelimiters

on deleteItems
  put "a,b,c" into x
  delete item 2 of x
  put "one" & return & "two" & return & "three" into y
  delete line 1 of y and char 1 of x
  put x & "|" & y into gOut
end deleteItems

on deleteElement
  put 1 into a[1]
  put 2 into a[2]
  delete variable a[1]
  put "<" & a[1] & ">" & a[2] into gOut
  put 5 into z
  delete local z
  put "|" & z after gOut
end deleteElement

on setOwnProperty
  set the name of me to "Went"
  put the name of me into gOut
  set the name of me to "Go"
  put "," & the name of me after gOut
end setOwnProperty

on deleteSession
  delete session
end deleteSession

on deleteMarkedFirst
  put "a,b,c" into x
  delete item 1 of x and item 2 of x
  put "one two three" into y
  delete word 3 of y and word 1 of y
  put x & "|" & y into gOut
end deleteMarkedFirst

on deletePath pPath, pKind
  if pKind = "folder" then
    delete folder pPath
  else
    delete file pPath
  end if
end deletePath
)";

// Renaming sends "nameChanged", one of the engine's predefined names.
class SetDeleteScriptTest : public ScriptRunPropertiesFixture {
 protected:
  // The services pointer is global while services_ belongs to the test object, so the old pointer
  // is kept here and must be put back in TearDown before services_ is destroyed.
  void SetUp() override {
    ScriptRunFixture::SetUp();
    saved_ = gStackServices;
    gStackServices = &services_;
  }
  void TearDown() override {
    gStackServices = saved_;
    ScriptRunFixture::TearDown();
  }

  // The script is set anew on each call, and the message goes out without parameters. The returned
  // status is the only sign of failure here; the details are in gExecErrors.
  QdExecStatus Run(const char *script, const char *message) {
    button.setScriptRef(Utf8(script));
    return button.message(QdNAME(message), nullptr);
  }

  TestStackServices services_;
  QdStackServices *saved_ = nullptr;
  // The order of these members matters: each object takes the address of the one above it as its
  // parent, so parents are built first and destroyed last.
  TestRoot root;
  TestStack stack{&root, "Main"};
  TestCard card{&stack, "First"};
  TestButton button{&card, "Go"};
};

TEST_F(SetDeleteScriptTest, SetTheItemDelimiterSplitsLaterItems) {
  EXPECT_EQ(Run(kScript, "setItemDel"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "b|y|0.33|0.00|false");
}

TEST_F(SetDeleteScriptTest, DoSetsItsOwnDelimiterOnly) {
  EXPECT_EQ(Run(kScript, "doKeepsDelimiter"), kQdExecStatusNormal) << ListText(gExecErrors);
  // Within the do, ";" splits "x;y" and gives y. Back in the handler the delimiter is still the
  // comma, so item 2 of "a,b" is b.
  EXPECT_EQ(Global("gOut"), "y|b");
}

// Each run holds its own four delimiters: a do starts from its handler's and keeps its changes,
// a called handler starts from the defaults, and neither changes the caller's.
TEST_F(SetDeleteScriptTest, DelimitersStayWithTheirRun) {
  EXPECT_EQ(Run(kScript, "delimitersStayWithTheirRun"), kQdExecStatusNormal)
      << ListText(gExecErrors);
  // The do first prints the inherited ";/:#" and then its own new column delimiter "=". The
  // handler still has ";/:#" afterwards. The called handler finds the four defaults, hence four
  // times true, and its change to "!" does not show in the last ";/:#".
  EXPECT_EQ(Global("gOut"), ";/:#=|;/:#|truetruetruetrue|;/:#");
}

TEST_F(SetDeleteScriptTest, DeleteRemovesChunksWithTheirDelimiters) {
  EXPECT_EQ(Run(kScript, "deleteItems"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), ",c|two\nthree");
}

TEST_F(SetDeleteScriptTest, DeleteVariableRemovesElementsAndVariables) {
  EXPECT_EQ(Run(kScript, "deleteElement"), kQdExecStatusNormal) << ListText(gExecErrors);
  // A removed local reads as empty again.
  EXPECT_EQ(Global("gOut"), "<>2|");
}

TEST_F(SetDeleteScriptTest, SetReachesThePropertiesOfTheTargetObject) {
  EXPECT_EQ(Run(kScript, "setOwnProperty"), kQdExecStatusNormal) << ListText(gExecErrors);
  // The name of an object reads as its type and the quoted name. The second rename gives the
  // button its first name again.
  EXPECT_EQ(Global("gOut"), "button \"Went\",button \"Go\"");
}

TEST_F(SetDeleteScriptTest, SeveralChunksAreMarkedBeforeAnyIsDeleted) {
  EXPECT_EQ(Run(kScript, "deleteMarkedFirst"), kQdExecStatusNormal) << ListText(gExecErrors);
  // Both items are found in the original "a,b,c", so a and b go and c is left. Deleting one after
  // the other would give "b,c" first, then take c as item 2 and leave b.
  EXPECT_EQ(Global("gOut"), "c|two");
}

TEST_F(SetDeleteScriptTest, DeleteFileAndFolderReportInTheResult) {
  std::string folder = testing::TempDir() + "qd_delete_XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs the string's writable buffer,
  // and folder then holds the real path.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::string file = folder + "/f.txt";
  FILE *stream = fopen(file.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  fclose(stream);
  button.setScriptRef(Utf8(kScript));
  // The order of the cases matters. The file must be gone before the folder is deleted, and each
  // path comes twice: the first delete succeeds with an empty result, the second finds nothing and
  // reports it.
  const struct {
    std::string path;
    const char *kind, *out;
  } cases[] = {
      {file, "file", ""},
      {file, "file", "can't delete that file"},
      {folder, "folder", ""},
      {folder, "folder", "can't delete that file"},
  };
  for (const auto &c : cases) {
    // A marker text is put in the result first, so an empty result afterwards shows that the
    // delete itself cleared it.
    QdResultSetCString("unchanged");
    QdParameter path, kind;
    path.setValue(Utf8(c.path));
    kind.setValue(Utf8(c.kind));
    path.next = &kind;
    // A failed delete does not stop the script: the handler still ends normally, and only the
    // result tells of the failure.
    EXPECT_EQ(button.message(QdNAME("deletePath"), &path, true, true), kQdExecStatusNormal)
        << ListText(gExecErrors);
    // kind is declared last and so destroyed first; unlinking it keeps path from pointing at a
    // dead parameter.
    path.next = nullptr;
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> result;
    ASSERT_TRUE(ctx.convertToString(gResult->getValueRef(), &result));
    EXPECT_EQ(Text(result), c.out) << c.path;
  }
  struct stat info;
  // stat must fail now, which confirms on disk that the folder is gone, whatever the result said.
  EXPECT_NE(stat(folder.c_str(), &info), 0);
}

TEST_F(SetDeleteScriptTest, DeleteSessionFailsAtRunTime) {
  EXPECT_EQ(Run(kScript, "deleteSession"), kQdExecStatusError);
  // rfind with position 0 is a prefix test, so the error number is fixed while its line and column
  // are left open.
  EXPECT_EQ(ListText(gExecErrors).rfind("749,", 0), 0u) << ListText(gExecErrors);
}

TEST_F(SetDeleteScriptTest, ParseErrorsOfSetAndDelete) {
  struct Case {
    const char *script, *error;
  } cases[] = {
      // A word that is no property keyword names a custom property, which needs "of" and its
      // object: the statement alone reports.
      {"on t\n  set the noSuchThing to 1\nend t\n", "373,"},
      {"on t\n  set the itemDelimiter \";\"\nend t\n", "375,"},
      {"on t\n  set\nend t\n", "374,"},
      {"on t\n  delete variable noSuchVariable\nend t\n", "78,"},
  };
  for (const Case &c : cases) {
    QdHandlerList list;
    // The error list is shared and grows, and the check below wants the expected number at its
    // very start, so each case needs an empty list.
    gParseErrors->clear();
    EXPECT_FALSE(list.parse(nullptr, Utf8(c.script))) << c.script;
    EXPECT_EQ(ListText(gParseErrors).find(c.error), 0u) << c.script << ListText(gParseErrors);
  }
}

}  // namespace
