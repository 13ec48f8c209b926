// The outside libraries a real installer maps: run with "-u" it maps neither GTK nor GStreamer
// until a sound is played, which maps GStreamer (and plays), nor ICU until text needs it; run
// on a display it maps GTK, whose device answers the display's size. An installer moved away
// from the build opens the modules it carries, from memory, and never a library lying beside
// it. Each run reads its own memory map through the shell.
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/installer/elf_section.h"
#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/media_files.h"
#include "tests/support/xvfb.h"

// After the test headers, whose names Xlib's macros would change.
#include <X11/Xlib.h>

namespace {

const char kMapped[] =
    "  put shell(\"cat /proc/$PPID/maps\") into tMaps\n"
    "  put \"gtk:\" && (tMaps contains \"libgtk-3.so\") && \"gstreamer:\" && "
    "(tMaps contains \"libgstreamer-1.0.so\") into tLine\n";

TEST_F(StackScriptProgramTest, AHeadlessRunMapsGStreamerOnlyOnceASoundPlays) {
  const std::string wav = work_ / "tone.wav";
  ASSERT_TRUE(QdTestWriteWav(wav, 8000, 200));
  setenv("QD_WAV", wav.c_str(), 1);
  RunResult run = Run(std::string("  global $QD_WAV\n") + kMapped +
                      "  put \"start\" && tLine into msg\n"
                      "  put the recording into tRecording\n" +
                      kMapped +
                      "  put \"recording\" && tRecording && tLine into msg\n"
                      "  play audioClip $QD_WAV\n"
                      "  put \"playing:\" && the sound && \"[\" & the result & \"]\" into msg\n" +
                      kMapped + "  put \"played\" && tLine into msg\n  play stop\n");
  unsetenv("QD_WAV");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "start gtk: false gstreamer: false\n"
              "recording false gtk: false gstreamer: false\n"
              "playing: tone.wav []\n"
              "played gtk: false gstreamer: true\n");
}

// The drawing and font libraries are mapped at their first call, not at start: a headless run's
// startUp finds none of them mapped (GLib it maps as soon as it waits, for the shell here); opening
// the stack looks its font up, and measuring and drawing a field's text then work as before.
const char kDrawingMapped[] =
    "  put shell(\"cat /proc/$PPID/maps\") into tMaps\n"
    "  put \"cairo:\" && (tMaps contains \"libcairo.so\") && \"pango:\" && "
    "(tMaps contains \"libpango-1.0.so\") && \"fontconfig:\" && "
    "(tMaps contains \"libfontconfig.so\") into tLine\n";

TEST_F(StackScriptProgramTest, AHeadlessRunMapsTheDrawingLibrariesOnlyOnceItDraws) {
  RunResult run = Run(std::string("  create field \"f\"\n"
                                  "  put \"Hello, world\" into field \"f\"\n"
                                  "  put the formattedWidth of field \"f\" > 20 into tWide\n"
                                  "  export snapshot from field \"f\" to tShot as png\n"
                                  "  put char 2 to 4 of tShot is \"PNG\" into tPng\n") +
                          kDrawingMapped + "  put \"drawn\" && tWide && tPng && tLine into msg\n",
                      std::string("on startUp\n") + kDrawingMapped +
                          "  put \"start\" && tLine into msg\nend startUp\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "start cairo: false pango: false fontconfig: false\n"
              "drawn true true cairo: true pango: true fontconfig: true\n");
}

// ICU is mapped at its first call: a headless startUp, which hashes and compares names
// caselessly, maps none of it, nor does comparing accented native text caselessly; upper-casing
// text maps it, and the answer is ICU's. (The stack's text is UTF-8: "\xc3\x89" is E acute.)
const char kUnicodeMapped[] =
    "  put shell(\"cat /proc/$PPID/maps\") into tMaps\n"
    "  put \"icu:\" && (tMaps contains \"libicuuc.so\") into tLine\n";

// Under the sanitizers the program's type checks name ICU's classes, so the loader maps ICU at
// start and only the answers can be checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char *kIcuAtStart = "true";
#else
constexpr const char *kIcuAtStart = "false";
#endif

TEST_F(StackScriptProgramTest, AHeadlessRunMapsIcuOnlyOnceTextNeedsIt) {
  RunResult run = Run(
      std::string("  put (\"\xc3\x89T\xc3\x89\" is \"\xc3\xa9t\xc3\xa9\") && "
                  "(\"\xc5\x92UF\" is \"\xc5\x93uf\") && (\"\xc3\x89\" is \"e\") into tSame\n") +
          kUnicodeMapped + "  put \"compared\" && tSame && tLine into msg\n" +
          "  put upper(\"stra\xc3\x9f"
          "e \xc3\xa9\") into tUpper\n" +
          kUnicodeMapped + "  put \"upper\" && tUpper && tLine into msg\n",
      std::string("on startUp\n") + kUnicodeMapped + "  put \"start\" && tLine into msg\n" +
          "end startUp\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, std::string("start icu: ") + kIcuAtStart + "\n" +
                       "compared true true false icu: " + kIcuAtStart + "\n" +
                       "upper STRA\xc3\x9f" + "E \xc3\x89 icu: true\n");
}

TEST_F(StackScriptProgramTest, ARunOnADisplayMapsGtkAndOpensTheDisplay) {
  if (!QdTestXvfb::Start("800x600x24")) GTEST_SKIP() << "no X server could start";
  const std::string out = work_ / "out.txt";
  setenv("QD_OUT", out.c_str(), 1);
  PackScriptOnlyStack(work_, std::string("script \"Main\"\non openStack\n  global $QD_OUT\n") +
                                 kMapped +
                                 "  put tLine && the screenRect into URL (\"file:\" & $QD_OUT)\n"
                                 "  quit\nend openStack\n");
  RunResult run = RunProgram({work_ / "setup"});
  unsetenv("QD_OUT");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(out, &bytes)) << run.output;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "gtk: true gstreamer: false 0,0,800,600")
      << run.output;
}

// What a moved installer maps of the display's module: the copy it carries, the build's file,
// the decoy beside it ($QD_DECOY).
const char kCarried[] =
    "  put shell(\"cat /proc/$PPID/maps\") into tMaps\n"
    "  put \"gtk:\" && (tMaps contains \"libgtk-3.so\") && \"carried:\" && "
    "(tMaps contains \"/memfd:quaverline-gtk.so\") && \"build:\" && "
    "(tMaps contains \"linux-ui/quaverline-gtk.so\") && \"beside:\" && "
    "(tMaps contains $QD_DECOY) into tLine\n";

// A viewable top-level window within the time (the X server is this test program's own).
bool WindowShows(double seconds) {
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  bool shown = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!shown && std::chrono::steady_clock::now() < end) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes;
        shown = XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable;
      }
      if (children != nullptr) XFree(children);
    }
    if (!shown) usleep(20000);
  }
  XCloseDisplay(display);
  return shown;
}

// Packs an installer, then moves it into a downloads folder with a library of the display
// module's name beside it; returns the moved installer.
std::string PackMovedInstaller(const TemporaryFolder &work, const std::string &stack) {
  PackScriptOnlyStack(work, stack);
  const std::filesystem::path downloads = work / "downloads";
  std::filesystem::create_directory(downloads);
  std::filesystem::rename(work / "setup", downloads / "setup");
  std::filesystem::copy_file(QD_ENGINE_PROGRAM, downloads / "quaverline-gtk.so");
  setenv("QD_DECOY", (downloads / "quaverline-gtk.so").c_str(), 1);
  return downloads / "setup";
}

TEST_F(StackScriptProgramTest, AMovedInstallerOpensTheDisplayModuleItCarries) {
  if (!QdTestXvfb::Start("800x600x24")) GTEST_SKIP() << "no X server could start";
  const std::string out = work_ / "out.txt", done = work_ / "done";
  setenv("QD_OUT", out.c_str(), 1);
  setenv("QD_DONE", done.c_str(), 1);
  // A script-only main stack opens hidden, so it shows itself; the report waits for the test
  // to have seen the window before it quits.
  const std::string setup = PackMovedInstaller(
      work_, std::string("script \"Main\"\non openStack\n  show this stack\n"
                         "  send \"report\" to me in 10 ticks\n"
                         "end openStack\non report\n  global $QD_OUT, $QD_DONE, $QD_DECOY\n") +
                 kCarried +
                 "  put tLine into URL (\"file:\" & $QD_OUT)\n"
                 "  repeat 1000 times\n    if there is a file $QD_DONE then exit repeat\n"
                 "    wait 10 milliseconds\n  end repeat\n  quit\nend report\n");
  RunResult run;
  std::thread installer([&] { run = RunProgram({setup}, work_ / "downloads"); });
  const bool shown = WindowShows(20);
  WriteWholeFile(done, Bytes(""));
  installer.join();
  unsetenv("QD_OUT");
  unsetenv("QD_DONE");
  EXPECT_TRUE(shown) << run.output;
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(out, &bytes)) << run.output;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "gtk: true carried: true build: false beside: false")
      << run.output;
}

// A carried module whose bytes changed after packing is refused; the run goes on without a
// user interface.
TEST_F(StackScriptProgramTest, AChangedCarriedModuleIsNotOpened) {
  if (!QdTestXvfb::Start("800x600x24")) GTEST_SKIP() << "no X server could start";
  const std::string setup =
      PackMovedInstaller(work_, std::string("script \"Main\"\non openStack\n  global $QD_DECOY\n") +
                                    kCarried + "  put tLine into msg\n  quit\nend openStack\n");
  QdElfSection section;
  ASSERT_TRUE(QdElfFindSectionInFile(setup.c_str(), ".modules", &section));
  ASSERT_GT(section.size, 4096u);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(setup, &bytes));
  bytes[section.offset + 4096] ^= 0x5A;
  WriteWholeFile(setup, bytes);
  chmod(setup.c_str(), 0755);
  RunResult run = RunProgram({setup}, work_ / "downloads");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("the module quaverline-gtk.so is corrupted"), std::string::npos)
      << run.output;
  ExpectLines(run, "gtk: false carried: false build: false beside: false\n");
}

TEST_F(StackScriptProgramTest, AMovedInstallerWithoutAUserInterfaceMapsNoModule) {
  const std::string setup =
      PackMovedInstaller(work_, std::string("script \"Main\"\non openStack\n  global $QD_DECOY\n") +
                                    kCarried + "  put tLine into msg\n  quit\nend openStack\n");
  RunResult run = RunProgram({setup, "-u"}, work_ / "downloads");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "gtk: false carried: false build: false beside: false\n");
}

}  // namespace
