// QdPcmOut, the engine's sound output of raw samples over GStreamer: an appsrc fed with the
// samples, audioconvert and volume into the named sink (autoaudiosink by default). One output
// plays one block of samples, once or looping, and is polled for its end on the engine thread.
// The system's wave-output volume, which Linux does not have, is this layer's own 16-bit value
// applied as a gain on top of each output's volume.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct QdPcmFormat {
  uint16_t channels = 1;
  uint32_t rate = 8000;
  // 8 (unsigned) or 16 (signed little-endian).
  uint16_t bits = 8;
};

class QdPcmOut {
 public:
  // A new output on the sink (null: autoaudiosink), or null when GStreamer, the format or the
  // sink cannot be opened: the case of machines without a sound device. GStreamer lives in a
  // module opened on first use, which makes the output.
  static QdPcmOut *open(const QdPcmFormat &format, const char *sink = nullptr);
  virtual ~QdPcmOut() = default;

  // Both channels' volume, 0..65535 each; the output plays their mean.
  virtual void setVolume(uint16_t left, uint16_t right) = 0;
  virtual uint16_t getVolume() const = 0;
  // Plays the samples `loops` times (0 counts as once) from a copy; false when it cannot start.
  virtual bool write(const uint8_t *samples, size_t count, uint32_t loops) = 0;
  // True once every loop has played, or the output failed.
  virtual bool isDone() = 0;
  // Stops at once.
  virtual void reset() = 0;

  // What the output last wrote, for tests of what reaches the device.
  virtual uint32_t getLoopCount() const = 0;
};

// The output over GStreamer, in the module: what `QdPcmOut::open` makes.
QdPcmOut *QdGstPcmOutOpen(const QdPcmFormat &format, const char *sink);

// The sink new outputs of the engine's sound open (null: autoaudiosink); a sink that cannot be
// made stands for a machine without a sound device.
extern const char *gQdPcmOutSink;

// The layer's system volume, 0..65535 (65535 at start): the gain on every output.
uint16_t QdPcmOutGetSystemVolume();
void QdPcmOutSetSystemVolume(uint16_t volume);
// Closes the output (null is ignored).
void QdPcmOutClose(QdPcmOut *out);
