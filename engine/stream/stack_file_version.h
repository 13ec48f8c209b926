// The stack-file format versions by name. A version is major * 1000 + minor * 100 + patch * 10
// of the release that introduced the format; a record's layout depends on the version it is
// read or written at.
#pragma once

#include <cstdint>

enum : uint32_t {
  kQdStackFileVersion1000 = 1000,
  kQdStackFileVersion2400 = 2400,
  kQdStackFileVersion2700 = 2700,
  kQdStackFileVersion5500 = 5500,
  kQdStackFileVersion7000 = 7000,
  kQdStackFileVersion8000 = 8000,
  kQdStackFileVersion8100 = 8100,
  // The oldest version a stack can be asked to be saved at, and the newest the writer knows;
  // files above the newest are refused.
  kQdStackFileVersionOldest = kQdStackFileVersion2400,
  kQdStackFileVersionNewest = kQdStackFileVersion8100,
};
