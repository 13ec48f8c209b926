// play, prepare, record, reply and request: their syntax errors, what they answer for clips
// that are neither files nor URL data and without a capture device or inter-program events,
// the disk and network checks before a clip is looked for, and the sound and movie functions.
#include <gtest/gtest.h>

#include "engine/script/secure_mode.h"
#include "platform/linux-system/linux_system.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

// Checks the media statements at two levels. The parse cases hand one statement's text straight to
// its parse method and look at the error codes, without running anything. The run cases execute
// whole handler bodies and compare what they put into gOut, or the "error N," text when execution
// fails. The security mask is global state, so the run fixture saves and restores it around each
// test.
class MediaParseTest : public CommandParseTest {
 protected:
  // Every parse error code of the statement, or "" when it parses: the expression parser's
  // own error comes before the command's.
  std::string ParseCodes(QdCommandId command, const std::string &script) {
    // The script point reads from the text given here, and the handler is attached before parsing
    // so that names in the statement are resolved against it.
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdTokenClass token_class;
    // Steps over the command word itself, since a statement's parse starts after it. The statement
    // object comes from the command id, so id and first word of a case must agree.
    EXPECT_EQ(point.next(token_class), kQdParseStatusNormal);
    QdStatement *statement = QdNewStatement(command);
    std::string codes =
        statement->parse(point) == kQdParseStatusNormal ? "" : ListText(gParseErrors);
    // The error list is global; it is emptied after its text was copied so that one case's codes
    // can't show up in the next.
    gParseErrors->clear();
    delete statement;
    return codes;
  }
};

// Each failing statement adds its code among its errors.
TEST_F(MediaParseTest, SyntaxErrors) {
  // An empty code means that the statement must parse. The failing rows cut a statement off after
  // different clauses, so each clause shows its own code: for play, a missing location is 275,
  // missing options 276, a missing tune 277 and a missing owner 278.
  struct Case {
    QdCommandId command;
    const char *script;
    const char *code;
  } const cases[] = {
      {kQdCommandIdPlay, "play \"beep\" looping tempo 120 \"c4 d4\"", ""},
      {kQdCommandIdPlay, "play videoClip \"intro\" of this stack looping at 10,10 options \"x\"",
       ""},
      {kQdCommandIdPlay, "play step forward", ""},
      {kQdCommandIdPlay, "play stop", ""},
      {kQdCommandIdPlay, "play player \"p\" of this stack", ""},
      {kQdCommandIdPlay, "play pause videoClip id 3", ""},
      {kQdCommandIdPlay, "play", "274"},
      {kQdCommandIdPlay, "play pause", "274"},
      {kQdCommandIdPlay, "play step sideways", "274"},
      {kQdCommandIdPlay, "play video", "274"},
      {kQdCommandIdPlay, "play vc \"a\" at", "275"},
      {kQdCommandIdPlay, "play vc \"a\" options", "276"},
      {kQdCommandIdPlay, "play \"a\" tempo", "277"},
      {kQdCommandIdPlay, "play \"a\" of", "278"},
      {kQdCommandIdPrepare, "prepare image file \"a.png\"", ""},
      {kQdCommandIdPrepare, "prepare image \"logo\"", ""},
      {kQdCommandIdPrepare, "prepare img file", "274"},
      {kQdCommandIdPrepare, "prepare videoClip \"a\" at 1,2", ""},
      {kQdCommandIdRecord, "record sound file \"take.wav\"", ""},
      {kQdCommandIdRecord, "record pause", ""},
      {kQdCommandIdRecord, "record resume", ""},
      {kQdCommandIdRecord, "record", "314"},
      {kQdCommandIdReply, "reply \"done\" with message \"kw\"", ""},
      {kQdCommandIdReply, "reply error \"bad\"", ""},
      {kQdCommandIdReply, "reply", "343"},
      {kQdCommandIdReply, "reply \"x\" with", "344"},
      {kQdCommandIdRequest, "request ae data with \"kw\"", ""},
      {kQdCommandIdRequest, "request appleevent sender", ""},
      {kQdCommandIdRequest, "request \"x\" from program \"P\"", ""},
      {kQdCommandIdRequest, "request \"x\" of application \"P\"", ""},
      {kQdCommandIdRequest, "request ae", "347"},
      {kQdCommandIdRequest, "request ae colour", "348"},
      {kQdCommandIdRequest, "request ae appleevent", "348"},
      {kQdCommandIdRequest, "request ae data with", "345"},
      {kQdCommandIdRequest, "request", "345"},
      {kQdCommandIdRequest, "request \"x\" from program", "346"},
  };
  for (const Case &c : cases) {
    const std::string codes = ParseCodes(c.command, c.script);
    if (*c.code == 0) {
      EXPECT_EQ(codes, "") << c.script;
    } else {
      // The code must stand at the start of an entry and end at a comma, so 274 can't match inside
      // a longer number or a later field. The newline put in front lets the first entry match like
      // the others.
      EXPECT_NE(("\n" + codes).find(std::string("\n") + c.code + ","), std::string::npos)
          << c.script << ": " << codes;
    }
  }
}

// Runs scripts with the property support started for the whole suite and puts the denied
// categories back after each test, so a test may deny access without undoing it.
class MediaRunTest : public CommandRunTest {
 protected:
  // A clip that is a URL is asked of the scripts with "getURL".
  static void SetUpTestSuite() {
    // The base suite is set up before the properties, and the teardown goes in the opposite order.
    CommandRunTest::SetUpTestSuite();
    StartProperties();
  }
  static void TearDownTestSuite() {
    StopProperties();
    CommandRunTest::TearDownTestSuite();
  }
  void SetUp() override {
    CommandRunTest::SetUp();
    saved_denied_ = gSecurityDenied;
  }
  void TearDown() override {
    gSecurityDenied = saved_denied_;
    CommandRunTest::TearDown();
  }
  uint32_t saved_denied_ = 0;
};

TEST_F(MediaRunTest, RecordingWithoutACaptureDeviceIsNotSupportedAndWritesNothing) {
  // The expected answers hold just for a machine without a capture source, so the test is skipped
  // elsewhere instead of recording for real.
  if (QdGstRecorderHasSource()) GTEST_SKIP() << "this machine has a capture device";
  TemporaryFolder folder;
  const std::string take = folder / "take.wav";
  // "&&" joins with a space, so gOut first holds "not supported false". Setting the recording to
  // false with nothing being recorded must raise no error, and the second reading adds ",false".
  EXPECT_EQ(Run("record sound file \"" + take +
                "\"\nput the result && the recording into gOut\n"
                "set the recording to false\nput comma & the recording after gOut"),
            "not supported false,false");
  // A refused recording must not leave even an empty file behind.
  EXPECT_NE(access(take.c_str(), F_OK), 0);
}

TEST_F(MediaRunTest, CommandsAnswerAsWithoutPlayersDevicesOrEvents) {
  TemporaryFolder folder;
  const std::string file = folder / "clip.mov";
  // Creating the file without writing to it gives a clip that exists on disk but can't be read as
  // a movie, which sets "error reading" apart from "no data".
  FILE *clip = fopen(file.c_str(), "w");
  ASSERT_NE(clip, nullptr);
  fclose(clip);
  // The request rows first fill "it", so the empty text before "|" proves that a refused request
  // clears it. Brackets make an empty result visible. The 5000-character name is longer than
  // Linux's 4096-byte path limit and gets an answer of its own, and "/" exists but is a directory,
  // so it counts as no data.
  const std::pair<std::string, const char *> cases[] = {
      {"put \"x\" into it\nrequest \"x\" from program \"P\"\nput it & \"|\" & the result into gOut",
       "|not supported"},
      {"put \"x\" into it\nrequest ae sender\nput it & \"|\" & the result into gOut",
       "|not supported"},
      {"reply \"done\" with \"kw\"\nput the result into gOut", "not supported"},
      {"reply error \"bad\"\nput the result into gOut", "not supported"},
      {"record sound file \"take.wav\"\nput the result into gOut", "not supported"},
      {"record pause\nrecord resume\nput \"[\" & the result & \"]\" into gOut", "[]"},
      {"play pause videoClip \"intro\"\nput the result into gOut", "videoClip is not playing"},
      {"play step forward\nput the result into gOut", "videoClip is not playing"},
      {"play stop videoClip\nput the result into gOut", "videoClip is not playing"},
      {"play player \"p\"\nput the result into gOut", "videoClip is not playing"},
      {"play videoClip \"missing\"\nput the result into gOut", "no data in videoClip"},
      {"prepare videoClip \"missing\" at 5,5\nput the result into gOut", "no data in videoClip"},
      {"play videoClip \"/\"\nput the result into gOut", "no data in videoClip"},
      // An empty file is no movie.
      {"play videoClip \"" + file + "\"\nput the result into gOut", "error reading videoClip"},
      {"play videoClip \"" + std::string(5000, 'v') + "\"\nput the result into gOut",
       "error writing videoClip"},
      // A clip that is no file and no URL has no data.
      {"play \"beep\" looping\nput the result into gOut", "no data in audioClip"},
      {"play stop\nput \"[\" & the result & \"]\" into gOut", "[]"},
  };
  for (const auto &[body, expected] : cases) EXPECT_EQ(Run(body), expected) << body;
}

TEST_F(MediaRunTest, BadReferencesAndDeniedRecordingAreErrors) {
  // rfind with position 0 is a test for a prefix: the run must begin with this error, not merely
  // contain it.
  EXPECT_EQ(Run("play pause videoClip id \"one\"").rfind("error 391,", 0), 0u);
  EXPECT_EQ(Run("play videoClip \"a\" at \"nowhere\"").rfind("error 392,", 0), 0u);
  // The reference's own error comes first, then the statement's.
  EXPECT_NE(Run("play videoClip \"a\" of button \"Go\"").find("391,"), std::string::npos);
  // Just the fact that an error comes first is checked here, not its code.
  EXPECT_EQ(Run("prepare image \"Go\"").rfind("error ", 0), 0u);
  // With privacy denied, record raises an execution error. Without the denial the same kind of
  // statement runs on and leaves "not supported" in the result.
  QdSecureDeny(kQdSecurePrivacy);
  EXPECT_EQ(Run("record file \"take.wav\"").rfind("error 685,", 0), 0u);
}

// A clip name is looked for as a file only with disk access and fetched as a URL only with
// network access; a file URL needs disk access.
TEST_F(MediaRunTest, ClipsCheckDiskAndNetworkAccessFirst) {
  // The ten characters compared below are exactly "error 679,", comma included, so a longer code
  // can't pass. The last row shows that play treats a "file:" URL as disk access although it is
  // written as a URL.
  QdSecureDeny(kQdSecureDisk);
  for (const char *command : {"play audioClip \"take.wav\"", "play videoClip \"intro.mov\"",
                              "prepare videoClip \"intro.mov\"", "play \"file:take.wav\""})
    EXPECT_EQ(Run(command).substr(0, 10), "error 679,") << command;
  // A network URL is not a file, so disk access is not asked for.
  EXPECT_EQ(Run("play \"http://example.invalid/a.wav\"\nput the result into gOut"),
            "no data in audioClip");
  // Here the refusal is an error raised before any fetch; with the network allowed, the same
  // address above ended as "no data in audioClip" in the result. Names under ".invalid" are
  // reserved and never resolve, so no real host answers.
  QdSecureDeny(kQdSecureNetwork);
  for (const char *command :
       {"play audioClip \"http://example.invalid/a.wav\"", "play videoClip \"ftp://a/b.mov\""})
    EXPECT_EQ(Run(command).substr(0, 10), "error 680,") << command;
}

TEST_F(MediaRunTest, FunctionsAnswerWithNothingPlayingOrRecording) {
  // The functions about recording give an empty or zero value and also leave "not supported" in
  // the result, which is why those rows append the result after a space.
  const std::pair<const char *, const char *> cases[] = {
      {"put the sound into gOut", "done"},
      {"put the movies into gOut", "done"},
      {"put the qtVersion into gOut", "0.0"},
      {"put \"[\" & the qtEffects & \"]\" into gOut", "[]"},
      {"put \"[\" & the recordCompressionTypes & \"]\" && the result into gOut",
       "[] not supported"},
      {"put \"[\" & the recordFormats & \"]\" && the result into gOut", "[] not supported"},
      {"put the recordLoudness && the result into gOut", "0 not supported"},
  };
  for (const auto &[body, expected] : cases) EXPECT_EQ(Run(body), expected) << body;
}

}  // namespace
