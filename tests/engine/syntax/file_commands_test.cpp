// Open files from scripts: open, read, write, seek and close over files in a temporary
// folder, with the positions, encodings, line endings, binary numbers and hostile counts and
// delimiters the read and write engine must take.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/commands/open_files.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

class FileCommandTest : public CommandRunTest {
 protected:
  void TearDown() override {
    QdExecFilesCloseAll();
    CommandRunTest::TearDown();
  }
  // Runs the body with tFile holding the path of the named file in the folder.
  std::string RunOn(const std::string &name, const std::string &body) {
    return Run("put \"" + folder_ / name + "\" into tFile\n" + body);
  }
  // What another program finds in the file once the handler has ended and the engine waits.
  std::string FileText(const std::string &name) {
    gSystemHost->wait(0);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(folder_ / name, &bytes));
    return std::string(bytes.begin(), bytes.end());
  }
  void Make(const std::string &name, const std::string &bytes) {
    WriteWholeFile(folder_ / name, Bytes(bytes));
  }

  TemporaryFolder folder_;
};

TEST_F(FileCommandTest, PositionsCountBytesFromOneForReadsAndFromZeroForWrites) {
  Make("p.txt", "abcdef");
  const std::pair<const char *, const char *> cases[] = {
      {"read from file tFile at 1 for 1\nput it & \"|\" & the result into gOut", "a|"},
      {"read from file tFile at 0 for 1\nput it & \"|\" & the result into gOut",
       "|error seeking in file"},
      {"read from file tFile at -1 for 1\nput it into gOut", "f"},
      {"read from file tFile at \"eof\" for 1\nput it & \"|\" & the result into gOut", "|eof"},
      {"read from file tFile at \"x\" for 1\nput the result into gOut", "error seeking in file"},
      {"seek to 1 in file tFile\nread from file tFile for 1\nput it into gOut", "b"},
      {"seek to -2 in file tFile\nread from file tFile for 1\nput it into gOut", "e"},
      {"read from file tFile for 2\nseek relative -1 in file tFile\n"
       "read from file tFile for 2\nput it into gOut",
       "bc"},
      {"read from file tFile for 10\nput it & \"|\" & the result into gOut", "abcdef|eof"},
  };
  for (const auto &[body, expected] : cases) {
    EXPECT_EQ(RunOn("p.txt", std::string("open file tFile for read\n") + body), expected) << body;
    QdExecFilesCloseAll();
  }
  EXPECT_EQ(RunOn("p.txt",
                  "open file tFile for update\nwrite \"XY\" to file tFile at 0\n"
                  "write \"Z\" to file tFile at \"eof\"\nput the result into gOut"),
            "");
  EXPECT_EQ(FileText("p.txt"), "XYcdefZ");
}

TEST_F(FileCommandTest, ClosingAndMissingEntriesSayWhatIsWrong) {
  Make("c.txt", "x");
  EXPECT_EQ(RunOn("c.txt",
                  "open file tFile for read\nclose file tFile\nput the result into gOut\n"
                  "close file tFile\nput \"|\" & the result after gOut"),
            "|file is not open");
  EXPECT_EQ(RunOn("c.txt", "read from file tFile for 1\nput the result into gOut"),
            "file is not open for read");
  EXPECT_EQ(RunOn("c.txt", "open file tFile for read\nwrite \"a\" to file tFile\n"
                           "put the result into gOut"),
            "file is not open for write");
  EXPECT_EQ(RunOn("none/x.txt", "open file tFile for read\nput the result into gOut"),
            "can't open that file");
  // A folder, named or reached through an empty name, is no file in any mode.
  QdExecFilesCloseAll();
  for (const char *name : {"tFile", "\"\""}) {
    for (const char *mode : {"read", "binary read", "update", "write", "append"}) {
      EXPECT_EQ(RunOn("", std::string("open file ") + name + " for " + mode +
                              "\nput the result into gOut\nread from file " + name +
                              " for 1\nput \"|\" & the result after gOut"),
                "can't open that file|file is not open for read")
          << name << " " << mode;
      QdExecFilesCloseAll();
    }
  }
  EXPECT_EQ(RunOn("c.txt", "seek to 0 in file \"nowhere\"").rfind("error", 0), 0u);
}

TEST_F(FileCommandTest, ByteOrderMarksChooseTheEncodingAndStayInTheText) {
  Make("u8.txt", "\xEF\xBB\xBFh\xC3\xA9");
  Make("u16.txt", std::string("\xFF\xFEh\0i\0", 6));
  EXPECT_EQ(RunOn("u8.txt", "open file tFile for text read\nread from file tFile for 2 chars\n"
                            "put codepointToNum(char 1 of it) & \",\" & char 2 of it into gOut"),
            "65279,h");
  EXPECT_EQ(RunOn("u16.txt", "open file tFile for text read\nread from file tFile until empty\n"
                             "put the length of it & \",\" & char 2 to 3 of it into gOut"),
            "3,hi");
  // A read counts UTF-8 characters, not bytes.
  EXPECT_EQ(RunOn("u8.txt", "open file tFile for \"UTF-8\" text read\n"
                            "read from file tFile at 4 for 2 chars\nput it into gOut"),
            "h\xC3\xA9");
}

TEST_F(FileCommandTest, EncodingNamesAreCheckedAtOpen) {
  Make("e.txt", "e");
  const std::string unknown = RunOn("e.txt", "open file tFile for \"latin-1\" text read");
  EXPECT_NE(unknown.find("842"), std::string::npos) << unknown;
  const std::string refused = RunOn("e.txt", "open file tFile for \"macroman\" text read");
  EXPECT_NE(refused.find("843"), std::string::npos) << refused;
}

TEST_F(FileCommandTest, CarriageReturnsLineFeedsAndBothEndALine) {
  Make("l.txt", "a\r\nb\rc\nd");
  EXPECT_EQ(RunOn("l.txt", "open file tFile for text read\nread from file tFile for 3 lines\n"
                           "put it into gOut\nread from file tFile for 3 lines\n"
                           "put it & the result after gOut"),
            "a\nb\nc\nd" "eof");
  Make("w.txt", "  ab cd ef");
  EXPECT_EQ(RunOn("w.txt", "open file tFile for text read\nread from file tFile for 2 words\n"
                           "put \"[\" & it & \"]\" into gOut"),
            "[  ab cd ]");
  Make("i.txt", "1,2,3");
  EXPECT_EQ(RunOn("i.txt", "open file tFile for read\nread from file tFile for 2 items\n"
                           "put it into gOut"),
            "1,2,");
}

// Lines read one at a time, each with the result after it, as "for 1 line" and as "until" a
// line feed read them (the second form takes every line through the full read).
TEST_F(FileCommandTest, LinesReadOneAtATimeMatchTheFullRead) {
  const std::string long_lines = [] {
    // Lines that cross the boundaries of the blocks read from the file.
    std::string text;
    for (int i = 0; i < 300; ++i) text += std::string(size_t(400 + i), char('a' + i % 26)) + "\n";
    return text + "\xC3\xA9nd";
  }();
  const std::string shifted = [] {
    // A character outside ASCII at every place of the 16-byte groups a line is scanned in,
    // before its line feed and right after it, and lines ended by CR LF among them.
    std::string text;
    for (int i = 0; i < 40; ++i)
      text += std::string(size_t(i), 'a') + "\xC3\xA9" + std::string(size_t(i % 7), 'b') +
              (i % 5 == 0 ? "\r\n" : "\n");
    return text;
  }();
  const std::pair<std::string, const char *> cases[] = {
      {"a\nb\r\nc\rd\n\ne", "a\n/|b\n/|c\n/|d\n/|\n/|e/eof|"},
      // Characters outside the native set, a line separator and a broken sequence.
      {"h\xC3\xA9\n\xE2\x82\xAC\nx\xE2\x80\xA8y\n\xC3(\n", nullptr},
      {"\r", "\n/|/eof|"},
      {"last\r\n", "last\n/|/eof|"},
      {long_lines, nullptr},
      {shifted, nullptr},
  };
  const std::string loop =
      "repeat 1000 times\n  read from file tFile READ\n"
      "  put it & \"/\" & the result & \"|\" after tOut\n"
      "  if the result is not empty then exit repeat\nend repeat\nput tOut into gOut";
  auto read = [&](const char *mode, const char *form) {
    std::string body = std::string("open file tFile for ") + mode + " read\n" + loop;
    body.replace(body.find("READ"), 4, form);
    const std::string out = RunOn("lines.txt", body);
    QdExecFilesCloseAll();
    return out;
  };
  for (const auto &[text, expected] : cases) {
    Make("lines.txt", text);
    for (const char *mode : {"text", "\"UTF-8\" text"}) {
      const std::string by_line = read(mode, "for 1 line");
      EXPECT_EQ(by_line, read(mode, "until numToChar(10)")) << mode;
      if (expected != nullptr) {
        EXPECT_EQ(by_line, expected) << mode;
      }
    }
  }
  // Reads of other kinds and writes between the lines find the file where the lines left it.
  Make("mixed.txt", "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(RunOn("mixed.txt",
                  "open file tFile for update\nread from file tFile for 1 line\n"
                  "read from file tFile for 2\nput it into gOut\n"
                  "read from file tFile for 1 line\nput it after gOut\n"
                  "write \"THREE\" to file tFile\nread from file tFile for 1 line\n"
                  "put it after gOut\nread from file tFile at 1 for 1 line\nput it after gOut"),
            "two\n\none\n");
  EXPECT_EQ(FileText("mixed.txt"), "one\ntwo\nTHREE\nfour\n");
}

// A count written in the script reads as the same count held in a variable: rounded, read
// with octals once convertOctals is on, and a text that is no number fails alike.
TEST_F(FileCommandTest, LiteralCountsReadAsTheSameCountsInAVariable) {
  Make("n.txt", "abcdefghijkl");
  struct Case {
    const char *setting, *count, *expected;
  };
  const Case cases[] = {
      {"", "2", "ab"},
      {"", "2.6", "abc"},
      {"", "\"3\"", "abc"},
      {"", "010", "abcdefghij"},
      {"", "\"abc\"", nullptr},
      {"set the convertOctals to true\n", "010", "abcdefgh"},
  };
  for (const Case &c : cases) {
    auto read = [&](const std::string &count) {
      const std::string out =
          RunOn("n.txt", std::string(c.setting) + "put " + c.count + " into tCount\n" +
                             "open file tFile for read\nread from file tFile for " + count +
                             "\nput it into gOut");
      QdExecFilesCloseAll();
      return out;
    };
    const std::string literal = read(c.count);
    EXPECT_EQ(literal, read("tCount")) << c.count;
    if (c.expected != nullptr)
      EXPECT_EQ(literal, c.expected) << c.count;
    else
      EXPECT_EQ(literal.rfind("error ", 0), 0u) << literal;
  }
}

// A statement run again with its path changed, in place or not, reaches the file the path
// names now.
TEST_F(FileCommandTest, AStatementFollowsItsPathFromRunToRun) {
  Make("f1", "one\n");
  Make("f12", "twelve\n");
  Make("f11", "eleven\n");
  EXPECT_EQ(RunOn("f1", "open file tFile for update\nopen file (tFile & \"2\") for update\n"
                        "open file (tFile & \"1\") for update\n"
                        "repeat with i = 1 to 3\n  read from file tFile for 1 line\n"
                        "  put it after gOut\n  write i to file tFile\n"
                        "  if i is 1 then put \"2\" after tFile\n"
                        "  else put \"1\" into char -1 of tFile\nend repeat"),
            "one\ntwelve\neleven\n");
  QdExecFilesCloseAll();
  EXPECT_EQ(FileText("f1"), "one\n1");
  EXPECT_EQ(FileText("f12"), "twelve\n2");
  EXPECT_EQ(FileText("f11"), "eleven\n3");
}

// Every line read into "it" stays what it was wherever it went, whether "it" took the line
// in its own string or a new one: lines short and long, outside ASCII, kept by another
// variable or not, after "it" held a number, with chunks of "it" taken on the way.
TEST_F(FileCommandTest, EachLineReadStaysItsOwnValue) {
  std::string text, kept, words;
  for (int i = 0; i < 40; ++i) {
    std::string line = std::to_string(i) + " " + std::string(size_t(i * 7 % 90), 'a' + i % 26);
    if (i % 6 == 5) line += " caf\xC3\xA9";
    text += line + "\n";
    if (i % 3 == 0) kept += line + "|";
    words += std::to_string(i) + ",";
  }
  Make("keep.txt", text);
  EXPECT_EQ(RunOn("keep.txt",
                  "put 5 into it\nopen file tFile for read\nput 0 into n\nrepeat forever\n"
                  "  read from file tFile for 1 line\n"
                  "  if the result is \"eof\" then exit repeat\n"
                  "  if n mod 3 is 0 then put it into tKept[n]\n"
                  "  put word 1 of it & \",\" after tWords\n  add 1 to n\nend repeat\n"
                  "close file tFile\nrepeat with i = 0 to n - 1\n"
                  "  if i mod 3 is 0 then put char 1 to -2 of tKept[i] & \"|\" after gOut\n"
                  "end repeat\nput tWords after gOut"),
            kept + words);
  // Another variable given "it" keeps the line before, and "it" shared that way takes the next
  // line as a value of its own.
  Make("two.txt", "first\nsecond\nthird\n");
  EXPECT_EQ(RunOn("two.txt", "open file tFile for read\nread from file tFile for 1 line\n"
                             "put it into tOne\nread from file tFile for 1 line\n"
                             "read from file tFile for 1 line\nput it into tThree\n"
                             "read from file tFile for 1 line\n"
                             "put tOne & tThree & it & the result into gOut"),
            "first\nthird\neof");
}

// Reads and writes find their file by name again after the open files changed between them:
// one closed before it, it closed and opened again, two read in turn.
TEST_F(FileCommandTest, ReadsFindTheirFileAfterTheOpenFilesChange) {
  Make("a.txt", "a1\na2\na3\n");
  Make("b.txt", "b1\nb2\nb3\n");
  EXPECT_EQ(Run("put \"" + folder_ / "a.txt" + "\" into tA\nput \"" + folder_ / "b.txt" +
                "\" into tB\nopen file tA for read\nopen file tB for update\n"
                "repeat 2 times\n  read from file tA for 1 line\n  put it after gOut\n"
                "  read from file tB for 1 line\n  put it after gOut\nend repeat\n"
                "close file tA\nread from file tA for 1 line\n"
                "put the result & \"|\" after gOut\nread from file tB for 1 line\n"
                "put it after gOut\nopen file tA for read\nread from file tA for 1 line\n"
                "put it after gOut\nclose file tB\nopen file tB for read\n"
                "read from file tB for 1 line\nput it after gOut\nclose file tB\n"
                "read from file tB for 1 line\nput the result after gOut"),
            "a1\nb1\na2\nb2\nfile is not open for read|b3\na1\nb1\nfile is not open for read");
}

TEST_F(FileCommandTest, AFileOpenUnderTwoNamesReadsWhatTheOtherWrote) {
  // Each read continues where its own entry stood, over the bytes the other entry wrote.
  const std::pair<const char *, const char *> cases[] = {
      {"read from file tA for 1 line\nwrite \"XX\" to file tB at 3\n"
       "read from file tA for 1 line\nput it into gOut",
       "XX\n"},
      {"read from file tA for 2 chars\nwrite \"YY\" to file tB at 3\n"
       "read from file tA for 4 chars\nput it into gOut",
       "\nYY\n"},
      {"read from file tA until \"2\"\nseek to 6 in file tB\nwrite \"ZZ\" to file tB\n"
       "read from file tA until eof\nput it into gOut",
       "\nZZ\n"},
  };
  for (const auto &[body, expected] : cases) {
    Make("s.txt", "l1\nl2\nl3\n");
    EXPECT_EQ(Run("put \"" + folder_ / "s.txt" + "\" into tA\nput \"" + folder_ / "./s.txt" +
                  "\" into tB\nopen file tA for read\nopen file tB for update\n" + body),
              expected)
        << body;
    QdExecFilesCloseAll();
  }
}

TEST_F(FileCommandTest, BinaryNumbersRoundTripInTheMachinesByteOrder) {
  EXPECT_EQ(RunOn("n.bin", "open file tFile for binary write\n"
                           "write \"1,-1\" to file tFile as int4\n"
                           "write \"-2\" to file tFile as int8\nput the result into gOut"),
            "");
  EXPECT_EQ(FileText("n.bin"),
            std::string("\x01\0\0\0\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16));
  EXPECT_EQ(RunOn("n.bin", "open file tFile for binary read\nread from file tFile for 2 int4\n"
                           "put it into gOut\nread from file tFile for 1 int8\n"
                           "put \"|\" & it after gOut"),
            "1,-1|-2");
  EXPECT_EQ(RunOn("n.bin", "open file tFile for binary read\nread from file tFile for 1 uint4 "
                           "\nread from file tFile for 1 uint4\nput it into gOut"),
            "4294967295");
  EXPECT_EQ(RunOn("r.bin", "open file tFile for binary update\n"
                           "write \"1.5,-2\" to file tFile as real8\n"
                           "read from file tFile at 1 for 2 real8\nput it into gOut"),
            "1.500000,-2.000000");
}

TEST_F(FileCommandTest, BadWritesLeaveTheFileAlone) {
  EXPECT_EQ(RunOn("b.bin", "open file tFile for binary write\n"
                           "write \"65\" to file tFile as byte\nput the result into gOut"),
            "error writing file");
  const std::string error = RunOn("b.bin", "open file tFile for binary write\n"
                                           "write \"1,x\" to file tFile as int2");
  EXPECT_NE(error.find("222"), std::string::npos) << error;
  QdExecFilesCloseAll();
  EXPECT_EQ(FileText("b.bin"), "");
}

TEST_F(FileCommandTest, ReadsToTheEndAndHostileCountsAndDelimiters) {
  Make("h.bin", std::string("ab\0cd", 5));
  const std::pair<const char *, const char *> cases[] = {
      // The end of text reads everything that is left at once.
      {"read from file tFile at 2 until numToChar(4)\n"
       "put the length of it & the result into gOut",
       "4eof"},
      // A count far beyond the file reads what the file holds.
      {"read from file tFile for 4000000000 uint8\nput it & the result into gOut", "eof"},
      {"read from file tFile for 4294967295 bytes\n"
       "put the length of it & the result into gOut",
       "5eof"},
      {"read from file tFile until \"zzz\"\nput the length of it & the result into gOut",
       "5eof"},
      {"read from file tFile for 1 in 0 seconds\nread from file tFile for 9 in 0 seconds\n"
       "read from file tFile for 1 in 0 seconds\nput the result into gOut",
       "eof"},
  };
  for (const auto &[body, expected] : cases) {
    EXPECT_EQ(RunOn("h.bin", std::string("open file tFile for binary read\n") + body), expected)
        << body;
    QdExecFilesCloseAll();
  }
}

TEST_F(FileCommandTest, AFileCutShortDuringReadsEndsTheReadWithWhatIsThere) {
  Make("t.txt", std::string(200000, 'x'));
  EXPECT_EQ(RunOn("t.txt", "open file tFile for read\nread from file tFile for 10\n"
                           "put the result into gOut"),
            "");
  ASSERT_EQ(truncate((folder_ / "t.txt").c_str(), 20), 0);
  EXPECT_EQ(Run("read from file \"" + folder_ / "t.txt" + "\" for 300000\n"
                "put the result into gOut"),
            "eof");
}

TEST_F(FileCommandTest, MalformedUTF8BecomesReplacementCharacters) {
  Make("m.txt", "\xC3\xC3" "A");
  EXPECT_EQ(RunOn("m.txt", "open file tFile for \"utf8\" text read\n"
                           "read from file tFile for 1 char\nput codepointToNum(it) into gOut\n"
                           "read from file tFile for 2 chars\nput \",\" & codepointToNum(char 1 of it) "
                           "& char 2 of it after gOut"),
            "65533,65533A");
}

TEST_F(FileCommandTest, WrittenBytesAreThereWheneverSomethingCanLook) {
  // Each observer looks while the writing entry is still open.
  const std::pair<const char *, const char *> cases[] = {
      {"put shell(\"cat \" & tFile) into gOut", "abc"},
      {"put url (\"file:\" & tFile) into gOut", "abc"},
      {"put url (\"binfile:\" & tFile) into gOut", "abc"},
      {"put files(item 1 to -2 of tFile, \"detailed\") into gOut", "w.txt,3,"},
  };
  for (const auto &[look, expected] : cases) {
    const std::string seen = RunOn(
        "w.txt", std::string("open file tFile for write\nwrite \"abc\" to file tFile\n"
                             "set the itemDelimiter to \"/\"\n") +
                     look);
    EXPECT_NE(seen.find(expected), std::string::npos) << look << ": " << seen;
    QdExecFilesCloseAll();
  }
  // A second entry of the same file, under another spelling of its path.
  EXPECT_EQ(Run("put \"" + folder_ / "w.txt" + "\" into tFile\nput \"" + folder_ / "./w.txt" +
                "\" into tOther\nopen file tFile for write\nopen file tOther for read\n"
                "write \"abc\" to file tFile\nread from file tOther until numToChar(4)\n"
                "put it into gOut\nwrite \"d\" to file tFile\n"
                "read from file tOther for 5\nput it after gOut"),
            "abcd");
  // An update entry reads back what it wrote, where it wrote it.
  EXPECT_EQ(RunOn("u.txt", "open file tFile for update\nwrite \"hello\" to file tFile\n"
                           "read from file tFile at 2 for 3\nput it into gOut\n"
                           "write \"J\" to file tFile at 0\nseek to 0 in file tFile\n"
                           "read from file tFile for 5\nput \",\" & it after gOut"),
            "ell,Jello");
  QdExecFilesCloseAll();
}

}  // namespace
