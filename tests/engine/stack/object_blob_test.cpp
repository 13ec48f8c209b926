// Object blobs: headers and lengths written around a body, the checks that refuse a whole
// blob for one bad record, the version copies of objects, and the per-card records of pasted
// controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/engine/stack/stand_in_controls.h"

namespace {

// Checks how objects are packed into a blob and read back. A blob is a run of records, each a
// 12-byte header and a body; Record builds one by hand for the splitting tests. The other tests
// pass objects to a QdObjectBlobWriter, look at hasFailed, take the data and give it to
// QdObjectBlobReadObjects. A writer made with true stores copies for several versions, beginning
// with 2700, yet the reader returns one object for each one written. Pasted wraps that round trip
// for the card record tests.
Bytes Record(uint32_t version, const Bytes &body) {
  return Written([&](QdFileHandle *h) {
    uint64_t start;
    QdIoStatus status = QdObjectBlobBeginRecord(h, version, &start);
    if (status == kQdIoStatusNormal) status = QdIoWriteBytes(body.data(), 1, body.size(), h);
    // Begin is not told how long the body is, so the length can be filled in only now, at the
    // header that start leads back to.
    if (status == kQdIoStatusNormal) status = QdObjectBlobEndRecord(h, start);
    return status;
  });
}

TEST(ObjectBlob, RecordsSplitInOrder) {
  Bytes blob = Record(2700, Bytes{1, 2, 3});
  // The header is four letters, the version as four digits and a big-endian length. The length
  // counts the body alone, so it is 3 and not 15.
  EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 12),
            (Bytes{'Q', 'U', 'A', 'V', '2', '7', '0', '0', 0, 0, 0, 3}));
  Bytes second = Record(8100, Bytes{9});
  blob.insert(blob.end(), second.begin(), second.end());
  std::vector<QdObjectBlobRecord> records;
  ASSERT_TRUE(QdObjectBlobSplit(blob.data(), blob.size(), &records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].version, 2700u);
  EXPECT_EQ(records[0].length, 3u);
  EXPECT_EQ(records[0].body[2], 3);
  EXPECT_EQ(records[1].version, 8100u);
  EXPECT_EQ(records[1].body[0], 9);
  // The vector still holds two records here: an empty blob succeeds and must also clear what an
  // earlier call left.
  ASSERT_TRUE(QdObjectBlobSplit(blob.data(), 0, &records));
  EXPECT_TRUE(records.empty());
}

TEST(ObjectBlob, BadRecordsRefuseTheWholeBlob) {
  Bytes good = Record(8100, Bytes{1});
  // Each variant breaks one thing. The short header stops at 11 bytes, one less than a header
  // needs.
  Bytes too_new = good, too_old = good, too_long = good,
        short_header(good.begin(), good.begin() + 11);
  too_new[7] = '1';                    // QUAV8101
  too_old[4] = '2', too_old[5] = '6';  // QUAV2600
  // Byte 11 is the low byte of the length, which now claims two body bytes where one follows.
  too_long[11] = 2;
  for (const Bytes &bad : {too_new, too_old, too_long, short_header}) {
    // A good record goes first, so a refusal must also drop what had already been split off.
    Bytes blob = good;
    blob.insert(blob.end(), bad.begin(), bad.end());
    std::vector<QdObjectBlobRecord> records;
    EXPECT_FALSE(QdObjectBlobSplit(blob.data(), blob.size(), &records));
    EXPECT_TRUE(records.empty());
  }
}

}  // namespace

namespace {

// Owns the objects a read hands back and deletes them at the end of the scope. Code that takes an
// object out must also remove it from the list, as Pasted does.
struct Objects {
  std::vector<QdObject *> list;
  ~Objects() {
    for (QdObject *object : list) delete object;
  }
};

TEST(ObjectBlob, CardsCarryTheirControlsInEveryCopy) {
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdCard *one = stack->cards;
  QdObjectBlobWriter writer(true);
  writer.writeObject(one, 0);
  // A second object in the same blob: the reader has to group the version copies by object and
  // return two objects, not one per copy.
  writer.writeObject(stack->findObjectById(kQdChunkTypeGroup, 1007, false), 0);
  ASSERT_FALSE(writer.hasFailed());
  QdAutoRef<QdDataRef> blob;
  ASSERT_TRUE(writer.takeData(&blob));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(blob)), 8), "QUAV2700");

  Objects read;
  ASSERT_TRUE(QdObjectBlobReadObjects(blob, stack.get(), &read.list));
  ASSERT_EQ(read.list.size(), 2u);
  ASSERT_EQ(read.list[0]->getChunkType(), kQdChunkTypeCard);
  QdCard *card = static_cast<QdCard *>(read.list[0]);
  EXPECT_EQ(Utf8(card->script), "on openCard\nend openCard");
  ASSERT_NE(card->objects, nullptr);
  // The card read back belongs to no stack's card list yet, so its entry must already point at the
  // control that came with it.
  QdObject *background = card->objects->control.get();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->name.get(), QdNAME("Background"));
  EXPECT_NE(static_cast<QdGroup *>(background)->children, nullptr) << "the nested group came too";
  EXPECT_EQ(read.list[1]->name.get(), QdNAME("Local"));

  // Without old formats there is one copy, at the newest version.
  QdAutoRef<QdDataRef> single;
  ASSERT_TRUE(QdObjectSerializeToData(stack.get(), 0, &single));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(single)), 8), "QUAV8100");
  Objects stacks;
  // A whole stack needs no destination, so null is passed.
  ASSERT_TRUE(QdObjectBlobReadObjects(single, nullptr, &stacks.list));
  ASSERT_EQ(stacks.list.size(), 1u);
  EXPECT_EQ(Dump(static_cast<QdStack *>(stacks.list[0])), Dump(stack.get()));

  // Any damage gives no objects at all, and so does an empty blob.
  for (uint32_t cut : {0u, 13u, QdDataGetLength(blob) / 2, QdDataGetLength(blob) - 1}) {
    // The cuts leave nothing, one header with a single body byte, half the blob, and all but the
    // last byte. In the last case the earlier records are intact and still give no objects.
    QdAutoRef<QdDataRef> part;
    ASSERT_TRUE(QdDataCreateWithBytes(QdDataGetBytePtr(blob), cut, &part));
    Objects none;
    EXPECT_FALSE(QdObjectBlobReadObjects(part, stack.get(), &none.list)) << cut;
    EXPECT_TRUE(none.list.empty());
  }
}

TEST(ObjectBlob, TheNewestCopyThatReadsWins) {
  // Only the UTF-8 strings of the 7000 copy can hold the name.
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdObject *local = stack->findObjectById(kQdChunkTypeGroup, 1007, false);
  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdNameRef> name;
  // The two bytes CE A9 are one Greek capital omega; with " group" the text is 8 bytes long.
  ASSERT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>("\xCE\xA9 group"), 8,
                                      kQdStringEncodingUTF8, false, &text));
  ASSERT_TRUE(QdNameCreate(text, &name));
  local->setNameRef(name);
  QdObjectBlobWriter writer(true);
  writer.writeObject(local, 0);
  QdAutoRef<QdDataRef> blob;
  ASSERT_TRUE(writer.takeData(&blob));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(blob)), 8), "QUAV2700");
  Objects read;
  ASSERT_TRUE(QdObjectBlobReadObjects(blob, stack.get(), &read.list));
  ASSERT_EQ(read.list.size(), 1u);
  // The blob starts with the 2700 copy, whose native strings cannot hold the omega. Getting it
  // back whole shows that a later copy was used.
  EXPECT_EQ(Utf8(QdNameGetString(read.list[0]->name)), "\xCE\xA9 group");
}

TEST(ObjectBlob, AFailedCopyFailsTheWriter) {
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdObject *local = stack->findObjectById(kQdChunkTypeGroup, 1007, false);
  QdAutoRef<QdSetRef> set;  // a value no stack file can hold
  ASSERT_TRUE(QdSetCreateSingleton(1, &set));
  SetProperty(local, "", "unwritable", set);
  QdObjectBlobWriter writer(true);
  writer.writeObject(local, 0);
  EXPECT_TRUE(writer.hasFailed());
  // The writer must leave the global font table empty even when it fails, or stale entries would
  // reach the next user of that table.
  EXPECT_EQ(QdLogicalFontTableGetCount(), 0u);
}

// The one object a blob of the object written for the part reads back as, pasted into the
// destination.
std::unique_ptr<QdObject> Pasted(QdObject *object, uint32_t part, QdObject *destination) {
  QdAutoRef<QdDataRef> blob;
  QdObjectBlobWriter writer(true);
  writer.writeObject(object, part);
  Objects read;
  // The order matters: data is taken only from a writer that has not failed, and it is read only
  // once taken.
  if (writer.hasFailed() || !writer.takeData(&blob) ||
      !QdObjectBlobReadObjects(blob, destination, &read.list) || read.list.size() != 1)
    return nullptr;
  std::unique_ptr<QdObject> result(read.list[0]);
  // The list must let go of the object now owned by result, or the destructor of read would delete
  // it a second time.
  read.list.clear();
  return result;
}

TEST(ObjectBlob, PastedControlsBindTheirCardRecordToTheCardPastedOn) {
  StandInField::Register();
  StandInButton::Register();
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdCard *one = stack->cards;
  QdCard *two = static_cast<QdCard *>(one->getNext());
  QdCard *three = static_cast<QdCard *>(one->getPrev());
  // The current card differs from both the source card and the other destination, so the case that
  // pastes on the stack can be told apart by its id.
  stack->currentCard = two;
  // Puts a control in the stack and on the first card. The id is allocated first because the
  // card's entry refers to the control by it.
  auto place = [&](auto *control, uint32_t flags, uint32_t id_word) {
    control->id = stack->allocateObjectId();
    control->flags |= flags;
    control->cardDataId = id_word;
    stack->appendControl(control);
    one->appendEntry(control->id);
    return control;
  };
  StandInField *field = place(new StandInField, 0, kRawTextBit | one->id);
  StandInField *shared_field = place(new StandInField, kQdFieldFlagSharedText, 0);
  StandInButton *button = place(new StandInButton, 0, one->id);
  StandInButton *shared_button = place(new StandInButton, kQdButtonFlagSharedHilite, 0);
  // The expected word keeps the raw text bit of the source and swaps the first card's id for that
  // of the card pasted on. Controls that share their text or hilite across cards have no card
  // record, so theirs stays 0.
  struct Case {
    const char *what;
    QdObject *copied;
    QdObject *destination;
    uint32_t expected;
  } cases[] = {
      {"field on a card", field, three, kRawTextBit | three->id},
      {"field on the stack's current card", field, stack.get(), kRawTextBit | two->id},
      {"shared text", shared_field, three, 0},
      {"button", button, three, three->id},
      {"shared hilite", shared_button, three, 0},
  };
  // Each control is written for the first card's part, which selects the record that travels with
  // it.
  for (const Case &c : cases) {
    std::unique_ptr<QdObject> copy = Pasted(c.copied, one->id, c.destination);
    ASSERT_NE(copy, nullptr) << c.what;
    uint32_t id_word = copy->getChunkType() == kQdChunkTypeField
                           ? static_cast<StandInField *>(copy.get())->cardDataId
                           : static_cast<StandInButton *>(copy.get())->cardDataId;
    EXPECT_EQ(id_word, c.expected) << c.what;
  }

  // Inside a pasted group too; a card keeps its controls' records for id 0.
  QdGroup *holder = NewGroup(stack.get(), "Holder");
  StandInField *inner = new StandInField;
  inner->id = stack->allocateObjectId();
  inner->cardDataId = one->id;
  holder->appendChild(inner);
  std::unique_ptr<QdObject> group = Pasted(holder, one->id, three);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(static_cast<StandInField *>(static_cast<QdGroup *>(group.get())->children)->cardDataId,
            three->id);
  // The group was never appended to the stack, so the test has to delete it itself.
  delete holder;
  std::unique_ptr<QdObject> card = Pasted(one, one->id, stack.get());
  ASSERT_NE(card, nullptr);
  // The first carried control is the card's background group; the field placed on the card after
  // it comes next.
  QdObject *card_field =
      static_cast<QdObject *>(static_cast<QdCard *>(card.get())->blobControls->getNext());
  ASSERT_EQ(card_field->getChunkType(), kQdChunkTypeField);
  EXPECT_EQ(static_cast<StandInField *>(card_field)->cardDataId, kRawTextBit);

  // A whole stack keeps every record as its own cards named them.
  std::unique_ptr<QdObject> copy = Pasted(stack.get(), 0, nullptr);
  ASSERT_NE(copy, nullptr);
  QdObject *copied_field = static_cast<QdStack *>(copy.get())->findControlById(field->id);
  ASSERT_NE(copied_field, nullptr);
  // The copied stack has its own card with the same id, so the record still names the right card
  // and must not be rebound.
  EXPECT_EQ(static_cast<StandInField *>(copied_field)->cardDataId, kRawTextBit | one->id);
}

}  // namespace
