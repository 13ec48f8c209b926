// The sample installer's start under a private Xvfb: from starting the program to its welcome
// page on the screen (the page colour at (10, 10) of its window), against a minimal GTK program
// that shows a picture of the same size and colour, started and watched the same way in the
// same run; x_gtk_image is the ratio of the two. Each iteration starts each program `n` times.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/spawn.h"
#include "tests/support/xvfb.h"

namespace {

constexpr int kCardWidth = 480, kCardHeight = 320;
constexpr unsigned long kWelcomeColour = 0xE2ECFA;

pid_t Start(const std::vector<std::string> &arguments) {
  const int nothing = open("/dev/null", O_WRONLY);
  const pid_t child = QdTestSpawn(arguments, nothing);
  if (nothing >= 0) close(nothing);
  return child;
}

void Stop(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

bool RunToEnd(const std::vector<std::string> &arguments) {
  int status = 0;
  return waitpid(Start(arguments), &status, 0) > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The sample installer packed once around a one-file product, in a folder of its own.
const std::string &Installer() {
  static const std::string path = [] {
    char pattern[] = "/tmp/qd-first-frame-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    mkdir((folder + "/product").c_str(), 0755);
    FILE *file = fopen((folder + "/product/readme.txt").c_str(), "w");
    if (file == nullptr) abort();
    fputs("the sample product\n", file);
    fclose(file);
    const std::string installer = folder + "/setup";
    if (!RunToEnd({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--binary-stack", "--stack",
                   QD_SAMPLE_INSTALLER_STACK, "--payload-folder", folder + "/product", "--output",
                   installer}))
      abort();
    return installer;
  }();
  return path;
}

// Seconds from the start of the program to its card-sized window showing the welcome colour at
// (10, 10); negative when it does not within 60 seconds. The program is stopped after.
double SecondsToFirstFrame(Display *display, const std::vector<std::string> &arguments) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = Start(arguments);
  double seconds = -1;
  Window window = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    while (window == 0 && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
          attributes.width == kCardWidth && attributes.height == kCardHeight)
        window = event.xmap.window;
    }
    if (window != 0) {
      int x = 0, y = 0;
      Window below;
      XTranslateCoordinates(display, window, root, 10, 10, &x, &y, &below);
      XImage *pixel = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
      const bool shown = pixel != nullptr && (XGetPixel(pixel, 0, 0) & 0xFFFFFF) == kWelcomeColour;
      if (pixel != nullptr) XDestroyImage(pixel);
      if (shown) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        break;
      }
    }
    usleep(500);
  }
  XSelectInput(display, root, NoEventMask);
  Stop(child);
  return seconds;
}

void BM_InstallerFirstFrame(benchmark::State &state) {
  if (!QdTestXvfb::Start()) {
    state.SkipWithError("no X server could start");
    return;
  }
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    state.SkipWithError("the X server cannot be opened");
    return;
  }
  const std::string &installer = Installer();
  char pattern[] = "/tmp/qd-first-frame-target-XXXXXX";
  const std::string target = std::string(mkdtemp(pattern)) + "/product";
  const int64_t n = state.range(0);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    double iteration = 0;
    for (int64_t i = 0; i < n; ++i) {
      const double installer_seconds = SecondsToFirstFrame(display, {installer, target});
      const double peer_seconds = SecondsToFirstFrame(display, {QD_FIRST_FRAME_PEER});
      if (installer_seconds < 0 || peer_seconds < 0) {
        state.SkipWithError("a window never showed its first frame");
        XCloseDisplay(display);
        return;
      }
      iteration += installer_seconds;
      theirs += peer_seconds;
    }
    ours += iteration;
    state.SetIterationTime(iteration);
  }
  XCloseDisplay(display);
  const double starts = double(state.iterations() * n);
  state.counters["first_frame_s"] = ours / starts;
  qd_bench::ReportPeer(state, "gtk_image", ours / starts, theirs / starts);
}
BENCHMARK(BM_InstallerFirstFrame)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {1, 10});
    })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
