// Stand-ins for the field and button classes that the text and controls libraries will bring:
// a control of either kind whose stack-file record carries the id word of one per-card record
// after the object record (without its card id when written for one card), and a field's text
// blocks, which it passes to the visitor.
#pragma once

#include <vector>

#include "tests/engine/stack/stack_tree_support.h"

// A text block as the stand-in field passes it: the attributes it sets itself.
struct StandInBlock {
  QdBlockFontAttributes attributes;
};

inline void ReadStandInBlock(void *block, QdBlockFontAttributes *r_attributes) {
  *r_attributes = static_cast<StandInBlock *>(block)->attributes;
}

constexpr uint32_t kRawTextBit = 0x80000000u;

template <QdChunkType Type, uint8_t Tag>
class StandInControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return Type; }
  const char *getTypeName() const override {
    return Type == kQdChunkTypeField ? "field" : "button";
  }
  void rekeyCardData(uint32_t cardId) override { cardDataId = (cardDataId & kRawTextBit) | cardId; }
  bool visitChildren(uint32_t, uint32_t, QdObjectVisitor *visitor) override {
    for (StandInBlock *block : blocks)
      if (!visitor->onBlock(block)) return false;
    return true;
  }

  static void Register() { QdRecordClassRegister(QdRecordClass{Tag, Type, Create, Load, Save}); }

  uint32_t cardDataId = 0;
  std::vector<StandInBlock *> blocks;

 private:
  static QdObject *Create() { return new StandInControl; }
  static QdIoStatus Load(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
    QdObjectRecordClassPart class_part;
    QdIoStatus status = QdObjectRecordLoad(object, stream, reader, &class_part);
    if (status == kQdIoStatusNormal)
      status = QdIoReadUInt32(&static_cast<StandInControl *>(object)->cardDataId, stream);
    return status;
  }
  static QdIoStatus Save(QdObject *object, QdFileHandle *stream, uint32_t part, bool,
                         uint32_t version) {
    uint32_t id_word = static_cast<StandInControl *>(object)->cardDataId;
    QdIoStatus status = QdIoWriteUInt8(Tag, stream);
    if (status == kQdIoStatusNormal)
      status = QdObjectRecordSave(object, stream, part, false, version, QdObjectRecordClassPart{});
    if (status == kQdIoStatusNormal)
      status = QdIoWriteUInt32(part != 0 ? id_word & kRawTextBit : id_word, stream);
    return status;
  }
};

using StandInField = StandInControl<kQdChunkTypeField, kQdObjectTagField>;
using StandInButton = StandInControl<kQdChunkTypeButton, kQdObjectTagButton>;
