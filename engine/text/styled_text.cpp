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

// The font table of a blob being written or read. While the holder's paragraphs are saved or
// loaded they belong to it, so a run's own font, size and style go through the table the blob
// carries, whatever field (or none) the paragraphs belong to otherwise. What a run does not set
// itself is never read back, so the defaults only need to match the ones the table was built
// with: the holder's.
class BlobFonts : public QdParagraphOwner {
 public:
  BlobFonts(QdObject *holder, const QdLogicalFontTable *reading) : reading_(reading) {
    QdObjectGetFontAttributes(holder, &name_, &style_, &size_);
  }
  void getEffectiveFontAttributes(QdNameRef *r_name, uint16_t *r_size,
                                  uint16_t *r_style) const override {
    *r_name = name_;
    *r_size = size_;
    *r_style = style_;
  }
  uint16_t findFontIndex(QdNameRef name, uint16_t size, uint16_t style) const override {
    return uint16_t(QdLogicalFontTableFind(name, style, size, true));
  }
  bool getFontOfIndex(uint16_t index, QdNameRef *r_name, uint16_t *r_size,
                      uint16_t *r_style) const override {
    if (reading_ == nullptr || index >= reading_->getCount()) return false;
    bool unicode = false;
    reading_->get(index, r_name, r_style, r_size, &unicode);
    return true;
  }

 private:
  const QdLogicalFontTable *reading_;
  QdNameRef name_ = nullptr;
  uint16_t style_ = 0, size_ = 0;
};

QdObject *CreateStyledText() {
  return new QdStyledText;
}

QdIoStatus LoadStyledText(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
  return static_cast<QdStyledText *>(object)->loadRecord(stream, reader.version,
                                                         reader.charsetMapped, &reader.fonts);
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
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs_))
    if (!paragraph->visit(visitor)) return false;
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
  BlobFonts fonts(this, nullptr);
  QdInheritedFontIndex inherited;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(paragraphs_)) {
    if (status != kQdIoStatusNormal) break;
    QdParagraphOwner *owner = paragraph->getField();
    paragraph->setField(&fonts);
    status = paragraph->save(stream, version, &inherited);
    paragraph->setField(owner);
  }
  return status;
}

QdIoStatus QdStyledText::loadRecord(QdFileHandle *stream, uint32_t version, bool mapped,
                                    const QdLogicalFontTable *fonts) {
  QdParagraphOwner *owner = OwnerOf(this);
  BlobFonts blobFonts(this, fonts);
  QdParagraph *ring = nullptr;
  for (;;) {
    uint8_t tag = 0;
    // The end of the data ends the list as another tag would.
    if (QdIoReadUInt8(&tag, stream) != kQdIoStatusNormal) break;
    if (tag != kTagParagraph && tag != kTagParagraphWithAttributes) {
      QdOsSeekRelative(stream, -1);
      break;
    }
    QdIoStatus status = kQdIoStatusNormal;
    QdParagraph *paragraph = QdParagraph::CreateByLoading(
        stream, version, tag == kTagParagraphWithAttributes, mapped, &blobFonts, &status);
    paragraph->setField(owner);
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

bool QdStyledTextParagraphsFromData(QdDataRef data, QdParagraphOwner *owner, QdParagraph **r_ring) {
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
