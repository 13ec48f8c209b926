// fontSizes, fontLanguage, fontNames, measureText and start and stop using font file, run in a
// button's script: their answers, their parse and run errors, and the list of font files in
// use (copies of an installed font in a temporary folder).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/script/secure_mode.h"
#include "graphics/graphics.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

const char kInstalledFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kInstalledBoldFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FontFunctionsTest : public CommandRunTest {
 protected:
  static void SetUpTestSuite() {
    CommandRunTest::SetUpTestSuite();
    ASSERT_TRUE(QdGInitialize());
  }
  static void TearDownTestSuite() {
    QdGFinalize();
    CommandRunTest::TearDownTestSuite();
  }
  void SetUp() override {
    CommandRunTest::SetUp();
    saved_denied_ = gSecurityDenied;
  }
  void TearDown() override {
    gSecurityDenied = saved_denied_;
    CommandRunTest::TearDown();
  }

  // A copy of an installed font in the test's folder; its path. The copy of DejaVu Sans names
  // its family "Quaver Sans" (a name of the same length in its name table, in one-byte and in
  // UTF-16 form), which no installed font has.
  std::string CopyFont(const char *from, const std::string &name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(from, &bytes)) << from;
    Replace(&bytes, "DejaVu Sans", "Quaver Sans", 1);
    Replace(&bytes, "DejaVu Sans", "Quaver Sans", 2);
    WriteWholeFile(folder_ / name, bytes);
    return folder_ / name;
  }

  static void Replace(std::vector<uint8_t> *bytes, const std::string &from, const std::string &to,
                      size_t unit) {
    std::vector<uint8_t> needle, other;
    for (size_t i = 0; i < from.size(); i++) {
      needle.insert(needle.end(), unit - 1, 0);
      needle.push_back(uint8_t(from[i]));
      other.insert(other.end(), unit - 1, 0);
      other.push_back(uint8_t(to[i]));
    }
    for (auto at = bytes->begin();
         (at = std::search(at, bytes->end(), needle.begin(), needle.end())) != bytes->end();)
      at = std::copy(other.begin(), other.end(), at);
  }

  uint32_t saved_denied_ = 0;
  TemporaryFolder folder_;
};

// The button measures in DejaVu Sans at 20 pixels: ascent 18.56, descent 4.72.
const char kFont[] = "set the textFont of me to \"DejaVu Sans\"\nset the textSize of me to 20\n";

TEST_F(FontFunctionsTest, QueriesAndMeasures) {
  const std::pair<std::string, const char *> cases[] = {
      {"put fontSizes(\"DejaVu Sans,12\") into gOut", "0"},
      {"put \"[\" & fontSizes(\"No Such Family\") & \"]\" into gOut", "[]"},
      {"put fontLanguage(\"DejaVu Sans, 12\") into gOut", "ansi"},
      {"put line 1 of the fontNames & \"|\" & line 7 of the fontNames into gOut",
       "(Default)|(System)"},
      {"put (\"DejaVu Sans\" is among the lines of the fontNames) into gOut", "true"},
      // Empty text: 0, minus the ascent, 0, and the height minus the ascent.
      {std::string(kFont) + "put measureText(empty, me, \"bounds\") into gOut", "0,-18,0,5"},
      {std::string(kFont) + "put measureText(empty, me, \"size\") into gOut", "0,23"},
      {std::string(kFont) + "put measureText(empty, me) into gOut", "0"},
      {std::string(kFont) +
           "put measureText(\"Hello\", me) = item 1 of measureText(\"Hello\", me, \"SIZE\") and "
           "measureText(\"Hello\", me, \"Width\") > 40 into gOut",
       "true"},
      {std::string(kFont) +
           "put measureText(\"Hello\", me, \"bounds\") = \"0,-18,\" & measureText(\"Hello\", me) "
           "& \",5\" into gOut",
       "true"},
      // Twice the size is twice the width.
      {std::string(kFont) +
           "put measureText(\"Hello world\", me) into tSmall\nset the textSize of me to 40\n"
           "put abs(measureText(\"Hello world\", me) - 2 * tSmall) <= 1 into gOut",
       "true"},
      // The bytes of measureUnicodeText are UTF-16: "Hi" in two units.
      {std::string(kFont) +
           "put measureUnicodeText((numToByte(72) & numToByte(0) & numToByte(105) & numToByte(0)), "
           "me) = measureText(\"Hi\", me) into gOut",
       "true"},
  };
  for (const auto &[body, expected] : cases) EXPECT_EQ(Run(body), expected) << body;
}

TEST_F(FontFunctionsTest, ModeOtherThanWidthSizeOrBoundsFails) {
  // The context fails without a code of its own, so only put's own code follows.
  const std::string run =
      Run(std::string(kFont) + "put measureText(\"a\", me, \"height\") into gOut");
  EXPECT_EQ(run.rfind("error 465,", 0), 0u) << run;
}

using FontParseTest = CommandParseTest;

TEST_F(FontParseTest, ParseErrors) {
  const EvalCase cases[] = {
      {"fontSizes()", "parse 138"},
      {"fontLanguage()", "parse 583"},
      {"measureText \"a\"", "parse 124"},
      {"measureText(\"a\")", "parse 531"},
      {"measureText(\"a\", this card, \"width\", 2)", "parse 125"},
  };
  for (const EvalCase &c : cases) EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  EXPECT_EQ(ParseCode(kQdCommandIdStart, "start using font \"a.ttf\""), "388");
  // A missing mode adds its code after the expression parser's own.
  EXPECT_EQ(Parse("measureUnicodeText(\"a\", this card,)"), nullptr);
  const std::string codes = "\n" + ListText(gParseErrors);
  gParseErrors->clear();
  EXPECT_NE(codes.find("\n533,"), std::string::npos) << codes;
  EXPECT_EQ(ParseCode(kQdCommandIdStart, "start using font file \"a.ttf\" globally"), "");
  EXPECT_EQ(ParseCode(kQdCommandIdStop, "stop using font file \"a.ttf\""), "");
}

// A reference that names nothing adds measureText's own code after the reference's error.
TEST_F(FontParseTest, MissingObjectAddsItsCode) {
  QdExpression *expression = Parse("measureText(\"a\", button 1)");
  ASSERT_NE(expression, nullptr);
  QdAutoRef<QdStringRef> text;
  EXPECT_FALSE(ctx.evalExprAsString(expression, 1, &text));
  const std::string errors = "\n" + ListText(gExecErrors);
  gExecErrors->clear();
  EXPECT_NE(errors.find("\n797,"), std::string::npos) << errors;
}

TEST_F(FontFunctionsTest, FontFilesInUse) {
  const std::string plain = CopyFont(kInstalledFont, "plain.ttf");
  const std::string bold = CopyFont(kInstalledBoldFont, "bold.ttf");
  WriteWholeFile(folder_ / "notes.ttf", {'n', 'o', 't', 'e', 's'});
  const std::string start = "start using font file \"" + plain + "\"\n";
  const std::string listed = "(\"Quaver Sans\" is among the lines of the fontNames)";
  const std::pair<std::string, std::string> cases[] = {
      {"put " + listed + " into gOut", "false"},
      // Twice with the same scope keeps one entry; the family is listed once.
      {start + start + "put the result & \"|\" & the fontFilesInUse into gOut", "|" + plain},
      {"put 0 into tCount\nrepeat for each line tName in the fontNames\n"
       "if tName is \"Quaver Sans\" then add 1 to tCount\nend repeat\n"
       "put " +
           listed + " && tCount into gOut",
       "true 1"},
      // Newest first; a relative path is made absolute against the current folder.
      {"start using font file \"bold.ttf\"\nput the fontFilesInUse into gOut", bold + "\n" + plain},
      // This process cannot register a font for every program; the list stays as it was.
      {"start using font file \"" + plain +
           "\" globally\n"
           "put the result & \"|\" & the number of lines of the fontFilesInUse into gOut",
       "can't load font file|2"},
      {"start using font file \"" + (folder_ / "missing.ttf") + "\"\nput the result into gOut",
       "can't load font file"},
      {"start using font file \"" + (folder_ / "notes.ttf") + "\"\nput the result into gOut",
       "can't load font file"},
      {"stop using font file \"" + bold +
           "\"\nput the result & \"|\" & the fontFilesInUse into gOut",
       "|" + plain},
      // A file that is not in use stops at once.
      {"stop using font file \"" + bold + "\"\nstop using font file \"" + plain +
           "\"\nput the result & \"|\" & the fontFilesInUse & \"|\" & " + listed + " into gOut",
       "||false"},
  };
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  for (const auto &[body, expected] : cases) EXPECT_EQ(Run(body), expected) << body;
  ASSERT_EQ(chdir(here), 0);
  QdSecureDeny(kQdSecureDisk);
  const std::string denied = Run(start);
  EXPECT_NE(denied.find("679,"), std::string::npos) << denied;
}

}  // namespace
