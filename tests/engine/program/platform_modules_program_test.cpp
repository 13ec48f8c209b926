// The outside libraries a real installer maps: run with "-u" it maps neither GTK nor GStreamer
// until a sound is played, which maps GStreamer (and plays); run on a display it maps GTK, whose
// device answers the display's size. Each run reads its own memory map through the shell.
#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/media_files.h"
#include "tests/support/xvfb.h"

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

}  // namespace
