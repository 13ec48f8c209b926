// The "#define NAME VALUE" lines of XBM and XPM files, and the picture facts they carry, kept
// by name: the first name with a known suffix names the picture, and later names with another
// base are ignored.
#pragma once

#include <cstdint>
#include <string>

enum : uint32_t {
  kQdDefineWidth = 1,
  kQdDefineHeight = 2,
  kQdDefineXHot = 3,
  kQdDefineYHot = 4,
  kQdDefineFormat = 5,
  kQdDefineColorCount = 6,
  kQdDefineCharsPerPixel = 7,
};

struct QdImageDefines {
  std::string name;
  bool named = false;
  int64_t width = 0, height = 0, hotX = 0, hotY = 0, colorCount = 0, charsPerPixel = 1;
};

// Parses a line beginning "#define " and records what it tells; XBM ignores kinds 5 to 7.
// False when the line does not have the form.
bool QdImageParseDefineLine(const char *line, bool xpm_kinds, QdImageDefines *x_defines);

// The hexadecimal byte at *x_text (blanks skipped, "0x" accepted), its low 8 bits; false when
// no digit follows.
bool QdImageParseHexByte(const char **x_text, uint8_t *r_byte);
