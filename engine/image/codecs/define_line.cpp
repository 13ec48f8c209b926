// The "#define" parser shared by the XBM and XPM loaders.
#include "engine/image/codecs/define_line.h"

#include <cstring>

#include "engine/image/codecs/text_number.h"

namespace {

// Splits a "#define NAME VALUE" line into its name and a whole number, matches the end of the name
// against a table of suffixes, and stores the number in a record that the caller carries from line
// to line. The first matching line fixes the base name in that record, and later lines count when
// their base equals it. A separate reader takes one hexadecimal byte and moves the caller's
// pointer past it.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct Suffix {
  const char *text;
  uint32_t kind;
};
constexpr Suffix kSuffixes[] = {{"_width", kQdDefineWidth},
                                {"_height", kQdDefineHeight},
                                {"_x_hot", kQdDefineXHot},
                                {"_y_hot", kQdDefineYHot},
                                {"_format", kQdDefineFormat},
                                {"_ncolors", kQdDefineColorCount},
                                {"_chars_per_pixel", kQdDefineCharsPerPixel}};

}  // namespace

bool QdImageParseDefineLine(const char *line, bool xpm_kinds, QdImageDefines *x_defines) {
  const char *p = line + strlen("#define ");
  while (*p == ' ') ++p;
  const char *name = p;
  while (*p != 0 && *p != ' ') ++p;
  if (*p != ' ') return false;
  std::string full(name, size_t(p - name));
  while (*p == ' ') ++p;
  const char *value = p;
  size_t length = strlen(value);
  while (length > 0 && IsBlank(value[length - 1])) --length;
  int64_t number;
  if (!QdImageParseWholeInteger(value, length, &number)) return false;
  for (const Suffix &suffix : kSuffixes) {
    size_t n = strlen(suffix.text);
    if (full.size() < n || full.compare(full.size() - n, n, suffix.text) != 0) continue;
    std::string base = full.substr(0, full.size() - n);
    // "cat_width" gives the base "cat"; a later "dog_height" then leaves the record as it is, yet
    // returns true because its form is right.
    if (!x_defines->named)
      x_defines->name = base, x_defines->named = true;
    else if (base != x_defines->name)
      return true;
    switch (suffix.kind) {
      case kQdDefineWidth:
        // The hot spot starts at the middle, 7 for a width of 15, until an _x_hot line replaces
        // it.
        x_defines->width = number, x_defines->hotX = number / 2;
        break;
      case kQdDefineHeight:
        x_defines->height = number, x_defines->hotY = number / 2;
        break;
      case kQdDefineXHot:
        x_defines->hotX = number;
        break;
      case kQdDefineYHot:
        x_defines->hotY = number;
        break;
      case kQdDefineColorCount:
        if (xpm_kinds) x_defines->colorCount = number;
        break;
      case kQdDefineCharsPerPixel:
        if (xpm_kinds) x_defines->charsPerPixel = number;
        break;
      default:
        break;
    }
    return true;
  }
  return true;
}

bool QdImageParseHexByte(const char **x_text, uint8_t *r_byte) {
  const char *p = *x_text;
  while (IsBlank(*p)) ++p;
  // The prefix is skipped when a digit follows it; in "0xg" the 0 itself is read as the byte.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && QdImageHexDigit(p[2]) >= 0) p += 2;
  if (QdImageHexDigit(*p) < 0) return false;
  uint32_t value = 0;
  while (QdImageHexDigit(*p) >= 0) value = (value << 4 | uint32_t(QdImageHexDigit(*p++))) & 0xFF;
  *r_byte = uint8_t(value);
  *x_text = p;
  return true;
}
