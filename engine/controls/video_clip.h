// QdVideoClip, a movie file's bytes kept inside a stack (not a control: the stack holds its
// clips in a list of their own) with a scale and a frame rate, written to the stack file under
// tag 21. The players open movies only from files, so playing one writes a temporary file.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/stack.h"

// Persistent flags of video clips, beside the common ones.
enum : uint32_t {
  kQdVideoClipFlagFrameRate = 0x4000,
  // The scale was set and is written to the file.
  kQdVideoClipFlagScale = 0x8000,
  kQdVideoClipFlagDontRefresh = 0x10000,
};

class QdVideoClip : public QdObject {
 public:
  QdVideoClip() = default;
  QdVideoClip(const QdVideoClip &source) = default;

  QdChunkType getChunkType() const override { return kQdChunkTypeVideoClip; }
  const char *getTypeName() const override { return "videoclip"; }
  const QdPropertyTable *getPropertyTable() const override;
  const QdObjectPropertyList *getPropertiesList() const override;
  bool deleteObject(bool check) override;
  void paste() override;

  // The stack-file record.
  QdIoStatus save(QdFileHandle *stream, uint32_t part, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);

  // Names the clip after the last part of the file name, then takes the stream's bytes, the
  // whole file; false when the stream cannot give them all.
  bool import(QdStringRef fileName, QdFileHandle *stream);
  // The bytes in a new temporary file, whose UTF-8 path it gives; false for a clip without
  // data or when the file cannot be written, leaving no file.
  bool writeTemporaryFile(std::string *r_path) const;

  double scale = 1.0;
  int16_t frameRate = 0;
  std::vector<uint8_t> data;
};

// The video clip's record class, registered at start-up.
void QdVideoClipRegisterRecordClass();
