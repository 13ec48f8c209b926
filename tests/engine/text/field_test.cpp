// The field object: its defaults, its per-card texts across open, nested open and close, the
// "textChanged" guard, and its stack-file record with the extension entry, the version-2000
// conversions, the tab checks and the embedded scroll bar records.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// A line feed goes in only once some text has been gathered, so empty paragraphs at the start
// leave no trace: "" then "a" gives "a", while "a" then "" gives "a\n".
std::string ShownText(QdParagraph *ring) {
  std::string text;
  for (QdParagraph *p : QdListRange<QdParagraph>(ring)) {
    if (!text.empty()) text += "\n";
    text += Utf8(p->getText());
  }
  return text;
}

std::string EntryText(QdField *field, uint32_t cardId) {
  QdCardData *entry = field->findCardData(cardId, false);
  return entry == nullptr ? "<none>" : ShownText(entry->getParagraphs());
}

// The reference from the create call passes to the returned holder. A temporary made in an
// argument list lasts until the whole statement ends.
QdAutoRef<QdStringRef> Str(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return QdAutoRef<QdStringRef>(string);
}

// Counts the "textChanged" messages it hears, and types into itself again from the first.
class EchoField : public QdField {
 public:
  // The typing happens inside the handler, while the first edit is still being announced. Without
  // the guard in the field each "!" would send another message and the calls would nest without
  // end.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    if (message == gNameTextChanged) {
      // Counted before the nested typing, so a message sent by that typing would show up as a
      // second one.
      heard++;
      insertTypedText(Str("!"));
      return kQdExecStatusNormal;
    }
    return QdField::handleMessage(kind, message, parameters, passing);
  }
  int heard = 0;
};

class FieldTest : public CardScriptTest {
 protected:
  // A field on the first card, owned by the stack.
  template <class T = QdField>
  T *Place(QdObject *owner = nullptr) {
    // The id comes from the stack's own allocator and the parent is set before the field joins any
    // list. The tests keep only the bare pointer and never delete it.
    T *field = new T;
    field->id = stack_->allocateObjectId();
    field->rect = {10, 10, 100, 60};
    field->parent = QdObjectHandle(owner != nullptr ? owner : static_cast<QdObject *>(one_));
    stack_->appendControl(field);
    // With an owner passed in, the field gets that parent and is left out of the card's list.
    if (owner == nullptr) one_->appendControl(field);
    return field;
  }
  // Gives null when the record does not read. Otherwise the caller owns the field, which is why
  // callers wrap the result in a unique_ptr.
  static QdField *Read(const Bytes &bytes, uint32_t version = kQdStackFileVersionNewest) {
    return ReadRecord<QdField>(bytes, version);
  }
};

TEST_F(FieldTest, NewFieldHasTheDefaultsAndOpeningMakesTheCardsEntry) {
  QdField field;
  EXPECT_EQ(field.leftMargin, 8);
  EXPECT_EQ(field.rightMargin, 8);
  EXPECT_EQ(field.topMargin, 8);
  EXPECT_EQ(field.bottomMargin, 8);
  EXPECT_EQ(field.scrollbarWidth, 20);
  EXPECT_TRUE(field.getFlag(kQdObjectFlagTraversalOn));
  EXPECT_TRUE(field.getFlag(kQdFieldFlagFixedLineHeight));
  EXPECT_EQ(field.textDirection, -1);
  // No entry exists until a text is set or the field opens on a card.
  EXPECT_EQ(field.cardTexts, nullptr);
  EXPECT_EQ(field.topParagraphY, 8);

  QdField *placed = Place();
  placed->open();
  ASSERT_NE(placed->cardTexts, nullptr);
  EXPECT_EQ(placed->cardTexts->getId(), one_->id);
  // Entries form a ring, so one that is its own next is the only one.
  EXPECT_EQ(placed->cardTexts->next(), placed->cardTexts);
  EXPECT_EQ(ShownText(placed->paragraphs), "");
  placed->close();
  // Closing ends the showing of the text, not its storage: the entry stays in cardTexts.
  EXPECT_EQ(placed->paragraphs, nullptr);
}

TEST_F(FieldTest, CreateFieldMakesAFieldThroughTheScript) {
  EXPECT_EQ(Run("create field \"Notes\"\nput the number of fields into gOut"), "1");
  QdObject *made = stack_->findControlByName(kQdChunkTypeField, Str("Notes"));
  ASSERT_NE(made, nullptr);
  // The same default as for a field built directly in C++, so the script's way of making one must
  // not skip it. The cast holds because the lookup asked for a field.
  EXPECT_EQ(static_cast<QdField *>(made)->scrollbarWidth, 20);
}

TEST_F(FieldTest, TextPastSixteenBitOffsetsKeepsTheStackAtTheNewestVersion) {
  QdField *field = Place();
  field->open();
  // 30,000 units are 60,000 bytes, which still fit below 65,536, so this length must not raise the
  // version.
  field->setPlainText(Str(std::string(30000, 'a').c_str()));
  EXPECT_LE(stack_->computeMinimumFileVersion(), kQdStackFileVersion7000);
  // 40,000 units are 80,000 bytes of offsets: more than the 16-bit fields below 8100 hold.
  field->setPlainText(Str(std::string(40000, 'a').c_str()));
  // The stack's minimum has to take in that of its controls, so the field and the stack are both
  // asked.
  EXPECT_EQ(field->getMinimumFileVersion(), kQdStackFileVersion8100);
  EXPECT_EQ(stack_->computeMinimumFileVersion(), kQdStackFileVersion8100);
  // The card's text counts whether it is shown or stored.
  field->close();
  // After the close, paragraphs is null. A check that looked only at the shown text would miss the
  // long one and let the stack be saved in a format too narrow for it.
  EXPECT_EQ(stack_->computeMinimumFileVersion(), kQdStackFileVersion8100);
}

TEST_F(FieldTest, BackgroundFieldKeepsEachCardsTextAcrossANestedOpen) {
  QdGroup *background = nullptr;
  // The whole ring is walked without stopping, so the last group of that name is taken.
  for (QdObject *control : QdListRange<QdObject>(stack_->controls))
    if (control->getChunkType() == kQdChunkTypeGroup && control->hasName(QdNAME("Background")))
      background = static_cast<QdGroup *>(control);
  ASSERT_NE(background, nullptr);
  QdField *field = new QdField;
  field->id = stack_->allocateObjectId();
  field->rect = {10, 10, 100, 60};
  // The field hangs under the group and not under one card, so which entry it shows depends on the
  // stack's current card when it opens.
  background->appendChild(field);
  auto *two = static_cast<QdCard *>(one_->getNext());

  field->open();
  field->setPlainText(Str("first card"));
  // The card changes: the new card's controls open before the old card's close.
  stack_->currentCard = two;
  // The second open comes with the count already at one. It has to put the first card's text away
  // under that card's id before it shows the entry of the second, which starts empty.
  field->open();
  EXPECT_EQ(ShownText(field->paragraphs), "");
  field->setPlainText(Str("second card"));
  // This close belongs to the first card's open. It only takes the count from two to one and must
  // leave the second card's text showing.
  field->close();
  EXPECT_EQ(field->getOpenCount(), 1u);
  EXPECT_EQ(ShownText(field->paragraphs), "second card");
  field->close();
  EXPECT_EQ(EntryText(field, one_->id), "first card");
  EXPECT_EQ(EntryText(field, two->id), "second card");
  // The fixture's stack goes back to the card it started on.
  stack_->currentCard = one_;
}

TEST_F(FieldTest, TextChangedHandlerThatEditsTheTextHearsItOnce) {
  EchoField *field = Place<EchoField>();
  field->open();
  // Setting the text is no edit.
  field->setPlainText(Str("set"));
  EXPECT_EQ(field->heard, 0);
  // Places the caret after "set". The typed text lands there and the handler's "!" follows it,
  // which gives "set typed!".
  field->setSelection(3, 3, false, false);
  field->insertTypedText(Str(" typed"));
  // Stays at one although two insertions were made: the one from inside the handler is not
  // announced.
  EXPECT_EQ(field->heard, 1);
  EXPECT_EQ(ShownText(field->paragraphs), "set typed!");
  field->close();
}

TEST_F(FieldTest, CardDataTakesCopiesAndReplacesEntries) {
  QdField *field = Place();
  field->open();
  field->setPlainText(Str("mine"));
  // The caller owns this copy until it is handed back through setCardData below.
  QdCardData *copy = field->getCardData(one_->id, true);
  EXPECT_EQ(ShownText(copy->getParagraphs()), "mine");
  // A copy leaves the entry in place; id 0 without a copy is a new empty entry.
  EXPECT_EQ(EntryText(field, one_->id), "mine");
  QdCardData *empty = field->getCardData(0, false);
  EXPECT_EQ(ShownText(empty->getParagraphs()), "");
  // An entry obtained this way belongs to the caller, and here nobody else takes it over.
  delete empty;
  copy->getParagraphs()->setText(Str("replaced"));
  // The entry is replaced under the open field, so the shown paragraphs must move to the new ones
  // too. The copy is not deleted here, since it now belongs to the field.
  field->setCardData(copy, one_->id);
  EXPECT_EQ(ShownText(field->paragraphs), "replaced");
  field->close();

  // On a shared-text field an entry of id 0 handed in is dropped.
  QdField shared;
  // The flag is set before the text, so the text goes into the entry of id 0.
  shared.setFlag(true, kQdFieldFlagSharedText);
  shared.setPlainText(Str("kept"));
  auto *incoming = new QdCardData(0);
  shared.setCardData(incoming, 7);
  EXPECT_EQ(EntryText(&shared, 0), "kept");
}

TEST_F(FieldTest, SharedTextSavesOnlyTheSharedEntry) {
  QdField field;
  field.setPlainText(Str("per card"));
  // Builds a field with two entries: "per card" under id 5, then "shared" under id 0 once the flag
  // is on.
  field.cardTexts->setId(5);
  field.setFlag(true, kQdFieldFlagSharedText);
  field.setPlainText(Str("shared"));
  // Asking for part 5 is the telling case: an entry with that id exists, yet the shared one must
  // be written in its place.
  for (uint32_t part : {0u, 5u}) {
    const Bytes bytes = Written([&](QdFileHandle *h) {
      // save leaves the record open so that child records can follow. The end tag is added here,
      // and only if the save went well.
      QdIoStatus status = field.save(h, part, false, kQdStackFileVersionNewest);
      return status == kQdIoStatusNormal ? QdIoWriteUInt8(kQdObjectTagEnd, h) : status;
    });
    std::unique_ptr<QdField> read(Read(bytes));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->cardTexts, nullptr);
    EXPECT_EQ(read->cardTexts->next(), read->cardTexts) << part;
    EXPECT_EQ(read->cardTexts->getId(), 0u);
    EXPECT_EQ(EntryText(read.get(), 0), "shared");
  }
}

TEST_F(FieldTest, ExtensionEntryCarriesOnlyWhatIsSet) {
  QdField field;
  // Starts at a value the call would not give, so the zero below shows that the flags are written
  // even when there is nothing to save.
  uint32_t flags = 99;
  EXPECT_TRUE(field.saveExtendedAttributes(&flags).empty());
  EXPECT_EQ(flags, 0u);
  field.textDirection = 1;
  const std::vector<uint8_t> direction = field.saveExtendedAttributes(&flags);
  // Bit 1 stands for the direction and brings one byte with it. The default of -1 is not written
  // at all.
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(direction, std::vector<uint8_t>{1});

  // Alignments without stops survive a save and load, with the direction and keyboard types.
  field.tabAligns = {2, 1, 3};
  field.setKeyboardType(7);
  field.setReturnKeyType(10);
  std::unique_ptr<QdField> read(Read(WrittenRecord(&field)));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->tabAligns, (std::vector<int32_t>{2, 1, 3}));
  // The alignments are stored apart from the stops and must not bring any stops into being.
  EXPECT_TRUE(read->tabStops.empty());
  EXPECT_EQ(read->textDirection, 1);
  EXPECT_EQ(read->getKeyboardType(), 7);
  EXPECT_EQ(read->getReturnKeyType(), 10);
}

TEST_F(FieldTest, ExtensionEntryIsCheckedAgainstItsBytes) {
  // Bit 1 takes one byte. Bit 2 takes a count of two bytes, high byte first, then one byte for
  // each alignment: {0, 2, 1, 2} is a count of 2 and the alignments 1 and 2.
  struct Case {
    uint32_t flags;
    std::vector<uint8_t> bytes;
    bool reads;
    int32_t direction;
    size_t aligns;
  } const cases[] = {
      {1, {0}, true, 0, 0},
      {1, {1}, true, 1, 0},
      // A direction byte other than the two reads as automatic.
      {1, {7}, true, -1, 0},
      {1, {0xFF}, true, -1, 0},
      {1, {}, false, -1, 0},
      {2, {0, 2, 1, 2}, true, -1, 2},
      // A count of alignments beyond the entry's bytes makes nothing.
      {2, {0xFF, 0xFF, 1}, false, -1, 0},
      {2, {0, 0}, true, -1, 0},
  };
  for (const Case &c : cases) {
    QdField field;
    // A failed read must also leave the defaults standing, which the two checks below confirm for
    // the rows that do not read.
    EXPECT_EQ(field.loadExtendedAttributes(c.flags, c.bytes), c.reads) << c.flags;
    // The first byte labels a failure. An empty entry has none to index, so -1 is printed for it.
    EXPECT_EQ(field.textDirection, c.direction) << int(c.bytes.empty() ? -1 : c.bytes[0]);
    EXPECT_EQ(field.tabAligns.size(), c.aligns);
  }
}

TEST_F(FieldTest, TabStopCountBeyondTheRecordFailsTheRead) {
  QdField field;
  field.tabStops = {10, 20};
  Bytes bytes = WrittenRecord(&field);
  // The stops as they lie in the record, in 16-bit numbers with the high byte first: a count of 2,
  // then 10 and 20.
  const uint8_t stops[] = {0, 2, 0, 10, 0, 20};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(stops), std::end(stops));
  // Must stop the test here, since the writes through this iterator would otherwise go past the
  // end of the bytes.
  ASSERT_NE(at, bytes.end());
  // The untouched record is read first, so the failure below can come only from the changed count.
  std::unique_ptr<QdField> good(Read(bytes));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->tabStops, (std::vector<uint16_t>{10, 20}));
  // The count becomes 65,535 while the record keeps its length, so the reader would run out of
  // bytes if it believed it.
  at[0] = 0xFF;
  at[1] = 0xFF;
  EXPECT_EQ(Read(bytes), nullptr);
}

TEST_F(FieldTest, OldListFieldShrinksAndGetsTraversal) {
  // 2700 is the control case: the same field goes through the same save and load, and nothing may
  // change.
  for (uint32_t version : {2000u, 2700u}) {
    QdField field;
    field.rect = {10, 20, 100, 50};
    field.setFlag(true, kQdFieldFlagListBehavior);
    // Traversal is on by default, so it is cleared first to make the conversion's effect visible.
    field.setFlag(false, kQdObjectFlagTraversalOn);
    std::unique_ptr<QdField> read(Read(WrittenRecord(&field, version), version));
    ASSERT_NE(read, nullptr) << version;
    const bool old = version == 2000;
    // The old rectangle loses 2 on each side: x goes from 10 to 12 and the width from 100 to 96.
    EXPECT_EQ(read->rect.x, old ? 12 : 10);
    EXPECT_EQ(read->rect.y, old ? 22 : 20);
    EXPECT_EQ(read->rect.width, old ? 96 : 100);
    EXPECT_EQ(read->rect.height, old ? 46 : 50);
    EXPECT_EQ(read->getFlag(kQdObjectFlagTraversalOn), old);
  }
}

TEST_F(FieldTest, ThirdScrollbarRecordIsLeftForTheNextReader) {
  QdField field;
  field.rect = {0, 0, 200, 100};
  field.setFlag(true, kQdFieldFlagVScrollbar | kQdFieldFlagHScrollbar);
  QdScrollbar vertical, horizontal, extra;
  vertical.rect = {180, 0, 16, 100};
  horizontal.rect = {0, 84, 200, 16};
  const Bytes bytes = Written([&](QdFileHandle *h) {
    QdIoStatus status = field.save(h, 0, false, kQdStackFileVersionNewest);
    // A failed write keeps its status through the rest of the loop, so nothing more is written
    // after it.
    for (QdScrollbar *bar : {&vertical, &horizontal, &extra})
      if (status == kQdIoStatusNormal) status = bar->save(h, 0, kQdStackFileVersionNewest);
    return status == kQdIoStatusNormal ? QdIoWriteUInt8(kQdObjectTagEnd, h) : status;
  });
  Reader in(bytes);
  uint8_t tag = 0;
  // The caller reads the tag and passes it on, so the loader begins just behind it.
  ASSERT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
  QdStackFileReader reader(kQdStackFileVersionNewest);
  QdObject *child = nullptr;
  ASSERT_EQ(QdRecordLoadChild(tag, nullptr, in.get(), reader, &child), kQdIoStatusNormal);
  std::unique_ptr<QdField> read(static_cast<QdField *>(child));
  ASSERT_NE(read->vScrollbar, nullptr);
  ASSERT_NE(read->hScrollbar, nullptr);
  EXPECT_EQ(read->vScrollbar->getOwner(), read.get());
  EXPECT_TRUE(read->vScrollbar->getStateFlag(kQdObjectStateNoMessages));
  EXPECT_TRUE(static_cast<QdScrollbar *>(read->vScrollbar)->isEmbedded());
  // The vertical bar's width is the field's scroll bar width.
  EXPECT_EQ(read->scrollbarWidth, 16);
  // The field has room for two bars. The tag of the third must still be unread in the stream, or
  // whoever reads on would start in the middle of its record.
  ASSERT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(tag, kQdObjectTagScrollbar);
}

TEST_F(FieldTest, CloneCopiesTextTabsAndScrollbars) {
  QdField *field = Place();
  field->setFlag(true, kQdFieldFlagVScrollbar);
  field->vScrollbar = QdFieldGetScrollbarServices()->create(false);
  field->vScrollbar->parent = QdObjectHandle(field);
  field->tabStops = {30};
  field->open();
  field->setPlainText(Str("a\nb"));
  // Cloned while the original is open, so the copy must include the text being shown. The clone
  // belongs to the unique_ptr.
  std::unique_ptr<QdControl> copy(field->clone(false, 0, false));
  auto *made = static_cast<QdField *>(copy.get());
  EXPECT_EQ(made->tabStops, (std::vector<uint16_t>{30}));
  ASSERT_NE(made->vScrollbar, nullptr);
  // The copy needs a bar of its own that names it as owner. A shared bar would answer to two
  // fields.
  EXPECT_NE(made->vScrollbar, field->vScrollbar);
  EXPECT_EQ(made->vScrollbar->getOwner(), made);
  EXPECT_EQ(EntryText(made, one_->id), "a\nb");
  EXPECT_EQ(made->vScroll, 0);
  field->close();
}

}  // namespace
