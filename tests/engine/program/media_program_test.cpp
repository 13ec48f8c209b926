// Sound and movies in a real installer: a stack's openStack handler plays a WAV the test
// writes as an audio clip and as a video clip, and the engine program runs it with "-u". The
// sound plays for its length without a display, "playStopped" arrives once with its name, and
// once disk access is taken away a file no longer plays.
#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/media_files.h"

namespace {

constexpr uint32_t kWavMilliseconds = 400;

const char kBody[] =
    "  global $QD_WAV, gStart\n"
    "  put the milliseconds into gStart\n"
    "  play audioClip $QD_WAV\n"
    "  put \"playing:\" && the sound && \"[\" & the result & \"]\" into msg\n"
    "  play videoClip $QD_WAV\n"
    "  put \"movies:\" && (the movies is $QD_WAV) into msg\n"
    "  play pause videoClip $QD_WAV\n"
    "  put \"paused:\" && (the movies is $QD_WAV) into msg\n"
    "  play stop videoClip $QD_WAV\n"
    "  put \"closed:\" && the movies into msg";

const char kHandlers[] =
    "on playStopped pName\n"
    "  global gStart, gStops\n"
    "  add 1 to gStops\n"
    "  put \"playStopped:\" && pName && (the milliseconds - gStart >= 350) && the sound into msg\n"
    "  send \"afterStop\" to me in 500 milliseconds\n"
    "end playStopped\n"
    "on afterStop\n"
    "  global $QD_WAV, gStops\n"
    "  put \"stops:\" && gStops into msg\n"
    "  set the securityPermissions to \"network\"\n"
    "  try\n"
    "    play audioClip $QD_WAV\n"
    "  catch tError\n"
    "    put \"denied:\" && item 1 of line 1 of tError && the sound into msg\n"
    "  end try\n"
    "end afterStop\n";

class MediaProgramTest : public StackScriptProgramTest {};

TEST_F(MediaProgramTest, AWavPlaysForItsLengthAndReportsItsEndOnceWithoutADisplay) {
  const std::string wav = work_ / "tone.wav";
  ASSERT_TRUE(QdTestWriteWav(wav, 8000, kWavMilliseconds));
  setenv("QD_WAV", wav.c_str(), 1);
  RunResult run = Run(kBody, kHandlers);
  unsetenv("QD_WAV");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "playing: tone.wav []\n"
              "movies: true\n"
              "paused: true\n"
              "closed: done\n"
              // After the sound's length, named after the file; nothing plays any more.
              "playStopped: tone.wav true done\n"
              "stops: 1\n"
              "denied: 679 done\n");
}

}  // namespace
