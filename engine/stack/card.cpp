// Cards and their object lists, and the card record: the object record, the property sets and
// one entry item (7, then the control id) per control in layer order.
#include "engine/stack/card.h"

#include "engine/stack/group.h"
#include "engine/stack/object_record.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stack_object.h"

// Keeps a card's ring of entries, each naming a control by id and remembering the object once
// found, and moves the card to and from a stack file. backgroundEntries caches the entries that
// show backgrounds and counts as current only while backgroundsGeneration equals the file-wide
// counter; queries walk the ring again when it does not, and linking or unlinking either patches
// the cache or marks it stale. Loading a card yields entries with ids alone, which resolveEntry
// later looks up in the owning stack. The controls themselves are written and read separately, one
// per entry in ring order, so load must have made the entries before loadControls runs.
QdCard::~QdCard() {
  gControlServices->tooltipForgetCard(this);
  QdDeleteObjectRing(&blobControls);
  while (objects != nullptr) delete objects->removeFrom(reinterpret_cast<QdListNode **>(&objects));
  // The cache holds plain pointers to the entries just deleted.
  backgroundEntries.clear();
}

QdStack *QdCard::getStackObject() const {
  QdObject *owner = getOwner();
  return owner != nullptr && owner->getChunkType() == kQdChunkTypeStack
             ? static_cast<QdStack *>(owner)
             : nullptr;
}

namespace {

// Bumped whenever a group shown by some card may have become a background; a card's list of
// background entries holds while it carries the current value.
uint64_t gBackgroundsGeneration = 1;

bool IsBackground(const QdObject *control) {
  return control != nullptr && control->getChunkType() == kQdChunkTypeGroup &&
         static_cast<const QdGroup *>(control)->isBackground();
}

}  // namespace

QdCardObjectEntry *QdCard::appendEntry(uint32_t controlId, QdObject *control) {
  QdCardObjectEntry *entry = new QdCardObjectEntry;
  entry->controlId = controlId;
  entry->control = control;
  linkEntry(entry, nullptr);
  return entry;
}

void QdCard::deleteEntry(QdCardObjectEntry *entry) {
  unlinkEntry(entry);
  delete entry;
}

// Puts the entry directly before `below` in the ring, or last when `below` is null. The head is a
// case of its own because the list pointer must then move to the new entry.
void QdCard::linkEntry(QdCardObjectEntry *entry, QdCardObjectEntry *below) {
  QdListNode **list = reinterpret_cast<QdListNode **>(&objects);
  entry->card = this;
  if (below == nullptr)
    entry->appendTo(list);
  else if (below == objects)
    entry->insertAtFront(list);
  else
    entry->insertBefore(below);
  // A stale cache needs no patching, since the next query rebuilds it.
  if (backgroundsGeneration != gBackgroundsGeneration) return;
  QdObject *control = entry->control.get();
  // An entry that names its control by id alone is resolved by the next walk.
  if (control == nullptr) {
    // The counter starts at 1 and only rises, so 0 marks the cache as stale.
    backgroundsGeneration = 0;
  } else if (IsBackground(control)) {
    // An entry linked last belongs last in the cache too. Anywhere else its place among the
    // backgrounds is not known here, so the order is left to a new walk.
    if (below == nullptr)
      backgroundEntries.push_back(entry);
    else
      backgroundsGeneration = 0;
  }
}

// Takes the entry out of the ring without freeing it; deleteEntry does that afterwards, so no
// pointer to it may stay in the cache.
void QdCard::unlinkEntry(QdCardObjectEntry *entry) {
  entry->removeFrom(reinterpret_cast<QdListNode **>(&objects));
  if (backgroundsGeneration != gBackgroundsGeneration) {
    // A stale cache may still list this entry, and it will be rebuilt anyway, so it is dropped
    // whole.
    backgroundEntries.clear();
    return;
  }
  for (size_t i = 0; i < backgroundEntries.size(); ++i)
    if (backgroundEntries[i] == entry) {
      backgroundEntries.erase(backgroundEntries.begin() + ptrdiff_t(i));
      break;
    }
}

void QdCard::walkBackgrounds() {
  backgroundEntries.clear();
  bool resolved = true;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *control = resolveEntry(entry);
    if (control == nullptr) resolved = false;
    if (IsBackground(control)) backgroundEntries.push_back(entry);
  }
  // An entry whose control is not there yet (a card read before its stack's controls) may
  // name a background later, so the walk is repeated until every entry resolves.
  backgroundsGeneration = resolved ? gBackgroundsGeneration : 0;
}

// Makes the cache of every card stale at once without visiting them; each card walks its ring
// again at its next query.
void QdCard::forgetAllBackgrounds() {
  ++gBackgroundsGeneration;
}

bool QdCard::hasBackgrounds() {
  if (backgroundsGeneration != gBackgroundsGeneration) walkBackgrounds();
  return !backgroundEntries.empty();
}

// True only for an open card that has no handlers and whose backgrounds all report that they would
// not hear the message. A closed card answers false, so the caller cannot skip sending on its
// account.
bool QdCard::hearsNoMessage(QdNameRef name) {
  if (getOpenCount() == 0 || !hasNoHandlers()) return false;
  if (backgroundsGeneration != gBackgroundsGeneration) walkBackgrounds();
  for (QdCardObjectEntry *entry : backgroundEntries) {
    QdObject *control = resolveEntry(entry);
    // The control is tested again because the cache records entries, not what their controls are
    // now.
    if (IsBackground(control) && !control->hearsNoMessage(name)) return false;
  }
  return true;
}

void QdCard::collectBackgrounds(const QdObject *except, QdObjectHandleList *r_backgrounds) {
  if (backgroundsGeneration != gBackgroundsGeneration) walkBackgrounds();
  for (QdCardObjectEntry *entry : backgroundEntries) {
    QdObject *control = resolveEntry(entry);
    if (control != except && IsBackground(control)) r_backgrounds->push(control);
  }
}

QdCardObjectEntry *QdCard::findEntry(uint32_t controlId) const {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects))
    if (entry->controlId == controlId) return entry;
  return nullptr;
}

// A failed lookup leaves the entry's control null, so the next call tries again; a card that no
// stack owns resolves only entries already holding their control.
QdObject *QdCard::resolveEntry(QdCardObjectEntry *entry) const {
  if (QdObject *control = entry->control.get()) return control;
  QdStack *stack = getStackObject();
  QdObject *control = stack != nullptr
                          ? stack->findObjectById(kQdChunkTypeControl, entry->controlId, false)
                          : nullptr;
  entry->control = control;
  return control;
}

uint32_t QdCard::countEntries() const {
  uint32_t count = 0;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    (void)entry;
    ++count;
  }
  return count;
}

// A backgroundId of 0 accepts any card. Otherwise the ids of the entries are compared, with no
// control resolved.
bool QdCard::matchesFilter(uint32_t backgroundId, bool markedOnly) const {
  if (markedOnly && !isMarked()) return false;
  return backgroundId == 0 || findEntry(backgroundId) != nullptr;
}

QdObject *QdCard::getFirstBackground() {
  if (backgroundsGeneration != gBackgroundsGeneration) walkBackgrounds();
  for (QdCardObjectEntry *entry : backgroundEntries)
    if (QdObject *control = resolveEntry(entry); IsBackground(control)) return control;
  return nullptr;
}

QdIoStatus QdCard::save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version) {
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagCard, stream);
  if (status != kQdIoStatusNormal) return status;
  // Files older than 2700 know only opaque cards; the flag is forced for the record alone, and
  // nothing else of the card changes in memory.
  uint32_t saved_flags = flags;
  uint8_t saved_ink = ink;
  if (version < kQdStackFileVersion2700) flags |= kQdObjectFlagOpaque;
  status = QdObjectRecordSave(this, stream, part, force, version, QdObjectRecordClassPart{0});
  // Restoring the saved flags takes back a forced opaque bit, but kQdObjectFlagHasScript is kept
  // if saving the record set it.
  flags = saved_flags | (flags & kQdObjectFlagHasScript);
  ink = saved_ink;
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    // A failure in the record, the property sets or an earlier entry ends the writing here, and
    // that status is returned.
    if (status != kQdIoStatusNormal) break;
    status = QdIoWriteUInt8(kQdObjectTagCardEntry, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(entry->controlId, stream);
  }
  return status;
}

QdIoStatus QdCard::load(QdFileHandle *stream, QdStackFileReader &reader) {
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  if (reader.version < kQdStackFileVersion2700) {
    flags |= kQdObjectFlagOpaque;
    ink = 3;
  }
  rect.y = 0;
  status = loadPropertySets(stream, reader.version, reader.charsetMapped);
  while (status == kQdIoStatusNormal) {
    uint8_t tag;
    status = QdIoReadUInt8(&tag, stream);
    if (status != kQdIoStatusNormal) break;
    // The entries carry no count: the first other tag ends them, and stepping back one byte leaves
    // that tag for the next reader.
    if (tag != kQdObjectTagCardEntry)
      return QdOsSeekRelative(stream, -1) ? kQdIoStatusNormal : kQdIoStatusError;
    uint32_t controlId;
    status = QdIoReadUInt32(&controlId, stream);
    // The entry holds the id alone, which also marks the background cache stale if it was current.
    if (status == kQdIoStatusNormal) appendEntry(controlId);
  }
  return status;
}

// An entry that does not resolve fails the save, because loadControls expects exactly one control
// for each entry.
QdIoStatus QdCard::saveControls(QdFileHandle *stream, uint32_t version, uint32_t part) {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *control = resolveEntry(entry);
    if (control == nullptr) return kQdIoStatusError;
    QdIoStatus status = QdRecordSave(control, stream, part, false, version);
    if (status != kQdIoStatusNormal) return status;
  }
  return kQdIoStatusNormal;
}

QdIoStatus QdCard::loadControls(QdFileHandle *stream, QdStackFileReader &reader) {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    uint8_t tag;
    QdIoStatus status = QdIoReadUInt8(&tag, stream);
    if (status != kQdIoStatusNormal) return status;
    if (!QdRecordTagIsControl(tag)) return kQdIoStatusError;
    QdObject *control = nullptr;
    status = QdRecordLoadChild(tag, this, stream, reader, &control);
    if (status != kQdIoStatusNormal) return status;
    // These controls belong to the card's own ring, which the destructor deletes, so those read
    // before a later failure are still released.
    control->appendTo(reinterpret_cast<QdListNode **>(&blobControls));
    entry->control = control;
    // The entry takes the id of the control just read, so findEntry and later lookups agree with
    // the object it holds.
    entry->controlId = control->id;
  }
  return kQdIoStatusNormal;
}
