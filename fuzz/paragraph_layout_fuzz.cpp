// Lays out random text: the bytes give the text (tabs, line breaks, right-to-left letters,
// spaces and ideographs among Latin), style runs, tab stops, the field's direction and the
// width. The lines must partition the blocks and the blocks cover the text.
#include <stdlib.h>

#include <vector>

#include "engine/script/script.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"

namespace {

class FuzzField : public QdParagraphOwner {
 public:
  QdFont *font = nullptr;
  int32_t width = 100;
  QdTextDirection direction = kQdTextDirectionAutomatic;
  std::vector<uint16_t> stops;
  bool vGrid = false;
  QdFont *getFieldFont() const override { return font; }
  int32_t getContentWidth() const override { return width; }
  QdTextDirection getTextDirection() const override { return direction; }
  std::vector<uint16_t> getTabStops() const override { return stops; }
  bool getVGrid() const override { return vGrid; }
};

const char16_t kAlphabet[] = {u'a',   u'b',   u' ',   u'\t', 0x0B,   0x05D0, 0x05D1, 0x0627,
                              0x4E00, 0x3001, 0x00A0, u'/',  0x0301, u'.',   0xD83D, 0xDE00};

void Check(QdParagraph &paragraph) {
  if (!paragraph.blocksCoverText()) abort();
  std::vector<QdBlock *> blocks = paragraph.listBlocks();
  size_t next = 0;
  for (QdLine *line : paragraph.listLines()) {
    if (next >= blocks.size() || line->firstBlock != blocks[next]) abort();
    while (next < blocks.size() && blocks[next] != line->lastBlock) next++;
    if (next == blocks.size()) abort();
    next++;
  }
  if (next != blocks.size()) abort();
}

}  // namespace

// Fontconfig keeps the configurations of its font maps to the end of the process. Weak: where
// the display module's objects are linked in, their list (which names fontconfig too) stands.
extern "C" __attribute__((weak)) const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize() && QdGPlatformInitialize();
  if (!initialized) abort();
  if (count < 4 || count > 4096) return 0;
  static FuzzField field;
  if (field.font == nullptr) {
    QdTextLibraryInitialize();
    if (!QdFontCreate(QdNAME("DejaVu Sans"), 0, 12, &field.font)) abort();
  }
  field.width = 1 + bytes[0] * 4;
  field.direction = QdTextDirection(bytes[1] % 3);
  field.vGrid = (bytes[1] & 0x80) != 0;
  field.stops.clear();
  for (uint8_t i = 0; i < (bytes[2] & 3); i++)
    field.stops.push_back(uint16_t(bytes[3] * (i + 1) * 130));
  std::u16string text;
  std::vector<int32_t> cuts;
  for (size_t i = 4; i < count; i++) {
    if ((bytes[i] & 0xF0) == 0xF0) cuts.push_back(int32_t(text.size()));
    text += kAlphabet[bytes[i] % (sizeof kAlphabet / sizeof kAlphabet[0])];
  }
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string)) abort();
  QdParagraph paragraph;
  paragraph.setField(&field);
  paragraph.setText(string);
  uint16_t size = 8;
  for (int32_t cut : cuts) {
    QdBlock *block = paragraph.findBlock(cut);
    if (cut > block->getIndex() && cut < block->getEnd()) {
      block->splitAt(cut)->setTextSize(size);
      size = uint16_t(size + 3);
    }
  }
  paragraph.open(field.font);
  paragraph.layout(true, false);
  Check(paragraph);
  paragraph.getHeight(0);
  paragraph.getWidth();
  for (QdLine *line : paragraph.listLines()) line->locateIndexAtX(float(bytes[2]), false, true);
  paragraph.close();
  QdErrorReset();
  return 0;
}
