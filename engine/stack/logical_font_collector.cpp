// The walk that fills the logical font table before a stack or blob is written: the fonts of
// objects that keep font information and of the text blocks of fields.
#include "engine/object/object.h"
#include "engine/stack/logical_font_table.h"
#include "engine/stack/object_record.h"

namespace {

QdBlockFontReader gBlockReader = nullptr;

}  // namespace

void QdLogicalFontCollectorSetBlockReader(QdBlockFontReader reader) {
  gBlockReader = reader;
}

QdLogicalFontCollector::QdLogicalFontCollector() {
  bool unicode;
  QdLogicalFontTableGet(UINT32_MAX, &defaultName_, &defaultStyle_, &defaultSize_, &unicode);
}

void QdLogicalFontCollector::setDefaults(QdObject *object) {
  QdObjectGetFontAttributes(object, &defaultName_, &defaultStyle_, &defaultSize_);
}

bool QdLogicalFontCollector::onObject(QdObject *object) {
  if (!QdObjectHasFontInformation(object)) return true;
  QdNameRef name;
  uint16_t style, size;
  QdObjectGetFontAttributes(object, &name, &style, &size);
  QdLogicalFontTableFindOrAdd(name, style, size, (object->fontFlags & kQdFontFlagNeedsUnicode) != 0,
                              true);
  return true;
}

bool QdLogicalFontCollector::onField(QdObject *field) {
  setDefaults(field);
  return onObject(field);
}

bool QdLogicalFontCollector::onStyledText(QdObject *styledText) {
  setDefaults(styledText);
  return true;
}

bool QdLogicalFontCollector::onBlock(void *block) {
  QdBlockFontAttributes attributes;
  // Without a reader no block can have been made; one that sets nothing takes the defaults.
  if (gBlockReader != nullptr) gBlockReader(block, &attributes);
  addBlock(attributes);
  return true;
}

void QdLogicalFontCollector::addBlock(const QdBlockFontAttributes &attributes) {
  QdLogicalFontTableFindOrAdd(attributes.name != nullptr ? attributes.name : defaultName_,
                              attributes.hasStyle ? attributes.style : defaultStyle_,
                              attributes.hasSize ? attributes.size : defaultSize_, true, true);
}

void QdLogicalFontTableBuild(QdObject *root, uint32_t part) {
  QdLogicalFontTableClear();
  QdLogicalFontCollector collector;
  root->visit(kQdVisitRecurse, part, &collector);
}
