// The GStreamer recorder (see gstreamer_recorder.h): autoaudiosrc ! audioconvert !
// audioresample ! capsfilter ! wavenc ! filesink, the file given to filesink as a property so
// no path is ever read as pipeline text.
#include "platform/linux-system/gstreamer_recorder.h"

#include <gst/gst.h>

#include "platform/linux-system/gst_module.h"

namespace {

// How long stopping waits for the end of the stream to reach the file.
constexpr GstClockTime kStopTimeout = 2 * GST_SECOND;

GstElement *gPipeline = nullptr;

bool Started() {
  static const bool started = gst_init_check(nullptr, nullptr, nullptr);
  return started;
}

}  // namespace

bool QdGstModuleRecorderHasSource() {
  if (!Started()) return false;
  GstDeviceMonitor *monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
  bool found = false;
  if (gst_device_monitor_start(monitor)) {
    GList *devices = gst_device_monitor_get_devices(monitor);
    found = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  return found;
}

bool QdGstModuleRecorderStart(const char *path, uint32_t channels, uint32_t bits, uint32_t rate) {
  QdGstModuleRecorderStop();
  if (!QdGstModuleRecorderHasSource()) return false;
  GstElement *pipeline = gst_pipeline_new(nullptr);
  GstElement *source = gst_element_factory_make("autoaudiosrc", nullptr);
  GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement *resample = gst_element_factory_make("audioresample", nullptr);
  GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement *encoder = gst_element_factory_make("wavenc", nullptr);
  GstElement *sink = gst_element_factory_make("filesink", nullptr);
  GstElement *elements[] = {source, convert, resample, filter, encoder, sink};
  bool made = pipeline != nullptr;
  for (GstElement *element : elements) made = made && element != nullptr;
  if (!made) {
    for (GstElement *element : elements)
      if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
    if (pipeline != nullptr) gst_object_unref(pipeline);
    return false;
  }
  GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING,
                                      bits <= 8 ? "U8" : "S16LE", "channels", G_TYPE_INT,
                                      int(channels), "rate", G_TYPE_INT, int(rate), nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  g_object_set(sink, "location", path, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, filter, encoder, sink, nullptr);
  if (!gst_element_link_many(source, convert, resample, filter, encoder, sink, nullptr) ||
      gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return false;
  }
  gPipeline = pipeline;
  return true;
}

void QdGstModuleRecorderPause() {
  if (gPipeline != nullptr) gst_element_set_state(gPipeline, GST_STATE_PAUSED);
}

void QdGstModuleRecorderResume() {
  if (gPipeline != nullptr) gst_element_set_state(gPipeline, GST_STATE_PLAYING);
}

void QdGstModuleRecorderStop() {
  GstElement *pipeline = gPipeline;
  if (pipeline == nullptr) return;
  gPipeline = nullptr;
  // The encoder writes the lengths into the header when the end of the stream reaches it.
  gst_element_send_event(pipeline, gst_event_new_eos());
  GstBus *bus = gst_element_get_bus(pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered(
      bus, kStopTimeout, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

bool QdGstModuleRecorderIsRecording() {
  return gPipeline != nullptr;
}
