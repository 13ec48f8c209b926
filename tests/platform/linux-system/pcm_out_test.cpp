// The PCM output: what it refuses to open, samples played to the end through a sink that needs
// no device, and the system volume it applies as a gain.
#include <gtest/gtest.h>

#include <glib.h>

#include "platform/linux-system/linux_system.h"

namespace {

TEST(PcmOutTest, FormatsAndSinksItCannotOpenGiveNoOutput) {
  struct Case {
    QdPcmFormat format;
    const char *sink;
  } const cases[] = {
      {{0, 8000, 8}, "fakesink"},
      {{1, 0, 8}, "fakesink"},
      {{1, 8000, 24}, "fakesink"},
      {{1, 8000, 8}, "no-such-sink"},
  };
  for (const Case &c : cases) {
    QdPcmOut *out = QdPcmOut::open(c.format, c.sink);
    EXPECT_EQ(out, nullptr) << c.format.channels << " " << c.format.rate << " " << c.sink;
    QdPcmOutClose(out);
  }
}

TEST(PcmOutTest, SamplesPlayToTheEndOnceOrForEachLoop) {
  for (uint32_t loops : {1u, 3u}) {
    QdPcmOut *out = QdPcmOut::open({2, 96000, 16}, "fakesink");
    ASSERT_NE(out, nullptr);
    out->setVolume(32767, 32767);
    EXPECT_EQ(out->getVolume(), 32767);
    const std::vector<uint8_t> samples(9600, 0);
    ASSERT_TRUE(out->write(samples.data(), samples.size(), loops));
    EXPECT_EQ(out->getLoopCount(), loops);
    // The end of the stream reaches the bus once the sink has taken every loop.
    for (int i = 0; i < 1000 && !out->isDone(); ++i) g_usleep(10000);
    EXPECT_TRUE(out->isDone());
    QdPcmOutClose(out);
  }
}

TEST(PcmOutTest, ResetEndsAtOnce) {
  QdPcmOut *out = QdPcmOut::open({1, 8000, 8}, "fakesink");
  ASSERT_NE(out, nullptr);
  const std::vector<uint8_t> samples(8000, 128);
  ASSERT_TRUE(out->write(samples.data(), samples.size(), 65535));
  out->reset();
  EXPECT_TRUE(out->isDone());
  QdPcmOutClose(out);
}

}  // namespace
