// The player's stack-file record (tag 23): the object record, then the file name, the selection,
// the rate and the callbacks, big-endian, and the custom property sets. A disposable player is
// not written.
#include <math.h>

#include <algorithm>

#include "engine/controls/player.h"

namespace {

// The rate is stored as a fraction of ten in the whole range of an i32.
constexpr double kRateScale = 2147483647.0;

// Times past what the record holds are written as the largest time it can hold below "none".
uint32_t StoredTime(uint64_t time) {
  // "None" is tested before the clamp, because the minimum below would turn it into the last real
  // time.
  if (time == kQdPlayerNoTime) return uint32_t(kQdPlayerNoTime);
  return uint32_t(std::min<uint64_t>(time, kQdPlayerNoTime - 1));
}

int32_t StoredRate(double rate) {
  // A rate of 1 scales to 214748364.7 and is cut to 214748364; a rate of 10 gives the full
  // 2147483647.
  const double scaled = trunc(rate / 10 * kRateScale);
  // The negated test also catches NaN, which is stored as 0, while a rate below -10 becomes
  // -2147483647. Both are settled before the cast to int32_t, which is undefined for values out of
  // range.
  if (!(scaled >= -kRateScale)) return scaled != scaled ? 0 : -int32_t(kRateScale);
  return scaled > kRateScale ? int32_t(kRateScale) : int32_t(scaled);
}

QdObject *CreatePlayer() {
  return new QdPlayer;
}

QdIoStatus LoadPlayer(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
  return static_cast<QdPlayer *>(object)->load(stream, reader);
}

QdIoStatus SavePlayer(QdObject *object, QdFileHandle *stream, uint32_t part, bool,
                      uint32_t version) {
  return static_cast<QdPlayer *>(object)->save(stream, part, version);
}

}  // namespace

QdIoStatus QdPlayer::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  // Nothing goes to the stream here, not even the tag, yet the status is normal, so a caller
  // cannot tell a skipped player from a written one by the status.
  if (disposable) return kQdIoStatusNormal;
  const bool unicode = version >= kQdStackFileVersion7000;
  // The tag is written here but not read in load, which expects the stream to stand just past it.
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagPlayer, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, false, version, QdObjectRecordClassPart{});
  if (status == kQdIoStatusNormal)
    status = QdIoWriteString(fileName.get() != nullptr ? fileName.get() : kQdEmptyString, unicode,
                             2, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(StoredTime(startTime), stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(StoredTime(endTime), stream);
  // While playRate is still what load computed, the integer that was read is written back
  // unchanged. Converting the double again could lose a unit to truncation at each load and save.
  // Once playRate is changed the comparison fails and the rate is converted afresh.
  const int32_t rate =
      hasStoredRate && storedRateValue == playRate ? storedRate : StoredRate(playRate);
  if (status == kQdIoStatusNormal) status = QdIoWriteInt32(rate, stream);
  if (status == kQdIoStatusNormal)
    status = QdIoWriteString(callbacks.get() != nullptr ? callbacks.get() : kQdEmptyString, unicode,
                             2, stream);
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  return status;
}

// The reads must keep the order of the writes in save. Each field is assigned as soon as it has
// been read, so a failure part-way leaves the earlier fields already replaced.
QdIoStatus QdPlayer::load(QdFileHandle *stream, QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  const bool unicode = version >= kQdStackFileVersion7000;
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  QdAutoRef<QdStringRef> name;
  status = QdIoReadString(&name, unicode, 2, reader.charsetMapped, stream);
  if (status != kQdIoStatusNormal) return status;
  fileName = name;
  uint32_t start = 0, end = 0;
  status = QdIoReadUInt32(&start, stream);
  if (status != kQdIoStatusNormal) return status;
  startTime = start;
  status = QdIoReadUInt32(&end, stream);
  if (status != kQdIoStatusNormal) return status;
  endTime = end;
  int32_t rate = 0;
  status = QdIoReadInt32(&rate, stream);
  if (status != kQdIoStatusNormal) return status;
  playRate = rate * 10.0 / kRateScale;
  storedRate = rate;
  storedRateValue = playRate;
  hasStoredRate = true;
  QdAutoRef<QdStringRef> text;
  status = QdIoReadString(&text, unicode, 2, reader.charsetMapped, stream);
  if (status != kQdIoStatusNormal) return status;
  callbacks = text;
  return loadPropertySets(stream, version, reader.charsetMapped);
}

void QdPlayerRegisterRecordClass() {
  QdRecordClassRegister(
      QdRecordClass{kQdObjectTagPlayer, kQdChunkTypePlayer, CreatePlayer, LoadPlayer, SavePlayer});
}
