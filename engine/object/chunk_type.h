// The numbers of the object types among the chunk types: what QdObject::getChunkType answers
// for each class. Types from kQdChunkTypeGroup up are controls, from kQdChunkTypeButton up
// controls other than groups. The script language numbers its other chunk words in the same
// sequence.
#pragma once

#include <stdint.h>

enum QdChunkType : uint32_t {
  kQdChunkTypeNone = 0,
  kQdChunkTypeStack = 41,
  kQdChunkTypeAudioClip = 43,
  kQdChunkTypeVideoClip = 44,
  kQdChunkTypeBackground = 45,
  kQdChunkTypeCard = 46,
  kQdChunkTypeMarked = 47,
  kQdChunkTypeGroup = 48,
  kQdChunkTypeControl = 49,
  kQdChunkTypeButton = 50,
  kQdChunkTypeMenu = 51,
  kQdChunkTypeScrollbar = 52,
  kQdChunkTypePlayer = 53,
  kQdChunkTypeImage = 54,
  kQdChunkTypeGraphic = 55,
  kQdChunkTypeEps = 56,
  kQdChunkTypeMagnifier = 57,
  kQdChunkTypeColorPalette = 58,
  kQdChunkTypeWidget = 59,
  kQdChunkTypeField = 60,
};
