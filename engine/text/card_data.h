// One card's share of a control in a group shown on several cards: a field's paragraphs (or
// raw text from an imported stack, made into paragraphs on first use) or a button's hilite,
// with its stack-file record (tag 11 for fields, 9 for buttons).
#pragma once

#include <stdint.h>

#include <string>

#include "engine/text/paragraph.h"

// The top bit of the id word: the contents are raw text.
constexpr uint32_t kQdCardDataRawText = 0x80000000u;
constexpr uint8_t kQdCardDataTagField = 11, kQdCardDataTagButton = 9;

class QdCardData : public QdListNode {
 public:
  explicit QdCardData(uint32_t id = 0) : id_(id & ~kQdCardDataRawText) {}
  QdCardData(const QdCardData &) = delete;
  QdCardData &operator=(const QdCardData &) = delete;
  ~QdCardData() override;

  QdCardData *next() const { return static_cast<QdCardData *>(getNext()); }

  // A new record with a copy of the other's contents; the copied paragraphs belong to the
  // field given.
  static QdCardData *initCopy(const QdCardData &other);
  static QdCardData *initCopyForField(const QdCardData &other, QdParagraphOwner *field);
  void copyContents(const QdCardData &other, QdParagraphOwner *field);

  uint32_t getId() const { return id_ & ~kQdCardDataRawText; }
  void setId(uint32_t id) { id_ = (id_ & kQdCardDataRawText) | (id & ~kQdCardDataRawText); }
  bool hasRawText() const { return (id_ & kQdCardDataRawText) != 0; }
  // Raw text, lines separated by line feeds, as an imported stack gives it.
  void setRawText(const std::string &text);
  // The paragraph ring, never null: raw text is cut into paragraphs at its line feeds (empty
  // lines give none), and an empty record gets one empty paragraph.
  QdParagraph *getParagraphs();
  // Stores the ring; the caller owns what was there before.
  void setParagraphs(QdParagraph *ring);
  // Hands the ring over and forgets it.
  QdParagraph *takeParagraphs();
  bool getHilite() const { return hilite_ != 0; }
  void setHilite(uint8_t hilite) { hilite_ = hilite; }

  // After the caller read the tag. A failing read returns its error and attaches nothing.
  // Mapped: the file comes from the other platform, whose native text is mapped to this one's.
  QdIoStatus load(QdFileHandle *stream, QdParagraphOwner *field, bool button, uint32_t version,
                  bool mapped = false);
  // Nothing is written when cardId is given and is not this record's id word; else the id
  // word is written as 0 when cardId is given.
  QdIoStatus save(QdFileHandle *stream, uint8_t tag, uint32_t cardId, QdParagraphOwner *field,
                  uint32_t version);

 private:
  void clearContents();

  uint32_t id_ = 0;
  QdParagraph *paragraphs_ = nullptr;
  std::string rawText_;
  uint8_t hilite_ = 0;
};

// Deletes a paragraph ring.
void QdParagraphDeleteRing(QdParagraph *ring);
