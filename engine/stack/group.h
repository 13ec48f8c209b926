// Groups: controls that own other controls, their children, in a layer-ordered ring (bottom at
// the head). A top-level group with background behaviour can appear on many cards, and is then
// shared.
#pragma once

#include <cstdint>

#include "engine/object/object.h"
#include "engine/stack/stream/stack_file_io.h"

// Persistent flag bits of groups.
enum : uint32_t {
  kQdGroupFlagMargins = 0x80000,
  kQdGroupFlagLabel = 0x200000,
  kQdGroupFlagHScrollbar = 0x400000,
  kQdGroupFlagVScrollbar = 0x800000,
  kQdGroupFlagNotBackground = 0x1000000,
  kQdGroupFlagBoundingRect = 0x2000000,
  kQdGroupFlagShared = 0x40000000,
};

// Bits of groupFlags.
enum : uint8_t {
  kQdGroupLockUpdates = 0x1,
  kQdGroupClipsToRect = 0x2,
};

constexpr int16_t kQdGroupDefaultMargin = 4;
// Groups read from a file nest at most this deep; deeper input fails the load.
constexpr uint32_t kQdGroupMaxNesting = 128;

class QdGroup : public QdObject {
 public:
  QdGroup() = default;
  ~QdGroup() override;
  // Copies (clone, paste) come with the commands that make them; until then none is made
  // by accident, which would share the owned lists.
  QdGroup(const QdGroup &) = delete;

  QdChunkType getChunkType() const override { return kQdChunkTypeGroup; }
  const char *getTypeName() const override { return "group"; }

  void appendChild(QdObject *child);
  QdObject *findChildById(uint32_t childId) const;
  bool isBackground() const { return !getFlag(kQdGroupFlagNotBackground); }
  bool isShared() const { return getFlag(kQdGroupFlagShared); }

  QdIoStatus save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, uint32_t version);

  QdObject *children = nullptr;  // ring, owned
  int32_t hScroll = 0;
  int32_t vScroll = 0;
  QdAutoRef<QdStringRef> label;
  int16_t leftMargin = kQdGroupDefaultMargin;
  int16_t rightMargin = kQdGroupDefaultMargin;
  int16_t topMargin = kQdGroupDefaultMargin;
  int16_t bottomMargin = kQdGroupDefaultMargin;
  QdRectangle minRect = {0, 0, 0, 0};
  uint8_t groupFlags = 0;

 private:
  QdIoStatus loadRecord(QdFileHandle *stream, uint32_t version);
};

// Deletes every object of a ring of owned objects.
void QdDeleteObjectRing(QdObject **head);
