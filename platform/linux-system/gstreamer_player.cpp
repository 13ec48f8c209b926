// The GStreamer player: loading a movie into playbin and waiting for its first frame, the
// properties, selection and markers, volume and mirroring, offscreen frames from an appsink,
// and the bus and timer that report to the engine.
#include "platform/linux-system/gstreamer_player.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/streamvolume.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/linux-system/gst_module.h"
#include "platform/linux-system/media_player_rules.h"

namespace {

// How long loading waits for the movie's first frame, and a seek for its frame.
constexpr GstClockTime kLoadTimeout = 10 * GST_SECOND;
constexpr GstClockTime kSeekTimeout = 2 * GST_SECOND;
constexpr guint kTickMilliseconds = 100;
// The application message an appsink posts when a new frame arrived.
const char kFrameMessage[] = "qd-frame";
// videoflip's methods: as is, and flipped horizontally.
constexpr int kFlipNone = 0;
constexpr int kFlipHorizontal = 4;

enum PlayerState : uint32_t { kStopped = 0, kPaused = 1, kRunning = 2 };

struct LockedFrame {
  QdPlatformPlayerBitmap bitmap;
  GstSample *sample;
  GstMapInfo map;
};

class QdGstPlayer : public QdPlatformPlayer {
 public:
  QdGstPlayer(GstElement *playbin, GstElement *audio_sink) : playbin_(playbin) {
    if (audio_sink != nullptr) g_object_set(playbin_, "audio-sink", audio_sink, nullptr);
    GstBus *bus = gst_element_get_bus(playbin_);
    bus_watch_ = gst_bus_add_watch(bus, OnBusMessage, this);
    gst_object_unref(bus);
  }

  ~QdGstPlayer() override {
    stopTimer();
    if (bus_watch_ != 0) g_source_remove(bus_watch_);
    gst_element_set_state(playbin_, GST_STATE_NULL);
    gst_object_unref(playbin_);
    if (view_sink_ != nullptr) gst_object_unref(view_sink_);
    if (view_ != nullptr) g_object_unref(view_);
  }

  bool getNativeView(void **r_view) override {
    if (view_ == nullptr) return false;
    *r_view = view_;
    return true;
  }

  // The view is a gtksink widget; the control's native layer puts it into the window, so a
  // parent is only needed to know that there is a window to show it in.
  bool load(void *parent) override {
    if (view_ != nullptr) return true;
    if (parent == nullptr) return false;
    GstElement *sink = gst_element_factory_make("gtksink", nullptr);
    if (sink == nullptr) return false;
    gst_object_ref_sink(sink);
    g_object_get(sink, "widget", &view_, nullptr);
    if (view_ == nullptr) {
      gst_object_unref(sink);
      return false;
    }
    view_sink_ = sink;
    // The new sink takes the video from the next opening on; an open movie opens again.
    if (loaded_) reopen();
    return true;
  }

  bool isPlaying() override { return state_ == kRunning; }

  void start(double rate) override {
    if (!loaded_) return;
    if (rate != rate_) {
      const double old = rate_;
      rate_ = rate;
      if (!seek(GST_SEEK_TYPE_SET, currentPosition())) {
        rate_ = old;
        return;
      }
    }
    run();
  }

  void stop() override {
    if (!loaded_) return;
    if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return;
    stopTimer();
    state_ = kPaused;
  }

  void stepFrames(int32_t frames) override {
    if (!loaded_ || frame_duration_ == 0) return;
    seekCurrent(std::max<int64_t>(0, currentPosition() + int64_t(frames) * frame_duration_));
  }

  bool lockBitmap(const QdPlatformPlayerBitmap *, QdPlatformPlayerBitmap **r_bitmap) override {
    if (frame_sink_ == nullptr) return false;
    GstSample *sample = nullptr;
    g_object_get(frame_sink_, "last-sample", &sample, nullptr);
    if (sample == nullptr) return false;
    FrameGeometry info;
    if (!FrameSize(sample, &info)) {
      gst_sample_unref(sample);
      return false;
    }
    auto *frame = new LockedFrame{};
    frame->sample = sample;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    const bool mapped = buffer != nullptr && gst_buffer_map(buffer, &frame->map, GST_MAP_READ);
    if (!mapped || frame->map.size < size_t(info.stride) * info.height) {
      if (mapped) gst_buffer_unmap(buffer, &frame->map);
      gst_sample_unref(sample);
      delete frame;
      return false;
    }
    frame->bitmap = {info.width, info.height, info.stride, frame->map.data};
    *r_bitmap = &frame->bitmap;
    return true;
  }

  void unlockBitmap(QdPlatformPlayerBitmap *bitmap) override {
    if (bitmap == nullptr) return;
    auto *frame = reinterpret_cast<LockedFrame *>(bitmap);
    gst_buffer_unmap(gst_sample_get_buffer(frame->sample), &frame->map);
    gst_sample_unref(frame->sample);
    delete frame;
  }

  void setProperty(uint32_t property, uint32_t, const void *value) override {
    switch (property) {
      case kQdPlatformPlayerPropertyUrl:
        open(static_cast<const char *>(value));
        return;
      case kQdPlatformPlayerPropertyFilename: {
        gchar *uri = gst_filename_to_uri(static_cast<const char *>(value), nullptr);
        if (uri == nullptr) {
          unload();
          return;
        }
        open(uri);
        g_free(uri);
        return;
      }
      case kQdPlatformPlayerPropertyOffscreen: {
        const bool offscreen = *static_cast<const bool *>(value);
        if (offscreen == offscreen_) return;
        offscreen_ = offscreen;
        if (loaded_) reopen();
        return;
      }
      case kQdPlatformPlayerPropertyCurrentTime:
        seekCurrent(*static_cast<const int64_t *>(value));
        return;
      case kQdPlatformPlayerPropertyStartTime:
        selection_start_ = *static_cast<const int64_t *>(value);
        applySelection();
        return;
      case kQdPlatformPlayerPropertyFinishTime:
        selection_end_ = *static_cast<const int64_t *>(value);
        applySelection();
        return;
      case kQdPlatformPlayerPropertyPlayRate: {
        const double old = rate_;
        rate_ = *static_cast<const double *>(value);
        if (loaded_ && !seek(GST_SEEK_TYPE_SET, currentPosition())) rate_ = old;
        return;
      }
      case kQdPlatformPlayerPropertyVolume:
        gst_stream_volume_set_volume(
            GST_STREAM_VOLUME(playbin_), GST_STREAM_VOLUME_FORMAT_LINEAR,
            QdMediaPlayerVolumeToLinear(*static_cast<const uint16_t *>(value)));
        return;
      case kQdPlatformPlayerPropertyMarkers: {
        const auto *markers = static_cast<const QdPlatformPlayerMarkers *>(value);
        markers_.assign(markers->times, markers->times + markers->count);
        std::sort(markers_.begin(), markers_.end());
        last_marker_ = -1;
        return;
      }
      case kQdPlatformPlayerPropertyPlaySelection:
        play_selection_ = *static_cast<const bool *>(value);
        applySelection();
        return;
      case kQdPlatformPlayerPropertyLoop:
        looping_ = *static_cast<const bool *>(value);
        return;
      case kQdPlatformPlayerPropertyMirrored:
        setMirrored(*static_cast<const bool *>(value));
        return;
      default:
        return;
    }
  }

  void getProperty(uint32_t property, uint32_t, void *r_value) override {
    switch (property) {
      case kQdPlatformPlayerPropertyInvalidFilename:
        *static_cast<bool *>(r_value) = !loaded_;
        return;
      case kQdPlatformPlayerPropertyOffscreen:
        *static_cast<bool *>(r_value) = offscreen_;
        return;
      case kQdPlatformPlayerPropertyMovieRect:
        *static_cast<QdPlatformPlayerRectangle *>(r_value) = {0, 0, width_, height_};
        return;
      case kQdPlatformPlayerPropertyMediaTypes:
        *static_cast<uint32_t *>(r_value) = media_types_;
        return;
      case kQdPlatformPlayerPropertyDuration: {
        gint64 duration = 0;
        if (loaded_ && gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration))
          *static_cast<int64_t *>(r_value) = duration;
        return;
      }
      case kQdPlatformPlayerPropertyTimescale:
        *static_cast<int64_t *>(r_value) = kQdGstPlayerTimeScale;
        return;
      case kQdPlatformPlayerPropertyCurrentTime: {
        gint64 position = 0;
        if (loaded_ && gst_element_query_position(playbin_, GST_FORMAT_TIME, &position))
          *static_cast<int64_t *>(r_value) = position;
        return;
      }
      case kQdPlatformPlayerPropertyStartTime:
        *static_cast<int64_t *>(r_value) = selection_start_;
        return;
      case kQdPlatformPlayerPropertyFinishTime:
        *static_cast<int64_t *>(r_value) = selection_end_;
        return;
      case kQdPlatformPlayerPropertyPlayRate:
        *static_cast<double *>(r_value) = rate_;
        return;
      case kQdPlatformPlayerPropertyVolume:
        *static_cast<uint16_t *>(r_value) =
            QdMediaPlayerVolumeFromLinear(gst_stream_volume_get_volume(
                GST_STREAM_VOLUME(playbin_), GST_STREAM_VOLUME_FORMAT_LINEAR));
        return;
      case kQdPlatformPlayerPropertyLoadedTime: {
        gint64 loaded = 0;
        if (loadedTime(&loaded)) *static_cast<int64_t *>(r_value) = loaded;
        return;
      }
      case kQdPlatformPlayerPropertyPlaySelection:
        *static_cast<bool *>(r_value) = play_selection_;
        return;
      case kQdPlatformPlayerPropertyLoop:
        *static_cast<bool *>(r_value) = looping_;
        return;
      case kQdPlatformPlayerPropertyMirrored:
        *static_cast<bool *>(r_value) = mirrored_;
        return;
      default:
        return;
    }
  }

  // The tracks are playbin's streams: the videos, then the sounds, then the texts, numbered
  // from 1 in that order. A track plays when its kind plays and it is its kind's current one.
  void countTracks(uint32_t *r_count) override {
    gint counts[3];
    streamCounts(counts);
    *r_count = uint32_t(counts[0] + counts[1] + counts[2]);
  }
  bool findTrackWithId(uint32_t id, uint32_t *r_index) override {
    uint32_t count = 0;
    countTracks(&count);
    if (id == 0 || id > count) return false;
    *r_index = id - 1;
    return true;
  }
  void setTrackProperty(uint32_t index, uint32_t property, uint32_t, const void *value) override {
    uint32_t kind = 0;
    gint within = 0;
    if (property != kTrackEnabled || !trackKind(index, &kind, &within)) return;
    guint flags = 0;
    g_object_get(playbin_, "flags", &flags, nullptr);
    gint current = -1;
    g_object_get(playbin_, kKinds[kind].current, &current, nullptr);
    if (*static_cast<const bool *>(value)) {
      flags |= kKinds[kind].flag;
      g_object_set(playbin_, kKinds[kind].current, within, "flags", flags, nullptr);
    } else if (current == within || current < 0) {
      g_object_set(playbin_, "flags", flags & ~kKinds[kind].flag, nullptr);
    }
  }
  void getTrackProperty(uint32_t index, uint32_t property, uint32_t, void *r_value) override {
    uint32_t kind = 0;
    gint within = 0;
    if (!trackKind(index, &kind, &within)) return;
    switch (property) {
      case kTrackId:
        *static_cast<uint32_t *>(r_value) = index + 1;
        return;
      case kTrackName:
        *static_cast<const char **>(r_value) = trackName(kind, within);
        return;
      case kTrackStart:
        *static_cast<uint32_t *>(r_value) = 0;
        return;
      case kTrackDuration: {
        gint64 duration = 0;
        if (!loaded_ || !gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration))
          duration = 0;
        *static_cast<uint32_t *>(r_value) = uint32_t(std::clamp<gint64>(duration, 0, UINT32_MAX));
        return;
      }
      case kTrackEnabled: {
        guint flags = 0;
        gint current = -1;
        g_object_get(playbin_, "flags", &flags, kKinds[kind].current, &current, nullptr);
        *static_cast<bool *>(r_value) = (flags & kKinds[kind].flag) != 0 && current == within;
        return;
      }
      default:
        return;
    }
  }

 private:
  struct FrameGeometry {
    uint32_t width, height, stride;
  };

  // The size of a BGRA frame from its caps.
  static bool FrameSize(GstSample *sample, FrameGeometry *r_info) {
    GstCaps *caps = gst_sample_get_caps(sample);
    if (caps == nullptr || gst_caps_get_size(caps) == 0) return false;
    GstStructure *s = gst_caps_get_structure(caps, 0);
    gint width = 0, height = 0;
    if (!gst_structure_get_int(s, "width", &width) ||
        !gst_structure_get_int(s, "height", &height) || width <= 0 || height <= 0 ||
        width > 65535 || height > 65535)
      return false;
    *r_info = {uint32_t(width), uint32_t(height), uint32_t(width) * 4};
    return true;
  }

  // Opening: the movie is taken to its first frame, so its properties can be read at once.
  bool open(const char *uri) {
    unload();
    uri_ = uri != nullptr ? uri : "";
    if (uri_.empty()) return false;
    setVideoSink();
    g_object_set(playbin_, "uri", uri_.c_str(), nullptr);
    // A live stream has no first frame to wait for.
    const GstStateChangeReturn paused =
        gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE
            ? GST_STATE_CHANGE_FAILURE
            : gst_element_get_state(playbin_, nullptr, nullptr, kLoadTimeout);
    if (paused != GST_STATE_CHANGE_SUCCESS && paused != GST_STATE_CHANGE_NO_PREROLL) {
      unload();
      return false;
    }
    inspect();
    loaded_ = true;
    // A fresh pipeline sits on its first frame and plays forwards to the end.
    segment_ = {1, -1, 0};
    applySelection();
    return true;
  }

  // Opens the same movie again at the same time (the video sink changed).
  void reopen() {
    const int64_t position = currentPosition();
    const bool was_running = state_ == kRunning;
    const std::string uri = uri_;
    if (!open(uri.c_str())) return;
    seekCurrent(position);
    if (was_running) run();
  }

  void unload() {
    stopTimer();
    gst_element_set_state(playbin_, GST_STATE_NULL);
    state_ = kStopped;
    loaded_ = false;
    media_types_ = 0;
    frame_duration_ = 0;
    width_ = height_ = 0;
  }

  // The video goes to the view, to the engine's frames, or nowhere (a player without a view
  // must not open a window of its own).
  void setVideoSink() {
    frame_sink_ = nullptr;
    flip_ = nullptr;
    GstElement *sink = nullptr;
    if (offscreen_) {
      sink = gst_element_factory_make("appsink", nullptr);
      if (sink != nullptr) {
        GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRA");
        // Frames are read as the last sample and never pulled, so the end of the movie must
        // not wait for the queue to empty.
        g_object_set(sink, "caps", caps, "max-buffers", 1, "drop", TRUE, "sync", TRUE,
                     "wait-on-eos", FALSE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks = {};
        callbacks.new_sample = OnNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        frame_sink_ = sink;
      }
    } else if (view_sink_ != nullptr) {
      sink = GST_ELEMENT(gst_object_ref(view_sink_));
      // The sink may still sit in the bin of an earlier opening.
      if (GstObject *old_bin = gst_object_get_parent(GST_OBJECT(sink))) {
        gst_bin_remove(GST_BIN(old_bin), sink);
        gst_object_unref(old_bin);
      }
    }
    if (sink == nullptr) {
      // Frames that go nowhere still keep to the clock, so the movie takes its own length.
      sink = gst_element_factory_make("fakesink", nullptr);
      if (sink != nullptr) g_object_set(sink, "sync", TRUE, nullptr);
      g_object_set(playbin_, "video-sink", sink, nullptr);
      return;
    }
    g_object_set(playbin_, "video-sink", VideoBin(sink, &flip_), nullptr);
    if (flip_ != nullptr)
      g_object_set(flip_, "method", mirrored_ ? kFlipHorizontal : kFlipNone, nullptr);
  }

  // convert ! videoflip ! sink, as one sink for playbin; the flip is left out when missing.
  static GstElement *VideoBin(GstElement *sink, GstElement **r_flip) {
    GstElement *bin = gst_bin_new(nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement *flip = gst_element_factory_make("videoflip", nullptr);
    GstElement *first = sink;
    gst_bin_add(GST_BIN(bin), sink);
    if (flip != nullptr) {
      gst_bin_add(GST_BIN(bin), flip);
      gst_element_link(flip, sink);
      first = flip;
    }
    if (convert != nullptr) {
      gst_bin_add(GST_BIN(bin), convert);
      gst_element_link(convert, first);
      first = convert;
    }
    GstPad *pad = gst_element_get_static_pad(first, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
    gst_object_unref(pad);
    *r_flip = flip;
    return bin;
  }

  // The track properties, and playbin's stream kinds with their current-stream property, their
  // flag and the signal that gives a stream's tags.
  enum : uint32_t {
    kTrackId = 0,
    kTrackName = 1,
    kTrackStart = 2,
    kTrackDuration = 3,
    kTrackEnabled = 4
  };
  struct StreamKind {
    const char *count, *current, *tags, *name;
    guint flag;
  };
  static constexpr StreamKind kKinds[3] = {
      {"n-video", "current-video", "get-video-tags", "video", 1u << 0},
      {"n-audio", "current-audio", "get-audio-tags", "audio", 1u << 1},
      {"n-text", "current-text", "get-text-tags", "text", 1u << 2},
  };

  void streamCounts(gint r_counts[3]) const {
    for (int kind = 0; kind < 3; ++kind) {
      r_counts[kind] = 0;
      if (loaded_) g_object_get(playbin_, kKinds[kind].count, &r_counts[kind], nullptr);
      r_counts[kind] = std::max(0, r_counts[kind]);
    }
  }

  bool trackKind(uint32_t index, uint32_t *r_kind, gint *r_within) const {
    gint counts[3];
    streamCounts(counts);
    gint left = gint(std::min<uint32_t>(index, INT32_MAX));
    for (uint32_t kind = 0; kind < 3; ++kind) {
      if (left < counts[kind]) {
        *r_kind = kind;
        *r_within = left;
        return true;
      }
      left -= counts[kind];
    }
    return false;
  }

  // The stream's title or language from its tags, else its kind; the text stays the player's
  // until the next name is asked for.
  const char *trackName(uint32_t kind, gint within) {
    GstTagList *tags = nullptr;
    g_signal_emit_by_name(playbin_, kKinds[kind].tags, within, &tags);
    gchar *text = nullptr;
    if (tags != nullptr) {
      if (!gst_tag_list_get_string(tags, GST_TAG_TITLE, &text))
        gst_tag_list_get_string(tags, GST_TAG_LANGUAGE_CODE, &text);
      gst_tag_list_unref(tags);
    }
    track_name_ = text != nullptr ? text : kKinds[kind].name;
    g_free(text);
    return track_name_.c_str();
  }

  // What the movie holds: its streams, the video's size and frame length.
  void inspect() {
    gint videos = 0, audios = 0;
    g_object_get(playbin_, "n-video", &videos, "n-audio", &audios, nullptr);
    media_types_ = (videos > 0 ? kQdPlatformPlayerMediaTypeVideo : 0) |
                   (audios > 0 ? kQdPlatformPlayerMediaTypeAudio : 0);
    if (videos <= 0) return;
    GstPad *pad = nullptr;
    g_signal_emit_by_name(playbin_, "get-video-pad", 0, &pad);
    if (pad == nullptr) return;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (caps == nullptr) return;
    if (gst_caps_get_size(caps) > 0) {
      GstStructure *s = gst_caps_get_structure(caps, 0);
      gint width = 0, height = 0, numerator = 0, denominator = 0;
      if (gst_structure_get_int(s, "width", &width) &&
          gst_structure_get_int(s, "height", &height)) {
        width_ = uint16_t(std::clamp(width, 0, 65535));
        height_ = uint16_t(std::clamp(height, 0, 65535));
      }
      if (gst_structure_get_fraction(s, "framerate", &numerator, &denominator) && numerator > 0)
        frame_duration_ = int64_t(gst_util_uint64_scale_int(GST_SECOND, denominator, numerator));
    }
    gst_caps_unref(caps);
  }

  int64_t currentPosition() {
    gint64 position = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) return 0;
    return position;
  }

  int64_t duration() {
    gint64 duration = -1;
    if (!gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration)) return -1;
    return duration;
  }

  // A flushing seek at the play rate to the stop position of the selection; `start_type`
  // none keeps the current position.
  bool seek(GstSeekType start_type, int64_t start) {
    if (!loaded_) return false;
    const GstSeekFlags flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    bool sought = false;
    if (rate_ < 0) {
      // Backwards the segment plays from its stop down to its start: from the position to
      // the beginning of the selection, or of the movie.
      const int64_t position = start_type == GST_SEEK_TYPE_SET ? start : currentPosition();
      sought = gst_element_seek(playbin_, rate_, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                std::min(from_, position), GST_SEEK_TYPE_SET, position);
    } else {
      const GstSeekType stop_type = stop_ >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE;
      sought = gst_element_seek(playbin_, rate_, GST_FORMAT_TIME, flags, start_type, start,
                                stop_type, stop_ >= 0 ? stop_ : GST_CLOCK_TIME_NONE);
    }
    if (!sought) return false;
    segment_.rate = rate_;
    segment_.stop = stop_;
    if (state_ == kRunning) {
      segment_.still_at = -1;
      return true;
    }
    // A paused movie shows the new frame before the seek counts as done.
    gst_element_get_state(playbin_, nullptr, nullptr, kSeekTimeout);
    if (start_type == GST_SEEK_TYPE_SET) segment_.still_at = start;
    return true;
  }

  // Whether a seek to `start` (none: staying) would change what plays: each flushing seek
  // takes the paused pipeline through a second preroll, which opening and starting a movie
  // need not wait for when the pipeline is already there.
  bool seekChanges(GstSeekType start_type, int64_t start, int64_t length) {
    if (segment_.rate != rate_) return true;
    // Stopping at the end of the movie is playing to its end.
    const bool same_stop =
        segment_.stop == stop_ || (length >= 0 && (segment_.stop < 0 ? length : segment_.stop) ==
                                                      (stop_ < 0 ? length : stop_));
    if (!same_stop) return true;
    return start_type == GST_SEEK_TYPE_SET && segment_.still_at != start;
  }

  // Setting the current time; a stopped movie is paused there, so its frame shows.
  void seekCurrent(int64_t time) {
    if (!seek(GST_SEEK_TYPE_SET, std::max<int64_t>(time, 0))) return;
    if (state_ == kStopped) {
      gst_element_set_state(playbin_, GST_STATE_PAUSED);
      state_ = kPaused;
    }
  }

  void applySelection() {
    if (!loaded_) return;
    const int64_t length = duration();
    const QdMediaPlayerSpan span =
        QdMediaPlayerSelectionSpan(length, play_selection_, selection_start_, selection_end_);
    stop_ = span.stop;
    from_ = span.has_start ? span.start : 0;
    const bool move = span.has_start && currentPosition() < span.start;
    const GstSeekType start_type = move ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE;
    if (seekChanges(start_type, move ? span.start : 0, length))
      seek(start_type, move ? span.start : 0);
  }

  void run() {
    if (!loaded_) return;
    if (state_ == kStopped) {
      const bool from_selection = play_selection_ && selection_start_ < selection_end_;
      int64_t from = from_selection ? selection_start_ : 0;
      // Backwards a new play begins at the end of the selection or of the movie.
      if (rate_ < 0) from = stop_ >= 0 ? stop_ : std::max<int64_t>(duration(), 0);
      if (seekChanges(GST_SEEK_TYPE_SET, from, duration())) seek(GST_SEEK_TYPE_SET, from);
      last_marker_ = -1;
    }
    if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return;
    segment_.still_at = -1;
    if (timer_ == 0) timer_ = g_timeout_add(kTickMilliseconds, OnTick, this);
    state_ = kRunning;
  }

  void stopTimer() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
  }

  bool loadedTime(gint64 *r_time) {
    if (!loaded_) return false;
    GstQuery *query = gst_query_new_buffering(GST_FORMAT_TIME);
    bool found = false;
    if (gst_element_query(playbin_, query)) {
      GstFormat format;
      gint64 start = 0, stop = 0;
      gst_query_parse_buffering_range(query, &format, &start, &stop, nullptr);
      if (format == GST_FORMAT_TIME && stop >= 0) {
        *r_time = stop;
        found = true;
      }
    }
    gst_query_unref(query);
    // A local movie is there whole.
    if (!found) found = gst_element_query_duration(playbin_, GST_FORMAT_TIME, r_time);
    return found;
  }

  void setMirrored(bool mirrored) {
    if (mirrored == mirrored_) return;
    mirrored_ = mirrored;
    if (flip_ == nullptr) return;
    g_object_set(flip_, "method", mirrored ? kFlipHorizontal : kFlipNone, nullptr);
    // A still picture is drawn again flipped.
    if (state_ != kRunning && loaded_) seekCurrent(currentPosition());
  }

  // The end of the movie or of the selection: again when looping, else the player pauses and
  // the engine hears that it finished.
  void handleEnd(bool failed) {
    state_ = kStopped;
    if (looping_ && !failed) {
      run();
      return;
    }
    stopTimer();
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
    QdPlatformPlayerReportFinished(this);
  }

  void tick() {
    if (state_ != kRunning) return;
    gint64 position = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position)) return;
    if (!markers_.empty()) {
      const int32_t reached = QdMediaPlayerMarkerReached(markers_, &last_marker_, position);
      if (reached >= 0) QdPlatformPlayerReportMarkerReached(this, markers_[size_t(reached)]);
    }
    QdPlatformPlayerReportTimeChanged(this);
  }

  static gboolean OnTick(gpointer data) {
    auto *self = static_cast<QdGstPlayer *>(data);
    self->retain();
    self->tick();
    const bool keep = self->timer_ != 0;
    self->release();
    return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  static gboolean OnBusMessage(GstBus *, GstMessage *message, gpointer data) {
    auto *self = static_cast<QdGstPlayer *>(data);
    // A report may end the player's last reference; it lives to the end of the message.
    self->retain();
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_EOS:
        if (self->state_ == kRunning) self->handleEnd(false);
        break;
      case GST_MESSAGE_ERROR:
        if (self->state_ == kRunning) self->handleEnd(true);
        break;
      case GST_MESSAGE_APPLICATION:
        if (gst_message_has_name(message, kFrameMessage)) {
          self->frame_pending_.store(false);
          QdPlatformPlayerReportFrameChanged(self);
        }
        break;
      default:
        break;
    }
    self->release();
    return G_SOURCE_CONTINUE;
  }

  // On a streaming thread: one message at a time tells the engine thread of new frames.
  static GstFlowReturn OnNewSample(GstAppSink *sink, gpointer data) {
    auto *self = static_cast<QdGstPlayer *>(data);
    if (!self->frame_pending_.exchange(true))
      gst_element_post_message(
          GST_ELEMENT(sink),
          gst_message_new_application(GST_OBJECT(sink), gst_structure_new_empty(kFrameMessage)));
    return GST_FLOW_OK;
  }

  GstElement *playbin_;
  guint bus_watch_ = 0;
  guint timer_ = 0;
  std::string uri_;
  uint32_t state_ = kStopped;
  bool loaded_ = false;
  uint32_t media_types_ = 0;
  int64_t frame_duration_ = 0;
  uint16_t width_ = 0, height_ = 0;
  double rate_ = 1;
  // The stop position of the selection; -1 plays to the end.
  int64_t stop_ = -1;
  // Where the selection begins (0 without one): the end of playing backwards.
  int64_t from_ = 0;
  // What the pipeline was last told: its rate and stop, and the time it stands still at
  // (-1 once it has played or when not known).
  struct Segment {
    double rate;
    int64_t stop;
    int64_t still_at;
  };
  Segment segment_ = {1, -1, -1};
  bool play_selection_ = false;
  int64_t selection_start_ = 0, selection_end_ = 0;
  std::vector<int64_t> markers_;
  int32_t last_marker_ = -1;
  bool looping_ = false;
  bool mirrored_ = false;
  bool offscreen_ = false;
  std::string track_name_;
  // The gtksink and its widget, once the player has a view.
  GstElement *view_sink_ = nullptr;
  void *view_ = nullptr;
  // In playbin's current video bin, when there.
  GstElement *frame_sink_ = nullptr;
  GstElement *flip_ = nullptr;
  std::atomic<bool> frame_pending_{false};
};

}  // namespace

bool QdGstPlayerCreate(const QdGstPlayerOptions &options, QdPlatformPlayer **r_player) {
  static const bool started = gst_init_check(nullptr, nullptr, nullptr);
  if (!started) return false;
  GstElement *playbin = gst_element_factory_make("playbin", nullptr);
  if (playbin == nullptr) return false;
  gst_object_ref_sink(playbin);
  GstElement *audio_sink = nullptr;
  if (options.audio_sink != nullptr) {
    audio_sink = gst_element_factory_make(options.audio_sink, nullptr);
    if (audio_sink == nullptr) {
      gst_object_unref(playbin);
      return false;
    }
    // A sink without a clock of its own still plays in real time.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(audio_sink), "sync") != nullptr)
      g_object_set(audio_sink, "sync", TRUE, nullptr);
  }
  *r_player = new QdGstPlayer(playbin, audio_sink);
  return true;
}

bool QdGstModulePlayerCreate(QdPlatformPlayer **r_player) {
  return QdGstPlayerCreate(QdGstPlayerOptions(), r_player);
}
