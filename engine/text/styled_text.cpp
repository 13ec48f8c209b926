// The styled-text holder: a paragraph list carried through the clipboard, drag and drop and
// stack files, and its record (tag 25, then the paragraph records).
#include <vector>

#include "engine/stack/stack.h"
#include "engine/text/card_data.h"
#include "engine/text/text_export.h"

namespace {

constexpr uint8_t kTagParagraph = 12, kTagParagraphWithAttributes = 26;

QdParagraphOwner *OwnerOf(const QdObject *holder) {
  QdObject *parent = holder->getOwner();
  auto *owner = dynamic_cast<QdParagraphOwner *>(parent);
  return owner != nullptr ? owner : QdParagraphOwnerGetDefault();
}

QdObject *CreateStyledText() {
  return new QdStyledText;
}

QdIoStatus LoadStyledText(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
  return static_cast<QdStyledText *>(object)->loadRecord(stream, reader.version,
                                                         reader.charsetMapped);
}

QdIoStatus SaveStyledText(QdObject *object, QdFileHandle *stream, uint32_t, bool,
                          uint32_t version) {
  // Objects of no chunk type other than the holder have no record.
  auto *styled = dynamic_cast<QdStyledText *>(object);
  if (styled == nullptr) return kQdIoStatusError;
  return styled->saveRecord(stream, version);
}

}  // namespace

QdStyledText::~QdStyledText() {
  clearParagraphs();
}

bool QdStyledText::acceptVisitor(QdObjectVisitor *visitor) {
  return visitor->onStyledText(this);
}

bool QdStyledText::visitChildren(uint32_t, uint32_t, QdObjectVisitor *visitor) {
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs_)) {
    if (!visitor->onParagraph(paragraph)) return false;
    for (QdBlock *block : paragraph->listBlocks())
      if (!visitor->onBlock(block)) return false;
  }
  return true;
}

void QdStyledText::setParagraphs(QdParagraph *ring) {
  if (ring == paragraphs_) return;
  clearParagraphs();
  paragraphs_ = ring;
}

QdParagraph *QdStyledText::takeParagraphs(QdParagraphOwner *owner) {
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs_)) paragraph->setField(owner);
  QdParagraph *ring = paragraphs_;
  paragraphs_ = nullptr;
  return ring;
}

void QdStyledText::clearParagraphs() {
  QdParagraphDeleteRing(paragraphs_);
  paragraphs_ = nullptr;
}

QdIoStatus QdStyledText::saveRecord(QdFileHandle *stream, uint32_t version) {
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagStyledText, stream);
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs_)) {
    if (status != kQdIoStatusNormal) break;
    status = paragraph->save(stream, version);
  }
  return status;
}

QdIoStatus QdStyledText::loadRecord(QdFileHandle *stream, uint32_t version, bool mapped) {
  QdParagraphOwner *owner = OwnerOf(this);
  QdParagraph *ring = nullptr;
  for (;;) {
    uint8_t tag = 0;
    // The end of the data ends the list as another tag would.
    if (QdIoReadUInt8(&tag, stream) != kQdIoStatusNormal) break;
    if (tag != kTagParagraph && tag != kTagParagraphWithAttributes) {
      QdOsSeekRelative(stream, -1);
      break;
    }
    auto *paragraph = new QdParagraph;
    paragraph->setField(owner);
    const QdIoStatus status =
        paragraph->load(stream, version, tag == kTagParagraphWithAttributes, mapped);
    if (status != kQdIoStatusNormal) {
      delete paragraph;
      QdParagraphDeleteRing(ring);
      return status;
    }
    QdListNode *head = ring;
    paragraph->appendTo(&head);
    ring = static_cast<QdParagraph *>(head);
  }
  setParagraphs(ring);
  return kQdIoStatusNormal;
}

void QdStyledTextRegisterRecordClass() {
  QdRecordClassRegister(QdRecordClass{kQdObjectTagStyledText, kQdChunkTypeNone, CreateStyledText,
                                      LoadStyledText, SaveStyledText});
}

bool QdStyledTextParagraphsFromData(QdDataRef data, QdParagraphOwner *owner,
                                    QdParagraph **r_ring) {
  if (data == nullptr) return false;
  std::vector<QdObject *> objects;
  if (!QdObjectBlobReadObjects(data, nullptr, &objects)) return false;
  QdStyledText *styled = objects.size() == 1 ? dynamic_cast<QdStyledText *>(objects[0]) : nullptr;
  QdParagraph *ring = styled != nullptr ? styled->takeParagraphs(owner) : nullptr;
  for (QdObject *object : objects) delete object;
  if (ring == nullptr) return false;
  *r_ring = ring;
  return true;
}

bool QdStyledTextDataFromParagraphs(QdParagraph *ring, QdDataRef *r_data) {
  QdStyledText holder;
  QdParagraph *copies = nullptr;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
    auto *copy = new QdParagraph(*paragraph);
    QdListNode *head = copies;
    copy->appendTo(&head);
    copies = static_cast<QdParagraph *>(head);
  }
  holder.setParagraphs(copies);
  return QdObjectSerializeToData(&holder, 0, r_data);
}
