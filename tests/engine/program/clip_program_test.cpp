// Audio clips in a real installer: a stack holding a clip imported from a WAV the test writes is
// saved and read again with the clip's bytes and properties, then packed by the packaging tool
// and run with "-u", where its script reads the clip's properties and plays it by name, with
// the WAV itself gone: it plays for its length and "playStopped" arrives once with its name. A
// video clip of the same bytes plays as a movie of its name.
#include <unistd.h>

#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tests/support/media_files.h"

namespace {

constexpr uint32_t kWavMilliseconds = 400;

const char kStackScript[] =
    "on openStack\n"
    "  global gStart\n"
    "  put \"clip:\" && the playLoudness of audioClip \"tone.wav\" && the playDestination of "
    "audioClip 1 into msg\n"
    "  play videoClip \"movie.wav\"\n"
    "  put \"movies:\" && the movies && \"[\" & the result & \"]\" into msg\n"
    "  play stop videoClip \"movie.wav\"\n"
    "  put the milliseconds into gStart\n"
    "  play audioClip \"tone.wav\"\n"
    "  put \"playing:\" && the sound && \"[\" & the result & \"]\" into msg\n"
    "end openStack\n"
    "on playStopped pName\n"
    "  global gStart, gStops\n"
    "  add 1 to gStops\n"
    "  put \"playStopped:\" && pName && (the milliseconds - gStart >= 350) && the sound into msg\n"
    "  send \"afterStop\" to me in 500 milliseconds\n"
    "end playStopped\n"
    "on afterStop\n"
    "  global gStops\n"
    "  put \"stops:\" && gStops into msg\n"
    "end afterStop\n";

QdAudioClip *FirstClip(QdStack *stack) {
  return static_cast<QdAudioClip *>(stack->audioClips);
}

}  // namespace

TEST(ClipProgramTest, AStacksAudioClipIsSavedReadAgainAndPlaysByItsName) {
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  QdControlsLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string wav = work / "tone.wav", stack_file = work / "clips.quv",
                    installer = work / "setup";
  ASSERT_TRUE(QdTestWriteWav(wav, 8000, kWavMilliseconds));
  std::vector<uint8_t> wav_bytes;
  ASSERT_TRUE(ReadWholeFile(wav, &wav_bytes));

  QdStack *stack = new QdStack;
  stack->setNameFromCString("Clips");
  stack->setScriptRef(Native(kStackScript));
  stack->setFlag(true, kQdObjectFlagHasScript);
  stack->rect = QdRectangle{0, 0, 200, 200};
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  stack->currentCard = card;
  auto *clip = new QdAudioClip;
  ASSERT_TRUE(clip->importBytes(Native(wav.c_str()), wav_bytes.data(), wav_bytes.size()));
  clip->loudness = 50;
  clip->flags |= kQdAudioClipFlagLoudness | kQdAudioClipFlagExternal;
  stack->addAudioClip(clip);
  const std::vector<uint8_t> samples = clip->samples;
  auto *movie = new QdVideoClip;
  movie->setNameFromCString("movie.wav");
  movie->data = wav_bytes;
  stack->addVideoClip(movie);
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersion7000, &message),
            kQdIoStatusNormal)
      << Text(message);
  delete stack;

  QdStack *reopened = nullptr;
  ASSERT_EQ(QdStackFileLoad(Native(stack_file.c_str()), &reopened, &message), kQdIoStatusNormal)
      << Text(message);
  ASSERT_NE(reopened, nullptr);
  QdAudioClip *back = FirstClip(reopened);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Text(QdNameGetString(back->getName())), "tone.wav");
  EXPECT_EQ(back->samples, samples);
  EXPECT_EQ(back->format, kQdAudioClipFormatOutput);
  EXPECT_EQ(back->sampleRate, 8000);
  EXPECT_EQ(back->sampleSize, 2);
  EXPECT_EQ(back->loudness, 50);
  EXPECT_DOUBLE_EQ(back->getDuration(), kWavMilliseconds / 1000.0);
  ASSERT_NE(reopened->videoClips, nullptr);
  EXPECT_EQ(static_cast<QdVideoClip *>(reopened->videoClips)->data, wav_bytes);
  delete reopened;
  QdSFinalize();

  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  // Only the clip in the stack can play now.
  unlink(wav.c_str());
  RunResult run = RunProgram({installer, "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("clip: 50 external\n"
                            "movies: movie.wav []\n"
                            "playing: tone.wav []\n"
                            "playStopped: tone.wav true done\n"
                            "stops: 1\n"),
            std::string::npos)
      << run.output;
}
