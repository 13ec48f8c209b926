// Properties of chunks of a field's text in a real installer: the stack's script styles words
// and characters of a field and reads the runs back, and a text range of an object without
// text fails with its error.
#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

const char kStackScript[] =
    "on openStack\n"
    "  put \"one two three\" into field 1\n"
    "  set the textStyle of word 2 of field 1 to bold\n"
    "  set the textStyle[\"italic\"] of char 1 to 7 of field 1 to true\n"
    "  set the textSize of field 1 to 12\n"
    "  set the textSize of char 1 of field 1 to 12\n"
    "  set the linkText of word 3 of field 1 to \"go\"\n"
    "  put \"style:\" && the textStyle of word 2 of field 1 & \"/\" & "
    "the textStyle of char 1 to 3 of field 1 & \"/\" & the textStyle of word 1 to 2 of field 1 "
    "into msg\n"
    "  put \"size:\" && the effective textSize of char 1 to 2 of field 1 & \"/\" & "
    "the textSize of char 2 of field 1 into msg\n"
    "  put \"link:\" && the linkText of word 3 of field 1 & \"/\" & "
    "the textFont of char 1 of field 1 into msg\n"
    "  try\n"
    "    get the textFont of char 1 of card 1\n"
    "  catch tError\n"
    "    put \"error:\" && item 1 of line 1 of tError into msg\n"
    "  end try\n"
    "end openStack\n";

}  // namespace

TEST(FieldChunkPropertiesProgramTest, ScriptsStyleAndReadRunsOfAField) {
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  QdTextLibraryInitialize();
  QdControlsLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string stack_file = work / "chunks.quv", installer = work / "setup";

  QdStack *stack = new QdStack;
  stack->setNameFromCString("Chunks");
  stack->setScriptRef(Native(kStackScript));
  stack->setFlag(true, kQdObjectFlagHasScript);
  stack->rect = QdRectangle{0, 0, 300, 200};
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  stack->currentCard = card;
  auto *field = new QdField;
  field->id = stack->allocateObjectId();
  field->setNameFromCString("F");
  field->rect = {10, 10, 280, 100};
  field->parent = QdObjectHandle(card);
  stack->appendControl(field);
  card->appendControl(field);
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
  EXPECT_NE(run.output.find("style: bold,italic/italic/mixed\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("size: mixed/\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("link: go/\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("error: 65\n"), std::string::npos) << run.output;
}
