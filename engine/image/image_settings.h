// The global properties the codecs read (the display gamma for PNG, the JPEG quality). The
// library that keeps the properties installs its own object at start-up; until then the
// defaults answer.
#pragma once

#include <cstdint>

class QdImageCodecSettings {
 public:
  virtual ~QdImageCodecSettings() = default;
  virtual double getScreenGamma() { return 2.2; }
  virtual uint32_t getJpegQuality() { return 100; }
};

extern QdImageCodecSettings *gImageCodecSettings;
