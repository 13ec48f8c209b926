// The socket and URL commands' syntax and their failures reported before any socket exists.
#include <gtest/gtest.h>

#include "engine/net/net.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

class NetworkCommandTest : public CommandRunTest {
 protected:
  void TearDown() override {
    QdSocketsCloseAll();
    CommandRunTest::TearDown();
  }
};

TEST_F(NetworkCommandTest, CommandsReportTheirFailures) {
  const std::pair<const char *, const char *> cases[] = {
      {"close socket \"nowhere:1\"\nput the result into gOut", "socket is not open"},
      {"write \"x\" to socket \"nowhere:1\"\nput the result into gOut", "socket is not open"},
      {"read from socket \"nowhere:1\" for 1\nput the result into gOut", "socket is not open"},
      {"open socket to \"localhost:HTTP\"\nput the result into gOut", "not a valid port"},
      {"put hostAddress(\"nowhere:1\") into gOut", "not an open socket"},
      {"post \"x\" to url \"12 x\"\nput the result into gOut", "invalid URL: 12 x"},
      {"accept datagrams on port 0 with message \"m\"\nput (it > 0) into gOut", "true"},
  };
  for (const auto &[body, expected] : cases) EXPECT_EQ(Run(body), expected) << body;
}

TEST_F(NetworkCommandTest, BadPortsAndDatagramReadsWithoutAMessageAreErrors) {
  EXPECT_EQ(Run("accept connections on port 70000 with message \"m\"").rfind("error 4,", 0), 0u);
  const std::string read =
      Run("accept datagrams on port 0 with message \"m\"\nread from socket it for 1");
  EXPECT_NE(read.find("779"), std::string::npos) << read;
}

}  // namespace
