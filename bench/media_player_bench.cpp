// Opening a WAV until it plays: the GStreamer player (made, given the file, started, until its
// position moves) against a plain playbin program doing the same, in the same run. The sound
// goes to a fake sink that keeps real time.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "bench/bench_support.h"
#include "platform/linux-system/gstreamer_player.h"
#include "tests/support/media_files.h"

namespace {

// A WAV of the length at 44.1 kHz, made once per length.
std::string Wav(int64_t milliseconds) {
  const std::string path = "/tmp/qd_bench_player_" + std::to_string(milliseconds) + ".wav";
  if (access(path.c_str(), R_OK) != 0 && !QdTestWriteWav(path, 44100, uint32_t(milliseconds)))
    abort();
  return path;
}

bool PositionMoved(GstElement *pipeline) {
  gint64 position = 0;
  return gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) && position > 0;
}

double OursUntilPlaying(const std::string &path) {
  return qd_bench::Seconds([&] {
    QdGstPlayerOptions options;
    options.audio_sink = "fakesink";
    QdPlatformPlayer *player = nullptr;
    if (!QdGstPlayerCreate(options, &player)) abort();
    QdPlatformPlayerSetProperty(player, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
    QdPlatformPlayerStart(player, 1);
    int64_t time = 0;
    while (time <= 0) {
      g_usleep(200);
      QdPlatformPlayerGetProperty(player, kQdPlatformPlayerPropertyCurrentTime, 0, &time);
    }
    QdPlatformPlayerRelease(player);
  });
}

double PlaybinUntilPlaying(const std::string &path) {
  return qd_bench::Seconds([&] {
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    gchar *uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", sink, "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    g_free(uri);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    while (!PositionMoved(playbin)) g_usleep(200);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
  });
}

void BM_OpenWavUntilPlaying(benchmark::State &state) {
  gst_init(nullptr, nullptr);
  const std::string path = Wav(state.range(0));
  // Warm the plugin registry and the file cache for both.
  OursUntilPlaying(path);
  PlaybinUntilPlaying(path);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += OursUntilPlaying(path);
    theirs += PlaybinUntilPlaying(path);
  }
  const double n = double(state.iterations());
  qd_bench::ReportPeer(state, "playbin", ours / n, theirs / n);
}
BENCHMARK(BM_OpenWavUntilPlaying)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 60000});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
