// The audio clip: importing sound files, the samples in the output's form as a WAVE file, the
// stack-file record (tag 20) and the clip's properties.
#include "engine/controls/audio_clip.h"

#include <math.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <iterator>

#include "engine/app/app.h"
#include "engine/controls/clip_files.h"
#include "engine/controls/control_record.h"
#include "engine/properties/properties.h"
#include "foundation/api/byte_order.h"
#include "platform/linux-system/linux_system.h"

namespace {

// A sample rate as a file gives it, in 32 bits; NaN and negatives are 0.
uint32_t Rate32(double rate) {
  return rate >= 0 && rate < 4294967296.0 ? uint32_t(rate) : 0;
}

// The G.711 expansion of a mu-law byte to a 16-bit sample.
int16_t MuLawExpand(uint8_t code) {
  const uint8_t u = uint8_t(~code);
  const int exponent = (u >> 4) & 7;
  const int sample = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
  return int16_t((u & 0x80) != 0 ? -sample : sample);
}

// Where a sound file's bytes come from: memory the caller holds, or a stream read only where
// the headers and the samples are, so a large file is not copied whole before its samples are.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  uint64_t size = 0;
  // The count bytes at `at`; false when they run past the end.
  virtual bool peek(uint64_t at, uint8_t *r_bytes, size_t count) = 0;
  // Replaces the samples with the count bytes at `at`.
  virtual bool take(uint64_t at, uint64_t count, std::vector<uint8_t> *r_samples) = 0;
};

class MemorySource : public SoundSource {
 public:
  MemorySource(const uint8_t *bytes, size_t count) : bytes_(bytes) { size = count; }
  bool peek(uint64_t at, uint8_t *r_bytes, size_t count) override {
    if (at > size || size - at < count) return false;
    memcpy(r_bytes, bytes_ + at, count);
    return true;
  }
  bool take(uint64_t at, uint64_t count, std::vector<uint8_t> *r_samples) override {
    if (at > size || size - at < count) return false;
    r_samples->assign(bytes_ + at, bytes_ + at + count);
    return true;
  }

 private:
  const uint8_t *bytes_;
};

// Asks the system to back a large buffer about to be filled with huge pages, which saves
// taking a fault for every small page of it; only advice, so its failure changes nothing.
void AdviseLargeBuffer(uint8_t *bytes, uint64_t count) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  if (count < 4 * kHuge) return;
  const uintptr_t start = (uintptr_t(bytes) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (uintptr_t(bytes) + count) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
  (void)bytes;
  (void)count;
#endif
}

class StreamSource : public SoundSource {
 public:
  explicit StreamSource(QdFileHandle *stream) : stream_(stream) { size = QdOsGetFileSize(stream); }
  bool peek(uint64_t at, uint8_t *r_bytes, size_t count) override {
    if (at > size || size - at < count) return false;
    return QdOsSeekSet(stream_, at) && QdOsReadFixed(r_bytes, count, stream_) == kQdOsStatusNormal;
  }
  bool take(uint64_t at, uint64_t count, std::vector<uint8_t> *r_samples) override {
    if (at > size || size - at < count || !QdOsSeekSet(stream_, at)) return false;
    // Read through a small buffer and appended, so the samples are written once and never
    // cleared first.
    std::vector<uint8_t> samples;
    samples.reserve(count);
    AdviseLargeBuffer(samples.data(), count);
    uint8_t block[1 << 16];
    while (count > 0) {
      const size_t n = size_t(std::min<uint64_t>(count, sizeof block));
      if (QdOsReadFixed(block, n, stream_) != kQdOsStatusNormal) return false;
      samples.insert(samples.end(), block, block + n);
      count -= n;
    }
    r_samples->swap(samples);
    return true;
  }

 private:
  QdFileHandle *stream_;
};

// Chunks of an IFF-style file: a four-character id and a 32-bit length, from `at`.
struct Chunk {
  uint8_t id[4];
  uint32_t length;
  uint64_t data;
};

// The chunk at `at`, or false when its header or its data would run past the end.
bool ChunkAt(SoundSource &source, uint64_t at, bool big_endian, Chunk *r_chunk) {
  uint8_t header[8];
  if (!source.peek(at, header, 8)) return false;
  const uint32_t length = big_endian ? QdReadBE32(header + 4) : QdReadLE32(header + 4);
  if (length > source.size - at - 8) return false;
  memcpy(r_chunk->id, header, 4);
  r_chunk->length = length;
  r_chunk->data = at + 8;
  return true;
}

QdAudioClip *Self(void *reference) {
  return static_cast<QdAudioClip *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, const void *typeInfo = nullptr) {
  return {property, 0, type, typeInfo, getter, setter, 0, 0, kQdPropertyModeObject};
}

void GetSize(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint16_t *>(r_value) =
      uint16_t(std::min<size_t>(Self(reference)->samples.size(), UINT16_MAX));
}

const QdExecEnumEntry kDestinationEntries[] = {{"external", 0, 0}, {"internal", 1, 0}};
const QdExecEnumTypeInfo kDestinationType = {"Interface.PlayDestination", 2, kDestinationEntries};

void GetDestination(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getFlag(kQdAudioClipFlagExternal) ? 0 : 1;
}

void SetDestination(QdExecContext *, void *reference, const void *value) {
  Self(reference)->changeFlag(*static_cast<const uint32_t *>(value) == 0, kQdAudioClipFlagExternal);
}

void GetLoudness(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int16_t *>(r_value) = int16_t(Self(reference)->loudness);
}

void SetLoudness(QdExecContext *, void *reference, const void *value) {
  QdAudioClip *clip = Self(reference);
  const int16_t loudness = *static_cast<const int16_t *>(value);
  clip->loudness = uint16_t(std::clamp<int16_t>(loudness, 0, 100));
  clip->changeFlag(clip->loudness != 100, kQdAudioClipFlagLoudness);
}

const QdPropertyInfo kAudioClipRows[] = {
    Row(kQdPropertyIdSize, kQdPropertyTypeUInt16, GetSize, nullptr),
    Row(kQdPropertyIdPlaydestination, kQdPropertyTypeEnum, GetDestination, SetDestination,
        &kDestinationType),
    Row(kQdPropertyIdPlayloudness, kQdPropertyTypeInt16, GetLoudness, SetLoudness),
};

}  // namespace

QdAudioClip::QdAudioClip(const QdAudioClip &source)
    : QdObject(source),
      samples(source.samples),
      format(source.format),
      channels(source.channels),
      sampleSize(source.sampleSize),
      sampleRate(source.sampleRate),
      loudness(source.loudness) {}

// The properties the "properties" array gives for an audio clip.
const QdObjectPropertyName kAudioClipPropertiesEntries[] = {
    {"altID", kQdPropertyIdAltid},
    {"id", kQdPropertyIdId},
    {"name", kQdPropertyIdShortName},
    {"playLoudness", kQdPropertyIdPlayloudness},
};

const QdObjectPropertyList *QdAudioClip::getPropertiesList() const {
  static const QdObjectPropertyList list = {uint32_t(std::size(kAudioClipPropertiesEntries)),
                                            kAudioClipPropertiesEntries};
  return &list;
}

const QdPropertyTable *QdAudioClip::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getObjectTable();
  if (parent == nullptr) return nullptr;
  static const QdPropertyTable table = {parent, sizeof kAudioClipRows / sizeof kAudioClipRows[0],
                                        kAudioClipRows};
  return &table;
}

bool QdAudioClip::deleteObject(bool check) {
  if (!isDeletable()) return false;
  if (QdStack *owner = QdObjectAsStack(parent.get()))
    if (owner->removeAudioClip(this) == nullptr) return false;
  return QdObject::deleteObject(check);
}

void QdAudioClip::paste() {
  if (QdStack *stack = QdStackGetDefault()) stack->addAudioClip(this);
}

namespace {

// The importer over either source: it reads only the headers and the samples.
bool ImportFrom(QdAudioClip &clip, QdStringRef fileName, SoundSource &source) {
  const uint64_t count = source.size;
  uint8_t head[24] = {};
  const size_t known = size_t(std::min<uint64_t>(count, sizeof head));
  if (!source.peek(0, head, known)) return false;
  // The samples are copied once, from where the header says they are.
  if (known >= 4 && memcmp(head, ".snd", 4) == 0) {
    // Magic, data offset, data size (unused), encoding, rate and channels.
    if (count < 24) return false;
    const uint32_t offset = QdReadBE32(head + 4);
    if (offset > count) return false;
    if (!source.take(offset, count - offset, &clip.samples)) return false;
    clip.sampleRate = QdReadBE32(head + 16);
    clip.channels = uint16_t(QdReadBE32(head + 20));
    switch (QdReadBE32(head + 12)) {
      case 0:
      case 1:
        clip.format = kQdAudioClipFormatMuLaw;
        clip.sampleSize = 1;
        break;
      case 2:
        clip.sampleSize = 1;
        break;
      case 3:
        clip.sampleSize = 2;
        break;
      case 4:
      case 5:
        clip.sampleSize = 3;
        break;
      default:
        break;
    }
  } else if ((known >= 4 && memcmp(head, "FORM", 4) == 0) ||
             (known >= 12 && memcmp(head + 8, "AIFF", 4) == 0)) {
    Chunk chunk;
    bool has_sound = false;
    for (uint64_t at = 12; at + 8 <= count; at = chunk.data + chunk.length + (chunk.length & 1)) {
      if (!ChunkAt(source, at, true, &chunk)) return false;
      uint8_t common[18];
      if (memcmp(chunk.id, "COMM", 4) == 0 && chunk.length >= 18) {
        if (!source.peek(chunk.data, common, 18)) return false;
        clip.channels = QdReadBE16(common);
        clip.sampleSize = uint16_t(QdReadBE16(common + 6) / 8);
        clip.sampleRate = Rate32(QdReal80Decode(common + 8));
      } else if (memcmp(chunk.id, "SSND", 4) == 0) {
        if (chunk.length < 8) return false;
        if (!source.take(chunk.data + 8, chunk.length - 8, &clip.samples)) return false;
        has_sound = true;
        break;
      }
    }
    if (!has_sound && !source.take(0, count, &clip.samples)) return false;
  } else if (known >= 12 && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0) {
    bool has_format = false, has_data = false;
    Chunk chunk;
    for (uint64_t at = 12; !has_data && at + 8 <= count; at = chunk.data + chunk.length) {
      if (!ChunkAt(source, at, false, &chunk)) return false;
      if (!has_format && memcmp(chunk.id, "fmt ", 4) == 0) {
        uint8_t fmt[16];
        if (chunk.length < 16 || !source.peek(chunk.data, fmt, 16)) return false;
        clip.channels = QdReadLE16(fmt + 2);
        clip.sampleRate = QdReadLE32(fmt + 4);
        clip.sampleSize = uint16_t(QdReadLE16(fmt + 14) / 8);
        has_format = true;
      } else if (has_format && memcmp(chunk.id, "data", 4) == 0) {
        if (!source.take(chunk.data, chunk.length, &clip.samples)) return false;
        clip.format = kQdAudioClipFormatOutput;
        has_data = true;
      }
    }
    if (!has_data) return false;
  } else {
    if (!source.take(0, count, &clip.samples)) return false;
    clip.sampleSize = 1;
    clip.channels = 1;
    clip.sampleRate = 11000;
    clip.format = kQdAudioClipFormatLinear;
  }
  // A header without channels, sample size or rate describes no sound.
  if (clip.channels == 0 || clip.sampleSize == 0 || clip.sampleRate == 0) return false;
  QdAutoRef<QdNameRef> name;
  if (QdClipCreateNameFromPath(fileName, &name)) clip.setNameRef(name);
  return true;
}

}  // namespace

bool QdAudioClip::import(QdStringRef fileName, QdFileHandle *stream) {
  StreamSource source(stream);
  return source.size <= UINT32_MAX && ImportFrom(*this, fileName, source);
}

bool QdAudioClip::importBytes(QdStringRef fileName, const uint8_t *bytes, size_t count) {
  MemorySource source(bytes, count);
  return ImportFrom(*this, fileName, source);
}

double QdAudioClip::getDuration() const {
  const double rate = double(sampleRate) * sampleSize * channels;
  return rate > 0 ? double(samples.size()) / rate : 0;
}

bool QdAudioClip::createOutputSamples(std::vector<uint8_t> *r_samples,
                                      QdPcmFormat *r_format) const {
  const uint16_t size = format == kQdAudioClipFormatMuLaw ? 1 : sampleSize;
  if (channels == 0 || size == 0 || sampleRate == 0) return false;
  std::vector<uint8_t> &out = *r_samples;
  *r_format = {channels, sampleRate, uint16_t(size == 1 ? 8 : 16)};
  if (format == kQdAudioClipFormatMuLaw) {
    // The high byte of each expansion, made unsigned.
    out.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      out[i] = uint8_t((uint16_t(MuLawExpand(samples[i])) >> 8) ^ 0x80);
  } else if (size == 1) {
    out = samples;
    if (format == kQdAudioClipFormatLinear)
      for (uint8_t &byte : out) byte ^= 0x80;
  } else if (format == kQdAudioClipFormatOutput && size == 2) {
    out = samples;
  } else {
    // Wider samples keep their two most significant bytes, little-endian; linear samples
    // are stored big-endian, output samples little-endian.
    out.clear();
    out.reserve(samples.size() / size * 2);
    for (size_t at = 0; at + size <= samples.size(); at += size) {
      if (format == kQdAudioClipFormatLinear) {
        out.push_back(samples[at + 1]);
        out.push_back(samples[at]);
      } else {
        out.push_back(samples[at + size - 2]);
        out.push_back(samples[at + size - 1]);
      }
    }
  }
  return true;
}

uint16_t QdAudioClip::getOutputVolume() const {
  return uint16_t(uint64_t(QdMediaGetLoudness()) * loudness * 65535 / 10000);
}

bool QdAudioClip::play(bool looping) {
  std::vector<uint8_t> output;
  QdPcmFormat pcm;
  if (!createOutputSamples(&output, &pcm)) return false;
  return QdSoundPlaySamples(QdNameGetString(getName()), pcm, output.data(), output.size(), looping,
                            getOutputVolume(), getDuration());
}

uint16_t QdAudioClipGetPlayLoudness() {
  if (QdSoundGetName() != nullptr) return 0;
  const uint16_t volume = QdPcmOutGetSystemVolume();
  return volume == 65535 ? 100 : uint16_t(volume * 100 / 65535 + 1);
}

void QdAudioClipSetPlayLoudness(uint16_t loudness) {
  QdPcmOutSetSystemVolume(uint16_t(std::min<uint32_t>(uint32_t(loudness) * 65535 / 100, 65535)));
}

QdIoStatus QdAudioClip::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagAudioClip, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, false, version, QdObjectRecordClassPart{});
  // The record's rate has 16 bits: a faster clip is written at half the rate, every other
  // frame, as often as it takes, so it sounds the same after a reload.
  uint32_t rate = sampleRate;
  size_t step = 1;
  while (rate > UINT16_MAX) {
    rate /= 2;
    step *= 2;
  }
  if (step == 1) {
    if (status == kQdIoStatusNormal) status = QdClipWriteCountedBytes(samples, stream);
  } else {
    const size_t frame =
        size_t(format == kQdAudioClipFormatMuLaw ? 1 : std::max<uint16_t>(sampleSize, 1)) *
        std::max<uint16_t>(channels, 1);
    std::vector<uint8_t> kept;
    kept.reserve(samples.size() / step + frame);
    for (size_t at = 0; at + frame <= samples.size(); at += frame * step)
      kept.insert(kept.end(), samples.begin() + at, samples.begin() + at + frame);
    if (status == kQdIoStatusNormal) status = QdClipWriteCountedBytes(kept, stream);
  }
  for (uint16_t word : {format, channels, sampleSize, uint16_t(rate)})
    if (status == kQdIoStatusNormal) status = QdIoWriteInt16(int16_t(word), stream);
  if (status == kQdIoStatusNormal && getFlag(kQdAudioClipFlagLoudness))
    status = QdIoWriteInt16(int16_t(loudness), stream);
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  return status;
}

QdIoStatus QdAudioClip::load(QdFileHandle *stream, QdStackFileReader &reader) {
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status == kQdIoStatusNormal) status = QdClipReadCountedBytes(stream, &samples);
  uint16_t rate = 0;
  for (uint16_t *word : {&format, &channels, &sampleSize, &rate})
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(word, stream);
  sampleRate = rate;
  if (status == kQdIoStatusNormal && getFlag(kQdAudioClipFlagLoudness))
    status = QdIoReadUInt16(&loudness, stream);
  if (status != kQdIoStatusNormal) return status;
  return loadPropertySets(stream, reader.version, reader.charsetMapped);
}

void QdAudioClipRegisterRecordClass() {
  QdControlsRegisterRecordClass<QdAudioClip>(kQdObjectTagAudioClip, kQdChunkTypeAudioClip);
}
