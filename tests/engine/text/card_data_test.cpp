// Per-card text: raw text made into paragraphs, copies of field and button records, saves
// restricted to one card, round trips with paragraph lists that end at a foreign tag, failing
// reads that keep nothing, and the font index of inherited fonts found once per field.
#include "tests/engine/text/paragraph_fixture.h"
#include "tests/support/memory_handle.h"

namespace {

class CardData : public ParagraphFixture {
 protected:
  static std::vector<std::u16string> Texts(QdParagraph *ring) {
    std::vector<std::u16string> texts;
    QdParagraph *paragraph = ring;
    do {
      texts.push_back(TextOf(paragraph));
      paragraph = paragraph->next();
    } while (paragraph != ring);
    return texts;
  }
};

TEST_F(CardData, RawTextBecomesParagraphsWithoutEmptyLines) {
  struct Case {
    const char *raw;
    std::vector<std::u16string> paragraphs;
  } cases[] = {
      {"one\n\ntwo\n", {u"one", u"two"}},
      {"", {u""}},
      {"\n\n", {u""}},
      {"\nx", {u"x"}},
  };
  for (const Case &c : cases) {
    QdCardData record(3);
    record.setRawText(c.raw);
    EXPECT_TRUE(record.hasRawText());
    EXPECT_EQ(Texts(record.getParagraphs()), c.paragraphs) << c.raw;
    EXPECT_FALSE(record.hasRawText());
    EXPECT_EQ(record.getId(), 3u);
  }
}

TEST_F(CardData, CopiesKeepHilitesAndParagraphs) {
  QdCardData button(4);
  button.setHilite(1);
  std::unique_ptr<QdCardData> copy(QdCardData::initCopy(button));
  EXPECT_TRUE(copy->getHilite());
  EXPECT_EQ(copy->getId(), 4u);
  QdCardData field(5);
  QdParagraph *ring = new QdParagraph;
  ring->setText(Text(u"first"));
  auto *second = new QdParagraph;
  second->setText(Text(u"second"));
  second->insertBefore(ring);
  field.setParagraphs(ring);
  std::unique_ptr<QdCardData> fieldCopy(QdCardData::initCopyForField(field, &field_));
  EXPECT_EQ(Texts(fieldCopy->getParagraphs()), (std::vector<std::u16string>{u"first", u"second"}));
  EXPECT_EQ(fieldCopy->getParagraphs()->getField(), &field_);
  EXPECT_NE(fieldCopy->getParagraphs(), ring);
}

// A field whose font table gives each text size its own index, counting the lookups.
class SizeIndexField : public TestField {
 public:
  uint16_t inheritedSize = 12;
  mutable int lookups = 0;
  void getEffectiveFontAttributes(QdNameRef *r_name, uint16_t *r_size,
                                  uint16_t *r_style) const override {
    *r_name = nullptr;
    *r_size = inheritedSize;
    *r_style = 0x55;
  }
  uint16_t findFontIndex(QdNameRef, uint16_t size, uint16_t) const override {
    ++lookups;
    return size;
  }
};

TEST_F(CardData, ASaveLooksUpEachFieldsInheritedFontOnceAndWritesWhatEachParagraphWould) {
  SizeIndexField one, two;
  two.inheritedSize = 20;
  // Inherited, own and inherited blocks of one field; one with paragraph attributes (a record
  // written piece by piece); then a paragraph of the other field.
  auto made = [](QdParagraphOwner *field, const char16_t *text) {
    auto *paragraph = new QdParagraph;
    paragraph->setField(field);
    paragraph->setText(Text(text));
    return paragraph;
  };
  QdParagraph *ring = made(&one, u"ab");
  ring->appendRun(Text(u"cd"))->setTextSize(30);
  ring->appendRun(Text(u"ef"));
  QdParagraph *indented = made(&one, u"gh");
  indented->setLeftIndent(6);
  indented->insertBefore(ring);
  made(&two, u"ij")->insertBefore(ring);
  std::vector<uint8_t> alone;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
    QdTestMemoryHandle stream;
    ASSERT_EQ(paragraph->save(stream, 8100), kQdIoStatusNormal);
    const std::vector<uint8_t> bytes = stream.bytes();
    alone.insert(alone.end(), bytes.begin(), bytes.end());
  }
  QdCardData record(3);
  record.setParagraphs(ring);
  one.lookups = two.lookups = 0;
  QdTestMemoryHandle stream;
  // No field given: each paragraph keeps its own.
  ASSERT_EQ(record.save(stream, kQdCardDataTagField, 0, nullptr, 8100), kQdIoStatusNormal);
  const std::vector<uint8_t> bytes = stream.bytes();
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 5, bytes.end()), alone);
  // The inherited font once and the own size once; once for the other field.
  EXPECT_EQ(one.lookups, 2);
  EXPECT_EQ(two.lookups, 1);
}

TEST_F(CardData, ASaveRestrictedToOneCardWritesIdZero) {
  QdCardData other(4), own(5);
  own.getParagraphs()->setText(Text(u"five"));
  QdTestMemoryHandle stream;
  EXPECT_EQ(other.save(stream, kQdCardDataTagField, 5, &field_, 8100), kQdIoStatusNormal);
  EXPECT_TRUE(stream.bytes().empty());
  EXPECT_EQ(own.save(stream, kQdCardDataTagField, 5, &field_, 8100), kQdIoStatusNormal);
  std::vector<uint8_t> bytes = stream.bytes();
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(bytes[0], 11);
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3] | bytes[4], 0);
  EXPECT_EQ(bytes[5], 12);
}

TEST_F(CardData, RecordsRoundTripAndStopAtAForeignTag) {
  QdCardData record(7);
  QdParagraph *ring = record.getParagraphs();
  ring->setText(Text(u"alpha"));
  auto *second = new QdParagraph;
  second->setText(Text(u"beta"));
  second->setLeftIndent(6);
  second->insertBefore(ring);
  QdCardData button(8);
  button.setHilite(1);
  QdTestMemoryHandle stream;
  ASSERT_EQ(record.save(stream, kQdCardDataTagField, 0, &field_, 7000), kQdIoStatusNormal);
  ASSERT_EQ(button.save(stream, kQdCardDataTagButton, 0, nullptr, 7000), kQdIoStatusNormal);
  const std::vector<uint8_t> bytes = stream.bytes();
  QdTestMemoryHandle input(bytes.data(), bytes.size());
  uint8_t tag = 0;
  QdIoReadUInt8(&tag, input);
  QdCardData loaded;
  ASSERT_EQ(loaded.load(input, &field_, false, 7000), kQdIoStatusNormal);
  EXPECT_EQ(loaded.getId(), 7u);
  EXPECT_EQ(Texts(loaded.getParagraphs()), (std::vector<std::u16string>{u"alpha", u"beta"}));
  EXPECT_EQ(loaded.getParagraphs()->next()->getLeftIndent(), 6);
  // The button's tag is still there for the next reader.
  QdIoReadUInt8(&tag, input);
  EXPECT_EQ(tag, 9);
  QdCardData loadedButton;
  ASSERT_EQ(loadedButton.load(input, nullptr, true, 7000), kQdIoStatusNormal);
  EXPECT_TRUE(loadedButton.getHilite());
}

TEST_F(CardData, AFailingReadKeepsNothing) {
  // Two paragraphs, the second cut short.
  const std::vector<uint8_t> bytes = {0, 0, 0, 9, 12, 0, 1, 'a', 12, 0, 9, 'b'};
  QdTestMemoryHandle input(bytes.data(), bytes.size());
  QdCardData record;
  EXPECT_NE(record.load(input, &field_, false, 7000), kQdIoStatusNormal);
  EXPECT_EQ(Texts(record.getParagraphs()), (std::vector<std::u16string>{u""}));
  // A raw text whose length passes the end of the record fails before allocating.
  const std::vector<uint8_t> raw = {0x80, 0, 0, 9, 0xFF, 0xF0, 'x'};
  QdTestMemoryHandle rawInput(raw.data(), raw.size());
  EXPECT_NE(record.load(rawInput, &field_, false, 7000), kQdIoStatusNormal);
}

}  // namespace
