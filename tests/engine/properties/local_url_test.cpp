// URLs for scripts: the local schemes read and write files, other schemes go to handlers of
// "getURL" and "putURL", and what names no URL is reported as invalid.
#include "engine/properties/local_url.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/app/script_system_host.h"
#include "engine/object/url_scheme.h"
#include "engine/script/script.h"
#include "tests/engine/object/input_recorder.h"
#include "tests/support/value_text.h"

namespace {

// A control whose getURL handler answers through the URL response.
class UrlControl : public RecordingControl {
 public:
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  // Notes the message lock as it stands during the call, then lets the base class record and
  // answer. A getURL that was handled leaves "page" as the URL response, and the failing flag
  // turns any outcome into an error after the message has been recorded.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    lockedWhileSent = gEngineSettings.lockMessages;
    QdExecStatus status = RecordingControl::handleMessage(kind, message, parameters, passing);
    if (status == kQdExecStatusNormal && QdNameIsEqualToCaseless(message, gNameGetURL))
      QdUrlResultSet(QdTestString("page").get());
    return failing ? kQdExecStatusError : status;
  }
  bool failing = false;
  // Starts as true so that a test finding false knows that a message arrived and that the lock was
  // off at that moment.
  bool lockedWhileSent = true;
};

class LocalUrlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InputTestStart(&services));
    ASSERT_TRUE(QdScriptStateInitialize());
    // The system layer reports through the script's host, as the program's start-up has it.
    QdScriptSystemServicesInstall();
    ASSERT_TRUE(QdSInitialize());
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and is
    // copied to folder only afterwards.
    char pattern[] = "/tmp/qd-url-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    control.stack = &stack;
    control.parent = &stack;
  }
  void TearDown() override {
    system(("rm -rf " + folder).c_str());
    // The URL response and the message lock outlive a test, so both are reset here; otherwise a
    // "page" or a lock left by one test would reach the next.
    QdUrlResultSet(nullptr);
    gEngineSettings.lockMessages = false;
    QdSFinalize();
    QdScriptStateFinalize();
    QdSystemHostSet(nullptr);
    InputTestStop();
  }
  // Fetches a URL and returns its bytes or its text, leaving the context's status in the fixture
  // for the test to check. A value that is not data is taken to be a string.
  std::string get(const std::string &url) {
    QdExecContext ctx(&control, nullptr, nullptr);
    QdAutoRef<QdValueRef> value;
    QdExecNetworkGetUrl(ctx, QdTestString(url.c_str()), &value);
    status = ctx.getStatus();
    if (QdValueGetTypeCode(value) == kQdValueTypeCodeData) {
      QdDataRef data = static_cast<QdDataRef>(value.get());
      // The explicit length keeps zero bytes, which would otherwise end the string early.
      return std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                         QdDataGetLength(data));
    }
    return QdTestText(static_cast<QdStringRef>(value.get()));
  }
  void put(const std::string &url, QdValueRef value) {
    QdExecContext ctx(&control, nullptr, nullptr);
    QdExecNetworkPutUrl(ctx, QdTestString(url.c_str()), value);
    status = ctx.getStatus();
  }
  // Reads what the last operation left in the result. An absent value counts as empty text, and
  // any other value is taken to be a string.
  std::string result() {
    QdAutoRef<QdValueRef> value;
    if (!gResult->copyValue(&value) || value.get() == nullptr) return "";
    return QdTestText(static_cast<QdStringRef>(value.get()));
  }
  // Reads the file directly, not through a URL, so that a put is checked against what is really on
  // disk.
  std::string fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  TestStackServices services;
  TestStack stack;
  UrlControl control;
  std::string folder;
  QdExecStatus status = kQdExecStatusNormal;
};

TEST_F(LocalUrlTest, FileRoundTripsTextWithInternalLineEndings) {
  const std::string path = folder + "/notes.txt";
  put("file:" + path, QdTestString("one\ntwo"));
  EXPECT_EQ(result(), "");
  EXPECT_EQ(fileBytes(path), "one\ntwo");
  EXPECT_EQ(get("file:" + path), "one\ntwo");
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the read. Both "\r\n" and a lone "\r" come back as "\n", and the scheme is matched in capitals
  // too.
  std::ofstream(path, std::ios::binary) << "a\r\nb\rc\n";
  EXPECT_EQ(get("FILE:" + path), "a\nb\nc\n");
  // The literal is split because c, a and f are hex digits and would be taken into the \xBF
  // escape. The three leading bytes, a UTF-8 byte order mark, are dropped, and the two bytes C3 A9
  // become the single native byte E9.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF"
                                           "caf\xC3\xA9";
  EXPECT_EQ(get("file:" + path), "caf\xE9");  // read back as native text
}

TEST_F(LocalUrlTest, BinfileRoundTripsBytes) {
  const std::string path = folder + "/bytes";
  const uint8_t bytes[] = {0, '\r', '\n', 0xFF, 'x'};
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes(bytes, sizeof bytes, &data));
  put("binfile:" + path, data.get());
  // The length is given because the first byte is zero and would end a plain C string. No line
  // ending or byte is converted in either direction.
  EXPECT_EQ(fileBytes(path), std::string("\0\r\n\xFFx", 5));
  EXPECT_EQ(get("binfile:" + path), std::string("\0\r\n\xFFx", 5));
}

TEST_F(LocalUrlTest, MissingFilesAndResourceFilesReportInTheResult) {
  EXPECT_EQ(get("file:" + folder + "/none"), "");
  EXPECT_EQ(result(), "can't open file");
  // A file that cannot be made cannot be opened.
  put("file:" + folder + "/no/such/folder", QdTestString("x"));
  EXPECT_EQ(result(), "can't open file");
  EXPECT_EQ(get("resfile:" + folder + "/x"), "");
  EXPECT_EQ(result(), "not supported");
  // A refusal is told through the result alone; the script's status stays normal and the script
  // carries on.
  EXPECT_EQ(status, kQdExecStatusNormal);
}

TEST_F(LocalUrlTest, FileAloneIsAnInvalidUrl) {
  EXPECT_EQ(get("file:"), "");
  EXPECT_EQ(result(), "invalid URL: file:");
  // A scheme cannot start with a digit, so this is reported as invalid and never offered to the
  // scripts, as the empty log confirms.
  EXPECT_EQ(get("9lives"), "");
  EXPECT_EQ(result(), "invalid URL: 9lives");
  EXPECT_TRUE(control.ownLog.empty());
}

TEST_F(LocalUrlTest, OtherSchemesGoToTheScripts) {
  // Only getURL counts as handled. The putURL below still appears in the log, because the control
  // records whatever it is offered.
  control.handled.insert("getURL");
  // The lock is set beforehand to show that it is lifted while the message is sent and put back
  // afterwards.
  gEngineSettings.lockMessages = true;
  EXPECT_EQ(get("http://example.invalid/a"), "page");
  EXPECT_FALSE(control.lockedWhileSent);
  EXPECT_TRUE(gEngineSettings.lockMessages);
  put("ftp://host/b", QdTestString("data"));
  // getURL carries the URL alone, while putURL carries the data first and then the URL.
  EXPECT_EQ(control.ownLog, (std::vector<std::string>{"getURL http://example.invalid/a",
                                                      "putURL data ftp://host/b"}));
  // "hostname" has no colon but still counts as a scheme, so it reaches the handler, and the
  // handler's error must come out as the context's status.
  control.failing = true;
  get("hostname");
  EXPECT_EQ(status, kQdExecStatusError);
}

// A single letter before the colon, as in "c:/file", is not a scheme, and neither is a scheme with
// nothing after its colon. A word without a colon passes if its characters fit, so "hostname" does
// and "ab x" does not.
TEST(UrlScheme, TellsUrlsFromOtherText) {
  struct Case {
    const char *text;
    bool scheme;
  } cases[] = {{"ab:x", true},    {"c:/file", false}, {"http:", false},    {"hostname", true},
               {"9lives", false}, {"", false},        {"a+b.c-d:z", true}, {"ab x", false}};
  for (const Case &c : cases) EXPECT_EQ(QdUrlHasScheme(QdTestString(c.text)), c.scheme) << c.text;
  EXPECT_TRUE(QdUrlIsInternetUrl(QdTestString("HTTPS://x")));
  EXPECT_FALSE(QdUrlIsInternetUrl(QdTestString("file:/x")));
}

}  // namespace
