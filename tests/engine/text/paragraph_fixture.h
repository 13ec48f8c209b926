// A field stand-in for the paragraph tests: a DejaVu Sans font, inline images of a fixed size
// and the check that a paragraph's blocks cover its text exactly.
#pragma once

#include <string>

#include "tests/engine/text/text_fixture.h"

class TestField : public QdParagraphOwner {
 public:
  QdFont *font = nullptr;
  int32_t contentWidth = 400;
  QdTextDirection direction = kQdTextDirectionLeftToRight;
  std::vector<uint16_t> tabStops;
  bool vGrid = false, hGrid = false, dontWrap = false;
  QdParagraph *first = nullptr;

  QdFont *getFieldFont() const override { return font; }
  int32_t getContentWidth() const override { return contentWidth; }
  QdTextDirection getTextDirection() const override { return direction; }
  std::vector<uint16_t> getTabStops() const override { return tabStops; }
  bool getVGrid() const override { return vGrid; }
  bool getHGrid() const override { return hGrid; }
  bool getDontWrap() const override { return dontWrap; }
  QdParagraph *getFirstParagraph() const override { return first; }
  void getEffectiveFontAttributes(QdNameRef *r_name, uint16_t *r_size,
                                  uint16_t *r_style) const override {
    *r_name = QdFontGetName(font);
    *r_size = uint16_t(QdFontGetSize(font));
    *r_style = 0x55;
  }
  // Every image is 20 by 10.
  QdObject *openImage(QdStringRef) override { return reinterpret_cast<QdObject *>(this); }
  void getImageSize(QdObject *, int32_t *r_width, int32_t *r_height) const override {
    *r_width = 20;
    *r_height = 10;
  }
};

class ParagraphFixture : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    field_.font = Font("DejaVu Sans", 12);
  }

  // A paragraph of the field with the text, opened.
  QdParagraph *Make(const std::u16string &text) {
    auto *paragraph = new QdParagraph;
    paragraph->setField(&field_);
    paragraph->setText(Text(text));
    paragraph->open(field_.font);
    owned_.push_back(paragraph);
    return paragraph;
  }
  void TearDown() override {
    for (QdParagraph *paragraph : owned_) {
      // Each ring is deleted from its head once.
      while (paragraph->next() != paragraph) {
        QdParagraph *other = paragraph->next();
        QdListNode *ring = other;
        other->removeFrom(&ring);
        delete other;
      }
      delete paragraph;
    }
    TextFixture::TearDown();
  }

  static std::u16string TextOf(const QdParagraph *paragraph) {
    std::u16string text(size_t(paragraph->getTextLength()), u'\0');
    QdStringGetChars(paragraph->getText(), QdRangeMake(0, uint32_t(text.size())), text.data());
    return text;
  }
  // The blocks' ranges as "start+length" words; fails when they do not cover the text.
  static std::string Blocks(const QdParagraph *paragraph) {
    std::string ranges;
    int32_t at = 0;
    for (QdBlock *block : paragraph->listBlocks()) {
      EXPECT_EQ(block->getIndex(), at);
      EXPECT_EQ(block->getParagraph(), paragraph);
      at = block->getEnd();
      ranges += (ranges.empty() ? "" : " ") + std::to_string(block->getIndex()) + "+" +
                std::to_string(block->getLength());
    }
    EXPECT_EQ(at, paragraph->getTextLength());
    EXPECT_FALSE(paragraph->listBlocks().empty());
    return ranges;
  }
  float Width(const std::u16string &text) {
    return QdFontMeasureTextFloat(field_.font, Text(text), QdGAffineTransformMakeIdentity());
  }

  TestField field_;
  std::vector<QdParagraph *> owned_;
};
