// Styled text of fields in a real installer: the stack's script sets a field's htmlText, reads
// it and its rtfText back, carries the RTF into a second field and the styled-text array into a
// third, and pastes HTML whose image sources name a file and a URL, which open nothing; raised
// and lowered runs and an image of a character outside the Basic Multilingual Plane survive
// HTML and RTF.
#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

const char kStackScript[] =
    "on openStack\n"
    "  set the htmlText of field 1 to \"<p>one <b>bold</b> <a href=\" & quote & \"x?a=1&amp;b\" "
    "& quote & \">link</a></p><ol><li>item</li></ol>\"\n"
    "  put \"html:\" && the htmlText of field 1 into msg\n"
    "  set the rtfText of field 2 to the rtfText of field 1\n"
    "  put \"rtf:\" && the htmlText of field 2 into msg\n"
    "  set the styledText of field 3 to the styledText of field 1\n"
    "  put \"styled:\" && the htmlText of field 3 into msg\n"
    "  set the htmlText of field 3 to \"<img src=\" & quote & \"/etc/passwd\" & quote & "
    "\"><img src=\" & quote & \"http://127.0.0.1:9/a.png\" & quote & \">\"\n"
    "  put \"image:\" && the number of chars of field 3 && the result into msg\n"
    "  set the htmlText of field 2 to \"<sup>a</sup><sub>b</sub><img src=x char=&#128512;>\"\n"
    "  set the htmlText of field 1 to the htmlText of field 2\n"
    "  put \"again:\" && the htmlText of field 1 into msg\n"
    "  set the rtfText of field 1 to the rtfText of field 2\n"
    "  put \"shifts:\" && the textShift of char 1 of field 1 && the textShift of char 2 of field 1 "
    "into msg\n"
    "end openStack\n";

}  // namespace

TEST(FieldInterchangeProgramTest, StyledTextMovesBetweenFieldsThroughScripts) {
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  QdTextLibraryInitialize();
  QdControlsLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string stack_file = work / "styled.quv", installer = work / "setup";

  QdStack *stack = new QdStack;
  stack->setNameFromCString("Styled");
  stack->setScriptRef(Native(kStackScript));
  stack->setFlag(true, kQdObjectFlagHasScript);
  stack->rect = QdRectangle{0, 0, 300, 300};
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  stack->currentCard = card;
  for (int i = 0; i < 3; i++) {
    auto *field = new QdField;
    field->id = stack->allocateObjectId();
    field->setNameFromCString(("F" + std::to_string(i + 1)).c_str());
    field->rect = {10, int16_t(10 + 80 * i), 280, uint16_t(80 + 80 * i)};
    field->parent = QdObjectHandle(card);
    stack->appendControl(field);
    card->appendControl(field);
  }
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersionNewest, &message),
            kQdIoStatusNormal)
      << Text(message);
  delete stack;
  QdSFinalize();

  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  RunResult run = RunProgram({installer, "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string html =
      "<p>one <b>bold</b> <a href=\"x?a=1&amp;b\">link</a></p>\n"
      "<ol type=\"1\">\n<li>\n<p>item</p>\n</li>\n</ol>";
  EXPECT_NE(run.output.find("html: " + html + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("styled: " + html + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("rtf: <p>"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("image: 2 \n"), std::string::npos) << run.output;
  // A raised run then a lowered one, and an image of a character outside the Basic
  // Multilingual Plane, come back as they were.
  EXPECT_NE(run.output.find("again: <p><sup shift=\"-4\">a</sup><sub shift=\"4\">b</sub>"
                            "<img src=\"x\" char=\"&#128512;\"></p>\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("shifts: -4 4\n"), std::string::npos) << run.output;
}
