// QdPcmOut, the engine's sound output of raw samples over GStreamer: an appsrc fed with the
// samples, audioconvert and volume into the named sink (autoaudiosink by default). One output
// plays one block of samples, once or looping, and is polled for its end on the engine thread.
// The system's wave-output volume, which Linux does not have, is this layer's own 16-bit value
// applied as a gain on top of each output's volume.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct QdPcmFormat {
  uint16_t channels = 1;
  uint32_t rate = 8000;
  // 8 (unsigned) or 16 (signed little-endian).
  uint16_t bits = 8;
};

class QdPcmOut {
 public:
  // A new output on the sink (null: autoaudiosink), or null when GStreamer, the format or the
  // sink cannot be opened: the case of machines without a sound device.
  // GStreamer lives in a module opened on first use, so this goes through it.
  static QdPcmOut *open(const QdPcmFormat &format, const char *sink = nullptr);
  // What `open` does, in the module.
  static QdPcmOut *openOnGStreamer(const QdPcmFormat &format, const char *sink);
  // Virtual, so the program calls the module's code through the object alone.
  virtual ~QdPcmOut();
  QdPcmOut(const QdPcmOut &) = delete;
  QdPcmOut &operator=(const QdPcmOut &) = delete;

  // Both channels' volume, 0..65535 each; the output plays their mean.
  virtual void setVolume(uint16_t left, uint16_t right);
  uint16_t getVolume() const { return volume_; }
  // Plays the samples `loops` times (0 counts as once) from a copy; false when it cannot start.
  virtual bool write(const uint8_t *samples, size_t count, uint32_t loops);
  // True once every loop has played, or the output failed.
  virtual bool isDone();
  // Stops at once.
  virtual void reset();

  // What the output last wrote, for tests of what reaches the device.
  uint32_t getLoopCount() const { return loops_; }

 private:
  QdPcmOut() = default;
  void applyVolume();
  static void needData(void *source, unsigned int, void *self);

  void *pipeline_ = nullptr;
  void *source_ = nullptr;
  void *volumeElement_ = nullptr;
  std::vector<uint8_t> samples_;
  uint32_t loops_ = 0;
  uint32_t pushed_ = 0;
  uint16_t volume_ = 65535;
  bool done_ = false;
};

// The sink new outputs of the engine's sound open (null: autoaudiosink); a sink that cannot be
// made stands for a machine without a sound device.
extern const char *gQdPcmOutSink;

// The layer's system volume, 0..65535 (65535 at start): the gain on every output.
uint16_t QdPcmOutGetSystemVolume();
void QdPcmOutSetSystemVolume(uint16_t volume);
// Closes the output (null is ignored).
void QdPcmOutClose(QdPcmOut *out);
