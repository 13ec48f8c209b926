// A run ends by itself once nothing is left to wait for: installers made by the packaging tool
// from stacks whose startUp talks to a loopback server of the test, closes or drains its last
// socket and ends without "quit", run with -u under a time-out of the harness.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

// Accepts connections on a loopback port, one at a time, as a plain HTTP server does: once the
// first line of a request has come it sends a short reply, ends its side, and reads until the
// client has gone; a request that starts with "RESET" is answered and then reset instead.
class ReplyServer {
 public:
  ReplyServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~ReplyServer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    for (;;) {
      const int peer = accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      std::string request;
      char buffer[4096];
      ssize_t n;
      while (request.find('\n') == std::string::npos &&
             (n = recv(peer, buffer, sizeof buffer, 0)) > 0)
        request.append(buffer, size_t(n));
      const char reply[] = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";
      (void)!send(peer, reply, sizeof reply - 1, MSG_NOSIGNAL);
      if (request.rfind("RESET", 0) == 0) {
        // Ends the connection with a reset, as a server that drops it does.
        const linger abrupt = {1, 0};
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
        close(peer);
        continue;
      }
      shutdown(peer, SHUT_WR);
      while (recv(peer, buffer, sizeof buffer, 0) > 0) {
      }
      close(peer);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class RunEndProgramTest : public testing::Test {
 protected:
  // Packs a stack whose startUp is the body ("@PORT@" the server's port) and runs it.
  RunResult Run(std::string body, const std::string &handlers = "") {
    const std::string port = std::to_string(server_.port());
    for (size_t at = body.find("@PORT@"); at != std::string::npos; at = body.find("@PORT@"))
      body.replace(at, 6, port);
    PackScriptOnlyStack(work_,
                        "script \"Main\"\non startUp\n" + body + "\nend startUp\n" + handlers);
    // A run that hangs is ended by the time-out, whose exit code (124) fails the test.
    return RunProgram({"timeout", "30", work_ / "setup", "-u"});
  }

  ReplyServer server_;
  TemporaryFolder work_;
};

TEST_F(RunEndProgramTest, TheRunEndsWhenItsLastSocketIsDone) {
  struct Case {
    const char *name;
    const char *body;
    const char *handlers;
    const char *shown;
  } cases[] = {
      {"stream closed",
       "  open socket to \"127.0.0.1:@PORT@\"\n"
       "  write \"ping\" & linefeed to socket \"127.0.0.1:@PORT@\"\n"
       "  read from socket \"127.0.0.1:@PORT@\" for 4 chars\n"
       "  put \"read \" & it into msg\n"
       "  close socket \"127.0.0.1:@PORT@\"",
       "", "read HTTP"},
      {"reply read until eof",
       "  open socket to \"127.0.0.1:@PORT@\"\n"
       "  write \"GET / HTTP/1.0\" & crlf & crlf to socket \"127.0.0.1:@PORT@\"\n"
       "  read from socket \"127.0.0.1:@PORT@\" until eof\n"
       "  put \"body \" & line -1 of it into msg",
       "", "body hello"},
      {"reset by the server",
       "  open socket to \"127.0.0.1:@PORT@\"\n"
       "  write \"RESET\" & linefeed to socket \"127.0.0.1:@PORT@\"\n"
       "  wait 100 milliseconds\n"
       "  read from socket \"127.0.0.1:@PORT@\" until eof\n"
       "  put \"ended\" into msg",
       "", "ended"},
      {"closed from a message", "  open socket to \"127.0.0.1:@PORT@\" with message \"connected\"",
       "on connected pSocket\n"
       "  write \"ping\" & linefeed to socket pSocket\n"
       "  read from socket pSocket for 4 chars with message \"gotReply\"\n"
       "end connected\n"
       "on gotReply pSocket, pData\n"
       "  put \"got \" & pData into msg\n"
       "  close socket pSocket\n"
       "end gotReply\n",
       "got HTTP"},
      {"datagram closed",
       "  open datagram socket to \"127.0.0.1:@PORT@\"\n"
       "  write \"x\" to socket \"127.0.0.1:@PORT@\"\n"
       "  put \"sent \" & the result into msg\n"
       "  close socket \"127.0.0.1:@PORT@\"",
       "", "sent "},
      {"listener closed",
       "  accept connections on port 0 with message \"accepted\"\n"
       "  put \"listening \" & (it > 0) into msg\n"
       "  close socket it",
       "", "listening true"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = Run(c.body, c.handlers);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Script "), std::string::npos) << run.output;
  }
}

TEST_F(RunEndProgramTest, ReadsForACountThatMeetTheEndOfTheReplySayEof) {
  // The reply and its end are already held when the last read comes.
  const RunResult run =
      Run("  open socket to \"127.0.0.1:@PORT@\"\n"
          "  write \"GET / HTTP/1.0\" & crlf & crlf to socket \"127.0.0.1:@PORT@\"\n"
          "  read from socket \"127.0.0.1:@PORT@\" for 4 chars\n"
          "  wait 300 milliseconds\n"
          "  read from socket \"127.0.0.1:@PORT@\" for 1000 chars\n"
          "  put \"rest \" & the result & \" \" & line -1 of it into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("rest eof hello"), std::string::npos) << run.output;
}

}  // namespace
