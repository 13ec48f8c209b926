// File streams and the standard streams of the system layer.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "foundation/api/stream.h"
#include "tests/foundation/system/system_fixture.h"

namespace {

// Opens streams on names inside the temporary folder of the running test, so tests can reuse short
// names such as "f" without seeing one another's files.
class StreamTest : public SystemFolderTest {
 protected:
  // stream.out() releases what the holder had before the new stream is stored, so one holder can
  // serve several opens in a row.
  bool open(const std::string &name, QdSFileOpenMode mode, Owned<QdStreamRef> &stream) {
    Owned<QdStringRef> path(MakeString(at(name)));
    return QdSFileCreateStream(path, mode, stream.out());
  }
  static bool isFinished(QdStreamRef stream) {
    bool finished = false;
    EXPECT_TRUE(QdStreamGetCallbacks(stream)->is_finished(stream, &finished));
    return finished;
  }
};

TEST_F(StreamTest, WriteThenReadBackToTheEnd) {
  {
    // The inner scope releases the stream before the file is read back, so nothing written may
    // still sit in a buffer at that point.
    Owned<QdStreamRef> out;
    ASSERT_TRUE(open("f", kQdSFileOpenModeWrite, out)) << PendingErrorMessage();
    EXPECT_TRUE(QdStreamWriteUInt32(out, 0x01020304));
    EXPECT_TRUE(QdStreamWrite(out, "xyz", 3));
  }
  // The integer is stored most significant byte first: 0x01020304 becomes the bytes 01 02 03 04,
  // and the three letters follow it.
  EXPECT_EQ(readFile(at("f")), std::string("\x01\x02\x03\x04xyz"));

  Owned<QdStreamRef> in;
  ASSERT_TRUE(open("f", kQdSFileOpenModeRead, in));
  uint32_t number = 0;
  ASSERT_TRUE(QdStreamReadUInt32(in, &number));
  EXPECT_EQ(number, 0x01020304u);
  uint64_t position = 0;
  ASSERT_TRUE(QdStreamTell(in, &position));
  EXPECT_EQ(position, 4u);
  char rest[8] = "-------";
  // The file has 7 bytes and the position is 4, so three remain and a request for four must fail
  // as a whole.
  EXPECT_FALSE(QdStreamRead(in, rest, 4));
  EXPECT_EQ(PendingErrorType(), "com.zortavel.stream.EndOfFileError");
  EXPECT_EQ(std::string(rest), "-------");  // a short read leaves the buffer alone
  EXPECT_TRUE(isFinished(in));
  QdErrorReset();
  // Reaching the end is not final: after seeking back to 4 the same three bytes can be read.
  ASSERT_TRUE(QdStreamSeek(in, 4));
  ASSERT_TRUE(QdStreamRead(in, rest, 3));
  EXPECT_EQ(std::string(rest, 3), "xyz");
}

TEST_F(StreamTest, OpenModes) {
  writeFile(at("f"), "old");
  Owned<QdStreamRef> stream;
  // Neither reading nor writing: false without an error.
  EXPECT_FALSE(open("f", 0, stream));
  EXPECT_FALSE(QdErrorIsPending());

  EXPECT_FALSE(open("missing", kQdSFileOpenModeRead, stream));
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
  EXPECT_EQ(PendingErrorMessage(),
            "Failed to open file '" + at("missing") + "': No such file or directory");
  QdErrorReset();

  EXPECT_FALSE(open("f", kQdSFileOpenModeWrite | kQdSFileOpenModeCreate, stream));
  EXPECT_EQ(PendingErrorMessage(), "Failed to open file '" + at("f") + "': File exists");
  QdErrorReset();

  // The result "old+" also shows that the refused create just before left the contents untouched.
  ASSERT_TRUE(open("f", kQdSFileOpenModeWrite | kQdSFileOpenModeAppend, stream));
  EXPECT_TRUE(QdStreamWrite(stream, "+", 1));
  stream.reset();
  EXPECT_EQ(readFile(at("f")), "old+");

  // Writing without append or create truncates the existing file, so "old+" becomes "n".
  ASSERT_TRUE(open("f", kQdSFileOpenModeWrite, stream));
  EXPECT_TRUE(QdStreamWrite(stream, "n", 1));
  stream.reset();
  EXPECT_EQ(readFile(at("f")), "n");

  ASSERT_TRUE(open("new", kQdSFileOpenModeRead | kQdSFileOpenModeWrite, stream));
  EXPECT_TRUE(QdStreamWrite(stream, "abc", 3));
  // Reading two bytes from offset 1 leaves the position at 3, the end of "abc", so the "d" written
  // next gives "abcd".
  ASSERT_TRUE(QdStreamSeek(stream, 1));
  char two[2];
  ASSERT_TRUE(QdStreamRead(stream, two, 2));
  EXPECT_EQ(std::string(two, 2), "bc");
  EXPECT_TRUE(QdStreamWrite(stream, "d", 1));
  stream.reset();
  EXPECT_EQ(readFile(at("new")), "abcd");
}

TEST_F(StreamTest, ReadingPastTheEndOfStandardInput) {
  writeFile(at("input"), "four");
  ASSERT_NE(freopen(at("input").c_str(), "rb", stdin), nullptr);
  Owned<QdStreamRef> in;
  ASSERT_TRUE(QdSStreamGetStandardInput(in.out()));
  char buffer[10];
  EXPECT_FALSE(QdStreamRead(in, buffer, 10));
  EXPECT_EQ(PendingErrorType(), "com.zortavel.stream.EndOfFileError");
  EXPECT_EQ(PendingErrorMessage(), "Reached end of file while reading from stream");
  QdErrorReset();
  ASSERT_TRUE(QdStreamSeek(in, 0));
  ASSERT_TRUE(QdStreamRead(in, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "four");
  // Moves standard input off the test's file before TearDown removes the folder.
  freopen("/dev/null", "rb", stdin);
}

TEST_F(StreamTest, StandardStreamsAreSharedAndOutliveTheLayer) {
  Owned<QdStreamRef> first, second, error;
  ASSERT_TRUE(QdSStreamGetStandardOutput(first.out()));
  ASSERT_TRUE(QdSStreamGetStandardOutput(second.out()));
  EXPECT_EQ(first.get(), second.get());
  ASSERT_TRUE(QdSStreamGetStandardError(error.out()));
  EXPECT_NE(error.get(), first.get());
  first.reset();
  second.reset();
  error.reset();
  // Shutdown lets go of the cached streams but leaves the process's standard files open.
  QdSFinalize();
  EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
  EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD), -1);
  EXPECT_GE(fflush(stdout), 0);
  // The later tests and the suite's own tear-down expect a running layer, so it must be started
  // again here.
  ASSERT_TRUE(QdSInitialize());
}

TEST_F(StreamTest, SeekFailureIsAStreamError) {
  Owned<QdStreamRef> stream;
  ASSERT_TRUE(open("f", kQdSFileOpenModeWrite, stream));
  // A signed file offset cannot hold UINT64_MAX, so the seek has to be refused.
  EXPECT_FALSE(QdStreamSeek(stream, UINT64_MAX));
  EXPECT_EQ(PendingErrorType(), "com.zortavel.stream.IOError");
  EXPECT_EQ(PendingErrorMessage().rfind("Failed to seek in stream: ", 0), 0u);
}

}  // namespace
