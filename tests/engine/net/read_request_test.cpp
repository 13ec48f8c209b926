// Read completion: counts, terminators counted and found across pieces, the end of the stream
// and the limit on a terminator that never comes.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/net.h"

namespace {

// The count field is left at its default here; a completed scan fills it with the number of bytes
// to hand over, terminator included.
QdSocketReadRequest Until(const std::string &until, uint32_t occurrences = 1) {
  QdSocketReadRequest read;
  read.hasUntil = true;
  read.untilString = until;
  read.occurrences = occurrences;
  return read;
}

// The count field is both request and answer: Count(5) over "xy" at the end of the stream comes
// back holding 2.
QdSocketReadRequest Count(uint32_t count) {
  QdSocketReadRequest read;
  read.count = count;
  return read;
}

// The request goes by reference because found, scanned, count and eof carry over from one call to
// the next. The held text must be the whole buffer from its first byte, not just the newest piece.
QdReadState Scan(QdSocketReadRequest &read, const std::string &held, bool closed = false) {
  return QdSocketTestRead(read, reinterpret_cast<const uint8_t *>(held.data()),
                          static_cast<uint32_t>(held.size()), closed, false);
}

TEST(ReadRequestTest, CountsAndTerminators) {
  struct Case {
    QdSocketReadRequest read;
    std::string held;
    bool closed;
    QdReadState state;
    uint32_t count;
    bool eof;
  };
  Case cases[] = {
      {Count(3), "ab", false, QdReadState::kPending, 0, false},
      {Count(3), "abcd", false, QdReadState::kComplete, 3, false},
      {Count(0), "", false, QdReadState::kPending, 0, false},
      {Count(0), "xy", false, QdReadState::kComplete, 2, false},
      {Count(5), "xy", true, QdReadState::kComplete, 2, true},
      {Until(""), "", false, QdReadState::kComplete, 0, false},
      {Until("\n"), "one\ntwo\n", false, QdReadState::kComplete, 4, false},
      {Until("\n", 2), "one\ntwo\nthree", false, QdReadState::kComplete, 8, false},
      {Until("\n", 3), "one\ntwo\n", false, QdReadState::kPending, 0, false},
      {Until("\r\n"), "a\rb\r\n", false, QdReadState::kComplete, 5, false},
      {Until("\x04"), "all of it", false, QdReadState::kPending, 0, false},
      {Until("\x04"), "all of it", true, QdReadState::kComplete, 9, true},
      {Until("\n"), "partial", true, QdReadState::kComplete, 7, true},
  };
  for (Case &c : cases) {
    EXPECT_EQ(Scan(c.read, c.held, c.closed), c.state) << c.held;
    // In a pending row the last two columns are fillers and are not compared, since the request
    // holds no answer yet.
    if (c.state == QdReadState::kComplete) {
      EXPECT_EQ(c.read.count, c.count) << c.held;
      EXPECT_EQ(c.read.eof, c.eof) << c.held;
    }
  }
}

TEST(ReadRequestTest, ATerminatorSplitAcrossPiecesIsFoundAndNothingIsScannedTwice) {
  QdSocketReadRequest read = Until("END", 2);
  std::string held = "xxEN";
  // The trailing "EN" may be the start of a terminator, so the next scan has to match it together
  // with the "D" that follows.
  EXPECT_EQ(Scan(read, held), QdReadState::kPending);
  held += "DyyE";
  EXPECT_EQ(Scan(read, held), QdReadState::kPending);
  EXPECT_EQ(read.found, 1u);
  held += "ND!";
  ASSERT_EQ(Scan(read, held), QdReadState::kComplete);
  // The buffer is now "xxENDyyEND!", 11 bytes. The second "END" stops at byte 10, so the "!" stays
  // out of the count.
  EXPECT_EQ(read.count, held.size() - 1);
  // Asking again, with more bytes held, gives the same answer.
  held += "END";
  ASSERT_EQ(Scan(read, held), QdReadState::kComplete);
  // 14 bytes are held, and the 4 after the second "END" do not count, which gives 10 again.
  EXPECT_EQ(read.count, held.size() - 4);
  // Each scan starts where the last one stopped.
  QdSocketReadRequest lines = Until("\n");
  std::string big(1000, 'a');
  EXPECT_EQ(Scan(lines, big), QdReadState::kPending);
  EXPECT_EQ(lines.scanned, 1000u);
}

TEST(ReadRequestTest, AReadMetAtTheEndOfTheStreamKeepsItsAnswerWhenAskedAgain) {
  // A blocking read tests the bytes already held before it waits, and again in its loop.
  for (QdSocketReadRequest read : {Count(0), Count(100), Until("\n"), Until("\x04")}) {
    ASSERT_EQ(Scan(read, "tail", true), QdReadState::kComplete);
    // The first scan has already cut Count(100) down to 4, a number the held bytes meet without
    // the end of the stream, so eof must survive from the first answer.
    ASSERT_EQ(Scan(read, "tail", true), QdReadState::kComplete);
    EXPECT_EQ(read.count, 4u);
    EXPECT_TRUE(read.eof) << read.count;
  }
}

TEST(ReadRequestTest, ATerminatorThatNeverComesStopsAtTheLimit) {
  QdSocketReadRequest read = Until("\n");
  std::string held(kQdSocketUntilLimit, 'a');
  // The limit is inclusive: exactly that many bytes without a terminator still wait, and one more
  // gives up.
  EXPECT_EQ(Scan(read, held), QdReadState::kPending);
  held += "a";
  EXPECT_EQ(Scan(read, held), QdReadState::kTooLong);
}

}  // namespace
