// Per-card contents of fields and buttons: copies, raw text turned into paragraphs, and the
// card data records of stack files.
#include "engine/text/card_data.h"

// Keeps one card's contents either as raw text or as a ring of paragraphs, the top bit of the id
// word telling which. Raw text stays as it is through copying, loading and saving until
// getParagraphs cuts it up. The ring is circular and known by its head; the list calls take the
// address of that head, so the code stores it back after linking or unlinking a paragraph.
void QdParagraphDeleteRing(QdParagraph *ring) {
  while (ring != nullptr) {
    QdListNode *head = ring;
    QdParagraph *paragraph = ring;
    paragraph->removeFrom(&head);
    ring = static_cast<QdParagraph *>(head);
    delete paragraph;
  }
}

QdCardData::~QdCardData() {
  clearContents();
}

void QdCardData::clearContents() {
  QdParagraphDeleteRing(paragraphs_);
  paragraphs_ = nullptr;
  rawText_.clear();
}

QdCardData *QdCardData::initCopy(const QdCardData &other) {
  return initCopyForField(other, nullptr);
}

QdCardData *QdCardData::initCopyForField(const QdCardData &other, QdParagraphOwner *field) {
  auto *copy = new QdCardData;
  copy->copyContents(other, field);
  return copy;
}

// The id word is copied whole, so its raw text bit stays in step with the copied text.
void QdCardData::copyContents(const QdCardData &other, QdParagraphOwner *field) {
  clearContents();
  id_ = other.id_;
  hilite_ = other.hilite_;
  rawText_ = other.rawText_;
  if (other.paragraphs_ == nullptr) return;
  QdParagraph *paragraph = other.paragraphs_;
  do {
    auto *copy = new QdParagraph(*paragraph);
    copy->setField(field);
    QdListNode *ring = paragraphs_;
    copy->appendTo(&ring);
    paragraphs_ = static_cast<QdParagraph *>(ring);
    paragraph = paragraph->next();
  } while (paragraph != other.paragraphs_);
}

void QdCardData::setRawText(const std::string &text) {
  // The old ring must go first: getParagraphs appends the cut lines to whatever ring is there.
  clearContents();
  rawText_ = text;
  id_ |= kQdCardDataRawText;
}

QdParagraph *QdCardData::getParagraphs() {
  if (hasRawText()) {
    size_t start = 0;
    // For "a\n\nb" (size 4) the lines start at 0, 2 and 3; the one at 2 is empty and gives no
    // paragraph, and start = 5 ends the loop.
    while (start <= rawText_.size()) {
      size_t end = rawText_.find('\n', start);
      if (end == std::string::npos) end = rawText_.size();
      if (end > start) {
        QdAutoRef<QdStringRef> line;
        if (QdStringCreateWithNativeChars(rawText_.data() + start, uint32_t(end - start), &line)) {
          auto *paragraph = new QdParagraph;
          paragraph->setText(line);
          QdListNode *ring = paragraphs_;
          paragraph->appendTo(&ring);
          paragraphs_ = static_cast<QdParagraph *>(ring);
        }
      }
      start = end + 1;
    }
    // Text and bit go together, so the next call returns this ring instead of cutting again.
    rawText_.clear();
    id_ &= ~kQdCardDataRawText;
  }
  // Also reached when the raw text was empty or held only line feeds.
  if (paragraphs_ == nullptr) {
    paragraphs_ = new QdParagraph;
    paragraphs_->setText(kQdEmptyString);
  }
  return paragraphs_;
}

// The old ring is not deleted here; a caller that wants it calls takeParagraphs first.
void QdCardData::setParagraphs(QdParagraph *ring) {
  id_ &= ~kQdCardDataRawText;
  rawText_.clear();
  paragraphs_ = ring;
}

// Raw text is not converted, so a record still in that form hands over null.
QdParagraph *QdCardData::takeParagraphs() {
  QdParagraph *ring = paragraphs_;
  paragraphs_ = nullptr;
  return ring;
}

QdIoStatus QdCardData::load(QdFileHandle *stream, QdParagraphOwner *field, bool button,
                            uint32_t version, bool mapped) {
  uint32_t id = 0;
  QdIoStatus status = QdIoReadUInt32(&id, stream);
  if (status != kQdIoStatusNormal) return status;
  // Cleared only once the id is read, so a failure there leaves the old contents in place.
  clearContents();
  id_ = id;
  if (button) {
    uint8_t hilite = 0;
    status = QdIoReadUInt8(&hilite, stream);
    hilite_ = hilite != 0 ? 1 : 0;
    return status;
  }
  if (hasRawText()) {
    // The length comes from the file; the reader checks it against what remains before it
    // allocates.
    char *bytes = nullptr;
    uint32_t length = 0;
    status = QdIoReadCString(&bytes, &length, 2, true, mapped, stream);
    if (status != kQdIoStatusNormal) return status;
    rawText_.assign(bytes != nullptr ? bytes : "", length);
    QdMemoryDeallocate(bytes);
    return kQdIoStatusNormal;
  }
  QdParagraph *ring = nullptr;
  for (;;) {
    uint8_t tag = 0;
    // No paragraph count is stored: the list ends at a foreign tag, or where no further tag can be
    // read, and both count as success.
    if (QdIoReadUInt8(&tag, stream) != kQdIoStatusNormal) break;
    if (tag != 12 && tag != 26) {
      // The tag belongs to whatever follows, so it is put back for the next reader.
      QdOsSeekRelative(stream, -1);
      break;
    }
    QdParagraph *paragraph =
        QdParagraph::CreateByLoading(stream, version, tag == 26, mapped, field, &status);
    if (status != kQdIoStatusNormal) {
      // Neither the half-read paragraph nor those before it are kept.
      delete paragraph;
      QdParagraphDeleteRing(ring);
      return status;
    }
    QdListNode *head = ring;
    paragraph->appendTo(&head);
    ring = static_cast<QdParagraph *>(head);
  }
  paragraphs_ = ring;
  return kQdIoStatusNormal;
}

QdIoStatus QdCardData::save(QdFileHandle *stream, uint8_t tag, uint32_t cardId,
                            QdParagraphOwner *field, uint32_t version) {
  // A skipped record also reports normal status.
  if (cardId != 0 && cardId != id_) return kQdIoStatusNormal;
  QdIoStatus status = QdIoWriteUInt8(tag, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(cardId != 0 ? 0 : id_, stream);
  if (status != kQdIoStatusNormal) return status;
  if (tag == kQdCardDataTagButton) return QdIoWriteUInt8(hilite_ != 0 ? 1 : 0, stream);
  if (hasRawText())
    return QdIoWriteCString(rawText_.data(),
                            QdIoLengthBeforeZero(rawText_.data(), uint32_t(rawText_.size())), 2,
                            true, stream);
  // Only tag and id word are written then; after loading, getParagraphs supplies the empty
  // paragraph.
  if (paragraphs_ == nullptr) return kQdIoStatusNormal;
  QdInheritedFontIndex fonts;
  QdParagraph *paragraph = paragraphs_;
  do {
    // A null field leaves each paragraph with the field it has.
    if (field != nullptr) paragraph->setField(field);
    status = paragraph->save(stream, version, &fonts);
    paragraph = paragraph->next();
  } while (status == kQdIoStatusNormal && paragraph != paragraphs_);
  return status;
}
