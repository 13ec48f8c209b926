// The table of record classes, the dispatch of child records through it, and the message left
// with the reader when a file holds a kind of object that no library can read yet.
#include "engine/stack/record_class.h"

#include <vector>

namespace {

// The table is a local static, so it is built on the first call and registration works even while
// other files' globals are still being initialised. The lookups below return pointers into this
// vector, and a later registration that grows it can leave such a pointer dangling.
std::vector<QdRecordClass> &Classes() {
  static std::vector<QdRecordClass> classes;
  return classes;
}

}  // namespace

// The tag alone is the key. Two classes may share a chunk type under different tags, and a search
// by chunk type then finds the one registered first.
void QdRecordClassRegister(const QdRecordClass &record_class) {
  for (QdRecordClass &known : Classes()) {
    if (known.tag == record_class.tag) {
      known = record_class;
      return;
    }
  }
  Classes().push_back(record_class);
}

const QdRecordClass *QdRecordClassForTag(uint8_t tag) {
  for (const QdRecordClass &known : Classes())
    if (known.tag == tag) return &known;
  return nullptr;
}

// The object must not be null, while the result may be.
const QdRecordClass *QdRecordClassForObject(const QdObject *object) {
  return QdRecordClassForChunkType(object->getChunkType());
}

const QdRecordClass *QdRecordClassForChunkType(QdChunkType type) {
  for (const QdRecordClass &known : Classes())
    if (known.chunkType == type) return &known;
  return nullptr;
}

QdControl *QdRecordClassCreateControl(QdChunkType type) {
  const QdRecordClass *record_class = QdRecordClassForChunkType(type);
  QdObject *made = record_class != nullptr ? record_class->create() : nullptr;
  QdControl *control = made != nullptr ? made->asControl() : nullptr;
  // Covers an object that was made but is no control. When nothing was made, deleting null does
  // nothing.
  if (control == nullptr) delete made;
  return control;
}

// Tags that only give a record structure, such as 0, 6, 7 and 24, get null, as do unknown ones.
const char *QdRecordTagKindName(uint8_t tag) {
  switch (tag) {
    case kQdObjectTagStack:
    case kQdObjectTagStackAlternate:
      return "stack";
    case kQdObjectTagCard:
      return "card";
    case kQdObjectTagGroup:
      return "group";
    case kQdObjectTagButton:
      return "button";
    case kQdObjectTagField:
      return "field";
    case kQdObjectTagImage:
      return "image";
    case kQdObjectTagScrollbar:
      return "scrollbar";
    case kQdObjectTagMagnify:
      return "magnify";
    case kQdObjectTagColorPalette:
      return "colour palette";
    case kQdObjectTagGraphic:
      return "graphic";
    case kQdObjectTagEps:
      return "EPS";
    case kQdObjectTagAudioClip:
      return "audio clip";
    case kQdObjectTagVideoClip:
      return "video clip";
    case kQdObjectTagPlayer:
      return "player";
    case kQdObjectTagStyledText:
      return "styled text";
    case kQdObjectTagWidget:
      return "widget";
    default:
      return nullptr;
  }
}

// Narrower than the tags with a kind name: stacks, cards, audio clips, video clips and styled text
// have names but are not controls.
bool QdRecordTagIsControl(uint8_t tag) {
  switch (tag) {
    case kQdObjectTagGroup:
    case kQdObjectTagButton:
    case kQdObjectTagField:
    case kQdObjectTagImage:
    case kQdObjectTagScrollbar:
    case kQdObjectTagMagnify:
    case kQdObjectTagColorPalette:
    case kQdObjectTagGraphic:
    case kQdObjectTagEps:
    case kQdObjectTagPlayer:
    case kQdObjectTagWidget:
      return true;
    default:
      return false;
  }
}

QdIoStatus QdRecordLoadChild(uint8_t tag, QdObject *parent, QdFileHandle *stream,
                             QdStackFileReader &reader, QdObject **r_child) {
  const QdRecordClass *record_class = QdRecordClassForTag(tag);
  if (record_class == nullptr) {
    const char *kind = QdRecordTagKindName(tag);
    // A tag without a kind name fails as well, but leaves the reader's message as it was.
    if (kind != nullptr)
      QdStringFormat(&reader.loadMessage, "stack holds a %s, which this engine cannot read yet",
                     kind);
    return kQdIoStatusError;
  }
  QdObject *child = record_class->create();
  if (child == nullptr) return kQdIoStatusError;
  // The parent is set before the load, so the class's load function can already reach it.
  child->parent = parent;
  QdIoStatus status = record_class->load(child, stream, reader);
  if (status != kQdIoStatusNormal) {
    // The half-loaded child is destroyed here and r_child is left unwritten, so a caller that
    // relies on null must set it beforehand.
    delete child;
    return status;
  }
  *r_child = child;
  return kQdIoStatusNormal;
}

QdIoStatus QdRecordSave(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                        uint32_t version) {
  // The class is found by the object's chunk type, since an object being saved brings no tag with
  // it.
  const QdRecordClass *record_class = QdRecordClassForObject(object);
  if (record_class == nullptr) return kQdIoStatusError;
  return record_class->save(object, stream, part, force, version);
}
