// The colour-name table and the colour parsers. The table is built once, on first use, from
// the base names, their four shaded variants and the hundred and one greys, and kept sorted
// by caseless name so lookups are a binary search.
#include "engine/script/color.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>


namespace {

// Turns the text a script gives for a colour into 16-bit components, and palette indexes or
// numbers into colours. QdColorParse tries to read an integer first: a lone one picks a numbered
// entry, three with commas between them give the components, and text that starts with no integer
// goes to QdColorLookupNamed, which reads hexadecimal notation or searches the name table.
// NameTable fills that table on the first call and is the only way to it, so search, listing and
// count share one sorted copy. Named and palette colours are held with 8-bit components and pass
// through Widen on their way out.
struct BaseColor {
  const char *name;
  uint8_t red, green, blue;
};

// The order of these rows does not matter, as NameTable sorts them. The spelling does:
// QdColorListNames gives the names out in this case, and kShadedNames must match it letter for
// letter.
constexpr BaseColor kBaseColors[] = {
    {"AliceBlue", 239, 247, 255},
    {"AntiqueWhite", 249, 232, 210},
    {"Aquamarine", 67, 183, 186},
    {"Azure", 239, 255, 255},
    {"Beige", 245, 243, 215},
    {"Bisque", 255, 228, 196},
    {"Black", 0, 0, 0},
    {"BlanchedAlmond", 254, 232, 198},
    {"Blue", 0, 0, 255},
    {"BlueViolet", 138, 43, 226},
    {"Brown", 152, 5, 23},
    {"Burlywood", 216, 175, 121},
    {"CadetBlue", 87, 134, 147},
    {"Chartreuse", 127, 255, 0},
    {"Chocolate", 200, 90, 23},
    {"Coral", 247, 101, 65},
    {"CornflowerBlue", 100, 149, 237},
    {"CornSilk", 255, 247, 215},
    {"Cyan", 0, 255, 255},
    {"DarkBlue", 0, 0, 139},
    {"DarkCyan", 0, 139, 139},
    {"DarkGoldenrod", 175, 120, 23},
    {"DarkGray", 169, 169, 169},
    {"DarkGreen", 0, 100, 0},
    {"DarkKhaki", 183, 173, 89},
    {"DarkMagenta", 139, 0, 139},
    {"DarkOliveGreen", 74, 65, 23},
    {"DarkOrange", 248, 128, 23},
    {"DarkOrchid", 125, 27, 126},
    {"DarkRed", 139, 0, 0},
    {"DarkSalmon", 225, 139, 107},
    {"DarkSeaGreen", 139, 179, 129},
    {"DarkSlateBlue", 43, 56, 86},
    {"DarkSlateGray", 37, 56, 60},
    {"DarkTurquoise", 59, 156, 156},
    {"DarkViolet", 132, 45, 206},
    {"DeepPink", 245, 40, 135},
    {"DeepSkyBlue", 0, 191, 255},
    {"DimGray", 70, 62, 65},
    {"DodgerBlue", 21, 137, 255},
    {"Firebrick", 128, 5, 23},
    {"FloralWhite", 255, 249, 238},
    {"ForestGreen", 34, 139, 34},
    {"Gainsboro", 216, 217, 215},
    {"GhostWhite", 247, 247, 255},
    {"Gold", 212, 160, 23},
    {"Goldenrod", 218, 165, 32},
    {"Gray", 190, 190, 190},
    {"Green", 0, 255, 0},
    {"GreenYellow", 173, 255, 47},
    {"Honeydew", 240, 254, 238},
    {"HotPink", 246, 96, 171},
    {"IndianRed", 205, 92, 92},
    {"Ivory", 255, 255, 238},
    {"Khaki", 173, 169, 110},
    {"Lavender", 227, 228, 250},
    {"LavenderBlush", 253, 238, 244},
    {"LawnGreen", 124, 252, 0},
    {"LemonChiffon", 255, 248, 198},
    {"LightBlue", 173, 216, 230},
    {"LightCoral", 231, 116, 113},
    {"LightCyan", 224, 255, 255},
    {"LightGoldenrod", 236, 216, 114},
    {"LightGoldenrodYellow", 250, 248, 204},
    {"LightGray", 160, 159, 157},
    {"LightGreen", 144, 238, 144},
    {"LightPink", 250, 175, 186},
    {"LightSalmon", 249, 150, 107},
    {"LightSeaGreen", 32, 178, 170},
    {"LightSkyBlue", 130, 202, 250},
    {"LightSlateBlue", 115, 106, 255},
    {"LightSlateGray", 109, 123, 141},
    {"LightSteelBlue", 114, 143, 206},
    {"LightYellow", 255, 254, 220},
    {"LimeGreen", 50, 205, 50},
    {"Linen", 249, 238, 226},
    {"Magenta", 244, 62, 255},
    {"Maroon", 129, 5, 65},
    {"MediumAquamarine", 102, 205, 170},
    {"MediumBlue", 0, 0, 205},
    {"MediumForestGreen", 52, 114, 53},
    {"MediumGoldenrod", 204, 185, 84},
    {"MediumOrchid", 176, 72, 181},
    {"MediumPurple", 132, 103, 215},
    {"MediumSeaGreen", 48, 103, 84},
    {"MediumSlateBlue", 123, 104, 238},
    {"MediumSpringGreen", 0, 250, 154},
    {"MediumTurquoise", 72, 204, 205},
    {"MediumVioletRed", 199, 21, 133},
    {"MidnightBlue", 21, 27, 84},
    {"MintCream", 245, 255, 249},
    {"MistyRose", 253, 225, 221},
    {"Moccasin", 253, 224, 172},
    {"NavajoWhite", 253, 218, 163},
    {"Navy", 0, 0, 128},
    {"NavyBlue", 0, 0, 128},
    {"OldLace", 252, 243, 226},
    {"OliveDrab", 101, 128, 23},
    {"Orange", 248, 122, 23},
    {"OrangeRed", 246, 56, 23},
    {"Orchid", 218, 112, 214},
    {"PaleGoldenrod", 237, 228, 158},
    {"PaleGreen", 121, 216, 103},
    {"PaleTurquoise", 174, 235, 236},
    {"PaleVioletRed", 209, 101, 135},
    {"PapayaWhip", 254, 236, 207},
    {"PeachPuff", 252, 213, 176},
    {"Peru", 197, 119, 38},
    {"Pink", 250, 175, 190},
    {"Plum", 185, 59, 143},
    {"PowderBlue", 173, 220, 227},
    {"Purple", 142, 53, 239},
    {"Red", 255, 0, 0},
    {"RosyBrown", 179, 132, 129},
    {"RoyalBlue", 43, 96, 222},
    {"SaddleBrown", 126, 49, 23},
    {"Salmon", 225, 139, 107},
    {"SandyBrown", 238, 154, 77},
    {"SeaGreen", 46, 139, 87},
    {"Seashell", 254, 243, 235},
    {"Sienna", 160, 82, 45},
    {"SkyBlue", 102, 152, 255},
    {"SlateBlue", 106, 90, 205},
    {"SlateGray", 101, 115, 131},
    {"Snow", 255, 249, 250},
    {"SpringGreen", 0, 255, 127},
    {"SteelBlue", 70, 130, 180},
    {"Tan", 210, 180, 140},
    {"Thistle", 210, 185, 211},
    {"Tomato", 247, 84, 49},
    {"Transparent", 21, 5, 23},
    {"Turquoise", 64, 224, 208},
    {"Violet", 141, 56, 201},
    {"VioletRed", 208, 32, 144},
    {"Wheat", 243, 218, 169},
    {"White", 255, 255, 255},
    {"WhiteSmoke", 244, 244, 243},
    {"Yellow", 255, 255, 0},
    {"YellowGreen", 154, 205, 50},
};

// The base names that also come with the suffixes 1 to 4.
constexpr const char *kShadedNames[] = {
    "AntiqueWhite",   "Aquamarine",    "Azure",         "Bisque",        "Blue",
    "Brown",          "Burlywood",     "CadetBlue",     "Chartreuse",    "Chocolate",
    "Coral",          "CornSilk",      "Cyan",          "DarkGoldenrod", "DarkOliveGreen",
    "DarkOrange",     "DarkOrchid",    "DarkSeaGreen",  "DarkSlateGray", "DeepPink",
    "DeepSkyBlue",    "DodgerBlue",    "Firebrick",     "Gold",          "Goldenrod",
    "Green",          "Honeydew",      "HotPink",       "IndianRed",     "Ivory",
    "Khaki",          "LavenderBlush", "LemonChiffon",  "LightBlue",     "LightCyan",
    "LightGoldenrod", "LightPink",     "LightSalmon",   "LightSkyBlue",  "LightSteelBlue",
    "LightYellow",    "Magenta",       "Maroon",        "MediumOrchid",  "MediumPurple",
    "MistyRose",      "NavajoWhite",   "OliveDrab",     "Orange",        "OrangeRed",
    "Orchid",         "PaleGreen",     "PaleTurquoise", "PaleVioletRed", "PeachPuff",
    "Pink",           "Plum",          "Purple",        "Red",           "RosyBrown",
    "RoyalBlue",      "Salmon",        "SeaGreen",      "Seashell",      "Sienna",
    "SkyBlue",        "SlateBlue",     "SlateGray",     "Snow",          "SpringGreen",
    "SteelBlue",      "Tan",           "Thistle",       "Tomato",        "Turquoise",
    "VioletRed",      "Wheat",         "Yellow",
};

// Suffix N shades the base colour by this factor out of 255: 1 is the colour itself, then
// each step darker.
constexpr uint8_t kShadeFactors[4] = {255, 238, 205, 139};

// Owns its name, unlike BaseColor, because the names with a number at the end are put together at
// run time.
struct NamedColor {
  std::string name;
  uint8_t red, green, blue;
};

// The sort in NameTable and the search in QdColorLookupNamed both order rows by this function.
// They must go on sharing it, or the binary search misses rows that are there.
int CompareCaseless(const char *a, const char *b) {
  return strcasecmp(a, b);
}

// The first caller fills the table while other threads wait in call_once. After that it is only
// read, so the reference stays good and needs no lock.
const std::vector<NamedColor> &NameTable() {
  static std::vector<NamedColor> table;
  static std::once_flag built;
  std::call_once(built, [] {
    for (const BaseColor &base : kBaseColors)
      table.push_back({base.name, base.red, base.green, base.blue});
    for (const char *name : kShadedNames) {
      // The match is exact in case and the result is used without a test for the end, so each name
      // in kShadedNames must also stand in kBaseColors.
      const BaseColor *base =
          std::find_if(std::begin(kBaseColors), std::end(kBaseColors),
                       [name](const BaseColor &b) { return !strcmp(b.name, name); });
      for (int shade = 0; shade < 4; ++shade) {
        auto scale = [shade](uint8_t c) {
          // Adding 127 before the division rounds to the nearest level. For AntiqueWhite3 the red
          // is (249 * 205 + 127) / 255 = 200.
          return static_cast<uint8_t>((c * kShadeFactors[shade] + 127) / 255);
        };
        // Shade 0 gets the suffix 1, so "Blue1" is the same colour as "Blue", and "Blue4" is the
        // darkest with a blue of 139.
        table.push_back({std::string(name) + static_cast<char>('1' + shade), scale(base->red),
                         scale(base->green), scale(base->blue)});
      }
    }
    for (int n = 0; n <= 100; ++n) {
      // Percent to level, with halves rounded up: Gray50 gives (12750 + 50) / 100 = 128. Plain
      // "Gray" is a base row of its own, at 190.
      auto level = static_cast<uint8_t>((n * 255 + 50) / 100);
      table.push_back({"Gray" + std::to_string(n), level, level, level});
    }
    // Must come after the last row is added, since the lookup relies on the whole table being in
    // order.
    std::sort(table.begin(), table.end(), [](const NamedColor &a, const NamedColor &b) {
      return CompareCaseless(a.name.c_str(), b.name.c_str()) < 0;
    });
  });
  return table;
}

// Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080. The largest product,
// 255 * 257 = 65535, just fits 16 bits.
QdColor Widen(uint8_t red, uint8_t green, uint8_t blue) {
  return {static_cast<uint16_t>(red * 257), static_cast<uint16_t>(green * 257),
          static_cast<uint16_t>(blue * 257)};
}

// Knows lower-case letters only, so callers fold the case first. A character that is no digit
// gives -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "#" and 3, 6, 9 or 12 hexadecimal digits (already lower case); each component's bit
// pattern is repeated to fill 16 bits.
bool ParseHexNotation(const std::string &digits, QdColor *r_color) {
  const size_t count = digits.size();
  // Only these lengths split evenly into three components of one to four digits. The indexing
  // below relies on it.
  if (count != 3 && count != 6 && count != 9 && count != 12) return false;
  const size_t width = count / 3;
  uint16_t components[3];
  for (size_t c = 0; c < 3; ++c) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      int digit = HexDigit(digits[c * width + i]);
      // One bad digit fails the whole text. The components are gathered in a local array, so the
      // caller's colour is left as it was.
      if (digit < 0) return false;
      value = value << 4 | static_cast<uint32_t>(digit);
    }
    switch (width) {
      case 1:
        // One digit fills all four places: a becomes 0xAAAA.
        value *= 0x1111;
        break;
      case 2:
        // Two digits are doubled: 0x80 becomes 0x8080, the same result Widen gives.
        value *= 0x101;
        break;
      case 3:
        // Three digits move up one place and the first is repeated at the bottom: 0xABC becomes
        // 0xABC0 | 0xA = 0xABCA. Four digits need no change.
        value = value << 4 | value >> 8;
        break;
      default:
        break;
    }
    components[c] = static_cast<uint16_t>(value);
  }
  *r_color = {components[0], components[1], components[2]};
  return true;
}

// Reads an integer at `*cursor`: leading white space, a sign, and "0x" for hexadecimal.
// Stops at the first character that is not a digit; false when no digit was read.
bool ReadInteger(const char **cursor, int64_t *r_value) {
  // Works on a copy, so the caller's cursor moves only when a number was read. For "12,5" it is
  // then left at the comma.
  const char *p = *cursor;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  // The prefix counts only with a hexadecimal digit after it. In "0xg" the 0 is read as a decimal
  // number and the reading stops at the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      HexDigit(static_cast<char>(p[2] | 0x20)) >= 0) {
    base = 16;
    p += 2;
  }
  int64_t value = 0;
  const char *digits = p;
  for (;; ++p) {
    // Setting bit 0x20 turns A to F into a to f and leaves the digits 0 to 9 as they are.
    int digit = base == 16 ? HexDigit(static_cast<char>(*p | 0x20))
                           : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (digit < 0) break;
    // Saturate: any number this large is out of every range the callers accept.
    if (value < (INT64_C(1) << 40)) value = value * base + digit;
  }
  // A sign or white space alone is no number. QdColorParse takes this failure as the signal to try
  // a name.
  if (p == digits) return false;
  *r_value = negative ? -value : value;
  *cursor = p;
  return true;
}

// The 8-bit form of a string, for the parsers; false when it cannot be had.
bool NativeText(QdStringRef text, std::string *r_text) {
  char *chars = nullptr;
  uint32_t length = 0;
  if (!QdStringConvertToNative(text, &chars, &length)) return false;
  // Copies by length, so an embedded zero survives into the string, where QdColorParse can find
  // and refuse it.
  r_text->assign(chars, length);
  // The converted buffer belongs to this function. The string has its own copy by now.
  QdMemoryDeallocate(chars);
  return true;
}

}  // namespace

uint32_t QdColorNameCount() {
  return static_cast<uint32_t>(NameTable().size());
}

bool QdColorLookupNamed(const char *text, QdColor *r_color) {
  std::string lowered;
  for (const char *p = text; *p != '\0'; ++p) {
    char c = *p;
    lowered.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  // Tested before white space is dropped, so a blank among the digits makes the notation fail,
  // while "Light Blue" still finds LightBlue.
  if (!lowered.empty() && lowered[0] == '#') return ParseHexNotation(lowered.substr(1), r_color);
  lowered.erase(std::remove_if(lowered.begin(), lowered.end(),
                               [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }),
                lowered.end());
  const std::vector<NamedColor> &table = NameTable();
  // Finds the first row not less than the key. That may be a different name or the end of the
  // table, hence the test for equality that follows.
  auto found = std::lower_bound(table.begin(), table.end(), lowered,
                                [](const NamedColor &row, const std::string &key) {
                                  return CompareCaseless(row.name.c_str(), key.c_str()) < 0;
                                });
  if (found == table.end() || CompareCaseless(found->name.c_str(), lowered.c_str()) != 0)
    return false;
  *r_color = Widen(found->red, found->green, found->blue);
  return true;
}

bool QdColorParse(QdStringRef text, QdColor *r_color, QdStringRef *r_name) {
  // What the caller's variable holds is released first, so it must come in initialised. When
  // parsing fails it is left null.
  if (r_name != nullptr) {
    QdValueRelease(*r_name);
    *r_name = nullptr;
  }
  std::string native;
  if (!NativeText(text, &native)) return false;
  // Text with an embedded zero is no colour.
  if (native.find('\0') != std::string::npos) return false;
  const char *cursor = native.c_str();
  int64_t first;
  // Names and hexadecimal notation are tried only when no integer can be read at the start.
  if (!ReadInteger(&cursor, &first)) {
    if (!QdColorLookupNamed(native.c_str(), r_color)) return false;
    // The caller gets a reference of its own to the text as written, not to the table's spelling
    // of the name.
    if (r_name != nullptr) *r_name = static_cast<QdStringRef>(QdValueRetain(text));
    return true;
  }
  if (*cursor == ',') {
    ++cursor;
    int64_t second, third;
    // Exactly three numbers are wanted: "1,2" fails here, because the end of the text stands where
    // the second comma should be.
    if (!ReadInteger(&cursor, &second) || *cursor != ',') return false;
    ++cursor;
    if (!ReadInteger(&cursor, &third) || *cursor != '\0') return false;
    *r_color = {static_cast<uint16_t>(first * 257), static_cast<uint16_t>(second * 257),
                static_cast<uint16_t>(third * 257)};
    return true;
  }
  // A single number must end the text, so "12abc" is refused.
  if (*cursor != '\0') return false;
  *r_color = QdColorGetNumberedEntry(first);
  return true;
}

bool QdColorListNames(QdStringRef *r_names) {
  std::string joined;
  for (const NamedColor &row : NameTable()) {
    // No row has an empty name, so an empty string means the first row, which gets no line feed
    // before it.
    if (!joined.empty()) joined.push_back('\n');
    joined += row.name;
  }
  return QdStringCreateWithNativeChars(joined.data(), static_cast<uint32_t>(joined.size()),
                                       r_names);
}

QdColor QdColorGetPaletteEntry(uint32_t index) {
  static constexpr uint32_t kFirstTen[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                             0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
  static constexpr uint32_t kLastTen[10] = {0xFFF6F0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                            0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  uint32_t rgb = 0;
  if (index < 10) {
    rgb = kFirstTen[index];
  } else if (index < 226) {
    uint32_t k = index - 10;
    // A cube of six levels per component in steps of 0x33, with blue changing fastest. Index 47
    // gives k = 37, so the steps are 1, 0, 1 and the colour is 0x330033.
    rgb = (k / 36) * 0x33 << 16 | (k / 6 % 6) * 0x33 << 8 | (k % 6) * 0x33;
  } else if (index < 246) {
    // Twenty greys, from 0x10 at index 226 to 0xF4 at index 245.
    uint32_t level = 0x10 + (index - 226) * 0x0C;
    rgb = level << 16 | level << 8 | level;
  } else if (index < 256) {
    rgb = kLastTen[index - 246];
  }
  return Widen(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
               static_cast<uint8_t>(rgb));
}

QdColor QdColorGetNumberedEntry(int64_t number) {
  // These levels leave out the multiples of 0x33, which the cube below already covers.
  static constexpr uint8_t kLevels[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88,
                                          0x77, 0x55, 0x44, 0x22, 0x11};
  if (number < 1) number = 1;
  // Clamping comes before the narrowing to 32 bits, so a huge number ends at 256 and does not wrap
  // round to a small one.
  if (number > 256) number = 256;
  const uint32_t n = static_cast<uint32_t>(number);
  if (n <= 215) {
    // The cube runs down from white: number 2 gives k = 1 and the colour FF, FF, CC. It stops one
    // short of its black corner, which is number 256.
    uint32_t k = n - 1;
    auto level = [](uint32_t step) { return static_cast<uint8_t>(0xFF - step * 0x33); };
    return Widen(level(k / 36), level(k / 6 % 6), level(k % 6));
  }
  // Must return before the bands, where 256 would come out as the grey 0xEE.
  if (n == 256) return Widen(0, 0, 0);
  // Numbers 216 to 255 form four bands of ten: reds, greens, blues, greys. Number 216 is the red
  // 0xEE and 255 the grey 0x11.
  const uint32_t band = (n - 216) / 10;
  const uint8_t level = kLevels[(n - 216) % 10];
  switch (band) {
    case 0:
      return Widen(level, 0, 0);
    case 1:
      return Widen(0, level, 0);
    case 2:
      return Widen(0, 0, level);
    default:
      return Widen(level, level, level);
  }
}
