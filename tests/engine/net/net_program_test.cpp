// Sockets, URLs, proxy scripts and ciphers through the real program: installers made by the
// packaging tool from stacks whose scripts talk to loopback servers they start themselves, run
// with -u.
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/engine/installer/installer_fixture.h"
#include "tests/engine/net/tls_test_server.h"

namespace {

class NetProgramTest : public testing::Test {
 protected:
  // Packages the stack and runs the installer; its output.
  std::string Run(const char *stack) {
    return RunStack(std::string(QD_TEST_DATA_DIR) + "/engine/net/data/" + stack);
  }

  // `environment` holds "NAME=value" settings for the installer's run.
  std::string RunStack(const std::string &path, const std::vector<std::string> &environment = {}) {
    RunResult packaged =
        RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", path,
                    "--payload-folder", payload_.path(), "--output", installer_});
    EXPECT_EQ(packaged.exit_code, 0) << packaged.output;
    std::vector<std::string> command = {"env"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {"timeout", "60", installer_, "-ui"});
    RunResult run = RunProgram(command);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return run.output;
  }

  TemporaryFolder payload_, work_;
  std::string installer_ = work_ / "setup";
};

TEST_F(NetProgramTest, ALineIsEchoedAndClosingTellsThePeer) {
  const std::string output = Run("echo_stack.txt");
  EXPECT_NE(output.find("port true"), std::string::npos) << output;
  // Reading for two lines waits for both.
  EXPECT_NE(output.find("echo ping\npong\n"), std::string::npos) << output;
  EXPECT_NE(output.find("closed"), std::string::npos) << output;
}

TEST_F(NetProgramTest, CiphersRunThroughTheSecurityModule) {
  const std::string output = Run("cipher_stack.txt");
  for (const char *line :
       {"envelope Salted__", "back payload text", "older older text\n",
        "key invalid keystring for specified keysize", "random 24", "listed true"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

// A library under the security module's name that lacks its functions is refused: each kind
// of caller reports it in its own way, and plain sockets go on working.
TEST_F(NetProgramTest, ARefusedSecurityModuleIsReportedByEachCaller) {
  const std::string output =
      RunStack(std::string(QD_TEST_DATA_DIR) + "/engine/net/data/refused_security_stack.txt",
               {std::string("LD_LIBRARY_PATH=") + QD_REFUSED_SECURITY_DIR});
  for (const char *line :
       {"cipher: ssl library not found|kept\n",
        "rsa: error: ssl library initialization failed|kept\n", "names: [] ssl library not found\n",
        "random: 720\n", "listening true\n", "secure: cannot load SSL library\n", "plain: []\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

TEST_F(NetProgramTest, FailuresReachTheResultOrTheMessages) {
  const std::string output = Run("failure_stack.txt");
  EXPECT_NE(output.find("HTTP: not a valid port"), std::string::npos) << output;
  EXPECT_NE(output.find("colon: not a valid port"), std::string::npos) << output;
  EXPECT_NE(output.find("url: page of http://example.invalid/page"), std::string::npos) << output;
  EXPECT_NE(output.find("file: can't open file"), std::string::npos) << output;
  EXPECT_NE(output.find("address 127.0.0.1"), std::string::npos) << output;
  EXPECT_NE(output.find("name localhost"), std::string::npos) << output;
  // With a message the answer comes later.
  EXPECT_NE(output.find("later []"), std::string::npos) << output;
  EXPECT_NE(output.find("resolved localhost:80 as 127.0.0.1"), std::string::npos) << output;
  EXPECT_NE(output.find("posted took form data at http://example.invalid/form"), std::string::npos)
      << output;
  EXPECT_NE(output.find("deleting http://example.invalid/old"), std::string::npos) << output;
  EXPECT_NE(output.find("loading http://example.invalid/big then loaded"), std::string::npos)
      << output;
  EXPECT_NE(output.find("unloading http://example.invalid/big"), std::string::npos) << output;
  EXPECT_NE(output.find("file alone: invalid URL: file:"), std::string::npos) << output;
  EXPECT_NE(output.find("error 127.0.0.1:1"), std::string::npos) << output;
  EXPECT_EQ(output.find("connected to a closed port"), std::string::npos) << output;
  // A listener has no peer: what is written to it times out.
  EXPECT_NE(output.find("listener write: timeout"), std::string::npos) << output;
  EXPECT_NE(output.find("again: socket is already open"), std::string::npos) << output;
  EXPECT_NE(output.find("close: socket is not open"), std::string::npos) << output;
  // The listener and the socket to it; the failed one is gone.
  const size_t listed = output.find("sockets [");
  ASSERT_NE(listed, std::string::npos) << output;
  const std::string sockets = output.substr(listed, output.find(']', listed) - listed);
  EXPECT_EQ(sockets.find("127.0.0.1:1\n"), std::string::npos) << sockets;
  EXPECT_NE(sockets.find("\n127.0.0.1:"), std::string::npos) << sockets;
  EXPECT_NE(output.find("timeout"), std::string::npos) << output;
  EXPECT_EQ(output.find("read a silent socket"), std::string::npos) << output;
}

TEST_F(NetProgramTest, DatagramsGoBothWaysAndProxyScriptsAnswer) {
  const std::string output = Run("datagram_stack.txt");
  EXPECT_NE(output.find("datagram hello at true"), std::string::npos) << output;
  EXPECT_NE(output.find("reply back"), std::string::npos) << output;
  EXPECT_NE(output.find("proxy PROXY p:8080"), std::string::npos) << output;
  EXPECT_NE(output.find("again PROXY p:8080"), std::string::npos) << output;
  EXPECT_NE(output.find("loop []"), std::string::npos) << output;
  // Whole, before, after and chunks of a file url.
  EXPECT_NE(output.find("file [>ZaYcX]"), std::string::npos) << output;
  EXPECT_NE(output.find("deleted []"), std::string::npos) << output;
  // A string after binary content joins as bytes.
  EXPECT_NE(output.find("bytes 5"), std::string::npos) << output;
}

TEST_F(NetProgramTest, SecureSocketsVerifyTheServerAndItsName) {
  const qd_tls_test::Certificate authority = qd_tls_test::MakeAuthority();
  qd_tls_test::CertificateRequest request;
  request.commonName = "localhost";
  request.altNames = "DNS:localhost";
  qd_tls_test::TlsEchoServer server(qd_tls_test::MakeCertificate(request, &authority));
  const std::string authority_path = work_ / "authority.pem";
  std::ofstream(authority_path) << authority.certificatePem;
  std::ifstream source(std::string(QD_TEST_DATA_DIR) + "/engine/net/data/secure_stack.txt");
  std::stringstream text;
  text << source.rdbuf();
  std::string stack = text.str();
  for (const auto &[mark, value] : {std::pair<std::string, std::string>{"@PORT@", server.port()},
                                    {"@AUTHORITY@", authority_path}})
    for (size_t at = stack.find(mark); at != std::string::npos; at = stack.find(mark))
      stack.replace(at, mark.size(), value);
  const std::string stack_path = work_ / "secure_stack.txt";
  std::ofstream(stack_path) << stack;

  const std::string output = RunStack(stack_path);
  EXPECT_NE(output.find("certificates true"), std::string::npos) << output;
  EXPECT_NE(output.find("secure echo ping\n"), std::string::npos) << output;
  // Marking a socket clears the result a refused one (not open) left.
  EXPECT_NE(output.find("marked: []"), std::string::npos) << output;
  // A plain socket made secure checks the host given for it.
  EXPECT_NE(output.find("secured echo pong\n"), std::string::npos) << output;
  // The engine has nothing to serve TLS with, and says so rather than listen in the clear.
  EXPECT_NE(output.find("accept: not supported"), std::string::npos) << output;
  // Nor may a listener or a datagram socket be marked secure: neither would carry TLS.
  EXPECT_NE(output.find("listener: not supported"), std::string::npos) << output;
  EXPECT_NE(output.find("datagram: not supported"), std::string::npos) << output;
  // The connect host is checked when none is given; the certificate names localhost only.
  EXPECT_NE(output.find("refused IP address mismatch"), std::string::npos) << output;
}

}  // namespace
