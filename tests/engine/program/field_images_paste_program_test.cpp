// Inline images and the paste key of fields through the real program: stacks packed by the
// packaging tool and run with -u show an image control in a field's text by its name and by
// its id, measure and export it, and show nothing for a source that names no image or an
// image deleted meanwhile; and copy
// and paste styled text with the keyboard.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

// Adds nothing to the base fixture; it only gives these tests their own suite name. Each script
// creates the fields it needs, so neither test relies on the other having run.
class FieldImagesPasteProgramTest : public StackScriptProgramTest {};

// Layout is checked by comparing measurements within one run, not against fixed pixel counts, so
// the result does not hang on the font's exact metrics.
TEST_F(FieldImagesPasteProgramTest, AnImageShowsInTheTextByNameAndById) {
  // The plain height and width must be taken while the field still holds bare "ab", since later
  // checks compare with them. The picture is 60 by 50: the height check asks for 30 more, leaving
  // 20 for the text line it replaces, and the width check asks for 50 more, leaving 10 for the "b"
  // that gives way to the second picture.
  RunResult run = Run(
      "  create field \"F\"\n"
      "  set the rect of field \"F\" to 10,10,400,300\n"
      "  set the dontWrap of field \"F\" to true\n"
      "  set the fixedLineHeight of field \"F\" to false\n"
      "  create image \"Pic\"\n"
      "  set the rect of image \"Pic\" to 0,0,60,50\n"
      "  hide image \"Pic\"\n"
      "  put \"ab\" into field \"F\"\n"
      "  put the formattedHeight of field \"F\" into tPlainHeight\n"
      "  put the formattedWidth of field \"F\" into tPlainWidth\n"
      "  set the imageSource of char 1 of field \"F\" to \"Pic\"\n"
      "  put \"taller:\" && (the formattedHeight of field \"F\" >= tPlainHeight + 30) into msg\n"
      "  put \"source:\" && the imageSource of char 1 of field \"F\" into msg\n"
      "  put \"html:\" && the htmlText of field \"F\" into msg\n"
      "  put the formattedWidth of field \"F\" into tOneWidth\n"
      "  set the imageSource of char 2 of field \"F\" to the short id of image \"Pic\"\n"
      "  put \"wider:\" && (the formattedWidth of field \"F\" >= tOneWidth + 50) into msg\n"
      "  put \"chars:\" && the number of chars of field \"F\" into msg\n"
      "  create field \"G\"\n"
      "  set the fixedLineHeight of field \"G\" to false\n"
      "  set the rect of field \"G\" to 10,310,400,600\n"
      "  set the htmlText of field \"G\" to the htmlText of field \"F\"\n"
      "  put \"copied:\" && (the formattedHeight of field \"G\" = the formattedHeight of field "
      "\"F\") into msg\n"
      "  put \"ab\" into field \"G\"\n"
      "  set the imageSource of char 1 of field \"G\" to \"Nothing\"\n"
      "  put \"unknown:\" && (the formattedWidth of field \"G\" < tPlainWidth) && "
      "the imageSource of char 1 of field \"G\" into msg\n"
      "  delete image \"Pic\"\n"
      "  put \"deleted:\" && (the formattedWidth of field \"F\" < tPlainWidth) && "
      "(the formattedHeight of field \"F\" < tPlainHeight + 30) && "
      "the imageSource of char 1 of field \"F\" into msg\n");
  // The markup is read while only the first character has a source, hence one img and a plain "b";
  // its char attribute carries the "a" the picture stands in for. An image replaces a character
  // without adding one, so the count stays 2. A source that resolves to nothing takes no width,
  // which makes the line narrower than plain "ab", yet the property still reads back as set.
  ExpectLines(run,
              "taller: true\n"
              "source: Pic\n"
              "html: <p><img src=\"Pic\" char=\"a\">b</p>\n"
              "wider: true\n"
              "chars: 2\n"
              "copied: true\n"
              "unknown: true Nothing\n"
              "deleted: true true Pic\n");
}

// The steps share one clipboard and build on field "B" as the previous step left it, so their
// order matters.
TEST_F(FieldImagesPasteProgramTest, TheCopyAndPasteKeysKeepTheStyles) {
  // The click gives "A" the focus that the select-all and copy keys act on; "B" must be focused
  // before pasting.
  RunResult run =
      Run("  create field \"A\"\n"
          "  set the rect of field \"A\" to 10,10,300,100\n"
          "  create field \"B\"\n"
          "  set the rect of field \"B\" to 10,110,300,200\n"
          "  set the htmlText of field \"A\" to \"<p><b>bold</b> plain</p>\"\n"
          "  click at the loc of field \"A\"\n"
          "  type \"a\" with controlKey\n"
          "  type \"c\" with controlKey\n"
          "  put \"copied:\" && the clipboardData[\"text\"] into msg\n"
          "  focus on field \"B\"\n"
          "  type \"v\" with controlKey\n"
          "  put \"pasted:\" && the htmlText of field \"B\" into msg\n"
          "  set the clipboardData[\"html\"] to \"<i>it</i>\"\n"
          "  type \"v\" with controlKey\n"
          "  put \"html:\" && the htmlText of field \"B\" into msg\n"
          "  type \"z\" with controlKey\n"
          "  put \"undone:\" && the htmlText of field \"B\" into msg\n"
          "  set the lockText of field \"B\" to true\n"
          "  type \"v\" with controlKey\n"
          "  put \"locked:\" && the htmlText of field \"B\" into msg\n"
          // The focused field's blinking cursor would keep the program waiting.
          "  quit\n");
  // Undo takes back only the second paste. The clipboard still holds the italic text when the
  // field is locked, so an unchanged last line shows that the paste was refused.
  ExpectLines(run,
              "copied: bold plain\n"
              "pasted: <p><b>bold</b> plain</p>\n"
              "html: <p><b>bold</b> plain<i>it</i></p>\n"
              "undone: <p><b>bold</b> plain</p>\n"
              "locked: <p><b>bold</b> plain</p>\n");
}

}  // namespace
