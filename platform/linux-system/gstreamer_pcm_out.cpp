// The sound output of raw samples on GStreamer, part of the GStreamer module. The appsrc asks
// for data from its streaming thread; each request pushes one more copy of the samples until
// the loops are played, then the end of the stream, which the engine thread finds on the bus
// when it polls.
#include "platform/linux-system/pcm_out.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <mutex>
#include <vector>

namespace {

// The static runs the initialisation once, on the first call, and keeps its result, so a failure
// is remembered and not tried again.
bool StartGStreamer() {
  static const bool started = gst_init_check(nullptr, nullptr, nullptr);
  return started;
}

// Whether autoaudiosink found no device and fell back to a sink that plays nothing.
bool FellBackToFake(GstElement *sink) {
  // A plain sink has no children to look at; autoaudiosink is a bin that holds the sink it chose.
  if (!GST_IS_BIN(sink)) return false;
  bool fake = false;
  GstIterator *children = gst_bin_iterate_elements(GST_BIN(sink));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
    GstElementFactory *factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
    const char *name = factory != nullptr ? GST_OBJECT_NAME(factory) : "";
    if (g_str_equal(name, "fakesink") || g_str_equal(name, "fakeaudiosink")) fake = true;
    // Drops the reference to this child so that the iterator can fill the same value again.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(children);
  return fake;
}

// Guards what the streaming thread reads of an output: the samples and the loop counts.
std::mutex gFeedLock;

// One output: a pipeline of appsrc, audioconvert, audioresample and volume into the sink.
class QdGstPcmOut final : public QdPcmOut {
 public:
  QdGstPcmOut(GstElement *pipeline, GstElement *volume)
      : pipeline_(pipeline), volumeElement_(volume) {}
  ~QdGstPcmOut() override;
  QdGstPcmOut(const QdGstPcmOut &) = delete;
  QdGstPcmOut &operator=(const QdGstPcmOut &) = delete;

  void setVolume(uint16_t left, uint16_t right) override;
  uint16_t getVolume() const override { return volume_; }
  bool write(const uint8_t *samples, size_t count, uint32_t loops) override;
  bool isDone() override;
  void reset() override;
  uint32_t getLoopCount() const override { return loops_; }

  void applyVolume();
  static void needData(void *source, unsigned int, void *self);

 private:
  GstElement *pipeline_ = nullptr;
  // Borrowed: the pipeline owns the element, so it is valid only as long as pipeline_ is.
  GstElement *volumeElement_ = nullptr;
  std::vector<uint8_t> samples_;
  uint32_t loops_ = 0;
  // Copies handed to the appsrc since the last write; needData ends the stream once this reaches
  // loops_.
  uint32_t pushed_ = 0;
  uint16_t volume_ = 65535;
  bool done_ = false;
};

}  // namespace

QdPcmOut *QdGstPcmOutOpen(const QdPcmFormat &format, const char *sink) {
  // The rate limit keeps the cast to int in the caps below from overflowing. GStreamer is started
  // only for a format that passes.
  if (format.channels == 0 || format.rate == 0 || (format.bits != 8 && format.bits != 16) ||
      format.rate > INT32_MAX || !StartGStreamer())
    return nullptr;
  GstElement *pipeline = gst_pipeline_new(nullptr);
  GstElement *source = gst_element_factory_make("appsrc", nullptr);
  GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement *resample = gst_element_factory_make("audioresample", nullptr);
  GstElement *volume = gst_element_factory_make("volume", nullptr);
  GstElement *output = gst_element_factory_make(sink != nullptr ? sink : "autoaudiosink", nullptr);
  if (pipeline == nullptr || source == nullptr || convert == nullptr || resample == nullptr ||
      volume == nullptr || output == nullptr) {
    // Nothing is in the pipeline yet, so each element is released by itself. New elements carry a
    // floating reference, which must be sunk into an owned one before it is dropped.
    for (GstElement *element : {pipeline, source, convert, resample, volume, output})
      if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
    return nullptr;
  }
  // The pipeline owns the elements from here on; releasing it releases them all.
  gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, volume, output, nullptr);
  GstCaps *caps =
      gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, format.bits == 8 ? "U8" : "S16LE",
                          "layout", G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
                          int(format.rate), "channels", G_TYPE_INT, int(format.channels), nullptr);
  g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "stream-type",
               GST_APP_STREAM_TYPE_STREAM, nullptr);
  gst_caps_unref(caps);
  // Going to READY makes the sink open its device, so a missing one shows here and not at the
  // first write. autoaudiosink also picks its child in that step, so the fallback test has to come
  // after it. A sink asked for by name may be a fake one.
  if (!gst_element_link_many(source, convert, resample, volume, output, nullptr) ||
      gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE ||
      (sink == nullptr && FellBackToFake(output))) {
    // No sink could open a device.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return nullptr;
  }
  auto *out = new QdGstPcmOut(pipeline, volume);
  g_signal_connect(source, "need-data", G_CALLBACK(QdGstPcmOut::needData), out);
  out->applyVolume();
  return out;
}

QdGstPcmOut::~QdGstPcmOut() {
  if (pipeline_ == nullptr) return;
  // This stops the streaming thread, which must happen before the object goes because needData
  // holds a bare pointer to it.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
}

void QdGstPcmOut::applyVolume() {
  // Two halves multiply: 32768 here and 32768 for the system give a gain of about 0.25. The system
  // volume is read only at this moment, so a later change of it needs another call.
  const double gain = (volume_ / 65535.0) * (QdPcmOutGetSystemVolume() / 65535.0);
  g_object_set(volumeElement_, "volume", gain, nullptr);
}

void QdGstPcmOut::setVolume(uint16_t left, uint16_t right) {
  // There is one gain for all channels, so the sides are averaged: 65535 and 0 become 32767, which
  // getVolume then returns.
  volume_ = uint16_t((uint32_t(left) + right) / 2);
  applyVolume();
}

void QdGstPcmOut::needData(void *source, unsigned int, void *self) {
  auto *out = static_cast<QdGstPcmOut *>(self);
  std::lock_guard<std::mutex> hold(gFeedLock);
  GstAppSrc *app = GST_APP_SRC(source);
  // With loops_ at 2, the first two requests push a copy each and the third ends the stream.
  if (out->pushed_ >= out->loops_ || out->samples_.empty()) {
    gst_app_src_end_of_stream(app);
    return;
  }
  ++out->pushed_;
  GstBuffer *buffer = gst_buffer_new_allocate(nullptr, out->samples_.size(), nullptr);
  // The buffer gets its own copy, so write may replace samples_ while earlier buffers are still
  // playing.
  gst_buffer_fill(buffer, 0, out->samples_.data(), out->samples_.size());
  // The push takes over the buffer's reference, so it is not released here.
  gst_app_src_push_buffer(app, buffer);
}

bool QdGstPcmOut::write(const uint8_t *samples, size_t count, uint32_t loops) {
  {
    std::lock_guard<std::mutex> hold(gFeedLock);
    samples_.assign(samples, samples + count);
    // Zero loops count as one, and getLoopCount reports 1 for them.
    loops_ = loops == 0 ? 1 : loops;
    pushed_ = 0;
    done_ = false;
  }
  // Nothing to play: the output is done at once, without starting the pipeline.
  if (count == 0) {
    done_ = true;
    return true;
  }
  return gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool QdGstPcmOut::isDone() {
  if (done_) return true;
  GstBus *bus = gst_element_get_bus(pipeline_);
  // Popping does not wait, and it discards messages of other types on the way. An error counts as
  // done too, so that a caller polling for the end is not left waiting.
  while (GstMessage *message =
             gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
    done_ = true;
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return done_;
}

void QdGstPcmOut::reset() {
  // The lock must not be held yet: this waits for the streaming thread, which may itself be
  // waiting for the lock in needData. Going down to NULL also empties the pipeline's bus, so an
  // old end of stream cannot finish the next write.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  std::lock_guard<std::mutex> hold(gFeedLock);
  // No copies remain to be pushed, while loops_ keeps its value for getLoopCount.
  pushed_ = loops_;
  done_ = true;
}
