// QdAudioClip, a sound kept inside a stack (not a control: the stack holds its clips in a list
// of their own): raw samples with their format, imported from a Sun ".snd", AIFF or WAVE file
// or taken as raw bytes, written to the stack file under tag 20, and played through the
// engine's sound (the PCM output) in the form the output takes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"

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
  const QdObjectPropertyList *getPropertiesList() const override;
  bool deleteObject(bool check) override;
  void paste() override;

  // The stack-file record.
  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // Reads the sound file from the stream (its headers, then its samples once) and names the clip after the last
  // part of the file name; false when the stream cannot give its bytes or a chunk runs past
  // them, the fields already set staying.
  bool import(QdStringRef fileName, QdFileHandle *stream);
  // The same from bytes in memory (the file's size is the count).
  bool importBytes(QdStringRef fileName, const uint8_t *bytes, size_t count);

  // The seconds the samples last; 0 when their format gives no length.
  double getDuration() const;
  // A copy of the samples in the output's form (unsigned 8-bit or little-endian 16-bit) with
  // that format; the clip keeps its own samples, so a played mu-law clip saves as mu-law.
  // False for a clip without channels, sample size or rate.
  bool createOutputSamples(std::vector<uint8_t> *r_samples, QdPcmFormat *r_format) const;
  // The output volume for the clip: the engine's loudness times the clip's, 0..65535.
  uint16_t getOutputVolume() const;
  // Plays the clip as the engine's sound; false when it cannot be played.
  bool play(bool looping);

  std::vector<uint8_t> samples;
  uint16_t format = kQdAudioClipFormatLinear;
  uint16_t channels = 1;
  uint16_t sampleSize = 1;
  // Kept in 32 bits; the record holds 16, so a faster clip is saved at half its rate (and half
  // its samples) as often as it takes.
  uint32_t sampleRate = 8000;
  uint16_t loudness = 100;
  bool disposable = false;
};

// The engine's system loudness, 0..100, over the output layer's 16-bit volume: 0 while a sound
// plays, 100 for the full volume, else the volume in hundredths plus one.
uint16_t QdAudioClipGetPlayLoudness();
void QdAudioClipSetPlayLoudness(uint16_t loudness);

// The audio clip's record class, registered at start-up.
void QdAudioClipRegisterRecordClass();
