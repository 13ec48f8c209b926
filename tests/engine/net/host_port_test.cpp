// Host and port texts: service names, port ranges, the rest after "|", dotted addresses.
#include <gtest/gtest.h>

#include "engine/net/net.h"

namespace {

// The expected host and port count only where ok is true; a refused text is checked for its error
// message instead.
struct PortCase {
  const char *text;
  bool ok;
  const char *host;
  int32_t port;
};

TEST(HostPortTest, SplitsHostAndPortByTheServiceTable) {
  // Without a colon the port is kQdSocketNoPort, but a colon with nothing after it is an error.
  // Service names match by exact case: "http" gives 80, "HTTP" is refused. 65535 is the highest
  // port accepted, and the host may be empty, as in ":25".
  const PortCase cases[] = {
      {"example.com", true, "example.com", kQdSocketNoPort},
      {"example.com:8080", true, "example.com", 8080},
      {"example.com:http", true, "example.com", 80},
      {"example.com:echo", true, "example.com", 7},
      {"example.com:swat", true, "example.com", 901},
      {"example.com:HTTP", false, "", 0},
      {"example.com:", false, "", 0},
      {":", false, "", 0},
      {"example.com:65536", false, "", 0},
      {"example.com:-1", false, "", 0},
      {"example.com:80.5", false, "", 0},
      {"example.com:65535", true, "example.com", 65535},
      {":25", true, "", 25},
  };
  for (const PortCase &c : cases) {
    std::string host;
    int32_t port = 0;
    const char *error = nullptr;
    const bool ok = QdSocketSplitHostPort(c.text, &host, &port, &error);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      EXPECT_STREQ(error, "not a valid port") << c.text;
    }
  }
}

TEST(HostPortTest, TheRestAfterTheBarIsNoPartOfHostOrPort) {
  std::string host, port, rest;
  // The bar is found before the colon, so the colon in "one:2" separates nothing.
  QdSocketSplitAddress("a.b:81|one:2", &host, &port, &rest);
  EXPECT_EQ(host, "a.b");
  EXPECT_EQ(port, "81");
  EXPECT_EQ(rest, "one:2");
  // The same strings are passed again: the port must be cleared, not left at "81".
  QdSocketSplitAddress("a.b|x:9", &host, &port, &rest);
  EXPECT_EQ(host, "a.b");
  EXPECT_EQ(port, "");
  EXPECT_EQ(QdSocketAddressHost("h:1|z"), "h");
}

TEST(HostPortTest, ADottedAddressIsFourNumbersAndNothingElse) {
  const std::pair<const char *, bool> cases[] = {
      {"127.0.0.1", true},       {"255.255.255.255", true}, {"256.1.1.1", false},
      {"1.2.3", false},          {"1.2.3.4.5", false},      {"x 1.2.3.4", false},
      {"1.2.3.4 and more", false}, {"", false},             {"01.2.3.4", true},
      {"1..2.3", false},
  };
  for (const auto &[text, ok] : cases) EXPECT_EQ(QdSocketIsDottedAddress(text), ok) << text;
}

}  // namespace
