// Player controls in a real installer run with "-u": a stack's script creates a player, names a
// WAV the test writes, plays it and hears "playStarted" at once and "playStopped" once after the
// sound's length; a stack with a player saved to a file and opened again keeps the player's
// properties; a selection given by one end, or by ends that cross, is whole and in order; a
// relative file name is found from the current folder.
#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/media_files.h"

namespace {

constexpr uint32_t kWavMilliseconds = 400;

const char kBody[] =
    "  global $QD_WAV, gStart\n"
    "  create player \"P\"\n"
    "  set the filename of player \"P\" to $QD_WAV\n"
    "  put \"loaded:\" && (the duration of player \"P\" > 0) && the timeScale of player \"P\" "
    "&& \"[\" & the result & \"]\" into msg\n"
    "  put the milliseconds into gStart\n"
    "  play player \"P\"\n"
    "  put \"playing:\" && the paused of player \"P\" into msg";

const char kHandlers[] =
    "on playStarted\n"
    "  put \"playStarted:\" && the short name of the target into msg\n"
    "end playStarted\n"
    "on playStopped\n"
    "  global gStart, gStops\n"
    "  add 1 to gStops\n"
    "  put \"playStopped:\" && the short name of the target && (the milliseconds - gStart >= 350) "
    "&& the paused of the target into msg\n"
    "  send \"afterStop\" to me in 500 milliseconds\n"
    "end playStopped\n"
    "on afterStop\n"
    "  global gStops, $QD_SAVED\n"
    "  put \"stops:\" && gStops into msg\n"
    "  create stack \"Saved\"\n"
    "  go stack \"Saved\"\n"
    "  create player \"Q\"\n"
    "  set the showController of player \"Q\" to true\n"
    "  set the looping of player \"Q\" to true\n"
    "  set the callbacks of player \"Q\" to \"100,tick\"\n"
    "  set the filename of player \"Q\" to \"clips/none.mov\"\n"
    "  save stack \"Saved\" as $QD_SAVED\n"
    "  put \"saved:\" && the result into msg\n"
    "  delete stack \"Saved\"\n"
    "  put \"reopened:\" && the showController of player \"Q\" of stack $QD_SAVED && "
    "the looping of player \"Q\" of stack $QD_SAVED && the callbacks of player \"Q\" of "
    "stack $QD_SAVED && the filename of player \"Q\" of stack $QD_SAVED into msg\n"
    "  set the securityPermissions to \"network\"\n"
    "  try\n"
    "    set the filename of player \"P\" of stack \"Main\" to \"other.wav\"\n"
    "  catch tError\n"
    "    put \"denied:\" && item 1 of line 1 of tError into msg\n"
    "  end try\n"
    "end afterStop\n";

class PlayerProgramTest : public StackScriptProgramTest {};

TEST_F(PlayerProgramTest, APlayerPlaysAWavAndStopsOnceAndASavedPlayerKeepsItsProperties) {
  const std::string wav = work_ / "tone.wav";
  ASSERT_TRUE(QdTestWriteWav(wav, 8000, kWavMilliseconds));
  const std::string saved = work_ / "saved.qd";
  setenv("QD_WAV", wav.c_str(), 1);
  setenv("QD_SAVED", saved.c_str(), 1);
  RunResult run = Run(kBody, kHandlers);
  unsetenv("QD_WAV");
  unsetenv("QD_SAVED");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "loaded: true 1000000000 []\n"
              "playStarted: P\n"
              "playing: false\n"
              "playStopped: P true true\n"
              "stops: 1\n"
              "saved: \n"
              "reopened: true true 100,tick clips/none.mov\n"
              "denied: 679\n");
}

// With a movie loaded, a start alone runs the selection to the movie's end, an end alone from
// its beginning, and an end set before the start (or a start after the end) moves the other.
TEST_F(PlayerProgramTest, ASelectionEndMadeAloneOrCrossingFollowsTheOther) {
  const std::string wav = work_ / "tone.wav";
  ASSERT_TRUE(QdTestWriteWav(wav, 8000, 500));
  struct Case {
    const char *settings;
    const char *expected;
  } const cases[] = {
      {"set the startTime of player 1 to 100", "100,500000000"},
      {"set the endTime of player 1 to 300", "0,300"},
      {"set the endTime of player 1 to 900000000", "0,500000000"},
      {"set the startTime of player 1 to 100\nset the endTime of player 1 to 50", "50,50"},
      {"set the endTime of player 1 to 200\nset the startTime of player 1 to 300", "300,300"},
      {"set the startTime of player 1 to 100\nset the endTime of player 1 to 400", "100,400"},
  };
  std::string body =
      "  global $QD_WAV\n  create player\n"
      "  set the filename of player 1 to $QD_WAV\n";
  std::string lines;
  for (const Case &test : cases) {
    body += std::string("  set the startTime of player 1 to empty\n  ") + test.settings +
            "\n  put \"[\" & the startTime of player 1 & comma & the endTime of player 1 & "
            "\"]\" into msg\n";
    lines += std::string("[") + test.expected + "]\n";
  }
  setenv("QD_WAV", wav.c_str(), 1);
  RunResult run = Run(body);
  unsetenv("QD_WAV");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, lines);
}

// A relative name that is not beside the stack's file is found from the current folder; a
// name that does not load says so each time it is set.
TEST_F(PlayerProgramTest, ARelativeNameIsFoundFromTheCurrentFolder) {
  mkdir((work_ / "sub").c_str(), 0755);
  ASSERT_TRUE(QdTestWriteWav(work_ / "sub/tone.wav", 8000, 300));
  setenv("QD_FOLDER", work_.path().c_str(), 1);
  RunResult run =
      Run("  global $QD_FOLDER\n"
          "  create player\n"
          "  set the defaultFolder to $QD_FOLDER\n"
          "  set the filename of player 1 to \"sub/tone.wav\"\n"
          "  put \"[\" & the result & \"]\" && (the duration of player 1 > 0) into msg\n"
          "  set the filename of player 1 to \"sub/none.wav\"\n"
          "  put \"[\" & the result & \"]\" && the duration of player 1 into msg\n"
          "  set the filename of player 1 to \"sub/none.wav\"\n"
          "  put \"[\" & the result & \"]\" && the duration of player 1 into msg");
  unsetenv("QD_FOLDER");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "[] true\n[could not create movie reference] 0\n"
              "[could not create movie reference] 0\n");
}

}  // namespace
