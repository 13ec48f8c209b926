// Secure sockets against a TLS server on loopback with certificates made by the test: verified
// connections carry data, refused ones fail with their own error text, the trusted authorities
// come from the sslCertificates lines, and the host check follows the library's rules.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/net/socket_tls.h"
#include "tests/engine/net/net_fixture.h"
#include "tests/engine/net/tls_test_server.h"

namespace {

using qd_tls_test::Certificate;
using qd_tls_test::CertificateRequest;
using qd_tls_test::MakeCertificate;
using qd_tls_test::TlsEchoServer;

void WriteFile(const std::string &path, const std::string &text) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

class SocketTlsTest : public NetLoopTest {
 protected:
  void SetUp() override {
    NetLoopTest::SetUp();
    char pattern[] = "/tmp/qd_tls_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    authority_ = qd_tls_test::MakeAuthority();
    authorityPath_ = folder_ + "/authority.pem";
    WriteFile(authorityPath_, authority_.certificatePem);
    gSslCertificates = authorityPath_;
  }
  void TearDown() override {
    gSslCertificates.clear();
    NetLoopTest::TearDown();
    system(("rm -rf " + folder_).c_str());
  }

  Certificate Leaf(const std::string &alt_names, long valid_to_days = 30) {
    CertificateRequest request;
    request.commonName = "localhost";
    request.altNames = alt_names;
    request.validToDays = valid_to_days;
    if (valid_to_days < 0) request.validFromDays = valid_to_days - 10;
    return MakeCertificate(request, &authority_);
  }

  // Opens a secure socket and writes a line through it, then reads the echo; the echo, or
  // "failed: " and the result's text.
  std::string Exchange(const std::string &name, const char *host, bool verify) {
    QdSocket *socket = QdSocketOpen(Name(name), "", false, &client_, nullptr, true, verify,
                                    host != nullptr ? Name(host) : nullptr);
    if (socket == nullptr) return "failed: " + ResultText();
    QdSocketListAdd(socket);
    // The server serves one connection at a time: each ends before the next.
    socket->write("ping\n", &client_, nullptr);
    std::string answer;
    if (!socket->errorText.empty()) {
      answer = "failed: " + ResultText();
    } else {
      QdAutoRef<QdDataRef> echo(socket->read(0, "\n", 1, nullptr, &client_));
      answer = echo.get() == nullptr
                   ? "failed: " + ResultText()
                   : std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(echo.get())),
                                 QdDataGetLength(echo.get()));
    }
    socket->close();
    return answer;
  }

  std::string folder_;
  Certificate authority_;
  std::string authorityPath_;
  RecordingObject client_{&ownerCard, "client"};
};

TEST_F(SocketTlsTest, AVerifiedSocketForLocalhostCarriesData) {
  TlsEchoServer server(Leaf("DNS:localhost"));
  EXPECT_EQ(Exchange("localhost:" + server.port(), nullptr, true), "ping\n");
  // An address reaches the same server when the host to check is given.
  EXPECT_EQ(Exchange("127.0.0.1:" + server.port(), "localhost", true), "ping\n");
  EXPECT_EQ(server.handshakes(), 2);
}

TEST_F(SocketTlsTest, RefusedPeersFailWithTheirOwnReason) {
  struct Case {
    const char *label;
    const char *alt_names;
    long valid_to_days;
    const char *address;
    int max_version;
    const char *host;
    const char *expected;
  };
  const Case cases[] = {
      // The connect host is checked when none is given: the certificate names localhost only.
      {"other address", "DNS:localhost", 30, "127.0.0.2", 0, nullptr, "IP address mismatch"},
      {"other host", "DNS:localhost", 30, "127.0.0.1", 0, "example.test", "hostname mismatch"},
      {"expired", "DNS:localhost", -1, "127.0.0.1", 0, nullptr,
       "err 10:certificate has expired"},
      {"TLS 1.0 only", "DNS:localhost", 30, "127.0.0.1", TLS1_VERSION, nullptr, "protocol"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    TlsEchoServer server(Leaf(c.alt_names, c.valid_to_days), c.address, c.max_version);
    const std::string answer =
        Exchange(std::string(c.address) + ":" + server.port(), c.host, true);
    EXPECT_EQ(answer.rfind("failed: ", 0), 0u) << answer;
    EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
  }
}

TEST_F(SocketTlsTest, WithoutVerificationAnyCertificateServes) {
  TlsEchoServer server(Leaf("DNS:elsewhere.test", -1));
  gSslCertificates.clear();
  EXPECT_EQ(Exchange("127.0.0.1:" + server.port(), nullptr, false), "ping\n");
}

TEST_F(SocketTlsTest, TheAuthoritiesComeFromTheListedFilesAndFolders) {
  TlsEchoServer server(Leaf("DNS:localhost"));
  const std::string name = "localhost:" + server.port();
  // Another authority alone does not vouch for the server.
  const std::string stranger = folder_ + "/stranger.pem";
  WriteFile(stranger, qd_tls_test::MakeAuthority().certificatePem);
  gSslCertificates = stranger;
  EXPECT_NE(Exchange(name, nullptr, true).find("unable to get local issuer certificate"),
            std::string::npos);

  // A folder gives its ".pem" files in any case, and nothing else.
  const std::string listed = folder_ + "/listed";
  ASSERT_EQ(mkdir(listed.c_str(), 0700), 0);
  WriteFile(listed + "/authority.crt", authority_.certificatePem);
  gSslCertificates = stranger + "\n" + listed;
  EXPECT_NE(Exchange(name, nullptr, true).find("unable to get local issuer certificate"),
            std::string::npos);
  WriteFile(listed + "/authority.PEM", authority_.certificatePem);
  EXPECT_EQ(Exchange(name, nullptr, true), "ping\n");

  gSslCertificates = stranger + "\n" + folder_ + "/missing.pem";
  EXPECT_EQ(Exchange(name, nullptr, true),
            "failed: Error loading CA file and/or directory " + folder_ + "/missing.pem");
}

TEST_F(SocketTlsTest, AListedFileIsReadAgainOnceItChanges) {
  TlsEchoServer server(Leaf("DNS:localhost"));
  const std::string name = "localhost:" + server.port();
  const std::string stranger = qd_tls_test::MakeAuthority().certificatePem;
  const std::string refused = "unable to get local issuer certificate";
  const std::string listed = folder_ + "/trusted.pem";
  gSslCertificates = listed;
  // The same line each time: only the file's text says whom to trust.
  WriteFile(listed, stranger);
  EXPECT_NE(Exchange(name, nullptr, true).find(refused), std::string::npos);
  WriteFile(listed, authority_.certificatePem);
  EXPECT_EQ(Exchange(name, nullptr, true), "ping\n");
  EXPECT_EQ(Exchange(name, nullptr, true), "ping\n");
  // Trust taken away holds from the next connection on.
  WriteFile(listed, stranger);
  EXPECT_NE(Exchange(name, nullptr, true).find(refused), std::string::npos);
  unlink(listed.c_str());
  EXPECT_EQ(Exchange(name, nullptr, true),
            "failed: Error loading CA file and/or directory " + listed);
}

TEST_F(SocketTlsTest, ManyRecordsComeBackWholeAndInOrder) {
  TlsEchoServer server(Leaf("DNS:localhost"));
  QdSocket *socket = QdSocketOpen(Name("localhost:" + server.port()), "", false, &client_, nullptr,
                                  true, true, nullptr);
  ASSERT_NE(socket, nullptr) << ResultText();
  QdSocketListAdd(socket);
  // Far more than one record, and than one read of the descriptor takes, arrives at once.
  std::string sent(300000, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 4096);
  socket->write(sent, &client_, nullptr);
  QdAutoRef<QdDataRef> echo(
      socket->read(static_cast<uint32_t>(sent.size()), nullptr, 1, nullptr, &client_));
  ASSERT_NE(echo.get(), nullptr) << ResultText();
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(echo.get())),
                        QdDataGetLength(echo.get())),
            sent);
  socket->close();
}

TEST_F(SocketTlsTest, AWaitingReadTakesRecordsTheSecureLayerAlreadyHolds) {
  // The server sends everything at once and then waits: the last records can sit decrypted
  // inside the secure layer with nothing more on the descriptor to wake the read.
  TlsEchoServer server(Leaf("DNS:localhost"));
  gSocketTimeoutInterval = 3.0;
  for (const uint32_t size : {70000u, 200000u, 300001u}) {
    SCOPED_TRACE(size);
    QdSocket *socket = QdSocketOpen(Name("localhost:" + server.port()), "", false, &client_,
                                    nullptr, true, true, nullptr);
    ASSERT_NE(socket, nullptr) << ResultText();
    QdSocketListAdd(socket);
    socket->write("hold " + std::to_string(size) + "\n", &client_, nullptr);
    // Everything the server sends reaches this side before the read asks for it.
    usleep(200000);
    QdAutoRef<QdDataRef> held(socket->read(size, nullptr, 1, nullptr, &client_));
    const std::string text = ResultText();
    socket->close();
    ASSERT_NE(held.get(), nullptr) << text;
    EXPECT_EQ(QdDataGetLength(held.get()), size);
  }
}

TEST_F(SocketTlsTest, HostNamesMatchByTheLibrarysRules) {
  struct Case {
    const char *common_name;
    const char *alt_names;
    const char *host;
    bool matches;
  };
  const Case cases[] = {
      {"", "DNS:*.b.c", "a.b.c", true},
      {"", "DNS:*.b.c", "A.B.C", true},  // caseless
      {"", "DNS:*.b.c", "x.a.b.c", false},
      {"", "DNS:*.b.c", "b.c", false},
      {"", "DNS:*.b.c", ".b.c", false},     // the star never matches nothing
      {"", "DNS:w*.b.c", "wxw.b.c", false},  // no partial wildcards
      {"", "DNS:a.*.c", "a.b.c", false},     // only the leftmost label
      {"", "DNS:*.*.c", "a.b.c", false},
      {"", "DNS:*.com", "x.com", false},
      {"", "DNS:a.b.c", "a.b.c", true},
      // The common name counts only without DNS names.
      {"a.b.c", "", "a.b.c", true},
      {"a.b.c", "DNS:x.b.c", "a.b.c", false},
      // Addresses match address names, never DNS names or the common name.
      {"", "IP:127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "DNS:127.0.0.1", "127.0.0.1", false},
      {"", "IP:127.0.0.1", "127.0.0.2", false},
  };
  ASSERT_TRUE(QdSecurityInitialize());
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.alt_names) + " / " + c.common_name + " for " + c.host);
    CertificateRequest request;
    request.commonName = c.common_name;
    request.altNames = c.alt_names;
    const Certificate made = MakeCertificate(request);
    X509 *certificate = qd_tls_test::ReadCertificate(made.certificatePem);
    ASSERT_NE(certificate, nullptr);
    EXPECT_EQ(QdSslCertificateMatchesHost(certificate, c.host), c.matches);
    X509_free(certificate);
  }
}

TEST_F(SocketTlsTest, TheHostToCheckIsTheGivenOneOrTheConnectHost) {
  QdSocket named(Name("example.test:443|second"), -1, nullptr);
  EXPECT_EQ(QdSocketTlsHost(named), "example.test");
  QdSocket piped(Name("example.test|second"), -1, nullptr);
  EXPECT_EQ(QdSocketTlsHost(piped), "example.test");
  named.verifyHost = QdAutoRef<QdNameRef>::Retained(Name("other.test"));
  EXPECT_EQ(QdSocketTlsHost(named), "other.test");
}

}  // namespace
