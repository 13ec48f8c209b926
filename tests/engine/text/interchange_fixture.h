// Shared set-up of the styled-text interchange tests: rings of styled paragraphs built from a
// short description, arrays built from values, and a stable dump of arrays and paragraph lists
// so two of them compare as text.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/html.h"
#include "engine/text/rtf.h"
#include "engine/text/styled_text_array.h"
#include "engine/text/text_export.h"
#include "tests/engine/text/paragraph_fixture.h"

// A field stand-in that counts the images its paragraphs ask for.
class InterchangeField : public TestField {
 public:
  // Runs on for the life of the field and is not reset here, so a test that does several things
  // must compare with the count it read before.
  int imageRequests = 0;
  // Repeats of one source count again, since nothing is remembered between calls. The base class
  // answers with the field's own address cast to an object, which is a marker and must not be used
  // as a real image.
  QdObject *openImage(QdStringRef source) override {
    imageRequests++;
    return TestField::openImage(source);
  }
};

// Builds rings with Add or Plain, imports them with ReadRtf or ReadHtml, and turns them into
// strings for comparison. Only rings that went through Keep are deleted at the end: Plain and the
// two readers do that themselves, while a ring built by calling Add directly has to be handed to
// Keep by the test.
class InterchangeFixture : public TextFixture {
 protected:
  using BlockSetup = std::function<void(QdBlock *)>;
  // A null setup leaves the block as appendRun made it.
  struct Run {
    std::u16string text;
    BlockSetup setup;
  };

  void SetUp() override {
    TextFixture::SetUp();
    field_.font = Font("DejaVu Sans", 12);
  }
  // Rings are freed while field_, to which their paragraphs were appended, is still alive. A ring
  // must be in the list once only, or it would be deleted twice.
  void TearDown() override {
    for (QdParagraph *ring : rings_) QdParagraphDeleteRing(ring);
    TextFixture::TearDown();
  }

  // Appends a paragraph of runs to the ring (a new ring when null); the paragraph.
  QdParagraph *Add(QdParagraph **io_ring, std::vector<Run> runs,
                   std::function<void(QdParagraph *)> attributes = nullptr) {
    QdParagraph *paragraph = QdFieldAppendParagraph(&field_, io_ring, nullptr);
    for (Run &run : runs) {
      // Each block is set up before the next run is appended, and the paragraph's attributes come
      // last, when all its runs exist.
      QdBlock *block = paragraph->appendRun(Text(run.text));
      if (run.setup) run.setup(block);
    }
    if (attributes) attributes(paragraph);
    return paragraph;
  }
  // Takes a ring over so it is deleted when the test ends.
  QdParagraph *Keep(QdParagraph *ring) {
    rings_.push_back(ring);
    return ring;
  }
  QdParagraph *Plain(std::initializer_list<std::u16string> texts) {
    QdParagraph *ring = nullptr;
    // The first Add fills in the null ring, and later ones append to it. Keep runs after the loop
    // because the head is not known before; Plain({u"a", u"b"}) then reads "a\nb" in Texts.
    for (const std::u16string &text : texts) Add(&ring, {{text, nullptr}});
    return Keep(ring);
  }

  static BlockSetup Style(uint16_t style) {
    return [style](QdBlock *b) { b->setTextStyle(style); };
  }
  // The lambda holds the pointer and not a copy of the characters, so the string must live until
  // Add runs the setup; a literal does. With linkStyle false the block gets link text but its
  // style is left alone.
  static BlockSetup Link(const char *link, bool linkStyle) {
    return [link, linkStyle](QdBlock *b) {
      b->setLinkText(QdSTR(link));
      if (linkStyle) b->setTextStyle(kQdTextStylePlain | kQdTextStyleLinkBit);
    };
  }

  static std::string Ascii(QdStringRef text) { return Utf8(text); }

  // "text|text" per paragraph, paragraphs joined by line feeds, runs split by "|".
  static std::string Texts(QdParagraph *ring) {
    std::string out;
    QdParagraph *p = ring;
    // The ring is circular, so the loop handles the head before it compares with it. The ring must
    // not be null.
    do {
      if (p != ring) out += '\n';
      bool firstRun = true;
      for (QdBlock *block : p->listBlocks()) {
        // An empty block adds no separator either: runs "a", "" and "b" give "a|b", and a
        // paragraph without text gives an empty line.
        if (block->isEmpty()) continue;
        if (!firstRun) out += '|';
        firstRun = false;
        QdAutoRef<QdStringRef> piece;
        QdStringCopySubstring(p->getText(),
                              QdRangeMake(uint32_t(block->getIndex()), uint32_t(block->getLength())),
                              &piece);
        out += Utf8(piece);
      }
      p = p->next();
    } while (p != ring);
    return out;
  }
  static int Count(QdParagraph *ring) {
    int count = 0;
    QdParagraph *p = ring;
    do {
      count++;
      p = p->next();
    } while (p != ring);
    return count;
  }
  // Wraps round at the end: in a ring of two, index 2 is the head again. Use Count when the number
  // of paragraphs matters.
  static QdParagraph *At(QdParagraph *ring, int index) {
    while (index-- > 0) ring = ring->next();
    return ring;
  }
  // Counts only blocks with text, so the index matches the pieces Texts prints; past the last one
  // the answer is null.
  static QdBlock *BlockAt(QdParagraph *paragraph, int index) {
    std::vector<QdBlock *> blocks;
    for (QdBlock *block : paragraph->listBlocks())
      if (!block->isEmpty()) blocks.push_back(block);
    return index < int(blocks.size()) ? blocks[size_t(index)] : nullptr;
  }

  // A stable text of a value: arrays with their keys sorted, other values as strings.
  static std::string Dump(QdValueRef value) {
    if (value == nullptr) return "null";
    if (QdValueGetTypeCode(value) != kQdValueTypeCodeArray) {
      QdAutoRef<QdStringRef> text;
      if (QdValueGetTypeCode(value) == kQdValueTypeCodeString)
        return Utf8(static_cast<QdStringRef>(value));
      QdValueCopyDescription(value, &text);
      return Utf8(text);
    }
    std::vector<std::pair<std::string, std::string>> items;
    uintptr_t iterator = 0;
    QdNameRef key = nullptr;
    QdValueRef element = nullptr;
    while (QdArrayIterate(static_cast<QdArrayRef>(value), &iterator, &key, &element))
      items.emplace_back(Utf8(QdNameGetString(key)), Dump(element));
    // Sorting hides the order of iteration, so equal arrays filled in a different order dump
    // alike: b=2 and a=1 give "{a:1;b:2;}". Nested arrays were already dumped by the recursion.
    std::sort(items.begin(), items.end());
    std::string out = "{";
    for (const auto &item : items) out += item.first + ":" + item.second + ";";
    return out + "}";
  }
  static std::string StyledDump(QdParagraph *ring, bool effective) {
    QdAutoRef<QdArrayRef> array;
    // EXPECT is used here and in the exporters below because ASSERT cannot be used in a function
    // that returns a value; a failure is recorded and the test goes on.
    EXPECT_TRUE(QdTextExportStyledText(ring, 0, INT32_MAX, false, effective,
                                       &array));
    return Dump(array);
  }

  static std::string Rtf(QdParagraph *ring) {
    std::string rtf;
    EXPECT_TRUE(QdTextExportRtf(ring, 0, INT32_MAX, &rtf));
    return rtf;
  }
  static std::string Html(QdParagraph *ring, bool effective = false) {
    std::string html;
    EXPECT_TRUE(QdTextExportHtml(ring, 0, INT32_MAX, effective, &html));
    return html;
  }
  // The fixture owns the resulting ring, so the caller must not delete it. Data and size are
  // passed apart, so a zero byte does not cut the input short.
  QdParagraph *ReadRtf(const std::string &rtf, QdRtfError *r_error = nullptr) {
    return Keep(QdFieldParagraphsFromRtf(&field_, rtf.data(), rtf.size(), r_error));
  }
  QdParagraph *ReadHtml(const std::string &html, bool utf8 = false) {
    return Keep(QdFieldParagraphsFromHtml(&field_, html.data(), html.size(), utf8));
  }

  InterchangeField field_;
  // The head of each kept ring, one entry per ring.
  std::vector<QdParagraph *> rings_;
};
