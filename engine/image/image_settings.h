// The global properties the codecs read (the display gamma for PNG, the JPEG quality, the
// stored form of painted pictures). The library that keeps the properties installs its own
// object at start-up; until then the defaults answer.
#pragma once

#include <cstdint>

class QdImageCodecSettings {
 public:
  virtual ~QdImageCodecSettings() = default;
  virtual double getScreenGamma() { return 2.2; }
  virtual uint32_t getJpegQuality() { return 100; }
  // The stored form of painted pictures: 4 GIF, 5 JPEG, 6 run-length, 7 PNG.
  virtual uint32_t getPaintCompression() { return 6; }
};

extern QdImageCodecSettings *gImageCodecSettings;
