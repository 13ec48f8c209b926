// Audio clips: importing each kind of sound file, the samples the output is given, the rates
// above 16 bits, the loudness, the record written and read again, a record whose sample count runs
// past the file, and the properties scripts see.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// Appends the characters without the terminating zero, so a four-letter tag such as "RIFF" takes
// exactly four bytes, and the offsets the tests patch later stay right.
void Put(Bytes &out, const char *text) {
  out.insert(out.end(), text, text + strlen(text));
}
// Low byte first, as WAVE fields are stored: 22050 (0x5622) in 4 bytes becomes 22 56 00 00. Keep
// `bytes` at 4 or below, since a shift of 32 or more on a uint32_t is undefined.
void PutLe(Bytes &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
// High byte first, for the .snd and AIFF headers: 8000 (0x1F40) in 4 bytes becomes 00 00 1F 40.
// The limit of 4 bytes holds here too.
void PutBe(Bytes &out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

// A WAVE file with an extra chunk before "fmt " that claims `extra_length` bytes.
Bytes Wave(uint32_t extra_length, const Bytes &data) {
  // Tests patch this header by offset, so its layout must not shift: 12 bytes of RIFF header, 12
  // of LIST chunk, then "fmt " at 24 with its length at 28, channels at 34 and rate at 36.
  Bytes out;
  Put(out, "RIFF");
  // The RIFF size stays 0 and the import is still expected to work, so these tests don't depend on
  // that field.
  PutLe(out, 0, 4);
  Put(out, "WAVE");
  Put(out, "LIST");
  // Four bytes of body follow whatever length is claimed: 4 matches them and leads on to "fmt ",
  // while 4000 points past the end of the file.
  PutLe(out, extra_length, 4);
  out.insert(out.end(), 4, 'x');
  Put(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 2, 2);      // channels
  PutLe(out, 22050, 4);  // rate
  // Bytes per second, then bytes per frame: 2 channels of 2 bytes make 4 bytes a frame, so 22050 *
  // 4.
  PutLe(out, 22050 * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  Put(out, "data");
  PutLe(out, uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The header is 28 bytes, which is also its first word, the offset of the samples: the magic, five
// words and an empty annotation of 4. The rate lies at bytes 16 to 19.
Bytes Snd(uint32_t encoding, const Bytes &data) {
  Bytes out;
  Put(out, ".snd");
  for (uint32_t word : {28u, uint32_t(data.size()), encoding, 8000u, 1u}) PutBe(out, word, 4);
  PutBe(out, 0, 4);  // annotation
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// An AIFF file of 16-bit stereo at 44100 Hz (the rate as an 80-bit extended number).
Bytes Aiff(const Bytes &data) {
  Bytes out;
  Put(out, "FORM");
  PutBe(out, 0, 4);
  Put(out, "AIFF");
  Put(out, "COMM");
  // 18 bytes: channels (2), frame count (4), bits per sample (2) and the rate (10). A frame is 4
  // bytes, so 8 bytes of data count as 2 frames.
  PutBe(out, 18, 4);
  PutBe(out, 2, 2);
  PutBe(out, uint32_t(data.size() / 4), 4);
  PutBe(out, 16, 2);
  // The exponent 0x400E less the bias 16383 is 15, and the mantissa starts with 0xAC44, so its top
  // 16 bits read as the whole number 44100.
  const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), rate, rate + 10);
  Put(out, "SSND");
  // The chunk's length includes the two zero words, offset and block size, that stand before the
  // samples.
  PutBe(out, uint32_t(data.size() + 8), 4);
  PutBe(out, 0, 4);
  PutBe(out, 0, 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

class AudioClipTest : public testing::Test {
 protected:
  void SetUp() override {
    QdControlsLibraryInitialize();
    // The file need not exist: the bytes come from the test, and the path only supplies the clip's
    // name, its last component "tone.wav".
    ASSERT_TRUE(QdStringCreateWithCString("sounds/tone.wav", &path_));
  }
  QdAutoRef<QdStringRef> path_;
};

// Samples are kept byte for byte, and the format number records how to read them: 2 for WAVE's
// little-endian pairs, 1 for mu-law, 0 for signed big-endian data. Bytes with no known header
// import as raw 8-bit mono at 11000, yet a WAVE with a broken chunk fails instead of falling back
// to raw.
TEST_F(AudioClipTest, EachKindOfFileImportsItsSamplesAndFormat) {
  const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char *kind;
    Bytes file;
    bool imports;
    Bytes samples;
    uint16_t format, channels, sample_size, rate;
  } const cases[] = {
      {"wave after another chunk", Wave(4, data), true, data, 2, 2, 2, 22050},
      {"wave whose chunk runs past the end", Wave(4000, data), false, {}, 0, 0, 0, 0},
      {"mu-law snd", Snd(1, data), true, data, 1, 1, 1, 8000},
      {"16-bit snd", Snd(3, data), true, data, 0, 1, 2, 8000},
      {"aiff", Aiff(data), true, data, 0, 2, 2, 44100},
      {"raw", {9, 8, 7}, true, {9, 8, 7}, 0, 1, 1, 11000},
  };
  // From bytes in memory, and from a stream read only at its headers and samples.
  for (bool streamed : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.kind) + (streamed ? ", streamed" : ""));
      QdAudioClip clip;
      if (streamed) {
        QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(c.file.data(), c.file.size());
        EXPECT_EQ(clip.import(path_, stream), c.imports);
        // The import leaves the stream open, whether it succeeds or not, so closing it falls to
        // the caller.
        QdOsCloseFile(stream);
      } else {
        EXPECT_EQ(clip.importBytes(path_, c.file.data(), c.file.size()), c.imports);
      }
      // A refused case has only placeholder zeros for its format, so there is nothing to compare.
      if (!c.imports) continue;
      EXPECT_EQ(clip.samples, c.samples);
      EXPECT_EQ(clip.format, c.format);
      EXPECT_EQ(clip.channels, c.channels);
      EXPECT_EQ(clip.sampleSize, c.sample_size);
      EXPECT_EQ(clip.sampleRate, c.rate);
      EXPECT_EQ(Utf8(QdNameGetString(clip.getName())), "tone.wav");
    }
}

// Signed bytes become unsigned by adding 0x80, so 0x7F gives 0xFF and 0x80 wraps to 0x00.
// Big-endian pairs are swapped. A 24-bit sample loses its lowest byte and the other two are
// swapped: 12 34 56 gives 34 12.
TEST_F(AudioClipTest, TheOutputGetsUnsignedBytesOrLittleEndianSamples) {
  struct Case {
    const char *kind;
    uint16_t format, sample_size;
    Bytes samples, output;
    uint16_t bits;
  } const cases[] = {
      // Mu-law 0 expands to -32124 (0x8284): its high byte, made unsigned.
      {"mu-law", 1, 1, {0x00, 0xFF}, {0x02, 0x80}, 8},
      {"signed bytes", 0, 1, {0x00, 0x7F, 0x80}, {0x80, 0xFF, 0x00}, 8},
      {"big-endian pairs", 0, 2, {0x12, 0x34, 0x56, 0x78}, {0x34, 0x12, 0x78, 0x56}, 16},
      {"big-endian 24-bit", 0, 3, {0x12, 0x34, 0x56}, {0x34, 0x12}, 16},
      {"as the output takes", 2, 2, {0x12, 0x34}, {0x12, 0x34}, 16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    QdAudioClip clip;
    clip.format = c.format;
    clip.sampleSize = c.sample_size;
    clip.samples = c.samples;
    std::vector<uint8_t> output;
    QdPcmFormat format;
    ASSERT_TRUE(clip.createOutputSamples(&output, &format));
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(format.bits, c.bits);
    // The clip keeps its samples as they were imported.
    EXPECT_EQ(clip.samples, c.samples);
  }
  // With no channels there is no frame to build, so the conversion reports failure.
  QdAudioClip silent;
  silent.channels = 0;
  std::vector<uint8_t> output;
  QdPcmFormat format;
  EXPECT_FALSE(silent.createOutputSamples(&output, &format));
}

TEST_F(AudioClipTest, HeadersWithoutChannelsSizeOrRateAreRefused) {
  const Bytes data = {1, 2, 3, 4};
  Bytes no_channels = Wave(4, data);
  // The count is 2 in little-endian order, so clearing its low byte alone makes it zero.
  no_channels[12 + 12 + 10] = 0;  // the channels of "fmt ", after the LIST chunk
  Bytes no_rate = Snd(1, data);
  std::fill(no_rate.begin() + 16, no_rate.begin() + 20, 0);
  Bytes short_format = Wave(4, data);
  short_format[12 + 12 + 4] = 12;  // "fmt " of 12 bytes: no bits per sample
  for (const Bytes *file : {&no_channels, &no_rate, &short_format}) {
    QdAudioClip clip;
    EXPECT_FALSE(clip.importBytes(path_, file->data(), file->size()));
  }
}

// 96000 doesn't fit the 16 bits that hold 65535 at most, so the record gets 48000 and half the
// frames, while the clip in memory keeps the full rate.
TEST_F(AudioClipTest, ARateAbove16BitsPlaysAsItIsAndSavesAtHalfTheRate) {
  Bytes file = Wave(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const uint32_t fast = 96000;
  // Overwrites the rate in "fmt " with 00 77 01 00, low byte first.
  for (int i = 0; i < 4; ++i) file[12 + 12 + 12 + i] = uint8_t(fast >> (8 * i));
  QdAudioClip clip;
  ASSERT_TRUE(clip.importBytes(path_, file.data(), file.size()));
  EXPECT_EQ(clip.sampleRate, 96000u);
  std::vector<uint8_t> output;
  QdPcmFormat format;
  ASSERT_TRUE(clip.createOutputSamples(&output, &format));
  EXPECT_EQ(format.rate, 96000u);
  QdAudioClip *back = ReadRecord<QdAudioClip>(WrittenRecord(&clip));
  ASSERT_NE(back, nullptr);
  // Every other frame of 2 channels x 2 bytes, so the duration stays.
  EXPECT_EQ(back->sampleRate, 48000u);
  // The 16 bytes are 4 frames; the first and third remain. 4 / 96000 and 2 / 48000 are the same
  // duration.
  EXPECT_EQ(back->samples, (Bytes{1, 2, 3, 4, 9, 10, 11, 12}));
  EXPECT_DOUBLE_EQ(back->getDuration(), clip.getDuration());
  delete back;
}

TEST_F(AudioClipTest, LoudnessMapsOntoTheSixteenBitVolume) {
  QdAudioClip clip;
  clip.loudness = 50;
  // This loudness lives outside the clip and scales the clip's own. 65535 * 50% is 32767.5, cut to
  // 32767; at 50 for both it is 16383. It goes back to 100 below so that later tests start from
  // full loudness.
  QdMediaSetLoudness(100);
  EXPECT_EQ(clip.getOutputVolume(), 32767);
  QdMediaSetLoudness(50);
  EXPECT_EQ(clip.getOutputVolume(), 16383);
  QdMediaSetLoudness(100);
  // The readings fit the whole percentage plus one, held at 100: 655 is below 1% and reads 1, 656
  // is just above and reads 2. A volume of 0 therefore reads 1, not 0.
  struct Case {
    uint16_t volume, loudness;
  } const cases[] = {{655, 1}, {656, 2}, {65534, 100}, {65535, 100}, {0, 1}};
  for (const Case &c : cases) {
    QdPcmOutSetSystemVolume(c.volume);
    EXPECT_EQ(QdAudioClipGetPlayLoudness(), c.loudness) << c.volume;
  }
  QdAudioClipSetPlayLoudness(50);
  EXPECT_EQ(QdPcmOutGetSystemVolume(), 32767);
  QdAudioClipSetPlayLoudness(100);
  EXPECT_EQ(QdPcmOutGetSystemVolume(), 65535);
}

TEST_F(AudioClipTest, TheRecordKeepsSamplesFormatAndLoudnessAndRefusesACountPastTheFile) {
  QdAudioClip clip;
  clip.setNameFromCString("Tone");
  clip.samples = {1, 2, 3, 4, 5};
  clip.format = 2;
  clip.channels = 2;
  clip.sampleSize = 2;
  clip.sampleRate = 22050;
  clip.loudness = 40;
  // The loudness flag goes with the 40 set above: it marks a loudness that the record has to
  // carry.
  clip.flags |= kQdAudioClipFlagLoudness | kQdAudioClipFlagExternal;
  Bytes bytes = Written([&](QdFileHandle *h) {
    QdIoStatus status = QdRecordSave(&clip, h, 0, false, kQdStackFileVersionNewest);
    // The end tag is added only after a successful save; otherwise the save's own status is passed
    // on.
    return status == kQdIoStatusNormal ? QdIoWriteUInt8(kQdObjectTagEnd, h) : status;
  });
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], kQdObjectTagAudioClip);
  // The count, 5 as a big-endian word, is searched for together with the samples, because a lone 5
  // could match elsewhere in the record. Five bytes are not a whole number of 4-byte frames, and
  // they still have to come back unchanged.
  const Bytes counted = {0, 0, 0, 5, 1, 2, 3, 4, 5};
  const auto count = std::search(bytes.begin(), bytes.end(), counted.begin(), counted.end());
  ASSERT_NE(count, bytes.end());
  for (bool truncated : {false, true}) {
    Bytes input = bytes;
    // A count of samples larger than the rest of the file.
    if (truncated) input[size_t(count - bytes.begin())] = 0x7F;
    Reader in(input);
    uint8_t tag = 0;
    // The tag is consumed first because the loader takes it as an argument and reads on from the
    // byte after it.
    ASSERT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
    QdStackFileReader reader(kQdStackFileVersionNewest);
    QdObject *child = nullptr;
    const QdIoStatus status = QdRecordLoadChild(tag, nullptr, in.get(), reader, &child);
    if (truncated) {
      EXPECT_NE(status, kQdIoStatusNormal);
      continue;
    }
    ASSERT_EQ(status, kQdIoStatusNormal);
    auto *back = static_cast<QdAudioClip *>(child);
    EXPECT_EQ(back->getChunkType(), kQdChunkTypeAudioClip);
    EXPECT_EQ(Utf8(QdNameGetString(back->getName())), "Tone");
    EXPECT_EQ(back->samples, clip.samples);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->sampleSize, 2);
    EXPECT_EQ(back->sampleRate, 22050);
    EXPECT_EQ(back->loudness, 40);
    EXPECT_TRUE(back->getFlag(kQdAudioClipFlagExternal));
    // Loaded without a parent, the clip belongs to the test.
    delete back;
  }
}

class AudioClipScriptTest : public CardScriptTest {};

TEST_F(AudioClipScriptTest, ScriptsReadAndSetTheClipsProperties) {
  QdControlsLibraryInitialize();
  auto *clip = new QdAudioClip;
  clip->setNameFromCString("Beep");
  // 70000 is more than 16 bits hold, and the script reads the size as 65535, the cap.
  clip->samples.assign(70000, 0);
  stack_->addAudioClip(clip);
  // Loudness is clamped on setting rather than refused: 150 becomes 100 and -3 becomes 0. The clip
  // answers to its number as well as its name.
  EXPECT_EQ(Run("put the size of audioClip \"Beep\" & comma & the playDestination of audioClip 1 "
                "& comma & the playLoudness of audioClip \"Beep\" into gOut\n"
                "set the playLoudness of audioClip \"Beep\" to 150\n"
                "set the playDestination of audioClip \"Beep\" to \"external\"\n"
                "put comma & the playLoudness of audioClip \"Beep\" & comma & the "
                "playDestination of audioClip \"Beep\" after gOut\n"
                "set the playLoudness of audioClip \"Beep\" to -3\n"
                "put comma & the playLoudness of audioClip \"Beep\" after gOut"),
            "65535,internal,100,100,external,0");
  // A loudness other than 100 is written to the file.
  EXPECT_TRUE(clip->getFlag(kQdAudioClipFlagLoudness));
}

TEST_F(AudioClipScriptTest, ThePropertiesArrayHoldsTheClipsList) {
  QdControlsLibraryInitialize();
  auto *clip = new QdAudioClip;
  clip->setNameFromCString("Beep");
  stack_->addAudioClip(clip);
  // The keys are sorted to make their order predictable, and the id is compared rather than
  // printed because its value isn't fixed by the test. The size and playDestination are not among
  // the keys.
  EXPECT_EQ(Run("set the playLoudness of audioClip \"Beep\" to 40\n"
                "put the properties of audioClip \"Beep\" into tA\n"
                "put the keys of tA into tKeys\n"
                "sort lines of tKeys\n"
                "replace return with comma in tKeys\n"
                "put tKeys && tA[\"name\"] && tA[\"playLoudness\"] && "
                "(tA[\"id\"] = the id of audioClip 1) into gOut"),
            "altID,id,name,playLoudness Beep 40 true");
}

TEST_F(AudioClipScriptTest, WithoutASoundDeviceTheClipStillPlaysForItsDuration) {
  QdControlsLibraryInitialize();
  auto *clip = new QdAudioClip;
  clip->setNameFromCString("Beep");
  // A fifth of a second of 8-bit mono at 8000 Hz.
  clip->samples.assign(1600, 0);
  clip->sampleRate = 8000;
  stack_->addAudioClip(clip);
  QdScreen *saved = gScreen;
  QdScreen screen;
  // A local screen collects the pending messages, so the test can look through them afterwards.
  gScreen = &screen;
  const char *sink = gQdPcmOutSink;
  gQdPcmOutSink = "no-such-sink";
  // Taken before the play starts, so the lower bound of 0.2 seconds checked below can't fail
  // because of time spent starting up.
  const double before = QdOsGetCurrentTime();
  // Nothing before the slash means that the play left no error in the result, even though the sink
  // can't be opened.
  EXPECT_EQ(Run("play audioClip \"Beep\"\nput the result & \"/\" & the sound into gOut"), "/Beep");
  gQdPcmOutSink = sink;
  // The sound ends once its duration has passed, not before.
  while (QdSoundPoll() && QdOsGetCurrentTime() < before + 30) usleep(10000);
  EXPECT_GE(QdOsGetCurrentTime(), before + 0.2);
  EXPECT_EQ(QdSoundGetName(), nullptr);
  // Put back before the assertion in the loop, which can return early and would leave gScreen
  // pointing at a destroyed local.
  gScreen = saved;
  bool found = false;
  for (const auto &entry : screen.getPendingMessages()) {
    const QdPendingMessage &message = entry.second;
    // Other messages may be pending too. `found` is needed because the loop would pass without
    // checking anything if playStopped were never queued.
    if (!QdNameIsEqualToCaseless(message.message, gNamePlayStopped)) continue;
    found = true;
    EXPECT_EQ(message.object.get(), stack_->getCard(0));
    ASSERT_NE(message.parameters.get(), nullptr);
    EXPECT_EQ(
        ::Utf8(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(message.parameters, 0))),
        "Beep");
  }
  EXPECT_TRUE(found);
}

}  // namespace
