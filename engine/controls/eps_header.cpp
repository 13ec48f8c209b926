// The header parser of EPS files: the PostScript section of a DOS binary file, the preview
// removed, the bounding box (or the trailer's, for "(atend)") and the page comments. Every
// search is caseless and stays inside the bytes.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/controls/eps.h"
#include "foundation/api/byte_order.h"

namespace {

// The first caseless occurrence of `word` at or after `from`, or npos.
size_t Find(const std::vector<uint8_t> &text, const char *word, size_t from) {
  const size_t length = strlen(word);
  if (text.size() < length) return std::string::npos;
  for (size_t at = from; at + length <= text.size(); ++at) {
    size_t i = 0;
    while (i < length && tolower(text[at + i]) == tolower(uint8_t(word[i]))) ++i;
    if (i == length) return at;
  }
  return std::string::npos;
}

int16_t ClampI16(double value) {
  if (!(value == value)) return 0;
  return int16_t(std::clamp(value, -32768.0, 32767.0));
}

uint16_t ClampU16(double value) {
  if (!(value == value)) return 0;
  return uint16_t(std::clamp(value, 0.0, 65535.0));
}

}  // namespace

double QdEpsPointsPerPixel(uint32_t millimetres, uint32_t pixels) {
  if (millimetres == 0 || pixels == 0) return 0.75;
  return millimetres * 72.0 / (pixels * 25.4);
}

void QdEpsParseHeader(const uint8_t *bytes, size_t count, QdEpsHeader *r_header) {
  QdEpsHeader &header = *r_header;
  header = QdEpsHeader{};
  header.text.assign(bytes, bytes + count);
  std::vector<uint8_t> &text = header.text;
  // A DOS binary EPS: the PostScript section's offset and length, which must lie in the file.
  if (count >= 12 && bytes[0] == 0xC5) {
    const uint32_t offset = QdReadLE32(bytes + 4), length = QdReadLE32(bytes + 8);
    if (offset <= count && length <= count - offset)
      text.assign(bytes + offset, bytes + offset + length);
    else
      text.clear();
  }
  const size_t begin = Find(text, "\n%%BeginPreview:", 0);
  if (begin != std::string::npos) {
    const size_t end = Find(text, "\n%%EndPreview", begin);
    if (end != std::string::npos) text.erase(text.begin() + begin, text.begin() + end + 13);
  }
  size_t box = Find(text, "\n%%BoundingBox:", 0);
  if (box != std::string::npos) {
    size_t after = box + 15;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
    if (text.size() - after >= 7 && memcmp(text.data() + after, "(atend)", 7) == 0)
      box = Find(text, "\n%%BoundingBox:", after + 7);
  }
  if (box != std::string::npos) {
    // The four numbers after the colon, read from a terminated copy of the rest of the line.
    const size_t start = box + 15;
    size_t stop = start;
    while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r' && stop - start < 256)
      ++stop;
    std::string line(text.begin() + start, text.begin() + stop);
    const char *at = line.c_str();
    double numbers[4];
    int read = 0;
    for (; read < 4; ++read) {
      char *end = nullptr;
      numbers[read] = strtod(at, &end);
      if (end == at) break;
      at = end;
    }
    if (read == 4) {
      header.boxX = ClampI16(numbers[0]);
      header.boxY = ClampI16(numbers[1]);
      header.boxWidth = ClampU16(numbers[2] - numbers[0]);
      header.boxHeight = ClampU16(numbers[3] - numbers[1]);
    }
  }
  for (size_t page = Find(text, "\n%%Page:", 0); page != std::string::npos && page < UINT32_MAX;
       page = Find(text, "\n%%Page:", page + 1))
    header.pages.push_back(uint32_t(page + 1));
}
