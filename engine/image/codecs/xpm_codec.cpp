// XPM, a picture written as C source, in the C-array form ("/* XPM */") and the older #define
// form: the values line, a line per colour with its key and typed values (a "c" value preferred
// over "g", "g4", "m" and "s"), then a quoted row of keys per picture row.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/image/codecs/codecs.h"
#include "engine/image/codecs/define_line.h"
#include "engine/image/codecs/text_number.h"
#include "engine/image/image_limits.h"
#include "engine/script/script.h"
#include "engine/stream/stream.h"

namespace {

// Turns quoted text lines into pixels through a table of colour keys. The header step recognises
// the form, checks the values and reads all the colour lines, leaving the stream just before the
// pixel rows; the frame step then looks up each key of each row. Both use the same line buffer,
// key length and colour table, so the header must be loaded first.
constexpr uint32_t kLineSize = 2048;

bool IsSeparator(char c) {
  return c == '\t' || c == ' ' || c == '"' || c == ',';
}
bool EndsWord(char c) {
  return c == '\t' || c == ' ' || c == '"' || c == 0;
}

// The type words in rising preference; -1 for any other word.
int Preference(const std::string &word) {
  static const char *const kTypes[] = {"s", "m", "g4", "g", "c"};
  for (int i = 0; i < 5; ++i)
    if (word == kTypes[i]) return i;
  return -1;
}

// Tries "#" with six hexadecimal digits, then a named colour, then "none". The first two give an
// opaque pixel and "none" gives 0, which loadFrames takes as the sign of transparency.
bool ConvertColor(const std::string &value, uint32_t *r_pixel) {
  if (value.size() == 7 && value[0] == '#') {
    uint32_t rgb = 0;
    // A bad digit does not fail the value at once: it clears hex, and the text goes on to the name
    // lookup.
    bool hex = true;
    for (size_t i = 1; i < 7; ++i) {
      int digit = QdImageHexDigit(value[i]);
      hex = hex && digit >= 0;
      rgb = rgb << 4 | uint32_t(digit < 0 ? 0 : digit);
    }
    if (hex) {
      *r_pixel = 0xFF000000u | rgb;
      return true;
    }
  }
  QdColor color;
  if (QdColorLookupNamed(value.c_str(), &color)) {
    *r_pixel = 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 |
               uint32_t(color.blue >> 8);
    return true;
  }
  // The empty test is needed because a comparison over zero characters reports a match.
  if (!value.empty() && strncasecmp(value.c_str(), "none", value.size()) == 0) {
    *r_pixel = 0;
    return true;
  }
  return false;
}

// The text between the line's first double quote and the last one after it.
bool QuotedText(const char *line, const char **r_start, size_t *r_length) {
  const char *first = strchr(line, '"');
  if (first == nullptr) return false;
  const char *last = strrchr(first + 1, '"');
  if (last == nullptr) return false;
  *r_start = first + 1, *r_length = size_t(last - first - 1);
  return true;
}

// Packs up to four characters into 32 bits, first character highest: "ab" gives 97 * 256 + 98 =
// 24930. Characters above 127 count as negative and wrap, but keys of one length stay distinct,
// and the table and the rows are packed alike.
uint32_t PackKey(const char *chars, uint32_t count) {
  uint32_t key = 0;
  for (uint32_t i = 0; i < count; ++i) key = key * 256 + uint32_t(int32_t(int8_t(chars[i])));
  return key;
}

// The words of a text up to its end, split at the separators.
std::vector<std::string> Words(const char *text, size_t length) {
  std::vector<std::string> words;
  size_t i = 0;
  // The text must hold no zero byte, because zero ends a word without being a separator and the
  // loop would stop advancing. Text from QuotedText meets this, as it lies inside a C string.
  while (i < length) {
    while (i < length && IsSeparator(text[i])) ++i;
    size_t start = i;
    while (i < length && !EndsWord(text[i]) && text[i] != ',') ++i;
    if (i > start) words.emplace_back(text + start, i - start);
  }
  return words;
}

// Puts a colour name of several words back together with single spaces, whatever separators stood
// between them.
std::string Join(const std::vector<std::string> &words, size_t from, size_t to) {
  std::string joined;
  for (size_t i = from; i < to; ++i) joined += (i > from ? " " : "") + words[i];
  return joined;
}

class XpmLoader : public QdImageLoader {
 public:
  using QdImageLoader::QdImageLoader;
  uint32_t getFormat() override { return kQdImageFormatXpm; }

 protected:
  bool loadHeader(Header &header) override;
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  bool readLine() { return QdIoReadTextLine(line_, kLineSize, stream_) == kQdIoStatusNormal; }
  bool readArrayHeader();
  bool readDefineHeader();
  bool checkValues(int64_t width, int64_t height, int64_t colors, int64_t chars);
  bool parseColorLine(bool typed);
  bool readColors(bool typed);

  char line_[kLineSize];
  uint32_t chars_per_pixel_ = 1;
  // Pixels in the order of the colour lines; keys_ maps a packed key to an index in here.
  std::vector<uint32_t> colors_;
  std::unordered_map<uint32_t, uint32_t> keys_;
  uint32_t color_count_ = 0;
};

// Nothing is stored until all the values have passed. The limit of four characters per pixel is
// what lets PackKey hold a whole key in 32 bits.
bool XpmLoader::checkValues(int64_t width, int64_t height, int64_t colors, int64_t chars) {
  if (width <= 0 || height <= 0 || colors <= 0 ||
      colors > int64_t(QdImageGetLimits().maxXpmColors) || chars < 1 || chars > 4)
    return false;
  if (!QdImageFrameSizeAllowed(uint64_t(width), uint64_t(height))) return false;
  width_ = uint32_t(width), height_ = uint32_t(height);
  color_count_ = uint32_t(colors), chars_per_pixel_ = uint32_t(chars);
  return true;
}

bool XpmLoader::parseColorLine(bool typed) {
  const char *text;
  size_t length;
  if (!QuotedText(line_, &text, &length) || length < chars_per_pixel_) return false;
  // The key is cut off by length before the rest is split into words, since a key may itself
  // contain spaces or commas.
  uint32_t key = PackKey(text, chars_per_pixel_);
  std::vector<std::string> words = Words(text + chars_per_pixel_, length - chars_per_pixel_);
  bool found = false;
  uint32_t pixel = 0;
  if (!typed) {
    found = ConvertColor(Join(words, 0, words.size()), &pixel);
  } else {
    int best = -1;
    size_t i = 0;
    while (i < words.size()) {
      int preference = Preference(words[i]);
      // Only the first word can stop the loop here, because each later round starts at a type
      // word. A line that doesn't begin with a type therefore gives no colour.
      if (preference < 0) break;
      size_t end = i + 1;
      while (end < words.size() && Preference(words[end]) < 0) ++end;
      // A value counts only if it converts and its type ranks no lower than the best so far. In "c
      // red m white" the m value is passed over, and if a c value can't be converted an earlier m
      // value stays.
      uint32_t converted;
      if (preference >= best && ConvertColor(Join(words, i + 1, end), &converted))
        pixel = converted, best = preference, found = true;
      i = end;
    }
  }
  if (!found) return false;
  colors_.push_back(pixel);
  // For a repeated key emplace keeps the first entry. The later colour is still appended, so
  // indexes go on matching the colour lines.
  keys_.emplace(key, uint32_t(colors_.size() - 1));
  return true;
}

bool XpmLoader::readColors(bool typed) {
  for (uint32_t i = 0; i < color_count_; ++i) {
    if (!readLine()) return false;
    // Allows one comment line before a colour, in the array form only.
    if (typed && strncmp(line_, "/*", 2) == 0 && !readLine()) return false;
    if (!parseColorLine(typed)) return false;
  }
  return true;
}

bool XpmLoader::readArrayHeader() {
  if (!readLine() || strncmp(line_, "static char", 11) != 0) return false;
  for (;;) {
    if (!readLine()) return false;
    if (strncmp(line_, "/*", 2) != 0) break;
    // A comment may run over several lines. The line that closes it is dropped whole, and the
    // values are looked for from the next line on.
    while (strstr(line_, "*/") == nullptr)
      if (!readLine()) return false;
  }
  int width, height, colors, chars;
  // The count of 4 is reached once the fourth number is read, so further fields on the line, such
  // as a hot spot, don't matter.
  if (sscanf(line_, "\"%d %d %d %d\",", &width, &height, &colors, &chars) != 4) return false;
  return checkValues(width, height, colors, chars) && readColors(true);
}

bool XpmLoader::readDefineHeader() {
  QdImageDefines defines;
  // Starts with the line loadHeader has already read, so no line may be read before this loop.
  while (line_[0] == '#') {
    if (strncmp(line_, "#define ", 8) == 0 && !QdImageParseDefineLine(line_, true, &defines))
      return false;
    if (!readLine()) return false;
  }
  if (!defines.named || strstr(line_, (defines.name + "_colors[] = {").c_str()) == nullptr)
    return false;
  if (!checkValues(defines.width, defines.height, defines.colorCount, defines.charsPerPixel) ||
      !readColors(false))
    return false;
  std::string pixels = defines.name + "_pixels[] = {";
  // Skips whatever stands between the colours and the pixels, leaving the first pixel row as the
  // next line to read.
  do {
    if (!readLine()) return false;
  } while (strstr(line_, pixels.c_str()) == nullptr);
  return true;
}

bool XpmLoader::loadHeader(Header &header) {
  if (!readLine()) return false;
  bool array = strncmp(line_, "/* XPM", 6) == 0 && strstr(line_ + 6, " */") != nullptr;
  if (!(array ? readArrayHeader() : readDefineHeader())) return false;
  // The array or define reader has set width_ and height_ through checkValues by now.
  header.width = width_, header.height = height_;
  return true;
}

bool XpmLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(width_, height_, &bitmap)) return false;
  bitmap->hasTransparency = bitmap->hasPartialAlpha = false;
  bool ok = true;
  for (uint32_t y = 0; ok && y < height_; ++y) {
    do {
      ok = readLine();
    } while (ok && strncmp(line_, "/*", 2) == 0);
    const char *text;
    size_t length;
    // text and length are set only when QuotedText succeeds, so the order of these tests matters.
    // A longer row is accepted and its extra characters are ignored.
    ok = ok && QuotedText(line_, &text, &length) && length >= uint64_t(chars_per_pixel_) * width_;
    uint32_t *out = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; ok && x < width_; ++x) {
      auto found = keys_.find(PackKey(text + size_t(x) * chars_per_pixel_, chars_per_pixel_));
      // A key missing from the table is drawn opaque black instead of failing the picture.
      uint32_t pixel = found != keys_.end() ? colors_[found->second] : 0xFF000000u;
      // Only "none" converts to 0, since the other colours carry full alpha.
      if (pixel == 0) bitmap->hasTransparency = true;
      out[x] = pixel;
    }
  }
  if (!ok) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  return QdImageFramesCreateSingle(bitmap, r_frames, r_count);
}

}  // namespace

QdImageLoader *QdImageXpmLoaderCreate(QdFileHandle *stream) {
  return new XpmLoader(stream);
}
