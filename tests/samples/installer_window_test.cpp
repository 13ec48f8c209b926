// The sample installer in a real window under a private Xvfb: the packaging tool builds it around
// a small product, the test reads the screen and drives the pages with XTest clicks and keys:
// "Next" is the welcome page's default button, the licence's field scrolls when its scroll bar
// is clicked, the destination is picked in the folder dialog that "Browse…" opens, and the
// installer extracts every file there and ends with 0 on "Done". The window is titled with the
// stack's label, its progress bar fills while a 64 MB file installs, the folder dialog holds
// the installer's input while it is open, "Cancel" and Escape end it with 2, and properties set
// from a handler are drawn, and a destination that cannot be made is said on the finish page.
// The licence pages with Page Down and Page Up, a typed folder outlives Back and Next, and Next
// with an empty field asks for a folder; closing the window ends the folder dialog with it.
// Skipped when no X server can start.
#include <ctype.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <functional>

#include "tests/engine/installer/installer_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/xvfb.h"
// After GoogleTest, whose names Xlib's macros (None, Bool) would change.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &other) const { return r == other.r && g == other.g && b == other.b; }
};

std::ostream &operator<<(std::ostream &out, const Rgb &c) {
  return out << c.r << "," << c.g << "," << c.b;
}

// The page colours and control rectangles of samples/installer/installer.stack.
const Rgb kWelcome = {226, 236, 250}, kLicence = {250, 246, 226}, kDestination = {232, 246, 226},
          kInstall = {250, 240, 224}, kFinish = {238, 232, 248}, kButtonBorder = {0, 84, 166};
struct Box {
  int x, y, width, height;
};
const char kWindowTitle[] = "Quaverline Sample Product Setup";
const Box kTitle = {20, 16, 440, 32}, kText = {20, 64, 440, 24}, kFolder = {20, 96, 336, 24},
          kCancel = {20, 268, 96, 32}, kBack = {260, 268, 96, 32}, kNext = {364, 268, 96, 32},
          kBar = {20, 140, 440, 24}, kBrowse = {364, 92, 96, 32}, kLicenceText = {24, 60, 410, 188},
          kLicenceBar = {440, 56, 20, 196};
constexpr int kCardWidth = 480, kCardHeight = 320;

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One picture of the whole screen.
class Screenshot {
 public:
  explicit Screenshot(Display *display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    image_ =
        XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  }
  // Only the box at (x, y) of the screen, quick enough to take many while a file installs;
  // `at` still takes screen coordinates.
  Screenshot(Display *display, int x, int y, int width, int height) : x_(x), y_(y) {
    image_ = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                       AllPlanes, ZPixmap);
  }
  ~Screenshot() {
    if (image_ != nullptr) XDestroyImage(image_);
  }
  int width() const { return image_ != nullptr ? image_->width : 0; }
  int height() const { return image_ != nullptr ? image_->height : 0; }
  Rgb at(int x, int y) const {
    x -= x_;
    y -= y_;
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image_, x, y);
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
  }
  // How many pixels of the box (at x, y on the screen) have the colour.
  int count(int x, int y, int width, int height, const Rgb &colour) const {
    int n = 0;
    for (int row = y; row < y + height; ++row)
      for (int column = x; column < x + width; ++column) n += at(column, row) == colour;
    return n;
  }
  // The top-left corner of the first region of the colour, reading row by row.
  bool find(const Rgb &colour, int *r_x, int *r_y) const {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (at(x, y) == colour) {
          *r_x = x;
          *r_y = y;
          return true;
        }
    return false;
  }

 private:
  XImage *image_ = nullptr;
  int x_ = 0, y_ = 0;
};

bool Inside(const Box &box, int x, int y, int margin) {
  return x >= box.x - margin && x < box.x + box.width + margin && y >= box.y - margin &&
         y < box.y + box.height + margin;
}

bool IsDark(const Rgb &c) {
  return c.r < 110 && c.g < 110 && c.b < 110;
}

// The installer program, killed when the test ends before it does.
class InstallerProcess {
 public:
  InstallerProcess(const std::vector<std::string> &arguments, const std::string &log) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = QdTestSpawn(arguments, out);
    if (out >= 0) close(out);
  }
  ~InstallerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // The exit code once the program ends within the time, else -1.
  int waitForExit(double seconds) {
    const double end = Now() + seconds;
    while (pid_ > 0 && Now() < end) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(20000);
    }
    return -1;
  }
  bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Windows of the program under test come and go while the test looks at them: a request about
// one that is already gone fails (its call answers 0) instead of ending the test process.
int IgnoreXErrors(Display *, XErrorEvent *) {
  return 0;
}

class InstallerWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    XSetErrorHandler(IgnoreXErrors);
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor));
    ASSERT_EQ(mkdir((product_ / "docs").c_str(), 0755), 0);
    files_ = {{"app.bin", SampleBytes(200000, 3, false)},
              {"docs/guide.txt", SampleBytes(9000, 4, true)},
              {"empty", {}}};
    for (const auto &[name, bytes] : files_) WriteWholeFile(product_ / name, bytes);
    RunResult packaged = RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM,
                                     "--binary-stack", "--stack", QD_SAMPLE_INSTALLER_STACK,
                                     "--payload-folder", product_.path(), "--output", installer_});
    ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Waits up to the time for the check to hold on a fresh screenshot.
  bool WaitFor(double seconds, const std::function<bool(const Screenshot &)> &check) {
    const double end = Now() + seconds;
    do {
      Screenshot shot(display_);
      if (check(shot)) return true;
      usleep(20000);
    } while (Now() < end);
    return false;
  }
  // The card's colour at (10, 10) of the window.
  bool PageShows(const Screenshot &shot, const Rgb &colour) const {
    return shot.at(x_ + 10, y_ + 10) == colour;
  }
  void ClickAt(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x_ + x, y_ + y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XFlush(display_);
    // Held a moment, as a hand does: a release that is already there when the press arrives
    // makes a quick click, which sends no "mouseUp".
    usleep(80000);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
  }
  // What the installer printed, for the failure messages.
  std::string Log() {
    std::vector<uint8_t> bytes;
    ReadWholeFile(work_ / "log", &bytes);
    return "\ninstaller output:\n" + std::string(bytes.begin(), bytes.end());
  }
  void ClickCentreOf(const Box &box) { ClickAt(box.x + box.width / 2, box.y + box.height / 2); }
  void PressKey(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

  // Types letters, digits, "/" and "-", with Shift for capitals.
  void TypeText(const std::string &text) {
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (char c : text) {
      const bool capital = isupper(static_cast<unsigned char>(c)) != 0;
      const KeySym symbol = c == '/' ? XK_slash : c == '-' ? XK_minus : KeySym(tolower(c));
      if (capital) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
      PressKey(symbol);
      if (capital) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
      XFlush(display_);
      usleep(10000);
    }
  }
  // The shown top-level window of that title within the time, else 0.
  Window WaitForWindowTitled(const std::string &title, double seconds) {
    const double end = Now() + seconds;
    do {
      Window root, parent, *children = nullptr;
      unsigned int count = 0;
      Window found = 0;
      if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
          char *name = nullptr;
          XWindowAttributes attributes;
          if (XFetchName(display_, children[i], &name) && name != nullptr && title == name &&
              XGetWindowAttributes(display_, children[i], &attributes) &&
              attributes.map_state == IsViewable)
            found = children[i];
          if (name != nullptr) XFree(name);
        }
        if (children != nullptr) XFree(children);
      }
      if (found != 0) return found;
      usleep(20000);
    } while (Now() < end);
    return 0;
  }
  bool WindowGone(Window window) {
    XWindowAttributes attributes;
    XSync(display_, False);
    return !XGetWindowAttributes(display_, window, &attributes) ||
           attributes.map_state != IsViewable;
  }

  // Which pixels of the box are dark: the text drawn there.
  std::vector<bool> DarkPixels(const Screenshot &shot, const Box &box) const {
    std::vector<bool> dark;
    for (int y = box.y; y < box.y + box.height; ++y)
      for (int x = box.x; x < box.x + box.width; ++x)
        dark.push_back(IsDark(shot.at(x_ + x, y_ + y)));
    return dark;
  }
  // Finds the window by its title and its card by the welcome page's colour.
  void FindWindow() {
    ASSERT_NE(WaitForWindowTitled(kWindowTitle, 60), 0u)
        << "no window titled " << kWindowTitle << Log();
    ASSERT_TRUE(WaitFor(10, [&](const Screenshot &shot) { return shot.find(kWelcome, &x_, &y_); }))
        << "no welcome page";
  }

  // From the welcome page through the licence to the destination page with clicks on "Next",
  // each page shown within the time.
  void GoOnToDestination() {
    ClickCentreOf(kNext);
    ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kLicence); }))
        << "no licence page" << Log();
    // Long enough after the last click on this spot not to make a double click of it.
    usleep(400000);
    ClickCentreOf(kNext);
    ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kDestination); }))
        << "no destination page" << Log();
  }
  // Owns the desktop's clipboard with the text, runs `paste`, and answers the requests for the
  // text (UTF-8 under any text target) for the time.
  void PasteThroughTheClipboard(const std::string &text, double seconds,
                                const std::function<void()> &paste) {
    const Window owner =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False),
               targets = XInternAtom(display_, "TARGETS", False),
               utf8 = XInternAtom(display_, "UTF8_STRING", False);
    XSetSelectionOwner(display_, clipboard, owner, CurrentTime);
    XFlush(display_);
    paste();
    const double end = Now() + seconds;
    while (Now() < end) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent &request = event.xselectionrequest;
        XSelectionEvent reply = {};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property != 0 ? request.property : request.target;
        if (request.target == targets) {
          const Atom offered[] = {targets, utf8, XA_STRING};
          XChangeProperty(display_, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char *>(offered), 3);
        } else {
          XChangeProperty(display_, request.requestor, reply.property, request.target, 8,
                          PropModeReplace, reinterpret_cast<const unsigned char *>(text.data()),
                          int(text.size()));
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
        XFlush(display_);
      }
      usleep(10000);
    }
    XDestroyWindow(display_, owner);
    XFlush(display_);
  }
  // Done only once the install has ended: Return goes on to the finish page. Each Return
  // flashes "Next" for a fifth of a second; a second apart, none is left over to press "Done".
  void ReturnUntilFinish() {
    const double end = Now() + 60;
    while (Now() < end &&
           !WaitFor(1, [&](const Screenshot &shot) { return PageShows(shot, kFinish); })) {
      PressKey(XK_Return);
    }
  }
  // Every file of the product is in the folder, byte for byte.
  void ExpectFilesIn(const std::string &folder) {
    for (const auto &[name, bytes] : files_) {
      std::vector<uint8_t> extracted;
      ASSERT_TRUE(ReadWholeFile(folder + "/" + name, &extracted)) << name << Log();
      EXPECT_EQ(extracted, bytes) << name;
    }
  }
  // The bar's middle row on a capture of the bar's box alone.
  std::vector<Rgb> BarRow(const Screenshot &shot) const {
    std::vector<Rgb> row;
    for (int x = kBar.x; x < kBar.x + kBar.width; ++x)
      row.push_back(shot.at(x_ + x, y_ + kBar.y + kBar.height / 2));
    return row;
  }
  Screenshot CaptureBar() {
    return Screenshot(display_, x_ + kBar.x, y_ + kBar.y, kBar.width, kBar.height);
  }
  // How far the fill reaches: one past the last column of the row that differs from the
  // empty bar's (the fill is drawn from the left, in the theme's look or the emulated one).
  static int FillReach(const std::vector<Rgb> &row, const std::vector<Rgb> &empty) {
    int reach = 0;
    for (size_t i = 0; i < row.size() && i < empty.size(); ++i)
      if (!(row[i] == empty[i])) reach = int(i) + 1;
    return reach;
  }

  Display *display_ = nullptr;
  TemporaryFolder product_, work_, destination_, chosen_;
  std::string installer_ = work_ / "setup";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
  int x_ = 0, y_ = 0;  // the window's top-left corner on the screen
};

TEST_F(InstallerWindowTest, ShowsItsPagesAndInstallsThroughClicksAndKeys) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  // The window is found by the welcome page's colour: there is no window manager, so the card
  // starts at the window's corner.
  ASSERT_TRUE(WaitFor(60, [&](const Screenshot &shot) { return shot.find(kWelcome, &x_, &y_); }))
      << "no window";
  // The labels are drawn once the page shows; give the first frame a moment to complete.
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) {
    for (int y = kTitle.y; y < kTitle.y + kTitle.height; ++y)
      for (int x = kTitle.x; x < kTitle.x + kTitle.width; ++x)
        if (IsDark(shot.at(x_ + x, y_ + y))) return true;
    return false;
  })) << "no title text";
  {
    Screenshot shot(display_);
    EXPECT_EQ(shot.at(x_ + 10, y_ + 10), kWelcome);
    // Away from the labels and groups the page is its plain colour, pixel for pixel.
    int stray = 0;
    for (int y = 0; y < kCardHeight; ++y)
      for (int x = 0; x < kCardWidth; ++x) {
        bool labelled = false;
        for (const Box &box : {kTitle, kText, kCancel, kNext})
          labelled = labelled || Inside(box, x, y, 6);
        if (!labelled && !(shot.at(x_ + x, y_ + y) == kWelcome)) ++stray;
      }
    EXPECT_EQ(stray, 0);
    // The frame's top edge sits half a line down; its left, right and bottom edges run whole.
    for (int y = kNext.y + 12; y < kNext.y + kNext.height - 1; ++y) {
      EXPECT_EQ(shot.at(x_ + kNext.x, y_ + y), kButtonBorder) << "left edge at " << y;
      EXPECT_EQ(shot.at(x_ + kNext.x + kNext.width - 1, y_ + y), kButtonBorder)
          << "right edge at " << y;
    }
    for (int x = kNext.x; x < kNext.x + kNext.width - 1; ++x)
      EXPECT_EQ(shot.at(x_ + x, y_ + kNext.y + kNext.height - 1), kButtonBorder)
          << "bottom edge at " << x;
  }

  ClickCentreOf(kNext);
  EXPECT_TRUE(WaitFor(1, [&](const Screenshot &shot) { return PageShows(shot, kLicence); }))
      << "the click on Next did not show the licence page";
  usleep(400000);
  ClickCentreOf(kNext);
  EXPECT_TRUE(WaitFor(1, [&](const Screenshot &shot) { return PageShows(shot, kDestination); }))
      << "the click on Next did not show the destination page";
  // The destination from the command line is shown in its field.
  EXPECT_TRUE(WaitFor(1, [&](const Screenshot &shot) {
    for (int y = kFolder.y; y < kFolder.y + kFolder.height; ++y)
      for (int x = kFolder.x; x < kFolder.x + kFolder.width; ++x)
        if (IsDark(shot.at(x_ + x, y_ + y))) return true;
    return false;
  }));

  // "Browse…" opens the folder dialog; the folder typed into it becomes the destination.
  ClickCentreOf(kBrowse);
  const Window dialog = WaitForWindowTitled("Where should the sample product be installed?", 10);
  ASSERT_NE(dialog, 0u) << "no folder dialog" << Log();
  {
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display_, dialog, &attributes));
    // The installer's window holds the focus, which has no window manager to move it; typing a
    // path opens the dialog's location entry.
    XTestFakeMotionEvent(display_, -1, attributes.x + attributes.width / 2,
                         attributes.y + attributes.height / 2, CurrentTime);
    XSetInputFocus(display_, dialog, RevertToParent, CurrentTime);
    XSync(display_, False);
    usleep(300000);
    TypeText(chosen_.path());
    usleep(300000);
    PressKey(XK_Return);
  }
  const double closing = Now() + 10;
  while (!WindowGone(dialog) && Now() < closing) usleep(20000);
  ASSERT_TRUE(WindowGone(dialog)) << "the folder dialog did not close" << Log();
  XTestFakeMotionEvent(display_, -1, x_ + 100, y_ + 200, CurrentTime);
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kDestination); }));

  PressKey(XK_Return);
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kInstall); }))
      << "Return did not show the install page";
  // Next goes on only once every file is in.
  EXPECT_TRUE(WaitFor(60, [&](const Screenshot &) {
    const std::string log = Log();
    for (const auto &file : files_)
      if (log.find("  installed " + file.first + "\n") == std::string::npos) return false;
    return true;
  })) << Log();

  // Long enough after the last click on this spot not to make a double click of it.
  usleep(400000);
  ClickCentreOf(kNext);
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kFinish); }))
      << "the finish page did not show";
  for (const auto &[name, bytes] : files_) {
    std::vector<uint8_t> extracted;
    ASSERT_TRUE(ReadWholeFile(chosen_ / name, &extracted)) << name << Log();
    EXPECT_EQ(extracted, bytes) << name;
  }
  // The folder of the command line was given up for the chosen one.
  struct stat info;
  EXPECT_NE(stat(target.c_str(), &info), 0);
  // "Done" stands where "Next" does; a second click there at once would be a double click.
  usleep(400000);
  ClickCentreOf(kNext);
  EXPECT_EQ(installer.waitForExit(10), 0) << Log();
}

// The folder dialog holds the installer's input while it is open: a click on "Next" behind it
// changes nothing, and Return typed while the installer's window has the focus goes to the
// dialog, which starts at the deepest folder of the destination shown that exists and takes it.
// The page then shows the chosen folder, and the files go there.
TEST_F(InstallerWindowTest, TheFolderDialogHoldsTheInstallersInput) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  GoOnToDestination();
  usleep(300000);
  std::vector<bool> shown;
  {
    Screenshot shot(display_);
    shown = DarkPixels(shot, kFolder);
  }
  ClickCentreOf(kBrowse);
  const Window dialog = WaitForWindowTitled("Where should the sample product be installed?", 10);
  ASSERT_NE(dialog, 0u) << "no folder dialog" << Log();
  // Beside the installer's window, which there is no window manager to keep it off.
  XMoveWindow(display_, dialog, x_ + kCardWidth + 40, y_);
  XSync(display_, False);
  usleep(800000);
  ClickCentreOf(kNext);
  usleep(1000000);
  EXPECT_EQ(Log().find("== Install =="), std::string::npos)
      << "a click behind the dialog went on to the next page" << Log();
  EXPECT_FALSE(WindowGone(dialog));
  XTestFakeMotionEvent(display_, -1, x_ + 100, y_ + 200, CurrentTime);
  PressKey(XK_Return);
  const double closing = Now() + 10;
  while (!WindowGone(dialog) && Now() < closing) usleep(20000);
  ASSERT_TRUE(WindowGone(dialog)) << "Return did not reach the dialog" << Log();
  usleep(1000000);
  EXPECT_EQ(Log().find("== Install =="), std::string::npos)
      << "the click or Return behind the dialog went on to the next page" << Log();
  EXPECT_TRUE(WaitFor(1, [&](const Screenshot &shot) { return PageShows(shot, kDestination); }));
  EXPECT_TRUE(
      WaitFor(5, [&](const Screenshot &shot) { return DarkPixels(shot, kFolder) != shown; }))
      << "the page kept showing the old folder" << Log();

  usleep(400000);
  PressKey(XK_Return);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kInstall); }))
      << Log();
  usleep(400000);
  ReturnUntilFinish();
  ExpectFilesIn(destination_.path());
  usleep(400000);
  PressKey(XK_Return);
  EXPECT_EQ(installer.waitForExit(10), 0) << Log();
}

// Closing the installer's window while the folder dialog is open cancels at once: the dialog
// goes, the installer ends with 2 and writes nothing, without waiting for the dialog's answer.
TEST_F(InstallerWindowTest, ClosingTheWindowDuringTheFolderDialogEndsAtOnce) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  const Window window = WaitForWindowTitled(kWindowTitle, 5);
  ASSERT_NE(window, 0u);
  GoOnToDestination();
  usleep(300000);
  ClickCentreOf(kBrowse);
  const Window dialog = WaitForWindowTitled("Where should the sample product be installed?", 10);
  ASSERT_NE(dialog, 0u) << "no folder dialog" << Log();
  usleep(500000);
  // What a window manager sends when the window's close box is clicked.
  XEvent close = {};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &close);
  XFlush(display_);
  EXPECT_EQ(installer.waitForExit(10), 2) << Log();
  EXPECT_NE(Log().find("Cancelled: nothing was installed."), std::string::npos) << Log();
  EXPECT_NE(access(target.c_str(), F_OK), 0);
}

// A relative folder typed into the destination's field is taken below the folder the installer
// was started in, as a relative one on the command line is: the files go there and the finish
// page names it whole.
TEST_F(InstallerWindowTest, ARelativeFolderTypedIntoTheFieldIsBelowTheStartFolder) {
  TemporaryFolder start;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(start.path().c_str()), 0);
  InstallerProcess installer({installer_, "d"}, work_ / "log");
  ASSERT_EQ(chdir(here), 0);
  FindWindow();
  GoOnToDestination();
  usleep(400000);
  // Behind the field's one letter, then typing a relative path again.
  ClickAt(kFolder.x + kFolder.width - 8, kFolder.y + kFolder.height / 2);
  usleep(300000);
  TypeText("e/typed");
  usleep(300000);
  PressKey(XK_Return);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kInstall); }))
      << Log();
  usleep(400000);
  ReturnUntilFinish();
  ExpectFilesIn(start / "de/typed");
  EXPECT_NE(Log().find("Installed 3 files into " + (start / "de/typed") + ".\n"), std::string::npos)
      << Log();
  usleep(400000);
  PressKey(XK_Return);
  EXPECT_EQ(installer.waitForExit(10), 0) << Log();
}

// A folder typed into the field stays there through Back and Next, and the files go there.
TEST_F(InstallerWindowTest, AFolderTypedIntoTheFieldStaysThroughBackAndNext) {
  const std::string target = destination_ / "d";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  GoOnToDestination();
  usleep(400000);
  ClickAt(kFolder.x + kFolder.width - 8, kFolder.y + kFolder.height / 2);
  usleep(300000);
  TypeText("e/typed");
  usleep(300000);
  ClickCentreOf(kBack);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kLicence); }))
      << Log();
  usleep(400000);
  ClickCentreOf(kNext);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kDestination); }))
      << Log();
  usleep(400000);
  PressKey(XK_Return);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kInstall); }))
      << Log();
  usleep(400000);
  ReturnUntilFinish();
  ExpectFilesIn(target + "e/typed");
  usleep(400000);
  PressKey(XK_Return);
  EXPECT_EQ(installer.waitForExit(10), 0) << Log();
}

// Next with the field emptied stays on the page, whose line then asks for a folder; the log
// says so too, and nothing is written.
TEST_F(InstallerWindowTest, NextWithAnEmptyFieldAsksForAFolder) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  GoOnToDestination();
  usleep(400000);
  std::vector<bool> line;
  {
    Screenshot shot(display_);
    line = DarkPixels(shot, kText);
  }
  ClickAt(kFolder.x + kFolder.width - 8, kFolder.y + kFolder.height / 2);
  usleep(300000);
  // Control-A selects the whole text, which Backspace removes.
  const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
  XTestFakeKeyEvent(display_, control, True, CurrentTime);
  PressKey(XK_a);
  XTestFakeKeyEvent(display_, control, False, CurrentTime);
  PressKey(XK_BackSpace);
  usleep(300000);
  PressKey(XK_Return);
  EXPECT_TRUE(WaitFor(3, [&](const Screenshot &shot) { return DarkPixels(shot, kText) != line; }))
      << "the page's line did not change" << Log();
  EXPECT_TRUE(WaitFor(1, [&](const Screenshot &shot) { return PageShows(shot, kDestination); }));
  EXPECT_NE(Log().find("No destination folder: type one or choose one with Browse.\n"),
            std::string::npos)
      << Log();
  PressKey(XK_Escape);
  EXPECT_EQ(installer.waitForExit(10), 2) << Log();
  EXPECT_NE(access(target.c_str(), F_OK), 0);
}

// While a 64 MB file installs in one handler, the window shows the progress bar growing:
// captures of it taken meanwhile see the fill reach further and further, to the bar's end. Done
// then ends the installer with 0, and the file is there byte for byte.
TEST_F(InstallerWindowTest, TheProgressBarFillsWhileA64MegabyteFileInstalls) {
  for (const auto &[name, bytes] : files_) unlink((product_ / name).c_str());
  rmdir((product_ / "docs").c_str());
  files_ = {{"big.bin", SampleBytes(64 << 20, 20, false)}};
  WriteWholeFile(product_ / "big.bin", files_[0].second);
  RunResult packaged = RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--binary-stack",
                                   "--stack", QD_SAMPLE_INSTALLER_STACK, "--payload-folder",
                                   product_.path(), "--output", installer_});
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  GoOnToDestination();
  // The bar as the page first shows it, before the first file's first block is in.
  usleep(400000);
  ClickCentreOf(kNext);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kInstall); }))
      << Log();
  const std::vector<Rgb> empty = BarRow(CaptureBar());
  // The fill's reach on each capture until the install has ended.
  std::vector<int> reaches;
  const double end = Now() + 120;
  while (Now() < end) {
    const int reach = FillReach(BarRow(CaptureBar()), empty);
    if (reaches.empty() || reaches.back() != reach) reaches.push_back(reach);
    if (Log().find("  installed big.bin\n") != std::string::npos) break;
  }
  // Once it has ended the bar shows full.
  EXPECT_TRUE(WaitFor(
      5,
      [&](const Screenshot &) { return FillReach(BarRow(CaptureBar()), empty) >= kBar.width - 6; }))
      << "the fill never reached the bar's end" << Log();
  ASSERT_FALSE(reaches.empty());
  int partial = 0;
  for (size_t i = 0; i < reaches.size(); ++i) {
    partial += reaches[i] > 0 && reaches[i] < kBar.width - 6;
    if (i > 0) EXPECT_GE(reaches[i], reaches[i - 1]) << "the fill went back";
  }
  EXPECT_GE(partial, 2) << "the bar was seen at " << reaches.size() << " widths" << Log();
  usleep(400000);
  ClickCentreOf(kNext);
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kFinish); }))
      << Log();
  usleep(400000);
  ClickCentreOf(kNext);
  EXPECT_EQ(installer.waitForExit(10), 0) << Log();
  std::vector<uint8_t> extracted;
  ASSERT_TRUE(ReadWholeFile(target + "/big.bin", &extracted)) << Log();
  EXPECT_TRUE(extracted == files_[0].second) << "big.bin differs";
}

// Properties set from a handler after the card is shown are drawn: each group's pixels change
// as its property says, the rest of the card stays as it was; while the handler still runs
// the change shows, unless the screen is locked, when nothing shows until the lock ends.
TEST_F(InstallerWindowTest, PropertiesSetFromAHandlerAreDrawn) {
  const Rgb kCard = {240, 240, 240}, kBlue = {0, 0, 255}, kPink = {255, 0, 255},
            kOrange = {255, 128, 0}, kRed = {255, 0, 0};
  const Box label = {20, 20, 300, 30}, text = {20, 60, 200, 30}, moved = {20, 100, 40, 20},
            moved_to = {120, 100, 40, 20}, hidden = {20, 140, 40, 20}, coloured = {20, 180, 40, 20};
  WriteWholeFile(work_ / "stack.script", Bytes(""));
  // Each digit key sets one property.
  WriteWholeFile(work_ / "card.script",
                 Bytes("on keyDown pKey\n"
                       "  switch pKey\n"
                       "    case 1\n"
                       "      set the label of group \"Label\" to \"WWWWWWWWWWWWWWWWWWWWWWWWW\"\n"
                       "      break\n"
                       "    case 2\n"
                       "      set the textColor of group \"Text\" to \"255,0,0\"\n"
                       "      break\n"
                       "    case 3\n"
                       "      set the backColor of group \"Coloured\" to \"255,128,0\"\n"
                       "      break\n"
                       "    case 4\n"
                       "      set the visible of group \"Hidden\" to false\n"
                       "      break\n"
                       "    case 5\n"
                       "      set the rect of group \"Moved\" to 120,100,160,120\n"
                       "      break\n"
                       "    case 6\n"
                       "      lock screen\n"
                       "      set the backColor of group \"Locked\" to \"255,128,0\"\n"
                       "      put the milliseconds + 1500 into tEnd\n"
                       "      repeat until the milliseconds > tEnd\n"
                       "      end repeat\n"
                       "      unlock screen\n"
                       "      break\n"
                       "    case 7\n"
                       "      set the backColor of group \"Busy\" to \"255,128,0\"\n"
                       "      put the milliseconds + 1500 into tEnd\n"
                       "      repeat until the milliseconds > tEnd\n"
                       "      end repeat\n"
                       "      break\n"
                       "  end switch\n"
                       "end keyDown\n"));
  WriteWholeFile(work_ / "redraw.stack",
                 Bytes("stack \"Redraw\" stack.script\n"
                       "size 480 320\n"
                       "card \"only\" card.script\n"
                       "back 240,240,240\n"
                       "group \"Label\" 20,20,300,30 label \"ii\"\n"
                       "group \"Text\" 20,60,200,30 label \"TEXT TEXT\" text-color 0,0,0\n"
                       "group \"Moved\" 20,100,40,20 back 0,0,255\n"
                       "group \"Hidden\" 20,140,40,20 back 255,0,255\n"
                       "group \"Coloured\" 20,180,40,20 back 0,128,0\n"
                       "group \"Locked\" 20,220,40,20 back 0,128,0\n"
                       "group \"Busy\" 20,260,40,20 back 0,128,0\n"));
  RunResult built = RunProgram({QD_STACK_TOOL, work_ / "redraw.stack", work_ / "redraw.qd"});
  ASSERT_EQ(built.exit_code, 0) << built.output;
  RunResult packaged = RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--binary-stack",
                                   "--stack", work_ / "redraw.qd", "--output", work_ / "redraw"});
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  InstallerProcess program({work_ / "redraw"}, work_ / "log");
  ASSERT_TRUE(WaitFor(60,
                      [&](const Screenshot &shot) {
                        if (!shot.find(kBlue, &x_, &y_)) return false;
                        x_ -= moved.x;
                        y_ -= moved.y;
                        return shot.at(x_ + 5, y_ + 5) == kCard;
                      }))
      << "no window" << Log();
  usleep(500000);
  std::vector<bool> label_before;
  {
    Screenshot shot(display_);
    label_before = DarkPixels(shot, label);
    EXPECT_EQ(shot.count(x_ + hidden.x, y_ + hidden.y, hidden.width, hidden.height, kPink),
              hidden.width * hidden.height);
  }
  XTestFakeMotionEvent(display_, -1, x_ + 400, y_ + 250, CurrentTime);
  auto all = [&](const Screenshot &shot, const Box &box, const Rgb &colour) {
    return shot.count(x_ + box.x, y_ + box.y, box.width, box.height, colour) ==
           box.width * box.height;
  };
  struct Check {
    const char *what;
    KeySym key;
    std::function<bool(const Screenshot &)> holds;
  };
  const Check checks[] = {
      {"label", XK_1,
       [&](const Screenshot &shot) { return DarkPixels(shot, label) != label_before; }},
      {"text colour", XK_2,
       [&](const Screenshot &shot) {
         return shot.count(x_ + text.x, y_ + text.y, text.width, text.height, kRed) > 0;
       }},
      {"background colour", XK_3,
       [&](const Screenshot &shot) { return all(shot, coloured, kOrange); }},
      {"visible", XK_4, [&](const Screenshot &shot) { return all(shot, hidden, kCard); }},
      {"rectangle", XK_5,
       [&](const Screenshot &shot) {
         return all(shot, moved_to, kBlue) && all(shot, moved, kCard);
       }},
  };
  // One property at a time, each drawn on its own; the earlier ones stay drawn.
  for (size_t i = 0; i < std::size(checks); ++i) {
    PressKey(checks[i].key);
    EXPECT_TRUE(WaitFor(3, checks[i].holds)) << checks[i].what << " not drawn" << Log();
    Screenshot shot(display_);
    for (size_t j = 0; j < i; ++j) EXPECT_TRUE(checks[j].holds(shot)) << checks[j].what;
  }
  // A handler that runs with the screen locked shows nothing of its change until it unlocks.
  const Box locked = {20, 220, 40, 20};
  PressKey(XK_6);
  usleep(700000);
  {
    Screenshot shot(display_);
    EXPECT_FALSE(all(shot, locked, kOrange)) << "drawn while the screen was locked";
  }
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return all(shot, locked, kOrange); }))
      << "not drawn once the screen was unlocked" << Log();
  // Unlocked, the change shows while the handler still runs.
  const Box busy = {20, 260, 40, 20};
  usleep(300000);
  PressKey(XK_7);
  usleep(700000);
  {
    Screenshot shot(display_);
    EXPECT_TRUE(all(shot, busy, kOrange)) << "not drawn while the handler ran" << Log();
  }
}

// Escape on the welcome page ends the installer with 2, and nothing is installed.
TEST_F(InstallerWindowTest, EscapeCancelsBeforeAnythingIsInstalled) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  ASSERT_TRUE(WaitFor(60, [&](const Screenshot &shot) { return shot.find(kWelcome, &x_, &y_); }))
      << "no window";
  // The key goes to the window under the pointer.
  XTestFakeMotionEvent(display_, -1, x_ + 100, y_ + 200, CurrentTime);
  PressKey(XK_Escape);
  EXPECT_EQ(installer.waitForExit(10), 2);
  struct stat info;
  EXPECT_NE(stat(target.c_str(), &info), 0);
}

// A destination that cannot be made (its parent is a file) is said on the finish page, which
// waits for "Done" in place of the window vanishing; the exit code is still 2.
TEST_F(InstallerWindowTest, AnUnusableDestinationIsShownOnTheFinishPage) {
  WriteWholeFile(work_ / "plain", Bytes("not a folder\n"));
  const std::string target = work_ / "plain/product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  GoOnToDestination();
  usleep(400000);
  ClickCentreOf(kNext);
  ASSERT_TRUE(WaitFor(10, [&](const Screenshot &shot) { return PageShows(shot, kFinish); }))
      << "no finish page" << Log();
  EXPECT_TRUE(installer.running()) << Log();
  EXPECT_NE(Log().find("Installed 0 files; these failed:\nCannot install into " + target +
                       ": not a folder\n"),
            std::string::npos)
      << Log();
  usleep(400000);
  ClickCentreOf(kNext);
  EXPECT_EQ(installer.waitForExit(10), 2) << Log();
}

// The welcome page shows "Next" as its default button: its label is drawn inside its
// rectangle, and the default ring one pixel around it, which "Cancel" has not.
TEST_F(InstallerWindowTest, TheWelcomePageShowsNextAsItsDefaultButton) {
  InstallerProcess installer({installer_, destination_ / "product"}, work_ / "log");
  FindWindow();
  XTestFakeMotionEvent(display_, -1, x_ + 200, y_ + 160, CurrentTime);
  XFlush(display_);
  ASSERT_TRUE(WaitFor(5,
                      [&](const Screenshot &shot) {
                        const std::vector<bool> dark = DarkPixels(shot, kNext);
                        return std::count(dark.begin(), dark.end(), true) > 0;
                      }))
      << "no label on Next" << Log();
  Screenshot shot(display_);
  // The label's dark pixels lie inside the button, well away from its border and ring.
  const Box label = {kNext.x + 8, kNext.y + 8, kNext.width - 16, kNext.height - 16};
  const std::vector<bool> inner = DarkPixels(shot, label);
  EXPECT_GT(std::count(inner.begin(), inner.end(), true), 20);
  // The ring outside Next's rectangle; none outside Cancel's.
  const int middle = kNext.y + kNext.height / 2;
  EXPECT_NE(shot.at(x_ + kNext.x - 1, y_ + middle), kWelcome) << "no default ring";
  EXPECT_NE(shot.at(x_ + kNext.x + kNext.width, y_ + middle), kWelcome) << "no default ring";
  EXPECT_EQ(shot.at(x_ + kCancel.x - 1, y_ + middle), kWelcome);
  EXPECT_EQ(shot.at(x_ + kCancel.x + kCancel.width, y_ + middle), kWelcome);
  // Return presses the default: the licence shows.
  PressKey(XK_Return);
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &s) { return PageShows(s, kLicence); })) << Log();
}

// "Next" shows the licence within a second, its text in the locked field; a click on the
// track of the field's scroll bar below the thumb scrolls the text (the field's pixels change)
// and moves the thumb (the bar's do); "Back" goes back to the welcome page.
TEST_F(InstallerWindowTest, TheLicenceScrollsWhenItsScrollBarsTrackIsClicked) {
  InstallerProcess installer({installer_, destination_ / "product"}, work_ / "log");
  FindWindow();
  ClickCentreOf(kNext);
  ASSERT_TRUE(WaitFor(1,
                      [&](const Screenshot &shot) {
                        if (!PageShows(shot, kLicence)) return false;
                        const std::vector<bool> dark = DarkPixels(shot, kLicenceText);
                        return std::count(dark.begin(), dark.end(), true) > 200;
                      }))
      << "the licence did not show within a second" << Log();
  usleep(300000);
  std::vector<bool> text, bar;
  {
    Screenshot shot(display_);
    text = DarkPixels(shot, kLicenceText);
    for (int y = kLicenceBar.y; y < kLicenceBar.y + kLicenceBar.height; ++y)
      for (int x = kLicenceBar.x; x < kLicenceBar.x + kLicenceBar.width; ++x)
        bar.push_back(shot.at(x_ + x, y_ + y) == shot.at(x_ + kLicenceBar.x + 10, y_ + 230));
  }
  // Near the bottom of the track, below the thumb, which starts at the top.
  ClickAt(kLicenceBar.x + kLicenceBar.width / 2, kLicenceBar.y + kLicenceBar.height - 40);
  EXPECT_TRUE(
      WaitFor(3, [&](const Screenshot &shot) { return DarkPixels(shot, kLicenceText) != text; }))
      << "the text did not scroll" << Log();
  EXPECT_TRUE(WaitFor(3,
                      [&](const Screenshot &shot) {
                        std::vector<bool> now;
                        for (int y = kLicenceBar.y; y < kLicenceBar.y + kLicenceBar.height; ++y)
                          for (int x = kLicenceBar.x; x < kLicenceBar.x + kLicenceBar.width; ++x)
                            now.push_back(shot.at(x_ + x, y_ + y) ==
                                          shot.at(x_ + kLicenceBar.x + 10, y_ + 230));
                        return now != bar;
                      }))
      << "the thumb did not move" << Log();
  usleep(400000);
  ClickCentreOf(kBack);
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kWelcome); }))
      << Log();
}

// The licence's field has the keyboard focus: Page Down scrolls the text, Page Up brings its
// start back, and Return still goes on to the destination page.
TEST_F(InstallerWindowTest, TheLicenceScrollsWithPageDownAndPageUp) {
  InstallerProcess installer({installer_, destination_ / "product"}, work_ / "log");
  FindWindow();
  XTestFakeMotionEvent(display_, -1, x_ + 200, y_ + 300, CurrentTime);
  ClickCentreOf(kNext);
  ASSERT_TRUE(WaitFor(1, [&](const Screenshot &shot) {
    if (!PageShows(shot, kLicence)) return false;
    const std::vector<bool> dark = DarkPixels(shot, kLicenceText);
    return std::count(dark.begin(), dark.end(), true) > 200;
  })) << Log();
  usleep(400000);
  std::vector<bool> start;
  {
    Screenshot shot(display_);
    start = DarkPixels(shot, kLicenceText);
  }
  PressKey(XK_Next);
  EXPECT_TRUE(
      WaitFor(3, [&](const Screenshot &shot) { return DarkPixels(shot, kLicenceText) != start; }))
      << "Page Down did not scroll the licence" << Log();
  PressKey(XK_Prior);
  EXPECT_TRUE(
      WaitFor(3, [&](const Screenshot &shot) { return DarkPixels(shot, kLicenceText) == start; }))
      << "Page Up did not scroll back" << Log();
  PressKey(XK_Return);
  EXPECT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kDestination); }))
      << Log();
  PressKey(XK_Escape);
  EXPECT_EQ(installer.waitForExit(10), 2) << Log();
}

// The arrow keys turn no page: Right on the welcome and destination pages stays there (it
// would skip the destination's check of its field), Left on the finish page does not go back
// to the install page to install everything again; Return still goes on and Done ends with 0.
TEST_F(InstallerWindowTest, TheArrowKeysTurnNoPage) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  XTestFakeMotionEvent(display_, -1, x_ + 200, y_ + 160, CurrentTime);
  usleep(300000);
  const auto stays = [&](KeySym key, const Rgb &page) {
    PressKey(key);
    return !WaitFor(1, [&](const Screenshot &shot) { return !PageShows(shot, page); });
  };
  EXPECT_TRUE(stays(XK_Right, kWelcome)) << Log();
  EXPECT_TRUE(stays(XK_Down, kWelcome)) << Log();
  GoOnToDestination();
  usleep(400000);
  EXPECT_TRUE(stays(XK_Right, kDestination)) << Log();
  PressKey(XK_Return);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kInstall); }))
      << Log();
  ReturnUntilFinish();
  usleep(400000);
  EXPECT_TRUE(stays(XK_Left, kFinish)) << Log();
  PressKey(XK_Return);
  EXPECT_EQ(installer.waitForExit(10), 0) << Log();
  ExpectFilesIn(target);
  EXPECT_NE(Log().find("Installed 3 files into " + target + ".\n"), std::string::npos) << Log();
}

// Return presses the button that shows the default ring: after Tab has moved the focus, and the
// ring with it, from "Next" to "Cancel" on the welcome page, Return cancels (2, nothing
// written) rather than going on to the licence.
TEST_F(InstallerWindowTest, ReturnPressesTheFocusedButton) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  XTestFakeMotionEvent(display_, -1, x_ + 200, y_ + 160, CurrentTime);
  usleep(300000);
  PressKey(XK_Tab);
  const int middle = kCancel.y + kCancel.height / 2;
  ASSERT_TRUE(WaitFor(
      5,
      [&](const Screenshot &shot) { return shot.at(x_ + kCancel.x - 1, y_ + middle) != kWelcome; }))
      << "the ring did not move to Cancel" << Log();
  PressKey(XK_Return);
  EXPECT_EQ(installer.waitForExit(10), 2) << Log();
  EXPECT_NE(Log().find("Cancelled: nothing was installed."), std::string::npos) << Log();
  struct stat info;
  EXPECT_NE(stat(target.c_str(), &info), 0);
}

// A text of two lines pasted into the one-line folder field shows its first line only; the
// product goes into that folder, not into one whose name holds the line break and the hidden
// second line.
TEST_F(InstallerWindowTest, APastedSecondLineIsNoPartOfTheFolder) {
  InstallerProcess installer({installer_, destination_ / "product"}, work_ / "log");
  FindWindow();
  GoOnToDestination();
  usleep(400000);
  ClickAt(kFolder.x + kFolder.width - 8, kFolder.y + kFolder.height / 2);
  usleep(300000);
  const std::string shown = chosen_ / "shown", hidden = chosen_ / "hidden";
  PasteThroughTheClipboard(shown + "\n" + hidden, 2, [&] {
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    XTestFakeKeyEvent(display_, control, True, CurrentTime);
    PressKey(XK_a);
    PressKey(XK_v);
    XTestFakeKeyEvent(display_, control, False, CurrentTime);
    XFlush(display_);
  });
  PressKey(XK_Return);
  ASSERT_TRUE(WaitFor(5, [&](const Screenshot &shot) { return PageShows(shot, kInstall); }))
      << Log();
  ReturnUntilFinish();
  ExpectFilesIn(shown);
  EXPECT_NE(Log().find("Installed 3 files into " + shown + ".\n"), std::string::npos) << Log();
  struct stat info;
  EXPECT_NE(stat((shown + "\n").c_str(), &info), 0);
  EXPECT_NE(stat(hidden.c_str(), &info), 0);
  PressKey(XK_Return);
  EXPECT_EQ(installer.waitForExit(10), 0) << Log();
}

// A click on "Cancel" on the welcome page ends the installer with 2, and nothing is written.
TEST_F(InstallerWindowTest, CancelOnTheWelcomePageEndsWithTwoAndWritesNothing) {
  const std::string target = destination_ / "product";
  InstallerProcess installer({installer_, target}, work_ / "log");
  FindWindow();
  usleep(300000);
  ClickCentreOf(kCancel);
  EXPECT_EQ(installer.waitForExit(10), 2) << Log();
  struct stat info;
  EXPECT_NE(stat(target.c_str(), &info), 0);
  EXPECT_NE(Log().find("Cancelled: nothing was installed."), std::string::npos) << Log();
}

// With a display, "-ui" runs the same stack without a window: it prints the same lines as a run
// with no display at all.
TEST_F(InstallerWindowTest, TheNoUserInterfaceOptionPrintsWhatARunWithoutADisplayPrints) {
  // The lines the program prints itself, without the sanitizer's notes.
  auto lines = [](const std::string &output) {
    std::string kept;
    size_t at = 0;
    while (at < output.size()) {
      size_t end = output.find('\n', at);
      if (end == std::string::npos) end = output.size();
      const std::string line = output.substr(at, end - at);
      // What the engine itself says of the display it lacks is no line of the stack's.
      if (line.find("==WARNING:") == std::string::npos &&
          line.find("no display can be opened") == std::string::npos)
        kept += line + "\n";
      at = end + 1;
    }
    return kept;
  };
  const RunResult bare =
      RunProgram({"/usr/bin/env", "-u", "DISPLAY", installer_, destination_ / "bare"});
  const RunResult option = RunProgram({installer_, "-ui", destination_ / "option"});
  EXPECT_EQ(bare.exit_code, 0) << bare.output;
  EXPECT_EQ(option.exit_code, 0) << option.output;
  std::string expected = lines(bare.output);
  // Only the folder named differs.
  for (size_t at = expected.find("/bare"); at != std::string::npos; at = expected.find("/bare", at))
    expected.replace(at, 5, "/option");
  EXPECT_EQ(lines(option.output), expected);
  // The licence page says nothing without a window.
  EXPECT_NE(expected.find("== Destination folder =="), std::string::npos) << expected;
  EXPECT_EQ(expected.find("Licence"), std::string::npos) << expected;
}

// With no display to open the same installer runs as with "-ui": its pages and progress go to
// the standard output, each page goes on by itself, and every file is installed.
TEST_F(InstallerWindowTest, WithoutADisplayItRunsWithoutAUserInterface) {
  const std::string target = destination_ / "product";
  RunResult run = RunProgram({"/usr/bin/env", "-u", "DISPLAY", installer_, target});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  for (const char *line :
       {"== Welcome ==\n", "== Destination folder ==\n", "== Install ==\n",
        "  app.bin: 100% (200000 of 200000 bytes)\n", "== Finish ==\n", "Installed 3 files into "})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
  for (const auto &[name, bytes] : files_) {
    std::vector<uint8_t> extracted;
    ASSERT_TRUE(ReadWholeFile(target + "/" + name, &extracted)) << name;
    EXPECT_EQ(extracted, bytes) << name;
  }
}

}  // namespace
