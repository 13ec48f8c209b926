// The video clip: importing a movie file, its temporary file, the stack-file record (tag 21)
// and the clip's properties.
#include "engine/controls/video_clip.h"

#include <math.h>

#include <algorithm>
#include <iterator>

#include "engine/controls/clip_files.h"
#include "engine/controls/control_record.h"
#include "engine/properties/properties.h"
#include "platform/linux-system/linux_system.h"

namespace {

// The casts are unchecked, so these accessors may only be reached with a reference whose object is
// a QdVideoClip; getPropertyTable below is what ties them to clips.
QdVideoClip *Self(void *reference) {
  return static_cast<QdVideoClip *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

// Fills the fields that are the same for every clip property, leaving the id, the type and the two
// accessors to vary.
constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter) {
  return {property, 0, type, nullptr, getter, setter, 0, 0, kQdPropertyModeObject};
}

void GetDontRefresh(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getFlag(kQdVideoClipFlagDontRefresh);
}

void SetDontRefresh(QdExecContext *, void *reference, const void *value) {
  Self(reference)->changeFlag(*static_cast<const bool *>(value), kQdVideoClipFlagDontRefresh);
}

// The caller passes a pointer to a slot for the number. With the flag set the number is written
// through it; otherwise the pointer itself is nulled, which reports that there is no frame rate.
void GetFrameRate(QdExecContext *, void *reference, void *r_value) {
  QdVideoClip *clip = Self(reference);
  int16_t **slot = static_cast<int16_t **>(r_value);
  if (clip->getFlag(kQdVideoClipFlagFrameRate))
    **slot = clip->frameRate;
  else
    *slot = nullptr;
}

// A null value clears only the flag and leaves the old number in the field. After 15 and then
// null, frameRate still holds 15, but GetFrameRate answers null and save writes no rate.
void SetFrameRate(QdExecContext *, void *reference, const void *value) {
  QdVideoClip *clip = Self(reference);
  if (value != nullptr) clip->frameRate = *static_cast<const int16_t *>(value);
  clip->changeFlag(value != nullptr, kQdVideoClipFlagFrameRate);
}

void GetScale(QdExecContext *, void *reference, void *r_value) {
  *static_cast<double *>(r_value) = Self(reference)->scale;
}

void SetScale(QdExecContext *, void *reference, const void *value) {
  QdVideoClip *clip = Self(reference);
  clip->scale = *static_cast<const double *>(value);
  // Set for any value, even the default 1.0, so a scale that was once assigned is written by save.
  clip->changeFlag(true, kQdVideoClipFlagScale);
}

// The real count of bytes: a 16-bit size would cut every movie above 32 KB.
void GetSize(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) =
      uint32_t(std::min<size_t>(Self(reference)->data.size(), UINT32_MAX));
}

void GetText(QdExecContext *ctx, void *reference, void *r_value) {
  const std::vector<uint8_t> &data = Self(reference)->data;
  // The size is tested before the cast to 32 bits, which would otherwise wrap and give a string of
  // the wrong length.
  if (data.size() > UINT32_MAX ||
      !QdStringCreateWithNativeChars(reinterpret_cast<const char *>(data.data()),
                                     uint32_t(data.size()), static_cast<QdStringRef *>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}

void SetText(QdExecContext *ctx, void *reference, const void *value) {
  char *chars = nullptr;
  uint32_t count = 0;
  // A failed conversion returns before data is touched, so the clip keeps its former bytes.
  if (!QdStringConvertToNative(*static_cast<const QdStringRef *>(value), &chars, &count)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  Self(reference)->data.assign(chars, chars + count);
  // The conversion's buffer belongs to this function; assign has copied the bytes by now.
  QdMemoryDeallocate(chars);
}

// The type in each row must agree with the pointer its accessors cast to: an optional int16 is
// read through int16_t **, a double through double *. The accessors take void pointers, so the
// compiler cannot catch a mismatch. The size has no setter because it follows from data.
const QdPropertyInfo kVideoClipRows[] = {
    Row(kQdPropertyIdDontrefresh, kQdPropertyTypeBool, GetDontRefresh, SetDontRefresh),
    Row(kQdPropertyIdFramerate, kQdPropertyTypeOptionalInt16, GetFrameRate, SetFrameRate),
    Row(kQdPropertyIdScale, kQdPropertyTypeDouble, GetScale, SetScale),
    Row(kQdPropertyIdSize, kQdPropertyTypeUInt32, GetSize, nullptr),
    Row(kQdPropertyIdText, kQdPropertyTypeString, GetText, SetText),
};

}  // namespace

// The properties the "properties" array gives for a video clip.
const QdObjectPropertyName kVideoClipPropertiesEntries[] = {
    {"altID", kQdPropertyIdAltid},         {"dontRefresh", kQdPropertyIdDontrefresh},
    {"frameRate", kQdPropertyIdFramerate}, {"id", kQdPropertyIdId},
    {"name", kQdPropertyIdShortName},      {"playLoudness", kQdPropertyIdPlayloudness},
    {"scale", kQdPropertyIdScale},
};

// Text and size have rows above but are not listed here, so the array does not carry the movie's
// bytes.
const QdObjectPropertyList *QdVideoClip::getPropertiesList() const {
  static const QdObjectPropertyList list = {uint32_t(std::size(kVideoClipPropertiesEntries)),
                                            kVideoClipPropertiesEntries};
  return &list;
}

const QdPropertyTable *QdVideoClip::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getObjectTable();
  // Must come before the static table, which is initialized once: a null parent captured there
  // would stay for the rest of the run.
  if (parent == nullptr) return nullptr;
  static const QdPropertyTable table = {parent, sizeof kVideoClipRows / sizeof kVideoClipRows[0],
                                        kVideoClipRows};
  return &table;
}

bool QdVideoClip::deleteObject(bool check) {
  if (!isDeletable()) return false;
  // The clip leaves its stack's list before the base class deletes it. If the stack does not give
  // it up, the deletion stops here; a clip whose parent is not a stack skips this step.
  if (QdStack *owner = QdObjectAsStack(parent.get()))
    if (owner->removeVideoClip(this) == nullptr) return false;
  return QdObject::deleteObject(check);
}

// Does nothing when there is no default stack.
void QdVideoClip::paste() {
  if (QdStack *stack = QdStackGetDefault()) stack->addVideoClip(this);
}

bool QdVideoClip::import(QdStringRef fileName, QdFileHandle *stream) {
  QdAutoRef<QdNameRef> name;
  if (QdClipCreateNameFromPath(fileName, &name)) setNameRef(name);
  // Read into a local vector first, so a stream that fails leaves the clip's previous data in
  // place.
  std::vector<uint8_t> bytes;
  if (!QdClipReadWholeStream(stream, &bytes)) return false;
  data = std::move(bytes);
  return true;
}

bool QdVideoClip::writeTemporaryFile(std::string *r_path) const {
  if (data.empty()) return false;
  return QdClipWriteTemporaryFile(data.data(), data.size(), r_path);
}

// The order of fields is the file format and must match load. Each step runs only while the status
// is normal, so the first failure is what the caller gets. The frame rate and scale are present
// only when their flags are set.
QdIoStatus QdVideoClip::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagVideoClip, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, false, version, QdObjectRecordClassPart{});
  if (status == kQdIoStatusNormal) status = QdClipWriteCountedBytes(data, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdVideoClipFlagFrameRate))
    status = QdIoWriteInt16(frameRate, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdVideoClipFlagScale))
    status = QdIoWriteInt32(QdControlsFixedFromReal(scale), stream);
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  return status;
}

// Starts after the tag, which save writes but this does not read. The object record has to come
// first, because the flags tested below decide whether the two optional fields are in the stream;
// a wrong flag would shift every later read.
QdIoStatus QdVideoClip::load(QdFileHandle *stream, QdStackFileReader &reader) {
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status == kQdIoStatusNormal) status = QdClipReadCountedBytes(stream, &data);
  if (status == kQdIoStatusNormal && getFlag(kQdVideoClipFlagFrameRate))
    status = QdIoReadInt16(&frameRate, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdVideoClipFlagScale)) {
    int32_t fixed = 0;
    status = QdIoReadInt32(&fixed, stream);
    scale = fixed / kQdControlsFixedOne;
  }
  if (status != kQdIoStatusNormal) return status;
  return loadPropertySets(stream, reader.version, reader.charsetMapped);
}

// Uses the same tag that save writes at the head of the record, so the two must change together.
void QdVideoClipRegisterRecordClass() {
  QdControlsRegisterRecordClass<QdVideoClip>(kQdObjectTagVideoClip, kQdChunkTypeVideoClip);
}
