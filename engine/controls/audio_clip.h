// QdAudioClip, a sound kept inside a stack (not a control: the stack holds its clips in a list
// of their own): raw samples with their format, imported from a Sun ".snd", AIFF or WAVE file
// or taken as raw bytes, written to the stack file under tag 20, and played through the
// engine's sound as a WAVE file made from the samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/stack.h"

// The forms the samples are kept in.
enum : uint16_t {
  // Linear samples as the file stored them: signed, and big-endian for 16 bits.
  kQdAudioClipFormatLinear = 0,
  kQdAudioClipFormatMuLaw = 1,
  // What the output takes: unsigned 8-bit or little-endian signed 16-bit samples.
  kQdAudioClipFormatOutput = 2,
};

// Persistent flags of audio clips, beside the common ones.
enum : uint32_t {
  // The loudness differs from 100 and is written to the file.
  kQdAudioClipFlagLoudness = 0x4000,
  // "playDestination" is external (0).
  kQdAudioClipFlagExternal = 0x8000,
};

class QdAudioClip : public QdObject {
 public:
  QdAudioClip() = default;
  // A copy has its own samples and the format and loudness of the source.
  QdAudioClip(const QdAudioClip &source);

  QdChunkType getChunkType() const override { return kQdChunkTypeAudioClip; }
  const char *getTypeName() const override { return "audioclip"; }
  const QdPropertyTable *getPropertyTable() const override;
  bool deleteObject(bool check) override;
  void paste() override;

  // The stack-file record.
  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // Reads the sound file from the stream (the whole of it) and names the clip after the last
  // part of the file name; false when the stream cannot give its bytes or a chunk runs past
  // them, the fields already set staying.
  bool import(QdStringRef fileName, QdFileHandle *stream);
  // The same from bytes in memory (the file's size is the count).
  bool importBytes(QdStringRef fileName, const uint8_t *bytes, size_t count);

  // The seconds the samples last; 0 when their format gives no length.
  double getDuration() const;
  // A WAVE file of the samples in the output's form; false for a clip without a format that
  // the output can take.
  bool createWave(std::vector<uint8_t> *r_wave) const;

  std::vector<uint8_t> samples;
  uint16_t format = kQdAudioClipFormatLinear;
  uint16_t channels = 1;
  uint16_t sampleSize = 1;
  uint16_t sampleRate = 8000;
  uint16_t loudness = 100;
  bool disposable = false;
};

// The audio clip's record class, registered at start-up.
void QdAudioClipRegisterRecordClass();
