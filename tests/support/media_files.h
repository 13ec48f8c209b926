// Small media files for the tests and benchmarks that play them: WAV tones (mono, 16-bit
// PCM) and a movie of colour bars made with GStreamer.
#pragma once

#include <gst/gst.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

// A tone of the length at the sample rate; false when the file cannot be written.
inline bool QdTestWriteWav(const std::string &path, uint32_t rate, uint32_t milliseconds) {
  const uint32_t samples = uint32_t(uint64_t(rate) * milliseconds / 1000), bytes = samples * 2;
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, file); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, file); };
  fwrite("RIFF", 1, 4, file);
  u32(36 + bytes);
  fwrite("WAVEfmt ", 1, 8, file);
  u32(16);
  u16(1);  // PCM
  u16(1);  // channels
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  fwrite("data", 1, 4, file);
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i / 8) % 2 ? 1000 : -1000));
  return fclose(file) == 0;
}

// Runs a GStreamer pipeline that writes a file until its end; false when it cannot be made.
inline bool QdTestRunPipeline(const std::string &description) {
  GstElement *pipeline = gst_parse_launch(description.c_str(), nullptr);
  if (pipeline == nullptr) return false;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus *bus = gst_element_get_bus(pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered(
      bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool made = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return made;
}

// A 64x48 AVI of SMPTE bars, 5 frames at 10 a second; false when GStreamer could not make it.
inline bool QdTestWriteBarsMovie(const std::string &path) {
  return QdTestRunPipeline(
      "videotestsrc num-buffers=5 pattern=smpte ! "
      "video/x-raw,format=I420,width=64,height=48,framerate=10/1 ! avimux ! filesink location=" +
      path);
}

// An 80x60 Ogg Theora movie, 10 frames at 10 a second; false when GStreamer could not make it.
inline bool QdTestWriteTheoraMovie(const std::string &path) {
  return QdTestRunPipeline(
      "videotestsrc num-buffers=10 ! video/x-raw,width=80,height=60,framerate=10/1 ! theoraenc ! "
      "oggmux ! filesink location=" +
      path);
}
