// Stack windows on the GTK device under a private Xvfb, each against a plain GTK window in the
// same run: a key press sent through XTest until it reaches keyDown (p50 and p99 of each and
// their ratio), and full 1920 x 1080 window updates through the paint surface until the X
// server has drawn them (frames a second of each and their ratio, medians of the rounds),
// with the CPU each frame cost this process. Our display services and the plain window take
// turns, a round each, so the noise of a shared machine falls on both; only one of them has a
// window at a time, and the plain one runs with GTK's own event handler.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "engine/app/notify.h"
#include "engine/app/ui_screen.h"
#include "engine/stack/stack.h"
#include "tests/support/gtk_toplevel.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/xvfb.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

constexpr uint32_t kFullWidth = 1920, kFullHeight = 1080;
constexpr int kRounds = 5;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The private X server as large as the frames, GTK started on it by our device's own start-up
// (which asks GDK for X11 first), and the engine's loop services; false with the reason given
// to the benchmark.
bool StartDisplay(benchmark::State &state) {
  if (!QdTestXvfb::Start("1920x1080x24")) {
    state.SkipWithError("no X server could start (is Xvfb installed?)");
    return false;
  }
  static const bool gtk = QdGtkScreenCreate() != nullptr;
  if (!gtk) {
    state.SkipWithError("GTK could not open the X server");
    return false;
  }
  qd_bench::StartEngineLoop();
  return QdNotifyInitialize();
}

// The X id of the only shown GTK toplevel.
::Window ShownToplevel() {
  GtkWidget *widget = QdTestFindToplevel(GTK_TYPE_WINDOW);
  return widget != nullptr ? GDK_WINDOW_XID(gtk_widget_get_window(widget)) : 0;
}

// Serves events through `pump` until `done` or two seconds pass; false on the time-out.
template <typename Pump, typename Done>
bool PumpUntil(Pump &&pump, Done &&done) {
  const double end = Now() + 2;
  while (!done()) {
    if (Now() > end) return false;
    pump();
  }
  return true;
}

// Counts the frames GTK has painted in a toplevel. With `wake_engine` each frame also ends the
// engine's wait, through a notification: painting is no input, so the wait would sleep on to
// its deadline.
struct FrameCounter {
  FrameCounter(GtkWidget *toplevel, bool wake_engine)
      : clock(gdk_window_get_frame_clock(gtk_widget_get_window(toplevel))), wake(wake_engine) {
    handler =
        g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock *, gpointer data) {
                           auto *self = static_cast<FrameCounter *>(data);
                           ++self->painted;
                           if (self->wake)
                             QdNotifyPush([](void *, bool) {}, nullptr, false, false, false);
                         }),
                         this);
  }
  ~FrameCounter() { g_signal_handler_disconnect(clock, handler); }
  GdkFrameClock *clock;
  bool wake;
  gulong handler = 0;
  int painted = 0;
};

// Our display services on the GTK device with one stack's window at (0, 0), shown and given
// the keyboard focus (Xvfb has no window manager to give it). The engine's screen while it
// lives.
// A stack that counts the "a" keys that reach it.
class CountingStack : public QdStack {
 public:
  bool keyDown(QdStringRef, uint32_t code) override {
    if (code == 0x61) ++downs;
    return true;
  }
  bool keyUp(QdStringRef, uint32_t code) override {
    if (code == 0x61) ++ups;
    return true;
  }
  int downs = 0, ups = 0;
};

class OurWindow {
 public:
  OurWindow(uint32_t width, uint32_t height) : saved_(gScreen) {
    screen_ = new QdUiScreen(QdGtkScreenCreate());
    screen_->open();
    gScreen = screen_;
    stack_.rect = QdRectangle{0, 0, uint16_t(width), uint16_t(height)};
    stack_.window = screen_->realizeWindow(&stack_);
    screen_->getDevice()->showWindow(stack_.window, true);
    toplevel_ = QdTestFindToplevel(GTK_TYPE_WINDOW);
    ready_ = toplevel_ != nullptr &&
             PumpUntil([this] { pump(); },
                       [this] { return gdk_window_is_viewable(gtk_widget_get_window(toplevel_)); });
  }
  ~OurWindow() {
    screen_->destroyStackWindow(&stack_);
    stack_.window = 0;
    delete screen_;
    gScreen = saved_;
  }
  bool isReady() const { return ready_; }
  CountingStack *getStack() { return &stack_; }
  QdUiScreen *getScreen() { return screen_; }
  GtkWidget *getToplevel() { return toplevel_; }
  // One pass of the engine's wait, returning once something was served.
  void pump() { screen_->wait(0.1, true, true); }

 private:
  QdScreen *saved_;
  QdUiScreen *screen_;
  CountingStack stack_;
  GtkWidget *toplevel_ = nullptr;
  bool ready_ = false;
};

// The peer: a plain GTK window at (0, 0) whose drawing area paints an image surface, and
// whose key handlers count the presses and releases.
class PlainWindow {
 public:
  PlainWindow(uint32_t width, uint32_t height, cairo_surface_t *image) : image_(image) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), int(width), int(height));
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    area_ = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(window_), area_);
    g_signal_connect(area_, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *cr, gpointer data) {
                       auto *self = static_cast<PlainWindow *>(data);
                       if (self->image_ == nullptr) return gboolean(FALSE);
                       cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                       cairo_set_source_surface(cr, self->image_, 0, 0);
                       cairo_paint(cr);
                       return gboolean(TRUE);
                     }),
                     this);
    g_signal_connect(window_, "key-press-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEventKey *, gpointer data) {
                       ++static_cast<PlainWindow *>(data)->keys_down;
                       return TRUE;
                     }),
                     this);
    g_signal_connect(window_, "key-release-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEventKey *, gpointer data) {
                       ++static_cast<PlainWindow *>(data)->keys_up;
                       return TRUE;
                     }),
                     this);
    gtk_widget_show_all(window_);
    // A blocking pass of the main context returns at least this often, so a time-out is seen.
    tick_ = g_timeout_add(
        100, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
    ready_ = PumpUntil([] { pump(); },
                       [this] { return gdk_window_is_viewable(gtk_widget_get_window(window_)); });
  }
  ~PlainWindow() {
    g_source_remove(tick_);
    gtk_widget_destroy(window_);
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }
  bool isReady() const { return ready_; }
  GtkWidget *getToplevel() { return window_; }
  void queueDraw() { gtk_widget_queue_draw(area_); }
  static void pump() { g_main_context_iteration(nullptr, TRUE); }

  int keys_down = 0, keys_up = 0;

 private:
  GtkWidget *window_;
  GtkWidget *area_;
  cairo_surface_t *image_;
  guint tick_ = 0;
  bool ready_ = false;
};

// The keyboard: a connection of its own that fakes key events through XTest.
class Keyboard {
 public:
  Keyboard() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) key_ = XKeysymToKeycode(display_, XK_a);
  }
  ~Keyboard() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool isReady() const { return display_ != nullptr && key_ != 0; }
  // Gives the window the focus once the server has mapped it; false when it never does.
  template <typename Pump>
  bool focus(::Window window, Pump &&pump) {
    XWindowAttributes attributes;
    if (window == 0 || !PumpUntil(pump, [&] {
          return XGetWindowAttributes(display_, window, &attributes) &&
                 attributes.map_state == IsViewable;
        }))
      return false;
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    return true;
  }
  void send(bool press) {
    XTestFakeKeyEvent(display_, key_, press ? True : False, 0);
    XFlush(display_);
  }

 private:
  Display *display_;
  KeyCode key_ = 0;
};

// Presses and releases "a" `count` times, each press timed from its sending to its handling;
// false when one is not handled within two seconds.
template <typename Pump>
bool TimePresses(Keyboard *keyboard, int64_t count, const int *downs, const int *ups, Pump &&pump,
                 std::vector<double> *r_seconds) {
  for (int64_t i = 0; i < count; ++i) {
    const int down = *downs, up = *ups;
    const double start = Now();
    keyboard->send(true);
    if (!PumpUntil(pump, [&] { return *downs != down; })) return false;
    r_seconds->push_back(Now() - start);
    keyboard->send(false);
    if (!PumpUntil(pump, [&] { return *ups != up; })) return false;
  }
  return true;
}

void BM_XTestKeyPressToKeyDown(benchmark::State &state) {
  if (!StartDisplay(state)) return;
  Keyboard keyboard;
  if (!keyboard.isReady()) {
    state.SkipWithError("the X server has no keyboard to fake");
    return;
  }
  const int64_t count = state.range(0);
  std::vector<double> ours, peer;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bool timed = false;
      {
        OurWindow window(400, 300);
        auto pump = [&] { window.pump(); };
        CountingStack *stack = window.getStack();
        timed = window.isReady() && keyboard.focus(ShownToplevel(), pump) &&
                TimePresses(&keyboard, count, &stack->downs, &stack->ups, pump, &ours);
      }
      if (timed) {
        PlainWindow window(400, 300, nullptr);
        timed = window.isReady() && keyboard.focus(ShownToplevel(), PlainWindow::pump) &&
                TimePresses(&keyboard, count, &window.keys_down, &window.keys_up, PlainWindow::pump,
                            &peer);
      }
      if (!timed) {
        state.SkipWithError("a key press sent through XTest never arrived");
        return;
      }
    }
  }
  qd_bench::ReportLatencies(state,
                            "XTest key press to keyDown over " + std::to_string(ours.size()) +
                                " presses (goal: p50 within 1.5)",
                            "plain GTK window", ours, peer);
}
BENCHMARK(BM_XTestKeyPressToKeyDown)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {50, 1000});
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The frames' picture: premultiplied ARGB bands of colour, opaque.
std::vector<uint32_t> FramePicture() {
  std::vector<uint32_t> pixels(size_t(kFullWidth) * kFullHeight);
  for (uint32_t y = 0; y < kFullHeight; ++y)
    for (uint32_t x = 0; x < kFullWidth; ++x)
      pixels[size_t(y) * kFullWidth + x] =
          0xFF000000u | (x * 255 / kFullWidth) << 16 | (y * 255 / kFullHeight) << 8 | 0x40;
  return pixels;
}

// The stack's redraw: the picture copied into the surface's pixels.
void DrawPicture(QdStackSurface *surface, QdGRegionRef, void *context) {
  const auto *picture = static_cast<const std::vector<uint32_t> *>(context);
  QdGRaster raster;
  QdGIntegerRectangle locked;
  if (!surface->lockPixels(QdGIntegerRectangle{0, 0, kFullWidth, kFullHeight}, &raster, &locked))
    return;
  for (uint32_t row = 0; row < locked.height; ++row)
    memcpy(static_cast<uint8_t *>(raster.pixels) + size_t(row) * raster.stride,
           picture->data() + size_t(locked.y + row) * kFullWidth + locked.x,
           size_t(locked.width) * 4);
  surface->unlockPixels(locked, raster);
}

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Shows `count` frames after a first one, each asked for by `update`, painted by GTK and drawn
// by the X server before the next; the seconds they took, negative when one never painted. The CPU
// seconds this thread spent on them are added to `io_cpu`.
template <typename Update, typename Pump>
double TimeFrames(GtkWidget *toplevel, bool engine, int64_t count, Update &&update, Pump &&pump,
                  double *io_cpu) {
  FrameCounter frames(toplevel, engine);
  Display *display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(toplevel));
  auto frame = [&] {
    const int painted = frames.painted;
    update();
    if (!PumpUntil(pump, [&] { return frames.painted != painted; })) return false;
    XSync(display, False);
    return true;
  };
  // The window's first frame, which sets up its drawing, is not counted.
  if (!frame()) return -1;
  const double cpu = ThreadCpuSeconds();
  const double start = Now();
  for (int64_t i = 0; i < count; ++i)
    if (!frame()) return -1;
  *io_cpu += ThreadCpuSeconds() - cpu;
  return Now() - start;
}

void BM_FullWindowFrames(benchmark::State &state) {
  if (!StartDisplay(state)) return;
  std::vector<uint32_t> picture = FramePicture();
  const uint32_t expected = picture[size_t(kFullHeight - 20) * kFullWidth + kFullWidth - 30];
  cairo_surface_t *image = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char *>(picture.data()), CAIRO_FORMAT_ARGB32, int(kFullWidth),
      int(kFullHeight), int(kFullWidth * 4));
  const int64_t count = state.range(0);
  std::vector<double> ours, peer, ratios;
  double ours_cpu = 0, peer_cpu = 0;
  const char *failure = nullptr;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && failure == nullptr; ++round) {
      {
        OurWindow window(kFullWidth, kFullHeight);
        const double seconds = window.isReady()
                                   ? TimeFrames(
                                         window.getToplevel(), true, count,
                                         [&] {
                                           window.getScreen()->redrawWithCallback(
                                               window.getStack(), nullptr, DrawPicture, &picture);
                                         },
                                         [&] { window.pump(); }, &ours_cpu)
                                   : -1;
        if (seconds < 0)
          failure = "our window never painted a frame";
        else if ((QdTestScreenPixel(kFullWidth - 30, kFullHeight - 20) & 0xFFFFFF) !=
                 (expected & 0xFFFFFF))
          failure = "our window's frames did not reach the screen";
        ours.push_back(seconds);
      }
      if (failure != nullptr) break;
      PlainWindow window(kFullWidth, kFullHeight, image);
      const double seconds = window.isReady()
                                 ? TimeFrames(
                                       window.getToplevel(), false, count,
                                       [&] { window.queueDraw(); }, PlainWindow::pump, &peer_cpu)
                                 : -1;
      if (seconds < 0) failure = "the plain GTK window never painted a frame";
      peer.push_back(seconds);
      ratios.push_back(ours.back() / seconds);
    }
  }
  cairo_surface_destroy(image);
  if (failure != nullptr) {
    state.SkipWithError(failure);
    return;
  }
  // Each figure is the median of the rounds'.
  const double frames = double(ours.size()) * double(count);
  const double fps = double(count) / qd_bench::Percentile(ours, 0.5);
  const double peer_fps = double(count) / qd_bench::Percentile(peer, 0.5);
  const double ratio = qd_bench::Percentile(ratios, 0.5);
  state.counters["fps"] = fps;
  state.counters["peer_fps"] = peer_fps;
  state.counters["ratio"] = ratio;
  state.counters["cpu_ms_per_frame"] = ours_cpu / frames * 1e3;
  state.counters["peer_cpu_ms_per_frame"] = peer_cpu / frames * 1e3;
  printf(
      "full %ux%u window updates, %.0f frames in rounds: %.1f frames/s, %.2f ms of CPU each; plain "
      "GTK window %.1f frames/s, %.2f ms of CPU each; ratio %.2f (goal: within 1.2)\n",
      kFullWidth, kFullHeight, frames, fps, ours_cpu / frames * 1e3, peer_fps,
      peer_cpu / frames * 1e3, ratio);
}
BENCHMARK(BM_FullWindowFrames)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {10, 200});
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
