// Groups and the group record: the object record, the label, margins and bounding rectangle,
// the property sets, the children's records in layer order and the end tag 6. Children are
// written unscrolled: the group's scroll is added to the save offset while they are written.
#include "engine/stack/group.h"

#include "engine/stack/card.h"
#include "engine/stack/object_record.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_file_header.h"

void QdDeleteObjectRing(QdObject **head) {
  while (*head != nullptr) delete (*head)->removeFrom(reinterpret_cast<QdListNode **>(head));
}

// A new group has no border and is not opaque, is no background, takes part in keyboard
// traversal and has radio behaviour; its rectangle is empty until its children give it one.
QdGroup::QdGroup() {
  flags = (flags & ~(kQdObjectFlagShowBorder | kQdObjectFlagOpaque)) | kQdObjectFlagTraversalOn |
          kQdGroupFlagRadioBehavior | kQdGroupFlagNotBackground;
  rect = {0, 0, 0, 0};
}

QdGroup::~QdGroup() {
  QdDeleteObjectRing(&children);
  // Emptied first, so the bars' goodbyes find nothing to forget.
  for (QdControl **slot : {&vScrollbar, &hScrollbar}) {
    QdControl *bar = *slot;
    *slot = nullptr;
    delete bar;
  }
}

void QdGroup::appendChild(QdObject *child) {
  child->parent = this;
  child->appendTo(reinterpret_cast<QdListNode **>(&children));
}

void QdGroup::setBackground(bool on) {
  const bool was = isBackground();
  setFlag(!on, kQdGroupFlagNotBackground);
  if (on && !was) QdCard::forgetAllBackgrounds();
}

QdObject *QdGroup::findChildById(uint32_t childId) const {
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (child->id == childId) return child;
    if (child->getChunkType() == kQdChunkTypeGroup)
      if (QdObject *found = static_cast<QdGroup *>(child)->findChildById(childId)) return found;
  }
  return nullptr;
}

QdIoStatus QdGroup::save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version) {
  bool has_label = label && !QdStringIsEmpty(label);
  setFlag(has_label, kQdGroupFlagLabel);
  bool margins = leftMargin != kQdGroupDefaultMargin || rightMargin != kQdGroupDefaultMargin ||
                 topMargin != kQdGroupDefaultMargin || bottomMargin != kQdGroupDefaultMargin;
  setFlag(margins, kQdGroupFlagMargins);

  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagGroup, stream);
  bool clips = (groupFlags & kQdGroupClipsToRect) != 0;
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, force || clips, version,
                                QdObjectRecordClassPart{clips ? 1u : 0u});
  if (status == kQdIoStatusNormal && has_label) {
    if (version >= kQdStackFileVersion7000)
      status = QdIoWriteString(label, true, 2, stream);
    else
      status =
          QdIoWriteStringWithEncoding(label, (fontFlags & kQdFontFlagNeedsUnicode) != 0, 2, stream);
  }
  if (status == kQdIoStatusNormal && margins) {
    for (int16_t margin : {leftMargin, rightMargin, topMargin, bottomMargin})
      if (status == kQdIoStatusNormal) status = QdIoWriteInt16(margin, stream);
  }
  QdPoint saved_offset = gSaveOffset;
  gSaveOffset.x = int16_t(gSaveOffset.x + hScroll);
  gSaveOffset.y = int16_t(gSaveOffset.y + vScroll);
  if (status == kQdIoStatusNormal && getFlag(kQdGroupFlagBoundingRect)) {
    status = QdIoWriteInt16(int16_t(contentBounds.x + gSaveOffset.x), stream);
    if (status == kQdIoStatusNormal)
      status = QdIoWriteInt16(int16_t(contentBounds.y + gSaveOffset.y), stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(contentBounds.width, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(contentBounds.height, stream);
  }
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  for (QdControl *bar : {vScrollbar, hScrollbar})
    if (bar != nullptr && status == kQdIoStatusNormal)
      status = QdRecordSave(bar, stream, part, force, version);
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (status != kQdIoStatusNormal) break;
    status = QdRecordSave(child, stream, part, force, version);
  }
  gSaveOffset = saved_offset;
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(kQdObjectTagGroupEnd, stream);
  return status;
}

QdIoStatus QdGroup::load(QdFileHandle *stream, QdStackFileReader &reader) {
  // Each nested group is read by a nested call: a file must not be able to nest them without
  // bound and exhaust the stack.
  if (reader.groupNesting >= kQdGroupMaxNesting) return kQdIoStatusError;
  ++reader.groupNesting;
  QdIoStatus status = loadRecord(stream, reader);
  --reader.groupNesting;
  return status;
}

QdIoStatus QdGroup::loadRecord(QdFileHandle *stream, QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  if ((class_part.tag & 1) != 0) groupFlags |= kQdGroupClipsToRect;
  if (isBackground()) flags |= kQdGroupFlagShared;
  if ((fontFlags & kQdFontFlagUnicodeEntry) != 0) fontFlags |= kQdFontFlagNeedsUnicode;
  if (getFlag(kQdGroupFlagLabel)) {
    if (version >= kQdStackFileVersion7000)
      status = QdIoReadString(&label, true, 2, false, stream);
    else
      status = QdIoReadStringWithEncoding(&label, (fontFlags & kQdFontFlagNeedsUnicode) != 0, 2,
                                          reader.charsetMapped, stream);
  }
  if (status == kQdIoStatusNormal && getFlag(kQdGroupFlagMargins)) {
    for (int16_t *margin : {&leftMargin, &rightMargin, &topMargin, &bottomMargin})
      if (status == kQdIoStatusNormal) status = QdIoReadInt16(margin, stream);
    if (leftMargin == kQdGroupDefaultMargin && rightMargin == kQdGroupDefaultMargin &&
        topMargin == kQdGroupDefaultMargin && bottomMargin == kQdGroupDefaultMargin)
      flags &= ~kQdGroupFlagMargins;
  }
  if (status == kQdIoStatusNormal && getFlag(kQdGroupFlagBoundingRect)) {
    status = QdIoReadInt16(&contentBounds.x, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadInt16(&contentBounds.y, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&contentBounds.width, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&contentBounds.height, stream);
  }
  if (status == kQdIoStatusNormal)
    status = loadPropertySets(stream, version, reader.charsetMapped);
  while (status == kQdIoStatusNormal) {
    uint8_t tag;
    status = QdIoReadUInt8(&tag, stream);
    if (status != kQdIoStatusNormal) break;
    if (tag == kQdObjectTagGroupEnd) {
      // Version 1.0 files gave every group a border and an opaque fill; one that is exactly the
      // size of its children was drawn without them.
      if (version == kQdStackFileVersion1000) {
        computeChildBounds();
        const QdRectangle &bounds = contentBounds;
        if (bounds.x == rect.x && bounds.y == rect.y && bounds.width == rect.width &&
            bounds.height == rect.height)
          flags &= ~(kQdObjectFlagShowBorder | kQdObjectFlagOpaque);
      }
      makeMissingScrollbars();
      return kQdIoStatusNormal;
    }
    if (!QdRecordTagIsControl(tag)) {
      makeMissingScrollbars();
      return QdOsSeekRelative(stream, -1) ? kQdIoStatusNormal : kQdIoStatusError;
    }
    QdObject *child = nullptr;
    status = QdRecordLoadChild(tag, this, stream, reader, &child);
    if (status != kQdIoStatusNormal) break;
    // The first scroll bars stand for the ones the flags ask for; any others are children.
    if (tag == kQdObjectTagScrollbar && child->isControl()) {
      const bool vertical = getFlag(kQdGroupFlagVScrollbar) && vScrollbar == nullptr;
      if (vertical || (getFlag(kQdGroupFlagHScrollbar) && hScrollbar == nullptr)) {
        QdControl *bar = static_cast<QdControl *>(child);
        adoptScrollbar(bar);
        (vertical ? vScrollbar : hScrollbar) = bar;
        if (vertical) scrollbarWidth = bar->rect.width;
        continue;
      }
    }
    // A nested group is never a background, so never shared.
    if (tag == kQdObjectTagGroup)
      child->flags = (child->flags & ~kQdGroupFlagShared) | kQdGroupFlagNotBackground;
    appendChild(child);
  }
  return status;
}
