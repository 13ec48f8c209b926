// Playing a 1920x1080 movie at 30 frames a second drawn offscreen: a player control whose
// platform player hands out its frames, drawn by the control into a 1920x1080 drawing context
// at every frame time, against a plain playbin program with an appsink whose every frame Cairo
// paints onto a surface of the same size, in the same run. Both play in real time, so what is
// compared is the processor time the playing and drawing cost.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/controls/controls.h"
#include "engine/render/render.h"
#include "platform/linux-system/gstreamer_player.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kRate = 30;

// A motion-JPEG AVI of moving test pictures, made once per frame count.
std::string Movie(int64_t frames) {
  const std::string path = "/tmp/qd_bench_frames_" + std::to_string(frames) + ".avi";
  if (access(path.c_str(), R_OK) == 0) return path;
  const std::string description =
      "videotestsrc num-buffers=" + std::to_string(frames) +
      " pattern=ball ! video/x-raw,format=I420,width=1920,height=1080,framerate=30/1 ! "
      "jpegenc ! avimux ! filesink location=" +
      path;
  GstElement *pipeline = gst_parse_launch(description.c_str(), nullptr);
  if (pipeline == nullptr) abort();
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus *bus = gst_element_get_bus(pipeline);
  GstMessage *message = gst_bus_timed_pop_filtered(
      bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool made = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message != nullptr) gst_message_unref(message);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  if (!made) abort();
  return path;
}

// The player control draws each frame time's frame into the card-sized context.
double OursPlaying(const std::string &path, int64_t frames) {
  return qd_bench::CpuSeconds([&] {
    QdGstPlayerOptions options;
    options.audio_sink = "fakesink";
    QdPlatformPlayer *platform = nullptr;
    if (!QdGstPlayerCreate(options, &platform)) abort();
    const bool offscreen = true;
    QdPlatformPlayerSetProperty(platform, kQdPlatformPlayerPropertyOffscreen, 0, &offscreen);
    QdPlatformPlayerSetProperty(platform, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
    auto *player = new QdPlayer;
    player->rect = {0, 0, kWidth, kHeight};
    player->setFlag(false, kQdObjectFlagShowBorder);
    player->setFlag(false, kQdPlayerFlagShowController);
    player->platformPlayer = platform;
    QdStringCreateWithCString(path.c_str(), &player->fileName);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    QdGraphicsContext context(kWidth, kHeight, kWidth * 4, pixels.data(), false);
    QdPlatformPlayerStart(platform, 1);
    const gint64 start = g_get_monotonic_time();
    for (int64_t frame = 0; frame < frames; ++frame) {
      // Asleep until the frame's time, as a window waits for its next frame.
      const gint64 due = start + frame * G_USEC_PER_SEC / kRate;
      const gint64 now = g_get_monotonic_time();
      if (due > now) g_usleep(gulong(due - now));
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      player->draw(&context, player->rect, false, false);
    }
    delete player;
  });
}

// The peer: every frame the appsink gives is painted onto the surface.
double PeerPlaying(const std::string &path) {
  return qd_bench::CpuSeconds([&] {
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRA");
    g_object_set(sink, "caps", caps, "sync", TRUE, nullptr);
    gst_caps_unref(caps);
    GstElement *bin = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(bin), convert, sink, nullptr);
    gst_element_link(convert, sink);
    GstPad *pad = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    gchar *uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(playbin, "uri", uri, "video-sink", bin, "audio-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    cairo_surface_t *target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t *cairo = cairo_create(target);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    while (GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
      GstBuffer *buffer = gst_sample_get_buffer(sample);
      GstMapInfo map;
      if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        cairo_surface_t *frame = cairo_image_surface_create_for_data(map.data, CAIRO_FORMAT_ARGB32,
                                                                     kWidth, kHeight, kWidth * 4);
        cairo_set_source_surface(cairo, frame, 0, 0);
        cairo_paint(cairo);
        cairo_surface_flush(target);
        cairo_surface_destroy(frame);
        gst_buffer_unmap(buffer, &map);
      }
      gst_sample_unref(sample);
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(target);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
  });
}

void BM_PlayFramesOffscreen(benchmark::State &state) {
  qd_bench::StartEngineLoop();
  gst_init(nullptr, nullptr);
  const int64_t frames = state.range(0);
  const std::string path = Movie(frames);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += OursPlaying(path, frames);
    theirs += PeerPlaying(path);
  }
  const double n = double(state.iterations());
  state.SetIterationTime(ours / n);
  qd_bench::ReportPeer(state, "appsink_cairo", ours / n, theirs / n);
}
BENCHMARK(BM_PlayFramesOffscreen)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {15, 150});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
