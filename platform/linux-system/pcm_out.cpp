// The engine's side of the sound output: the sink and system volume settings, and opening an
// output through the GStreamer module, which holds the output's code.
#include "platform/linux-system/pcm_out.h"

#include "platform/linux-system/gst_module.h"

const char *gQdPcmOutSink = nullptr;

namespace {

uint16_t gSystemVolume = 65535;

}  // namespace

uint16_t QdPcmOutGetSystemVolume() {
  return gSystemVolume;
}

void QdPcmOutSetSystemVolume(uint16_t volume) {
  gSystemVolume = volume;
}

QdPcmOut *QdPcmOut::open(const QdPcmFormat &format, const char *sink) {
  const QdGstModuleEntries *gst = QdGstModuleGet(true);
  return gst != nullptr ? gst->pcmOpen(format, sink) : nullptr;
}

void QdPcmOutClose(QdPcmOut *out) {
  delete out;
}
