// Sockets over loopback: connect, accept, echo, close, refused connections, time-outs, reads
// with and without messages, and datagrams.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/net/net_fixture.h"

namespace {

using SocketTest = NetLoopTest;

// A stream or datagram listener is listed under its port number as text, so the port alone finds
// it.
QdSocket *ListenerOf(const std::string &port) {
  return QdSocketLookup(QdNAME(port.c_str()));
}

TEST_F(SocketTest, ConnectionEchoesALineAndClosingTellsThePeer) {
  RecordingObject server(&ownerCard, "server");
  RecordingObject client(&ownerCard, "client");
  const std::string port = Listen(server, "accepted", false);
  ASSERT_FALSE(port.empty());
  ASSERT_NE(port, "0");

  QdSocket *socket = QdSocketOpen(Name("127.0.0.1:" + port), "", false, &client, Name("connected"),
                                  false, false, nullptr);
  ASSERT_NE(socket, nullptr);
  // Opening and listing are separate steps. The caller adds the socket, and the lookup by name at
  // the end of the test depends on the list.
  QdSocketListAdd(socket);
  ASSERT_TRUE(WaitFor([&] { return IndexOf(server, "accepted") >= 0; }));
  ASSERT_TRUE(WaitFor([&] { return IndexOf(client, "connected") >= 0; }));
  const std::string accepted_name = Parameter(server, IndexOf(server, "accepted"), 0);
  // The message carries the new socket's name first and the listener's port second.
  EXPECT_EQ(Parameter(server, IndexOf(server, "accepted"), 1), port);
  QdSocket *accepted = QdSocketFind(Name(accepted_name));
  ASSERT_NE(accepted, nullptr);

  // The server reads a line with a message; the client writes and then reads the echo.
  accepted->read(0, "\n", 1, Name("gotLine"), &server);
  // A null message name makes the call block until it is done, whereas a named one reports later
  // through a message to the given object.
  socket->write("ping\n", &client, nullptr);
  ASSERT_TRUE(WaitFor([&] { return IndexOf(server, "gotLine") >= 0; }));
  // The terminator is part of the data handed over, so the newline is expected here.
  EXPECT_EQ(Parameter(server, IndexOf(server, "gotLine"), 1), "ping\n");
  accepted->write("pong\n", &server, Name("written"));
  QdAutoRef<QdDataRef> echo(socket->read(0, "\n", 1, nullptr, &client));
  ASSERT_NE(echo.get(), nullptr) << ResultText();
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(echo.get())),
                        QdDataGetLength(echo.get())),
            "pong\n");

  accepted->read(0, "\n", 1, Name("gotLine"), &server);
  // The server's second read is still waiting for a line at this point, and no more bytes will
  // come to meet it.
  socket->close();
  ASSERT_TRUE(WaitFor([&] { return IndexOf(server, "socketClosed") >= 0; }));
  EXPECT_EQ(Parameter(server, IndexOf(server, "socketClosed"), 0), accepted_name);
  // The closed socket leaves the list at the next scan.
  QdSocketsCheckTimeouts();
  EXPECT_EQ(QdSocketLookup(Name("127.0.0.1:" + port)), nullptr);
}

TEST_F(SocketTest, TwoConnectionsFromOneHostGetDistinctNames) {
  RecordingObject server(&ownerCard, "server");
  const std::string port = Listen(server, "accepted", false);
  ASSERT_FALSE(port.empty());
  // Text after "|" sets two sockets to the same host and port apart by name without changing where
  // they connect.
  for (const char *rest : {"", "|second"}) {
    QdSocket *socket = QdSocketOpen(Name("127.0.0.1:" + port + rest), "", false, &server, nullptr,
                                    false, false, nullptr);
    ASSERT_NE(socket, nullptr);
    QdSocketListAdd(socket);
  }
  ASSERT_TRUE(WaitFor([&] { return server.received.size() >= 2; }));
  // Messages 0 and 1 are the two accepts because the clients, which share this owner, were opened
  // without a message of their own.
  EXPECT_NE(Parameter(server, 0, 0), Parameter(server, 1, 0));
}

TEST_F(SocketTest, AConnectionToAClosedPortFailsWithSocketError) {
  RecordingObject client(&ownerCard, "client");
  // A port that was just free: bind one, note it, close it.
  QdSocket *probe = QdSocketListen(0, &client, nullptr, false, false, false);
  ASSERT_NE(probe, nullptr);
  const std::string port = Text(QdNameGetString(probe->name.get()));
  // The probe was never added to the list, so the test deletes it directly. It must be gone before
  // the connect, or the port would still be listening.
  delete probe;
  QdSocket *socket = QdSocketOpen(Name("127.0.0.1:" + port), "", false, &client, Name("connected"),
                                  false, false, nullptr);
  // A refused connection still yields a socket here; the failure arrives afterwards as a
  // "socketError" message.
  ASSERT_NE(socket, nullptr);
  QdSocketListAdd(socket);
  ASSERT_TRUE(WaitFor([&] { return IndexOf(client, "socketError") >= 0; }));
  EXPECT_EQ(IndexOf(client, "connected"), -1);
  EXPECT_EQ(Parameter(client, IndexOf(client, "socketError"), 1).rfind("Error ", 0), 0u);
}

TEST_F(SocketTest, SilentPeersGiveTimeouts) {
  RecordingObject server(&ownerCard, "server");
  const std::string port = Listen(server, "accepted", false);
  ASSERT_FALSE(port.empty());
  // Shortened so that the silent peer is given up on quickly. The accepted side never writes, so
  // neither read below can be met.
  gSocketTimeoutInterval = 0.1;
  QdSocket *socket =
      QdSocketOpen(Name("localhost:" + port), "", false, &server, nullptr, false, false, nullptr);
  ASSERT_NE(socket, nullptr);
  QdSocketListAdd(socket);
  // The blocking read ends with "timeout" in the result.
  QdAutoRef<QdDataRef> nothing(socket->read(4, nullptr, 1, nullptr, &server));
  EXPECT_EQ(nothing.get(), nullptr);
  EXPECT_EQ(ResultText(), "timeout");
  // A read with a message hears "socketTimeout" instead.
  socket->read(4, nullptr, 1, Name("got"), &server);
  ASSERT_TRUE(WaitFor([&] { return IndexOf(server, "socketTimeout") >= 0; }));
  // The socket keeps the name it was opened with: "localhost" is not replaced by the address it
  // resolves to.
  EXPECT_EQ(Parameter(server, IndexOf(server, "socketTimeout"), 0), "localhost:" + port);
}

TEST_F(SocketTest, BytesSentBeforeThePeerClosedStillMeetReads) {
  RecordingObject server(&ownerCard, "server");
  const ConnectedPair pair = Connect(server);
  QdSocket *socket = pair.client, *accepted = pair.accepted;
  ASSERT_NE(accepted, nullptr);
  socket->write("one\ntwo\nthree", &server, nullptr);
  // The client is closed before the server side reads anything, so both reads below depend on
  // bytes outliving the connection.
  socket->close();
  // Two lines counted, then the rest at the end of the stream.
  QdAutoRef<QdDataRef> lines(accepted->read(0, "\n", 2, nullptr, &server));
  ASSERT_NE(lines.get(), nullptr) << ResultText();
  // Of the 13 bytes sent, "one\ntwo\n" makes 8 and leaves "three", 5 bytes with no newline, for
  // the next read.
  EXPECT_EQ(QdDataGetLength(lines.get()), 8u);
  QdAutoRef<QdDataRef> rest(accepted->read(0, "\n", 1, nullptr, &server));
  ASSERT_NE(rest.get(), nullptr);
  EXPECT_EQ(QdDataGetLength(rest.get()), 5u);
  EXPECT_EQ(ResultText(), "eof");
}

TEST_F(SocketTest, AReadMetByBytesHeldAfterThePeerClosedReportsTheEnd) {
  // The peer's bytes are held and its end seen before the read comes: count reads must say
  // "eof" as reads for a terminator do.
  struct Case {
    uint32_t count;
    const char *until;
  };
  // The three reads are: whatever is held, more than is held, and up to a terminator that never
  // comes. The end of the stream completes them with the same bytes.
  for (const Case &c : {Case{0, nullptr}, Case{100, nullptr}, Case{0, "#"}}) {
    RecordingObject server(&ownerCard, "server");
    const ConnectedPair pair = Connect(server);
    QdSocket *socket = pair.client, *accepted = pair.accepted;
    ASSERT_NE(accepted, nullptr);
    socket->write("one\ntwo", &server, nullptr);
    socket->close();
    QdAutoRef<QdDataRef> first(accepted->read(2, nullptr, 1, nullptr, &server));
    ASSERT_NE(first.get(), nullptr) << ResultText();
    // A negative descriptor shows that this side has seen the peer's end. Waiting for it makes
    // sure the next read is answered from held bytes alone.
    ASSERT_TRUE(WaitFor([&] { return accepted->descriptor < 0; }));
    QdAutoRef<QdDataRef> rest(accepted->read(c.count, c.until, 1, nullptr, &server));
    ASSERT_NE(rest.get(), nullptr) << c.count;
    // "one\ntwo" is 7 bytes and the first read took 2, so 5 remain.
    EXPECT_EQ(QdDataGetLength(rest.get()), 5u) << c.count;
    EXPECT_EQ(ResultText(), "eof") << c.count;
    // Clears the sockets of this pass while their owner still exists, before the next pass makes a
    // new pair.
    QdSocketsCloseAll();
  }
}

TEST_F(SocketTest, AWriteToAListenerTimesOutAndTheListenerStillAccepts) {
  RecordingObject server(&ownerCard, "server");
  const std::string port = Listen(server, "accepted", false);
  ASSERT_FALSE(port.empty());
  gSocketTimeoutInterval = 0.1;
  QdSocket *listener = ListenerOf(port);
  ASSERT_NE(listener, nullptr);
  // A listener has no peer to send to: the bytes wait until the write times out.
  listener->write("lost", &server, nullptr);
  EXPECT_EQ(ResultText(), "timeout");
  // The timed-out write must leave the very same listener in the list, not drop or replace it.
  ASSERT_EQ(QdSocketFind(Name(port)), listener);
  QdSocket *socket =
      QdSocketOpen(Name("127.0.0.1:" + port), "", false, &server, nullptr, false, false, nullptr);
  ASSERT_NE(socket, nullptr);
  QdSocketListAdd(socket);
  EXPECT_TRUE(WaitFor([&] { return IndexOf(server, "accepted") >= 0; }));
  EXPECT_EQ(IndexOf(server, "socketError"), -1);
}

TEST_F(SocketTest, DatagramsMakePeerSocketsThatAnswerTheSender) {
  RecordingObject server(&ownerCard, "server");
  RecordingObject client(&ownerCard, "client");
  const std::string port = Listen(server, "datagram", true);
  ASSERT_FALSE(port.empty());
  // For a datagram socket the message given here announces incoming data, not a connection:
  // "reply" comes once the server has answered.
  QdSocket *socket = QdSocketOpen(Name("127.0.0.1:" + port), "", true, &client, Name("reply"),
                                  false, false, nullptr);
  ASSERT_NE(socket, nullptr);
  QdSocketListAdd(socket);
  socket->write("hello", &client, nullptr);
  ASSERT_TRUE(WaitFor([&] { return IndexOf(server, "datagram") >= 0; }));
  // The message carries the peer socket's name, then the bytes, then the listener's port.
  const std::string peer = Parameter(server, 0, 0);
  EXPECT_EQ(Parameter(server, 0, 1), "hello");
  EXPECT_EQ(Parameter(server, 0, 2), port);
  QdSocket *peer_socket = QdSocketFind(Name(peer));
  ASSERT_NE(peer_socket, nullptr);
  // The peer socket sends through the listener's own descriptor, which is why closing the listener
  // further down makes its writes fail.
  EXPECT_TRUE(peer_socket->sharesDescriptor);
  peer_socket->write("back", &server, nullptr);
  ASSERT_TRUE(WaitFor([&] { return IndexOf(client, "reply") >= 0; }));
  EXPECT_EQ(Parameter(client, IndexOf(client, "reply"), 1), "back");
  // Closing the listener takes the descriptor from its peers too.
  ListenerOf(port)->close();
  peer_socket->write("late", &server, nullptr);
  EXPECT_EQ(ResultText(), "error sending datagram");
}

}  // namespace

namespace {

TEST_F(SocketTest, ASecureSocketWithoutATlsLayerFailsRatherThanSendInTheClear) {
  // With no factory set there is nothing to build the secure layer from.
  gSocketSecureTransportFactory = nullptr;
  RecordingObject server(&ownerCard, "server");
  const std::string port = Listen(server, "accepted", false);
  ASSERT_FALSE(port.empty());
  QdSocket *socket =
      QdSocketOpen(Name("127.0.0.1:" + port), "", false, &server, nullptr, true, true, nullptr);
  // Opening still succeeds; the missing layer shows up at the first write, as text in the result.
  ASSERT_NE(socket, nullptr);
  QdSocketListAdd(socket);
  socket->write("secret\n", &server, nullptr);
  EXPECT_EQ(ResultText(), "TLS is not available");
  // The plain connection is made all the same, so there is a real peer on which to check that
  // nothing leaked.
  ASSERT_TRUE(WaitFor([&] { return IndexOf(server, "accepted") >= 0; }));
  QdSocket *accepted = QdSocketFind(Name(Parameter(server, 0, 0)));
  ASSERT_NE(accepted, nullptr);
  QdAutoRef<QdDataRef> nothing(accepted->read(0, "\n", 1, nullptr, &server));
  // Null or empty data will both do; what must not arrive is the line in clear text. The null test
  // comes first so that the length is not asked of a null reference.
  EXPECT_TRUE(nothing.get() == nullptr || QdDataGetLength(nothing.get()) == 0);
}

}  // namespace

namespace {

TEST_F(SocketTest, DeletingTheOwnerEndsItsSockets) {
  RecordingObject server(&ownerCard, "server");
  const std::string port = Listen(server, "accepted", false);
  ASSERT_FALSE(port.empty());
  QdSocket *socket = nullptr;
  {
    // The inner scope destroys the owner at its closing brace while the socket is still connected.
    RecordingObject client(&ownerCard, "client");
    socket =
        QdSocketOpen(Name("127.0.0.1:" + port), "", false, &client, nullptr, false, false, nullptr);
    ASSERT_NE(socket, nullptr);
    QdSocketListAdd(socket);
    ASSERT_TRUE(WaitFor([&] { return IndexOf(server, "accepted") >= 0; }));
  }
  // The socket object outlives its owner until the next scan of the list, so its descriptor has to
  // be read before QdSocketsCheckTimeouts runs; the pointer must not be used after that.
  EXPECT_LT(socket->descriptor, 0);
  QdSocketsCheckTimeouts();
  EXPECT_EQ(QdSocketLookup(Name("127.0.0.1:" + port)), nullptr);
}

}  // namespace
