// Fields in a real installer: a stack holding a field with its text on the card is saved and
// read again with the text, then packed by the packaging tool and run with "-u", where the
// stack opens with the field on its card and its script creates another field.
#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

// After the create, "it" refers to the new field and starts with the word "field", so the second
// line reads "made: 2 field Made". The field already on the card keeps number 1 and the new one
// comes after it, which is why the script asks for field 2.
const char kStackScript[] =
    "on openStack\n"
    "  put \"fields:\" && the number of fields && the short name of field 1 into msg\n"
    "  create field \"Made\"\n"
    "  put \"made:\" && the number of fields && word 1 of it && the short name of field 2 "
    "into msg\n"
    "end openStack\n";

std::string ShownText(QdField *field, uint32_t cardId) {
  QdCardData *entry = field->findCardData(cardId, false);
  if (entry == nullptr) return "<none>";
  std::string text;
  for (QdParagraph *p : QdListRange<QdParagraph>(entry->getParagraphs())) {
    if (!text.empty()) text += "\n";
    text += Text(p->getText());
  }
  return text;
}

}  // namespace

TEST(FieldProgramTest, AStackWithAFieldLoadsOpensAndCreatesFields) {
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  QdTextLibraryInitialize();
  QdControlsLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string stack_file = work / "fields.quv", installer = work / "setup";

  QdStack *stack = new QdStack;
  stack->setNameFromCString("Fields");
  stack->setScriptRef(Native(kStackScript));
  stack->setFlag(true, kQdObjectFlagHasScript);
  stack->rect = QdRectangle{0, 0, 300, 200};
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  stack->currentCard = card;
  auto *field = new QdField;
  field->id = stack->allocateObjectId();
  field->setNameFromCString("Note");
  field->rect = {10, 10, 200, 60};
  field->parent = QdObjectHandle(card);
  stack->appendControl(field);
  card->appendControl(field);
  field->setPlainText(Native("hello\nfield"));
  field->tabStops = {40, 80};
  field->textDirection = 1;
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersionNewest, &message),
            kQdIoStatusNormal)
      << Text(message);
  // Copied while the card still exists: the lookup after loading needs it, and finds the text only
  // if the file kept the card's id.
  const uint32_t card_id = card->id;
  delete stack;

  // The stack built above is gone by now, so whatever the checks below see came from the file.
  QdStack *reopened = nullptr;
  ASSERT_EQ(QdStackFileLoad(Native(stack_file.c_str()), &reopened, &message), kQdIoStatusNormal)
      << Text(message);
  ASSERT_NE(reopened, nullptr);
  QdObject *back = reopened->findControlByName(kQdChunkTypeField, Native("Note"));
  ASSERT_NE(back, nullptr);
  // The search asked for fields only, which is what this unchecked cast relies on.
  auto *read = static_cast<QdField *>(back);
  EXPECT_EQ(ShownText(read, card_id), "hello\nfield");
  EXPECT_EQ(read->tabStops, (std::vector<uint16_t>{40, 80}));
  EXPECT_EQ(read->textDirection, 1);
  delete reopened;
  QdSFinalize();

  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  RunResult run = RunProgram({installer, "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Both lines are one search string, so they have to follow each other directly and in this
  // order.
  EXPECT_NE(run.output.find("fields: 1 Note\n"
                            "made: 2 field Made\n"),
            std::string::npos)
      << run.output;
}
