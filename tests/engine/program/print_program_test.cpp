// Printing as a stack's own script uses it in a real installer (packed by the packaging tool,
// run with "-u"): the print forms into PDF files read back with pdfinfo and pdftotext, the parse
// errors of print, and the printer properties with their page ranges and output text.
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/print/print_test_support.h"
#include "tests/engine/program/stack_script_fixture.h"

namespace {

int PageCount(const std::string &path) {
  return PdfPageCount(RunCommand("pdfinfo '" + path + "' 2>&1"));
}

std::string TextOf(const std::string &path) {
  return RunCommand("pdftotext '" + path + "' - 2>&1");
}

class PrintProgramTest : public StackScriptProgramTest {
 protected:
  std::string Pdf(const std::string &name) { return work_ / (name + ".pdf"); }

  // Runs the statement and puts the first item of every line of its error, or "no error".
  static std::string CodesHandler() {
    return "on tryCodes pStatement\n"
           "  try\n"
           "    do pStatement\n"
           "    put \"no error\" into msg\n"
           "  catch tError\n"
           "    repeat for each line tLine in tError\n"
           "      put item 1 of tLine & \" \" after tCodes\n"
           "    end repeat\n"
           "    put tCodes into msg\n"
           "  end try\n"
           "end tryCodes\n";
  }

  // Three cards, each with a group that shows its name, so every page carries its card's word.
  std::string ThreeCards() {
    return "  set the rect of this stack to 100,100,500,500\n"
           "  create group \"Alpha\"\n"
           "  create card\n"
           "  create group \"Bravo\"\n"
           "  create card\n"
           "  create group \"Charlie\"\n"
           "  repeat with i = 1 to 3\n"
           "    set the showName of group 1 of card i to true\n"
           // An empty group would otherwise take its bounds again each time its card opens.
           "    set the lockLoc of group 1 of card i to true\n"
           "    set the rect of group 1 of card i to 20,20,300,120\n"
           "  end repeat\n";
  }

  std::string PrintTo(const std::string &file, const std::string &statements) {
    return "  open printing to pdf \"" + Pdf(file) + "\"\n" + statements +
           "  close printing\n"
           "  put \"" +
           file + ":\" && the result into msg\n";
  }
};

TEST_F(PrintProgramTest, EachFormPrintsItsCardsIntoThePdf) {
  RunResult run = Run(
      ThreeCards() + "  go to card 2\n" + PrintTo("card", "  print card\n") +
      PrintTo("stack", "  print this stack\n") + PrintTo("some", "  print 2 cards\n") +
      "  set the mark of card 1 to true\n"
      "  set the mark of card 3 to true\n" +
      PrintTo("marked", "  print marked cards of this stack from 0,0 to 200,200\n") +
      PrintTo("named", "  print card 3\n  print break\n  print card 1\n") +
      "  put \"printer:\" && (the printerOutput is not \"file:" + Pdf("named") + "\") into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "card: \nstack: \nsome: \nmarked: \nnamed: \nprinter: true\n");

  EXPECT_EQ(PageCount(Pdf("card")), 1);
  std::string text = TextOf(Pdf("card"));
  EXPECT_NE(text.find("Bravo"), std::string::npos) << text;
  EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;

  // All the cards, from the current one round to the one before it.
  EXPECT_EQ(PageCount(Pdf("stack")), 3);
  text = TextOf(Pdf("stack"));
  EXPECT_LT(text.find("Bravo"), text.find("Charlie")) << text;
  EXPECT_LT(text.find("Charlie"), text.find("Alpha")) << text;

  // Two cards from the current one.
  EXPECT_EQ(PageCount(Pdf("some")), 2);
  text = TextOf(Pdf("some"));
  EXPECT_LT(text.find("Bravo"), text.find("Charlie")) << text;
  EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;

  // The marked cards' areas are small enough to share a page; the first is the next marked
  // card from the current one.
  EXPECT_EQ(PageCount(Pdf("marked")), 1);
  text = TextOf(Pdf("marked"));
  EXPECT_LT(text.find("Charlie"), text.find("Alpha")) << text;
  EXPECT_EQ(text.find("Bravo"), std::string::npos) << text;

  EXPECT_EQ(PageCount(Pdf("named")), 2);
  text = TextOf(Pdf("named"));
  EXPECT_LT(text.find("Charlie"), text.find("Alpha")) << text;
}

TEST_F(PrintProgramTest, ParseAndOperandErrorsStopPrint) {
  RunResult run =
      Run("  tryCodes \"print link to x\"\n"
          "  tryCodes \"print unicode x\"\n"
          "  tryCodes \"print all\"\n"
          "  open printing to pdf \"" +
              Pdf("marks") +
              "\"\n"
              "  tryCodes \"print bookmark \" & quote & \"b\" & quote & \" initially \" & quote & "
              "\"maybe\" & quote\n"
              "  tryCodes \"print anchor \" & quote & \"a\" & quote & \" at 10,10\"\n"
              "  tryCodes \"print link to url \" & quote & \"https://example.com\" & quote & "
              "\" with rect 0,0,10,10\"\n"
              "  tryCodes \"print bookmark \" & quote & \"b\" & quote & "
              "\" with level 1 at 0,0 initially closed\"\n"
              "  tryCodes \"print card x\"\n"
              "  close printing\n"
              "  tryCodes \"open printing to ps \" & quote & \"" +
              Pdf("never") +
              "\" & quote\n"
              "  create stack \"Closed\"\n"
              "  tryCodes \"print stack \" & quote & \"Closed\" & quote\n",
          CodesHandler());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // A statement that does not parse fails "do" with 161; the codes of its parse are checked
  // where the statement is parsed alone.
  ExpectLines(run,
              "161 \n"
              "161 \n"
              "161 \n"
              "727 162 \n"
              "no error\n"
              "no error\n"
              "no error\n"
              "88 412 162 \n"
              "709 162 \n"
              "411 ");
}

TEST_F(PrintProgramTest, PrinterPropertiesKeepWhatIsWritten) {
  RunResult run = Run(
      "  set the printRanges to \"1-3, 5, 4\"\n"
      "  put \"ranges:\" && the printRanges into msg\n"
      "  tryIt \"set the printRanges to \" & quote & \"2,x\" & quote\n"
      "  put \"kept:\" && the printRanges into msg\n"
      "  set the printRanges to \"7\"\n"
      "  put \"one:\" && the printRanges into msg\n"
      "  set the printRanges to \"ALL\"\n"
      "  put \"all:\" && the printRanges into msg\n"
      "  set the printerOutput to \"FILE:/tmp/out put.pdf\"\n"
      "  put \"output:\" && the printerOutput into msg\n"
      "  tryIt \"set the printerOutput to \" & quote & \"system:\" & quote\n"
      "  tryIt \"set the printerOutput to \" & quote & \"system\" & quote\n"
      "  put \"still:\" && the printerOutput into msg\n"
      "  set the printerOutput to \"preview\"\n"
      "  put \"preview:\" && the printerOutput into msg\n"
      "  set the printScale to 2\n"
      "  set the printScale to -1\n"
      "  put \"scale:\" && the printScale into msg\n"
      "  set the printPaperOrientation to \"reverse portrait\"\n"
      "  put \"rotated:\" && the printRotated into msg\n"
      "  set the printPaperOrientation to \"reverse landscape\"\n"
      "  put \"rotated:\" && the printRotated into msg\n"
      "  set the printRotated to true\n"
      "  put \"turned:\" && the printPaperOrientation into msg\n"
      "  set the printMargins to 10,20,30,40\n"
      "  set the printGutters to 5,6\n"
      "  set the printCopies to 3\n"
      "  set the printCollate to true\n"
      "  set the printDuplex to \"long edge\"\n"
      "  set the printColors to false\n"
      "  set the printTitle to \"Report\"\n"
      "  put \"layout:\" && the printMargins && the printGutters && the printCopies "
      "&& the printCollate && the printDuplex && the printColors && the printTitle into msg\n"
      "  put \"page:\" && the printPageNumber & \".\" into msg\n"
      "  put \"paper:\" && the printPaperSize into msg\n"
      "  put the printerName into tSystem\n"
      "  open printing to pdf \"" +
      Pdf("swap") +
      "\"\n"
      "  put \"in job:\" && the printerName && the printPageNumber && the printMargins into msg\n"
      "  close printing\n"
      "  put \"back:\" && (the printerName = tSystem) && the printMargins into msg\n"
      "  reset printing\n"
      "  put \"reset:\" && the printMargins && the printRanges && the printCopies into msg\n"
      "  put \"cancel:\" && the result & \".\" into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "ranges: 1-5\n"
              "438\n"
              "kept: 1-5\n"
              "one: 7\n"
              "all: all\n"
              "output: file:/tmp/out put.pdf\n"
              "438\n"
              "438\n"
              "still: file:/tmp/out put.pdf\n"
              "preview: preview\n"
              "scale: 2\n"
              "rotated: false\n"
              "rotated: true\n"
              "turned: landscape\n"
              "layout: 10,20,30,40 5,6 3 true long edge false Report\n"
              "page: .\n"
              "paper: 612,792\n"
              "in job: pdf 1 10,20,30,40\n"
              "back: true 10,20,30,40\n"
              "reset: 72,72,72,72 all 1\n");
}

// The system printer, and the printing libraries it loads, come only when printing is first
// asked for: a run that never prints never loads them.
TEST_F(PrintProgramTest, ThePrintingLibrariesLoadOnFirstUse) {
  const std::string count =
      "word 1 of shell(\"grep -q libcups /proc/\" & the processID & "
      "\"/maps && echo 1 || echo 0\")";
  RunResult run =
      Run(ThreeCards() + "  put \"before \" & " + count + " into msg\n" +
          PrintTo("first", "  print card\n") + "  put \"after \" & " + count + " into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "before 0\n");
  ExpectLines(run, "first: \n");
  EXPECT_EQ(PageCount(Pdf("first")), 1);
  if (access("/usr/lib/x86_64-linux-gnu/libcups.so.2", R_OK) == 0) ExpectLines(run, "after 1\n");
}

// The text of each mark prints in its own face: two groups showing the same name in two fonts
// give a PDF whose font resources list both faces, and the same word is wider in the wider one.
TEST_F(PrintProgramTest, TextPrintsInTheFacesItsMarksCarry) {
  RunResult run =
      Run("  set the rect of this stack to 100,100,500,500\n"
          "  create group \"Wwwwmmmm\"\n"
          "  create group \"Wwwwmmmm\"\n"
          "  repeat with i = 1 to 2\n"
          "    set the showName of group i to true\n"
          "    set the lockLoc of group i to true\n"
          "    set the textSize of group i to 18\n"
          "  end repeat\n"
          "  set the rect of group 1 to 20,20,300,80\n"
          "  set the rect of group 2 to 20,120,300,180\n"
          "  set the textFont of group 1 to \"DejaVu Sans Mono\"\n"
          "  set the textFont of group 2 to \"DejaVu Serif\"\n"
          "  set the textStyle of group 2 to \"bold\"\n" +
          PrintTo("faces", "  print this card\n"));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "faces: \n");
  const std::string fonts = RunCommand("pdffonts '" + Pdf("faces") + "' 2>&1");
  EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSerif-Bold"), std::string::npos) << fonts;
  // The words' boxes: one per line of the bounding-box listing, "xMin" before "xMax".
  const std::string boxes = RunCommand("pdftotext -bbox '" + Pdf("faces") + "' - 2>&1");
  std::vector<double> widths;
  for (size_t at = boxes.find("<word "); at != std::string::npos;
       at = boxes.find("<word ", at + 1)) {
    const size_t line_end = boxes.find('\n', at);
    const std::string line = boxes.substr(at, line_end - at);
    if (line.find("Wwwwmmmm") == std::string::npos) continue;
    auto number = [&line](const char *key) {
      const size_t found = line.find(key);
      return found == std::string::npos ? 0.0 : atof(line.c_str() + found + strlen(key));
    };
    widths.push_back(number("xMax=\"") - number("xMin=\""));
  }
  ASSERT_EQ(widths.size(), 2u) << boxes;
  EXPECT_GT(std::abs(widths[0] - widths[1]), 5.0) << boxes;
}

}  // namespace
