// The plain records a HyperCard stack file is parsed into (cards, backgrounds, their parts and
// contents, bitmaps, icons, cursors and sounds) and the importer that holds them between the
// parse and the build. Every size, count and offset taken from the file is checked against the
// bytes of its block or fork before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Ids the build allocates lie above the highest HyperCard id; an id this close to the top
// leaves no room for them and fails the import.
constexpr uint32_t kQdHcIdHeadroom = 1u << 24;

// A rectangle of the file: left and top signed, width and height unsigned.
struct QdHcRect {
  int16_t left = 0, top = 0;
  uint16_t width = 0, height = 0;
};

struct QdHcContentsRecord {
  uint32_t cardId = 0;  // 0 for a background's own contents
  uint16_t partId = 0;
  bool cardPart = false;
  // Pairs of (start offset, style id).
  std::vector<uint16_t> styleRuns;
  std::string text;  // converted, native characters
};

// A button (type 1) or field (type 2) of a card or background.
struct QdHcPartRecord {
  uint8_t type = 0;
  std::string name, script;
  int16_t left = 0, top = 0;
  uint16_t width = 0, height = 0;
  uint16_t partId = 0;
  uint16_t flags = 0;  // byte 5 in the high byte, byte 14 in the low byte
  uint8_t style = 0;
  uint16_t fontId = 0, textSize = 0, textStyle = 0;  // textStyle converted
  uint8_t alignment = 0;
  uint16_t hcStyle = 0;  // the raw style bits
  uint16_t lineHeight = 0, titleWidth = 0, iconId = 0;
  std::vector<QdHcContentsRecord> contents;
};

// A card, or a background (whose backgroundId stays 0).
struct QdHcCardRecord {
  std::string name, script;
  std::vector<QdHcPartRecord> parts;  // in part order
  std::vector<QdHcContentsRecord> contents;
  uint32_t backgroundId = 0, bitmapId = 0;
  uint8_t flags = 0;
  uint16_t partCount = 0;
  uint32_t id = 0;
};

// A card or background picture, an icon or a cursor: 1-bit rows, most significant bit leftmost,
// 1 black, each row padded to a multiple of 4 bytes. Empty bits mean no bitmap.
struct QdHcImageRecord {
  uint32_t id = 0;
  QdHcRect imageRect, maskRect;
  uint8_t visible = 1;
  std::vector<uint8_t> maskBits, imageBits;
  std::string name;
  uint16_t xHot = 0, yHot = 0;
};

struct QdHcSoundRecord {
  uint16_t id = 0;
  std::string name;
  std::vector<int8_t> samples;
  uint32_t sampleCount = 0;
  uint16_t sampleRate = 0;
};

struct QdHcFontEntry {
  uint16_t id = 0;
  std::string name;
};

struct QdHcStyleEntry {
  uint16_t id = 0;
  int16_t fontId = -1;  // -1 none
  uint16_t size = 0;
  uint16_t textStyle = 0;  // converted
};

struct QdHyperCardImporter {
  uint16_t cardWidth = 512, cardHeight = 342;
  std::string fileName;  // native characters
  std::string stackScript;
  std::vector<QdHcFontEntry> fonts;
  std::vector<QdHcStyleEntry> styles;
  uint16_t pageEntrySize = 0;
  std::vector<std::vector<uint8_t>> pages;
  std::vector<uint32_t> cardIds;
  std::vector<uint8_t> markedFlags;
  std::vector<QdHcCardRecord> backgrounds, cards;
  std::vector<QdHcImageRecord> bitmaps, icons, cursors;
  std::vector<QdHcSoundRecord> sounds;
  // The highest id seen; the build allocates above it.
  uint32_t maxId = 0;
  uint8_t version = 1;
  // The next free grid positions of icons and cursors.
  uint32_t iconSlot = 0, cursorSlot = 0;

  // Reads the file's bytes into the records: 0, or 2 when the file is no HyperCard stack or
  // cannot be read.
  uint32_t parse(const uint8_t *bytes, size_t length);
  // The card order of the PAGE blocks, into cardIds and markedFlags.
  void readPages();
  // The engine icon for a HyperCard icon id, 0 for none.
  uint32_t resolveIconId(uint32_t hcIconId) const;
  void raiseMaxId(uint32_t id) {
    if (id > maxId) maxId = id;
  }
};

// Appends a formatted line to the import log.
void QdHcLog(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Mac OS Roman text to the native character set, carriage returns to line feeds; the script
// form also spells out the symbols that have no native character.
std::string QdHcConvertText(const uint8_t *bytes, size_t length);
std::string QdHcConvertScript(const uint8_t *bytes, size_t length);
// HyperCard style bits to the engine's text style word (0x55 plain, or none for 0xFFFF).
uint16_t QdHcConvertTextStyle(uint16_t hcStyle);

// Bytes per row of a 1-bit bitmap of the width.
uint32_t QdHcRowBytes(uint32_t width);
// Decodes BMAP row-coded bytes (no more than length are read) into width by height 1-bit rows;
// false only when the rows cannot be allocated or are too large. Bad data stops decoding early
// with a log line; what was decoded stays.
bool QdHcDecodeBitmap(const uint8_t *coded, size_t length, uint32_t width, uint32_t height,
                      std::vector<uint8_t> *r_bits);
// Restores the decoder's shared pattern bytes to their start-up values (for tests).
void QdHcResetPatterns();

// The resource readers: false when the resource is dropped.
bool QdHcParseBitmap(QdHyperCardImporter &importer, const uint8_t *block, size_t length,
                     QdHcImageRecord *r_record);
bool QdHcParseIcon(QdHyperCardImporter &importer, uint16_t id, const std::string &name,
                   const uint8_t *data, size_t length, QdHcImageRecord *r_record);
bool QdHcParseCursor(QdHyperCardImporter &importer, uint16_t id, const std::string &name,
                     const uint8_t *data, size_t length, QdHcImageRecord *r_record);
bool QdHcParseSound(QdHyperCardImporter &importer, uint16_t id, const std::string &name,
                    const uint8_t *data, size_t length, QdHcSoundRecord *r_record);

// A record's pixels as 32-bit ARGB rows (black, white or transparent), with the rectangle they
// cover; false when the record has no image bits.
bool QdHcImageRecordMakePixels(const QdHcImageRecord &record, QdHcRect *r_rect,
                               std::vector<uint32_t> *r_pixels);
