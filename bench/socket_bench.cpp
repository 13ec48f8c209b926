// Sockets over loopback against tclsh 8.6 (sockets with fileevent) and Python 3 (asyncio) in
// the same run: reading a bulk transfer in 64 KB reads, reading lines one at a time until a
// line feed, and connect-write-read-close round trips. Every client talks to the same server,
// a plain thread of this program, so only the clients differ. "tclsh_s" and "python_s" are
// the peers' seconds for one run, "x_tclsh" and "x_python" ours divided by theirs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "bench/net_bench_support.h"

namespace {

using qd_bench::Target;

// The server: one connection at a time; the first line asks for "bulk N" bytes, "lines N"
// lines or "ping" (answered "ping" and a line feed); then the server closes.
class LoopbackServer {
 public:
  // The address starts zeroed, so its port is 0 and bind lets the kernel pick a free one;
  // getsockname then reads that choice back. Listening begins before the constructor returns, so a
  // client may connect at once, even if the thread has not reached accept yet.
  LoopbackServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int reuse = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    // While serve is busy with one client, later connections wait in this queue.
    listen(listener_, 128);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread is detached and goes on using this object, which must therefore last as long as
    // the process; Server() keeps it in a static for that.
    std::thread([this] { serve(); }).detach();
  }
  uint16_t port() const { return port_; }

 private:
  void serve() {
    const std::string chunk(65536, 'x');
    // Whole lines only, so that one full copy of the buffer can follow another without cutting a
    // line: 3855 lines of 17 bytes make 65535, one short of the limit, so another is added and the
    // buffer holds 65552 bytes.
    std::string lines;
    while (lines.size() < 65536) lines += "0123456789abcdef\n";
    for (;;) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      // Reading byte by byte stops exactly at the line feed. A client that closes early ends the
      // loop too, and what has come by then is taken as the request; an empty one gets the ping
      // answer.
      std::string request;
      char c;
      while (recv(connection, &c, 1, 0) == 1 && c != '\n') request += c;
      long count = 0;
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (request.rfind("bulk ", 0) == 0) {
        count = atol(request.c_str() + 5);
        for (long sent = 0; sent < count;) {
          const long part = std::min<long>(count - sent, static_cast<long>(chunk.size()));
          // MSG_NOSIGNAL turns a client's early close into an error return instead of a SIGPIPE
          // that would end the whole program. A short send does no harm here, since sent grows by
          // what was taken and the bytes of the chunk are all alike.
          const ssize_t n = send(connection, chunk.data(), part, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += n;
        }
      } else if (request.rfind("lines ", 0) == 0) {
        count = atol(request.c_str() + 6) * 17;
        for (long sent = 0; sent < count;) {
          const long part = std::min<long>(count - sent, static_cast<long>(lines.size()));
          const ssize_t n = send(connection, lines.data(), part, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += n;
        }
      } else {
        send(connection, "ping\n", 5, MSG_NOSIGNAL);
      }
      close(connection);
    }
  }

  int listener_ = -1;
  uint16_t port_ = 0;
};

// The engine is started before the server is built and before a socket is opened, since Request
// gets its address through here. The static is built on the first call, so later calls see the
// same port.
LoopbackServer &Server() {
  qd_bench::StartNetworkEngine();
  static LoopbackServer server;
  return server;
}

std::string Address() {
  return "127.0.0.1:" + std::to_string(Server().port());
}

// Opens a socket (the blocking form) and sends the request line.
QdSocket *Request(Target &target, const std::string &request) {
  QdAutoRef<QdNameRef> name;
  const std::string address = Address();
  QdNameCreateWithNativeChars(address.data(), static_cast<uint32_t>(address.size()), &name);
  QdSocket *socket =
      QdSocketOpen(name.get(), "", false, &target, nullptr, false, false, nullptr);
  // Nothing has been listed or sent yet, so there is nothing to undo. The line and round-trip
  // loops test for this null before they read.
  if (socket == nullptr) return nullptr;
  QdSocketListAdd(socket);
  socket->write(request, &target, nullptr);
  return socket;
}

// The port comes second, which is index 1 in Tcl's argv but index 2 in Python's sys.argv, where
// index 0 is the script.
std::string PeerArgument(int64_t size) {
  return std::to_string(size) + " " + std::to_string(Server().port());
}

// The last argument is our mean time for one iteration. Callers come here after their timing loop,
// so the peers' runs do not count in it. A peer without a result gets no counters instead of a
// misleading zero.
void ReportPeers(benchmark::State &state, const std::string &tcl, const std::string &python,
                 double ours) {
  const std::string argument = PeerArgument(state.range(0));
  const auto &tcl_seconds = qd_bench::PeerSeconds(qd_bench::Tcl(), qd_bench::TclScript(tcl),
                                                  argument);
  if (!tcl_seconds.empty()) qd_bench::ReportPeer(state, "tclsh", ours, tcl_seconds[0]);
  const auto &python_seconds =
      qd_bench::PeerSeconds(qd_bench::Python(), qd_bench::PythonScript(python), argument);
  if (!python_seconds.empty()) qd_bench::ReportPeer(state, "python", ours, python_seconds[0]);
}

const char *kTclPort = "set port [lindex $argv 1]\n";
const char *kPythonPort = "import asyncio\nport = int(sys.argv[2])\n";

void BM_SocketBulkRead(benchmark::State &state) {
  Target target;
  const int64_t total = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    // Connecting, sending the request and closing are inside the timed part, as they are in both
    // peer scripts.
    seconds += qd_bench::Seconds([&] {
      QdSocket *socket = Request(target, "bulk " + std::to_string(total) + "\n");
      const int64_t got = qd_bench::ReadBulkAndClose(socket, total, target);
      benchmark::DoNotOptimize(got);
    });
  }
  state.SetBytesProcessed(state.iterations() * total);
  // Tcl's run returns microseconds and Python's returns seconds. The Tcl handler takes at most 64
  // KB per event and sets ::done at end of file or once n bytes are in, which releases vwait.
  // Python's clock starts before asyncio.run, so setting up its event loop is part of its figure.
  ReportPeers(state,
              std::string(kTclPort) +
                  "proc onRead {s} {\n"
                  "  set d [read $s 65536]\n  incr ::got [string length $d]\n"
                  "  if {[eof $s] || $::got >= $::n} { set ::done 1 }\n}\n"
                  "proc run {} {\n  set t [clock microseconds]\n"
                  "  set s [socket 127.0.0.1 $::port]\n"
                  "  fconfigure $s -translation binary -blocking 0 -buffersize 65536\n"
                  "  puts -nonewline $s \"bulk $::n\\n\"; flush $s\n  set ::got 0\n"
                  "  fileevent $s readable [list onRead $s]\n  vwait ::done\n  close $s\n"
                  "  return [list [expr {[clock microseconds] - $t}]]\n}\n",
              std::string(kPythonPort) +
                  "async def work():\n"
                  "    r, w = await asyncio.open_connection('127.0.0.1', port)\n"
                  "    w.write(b'bulk %d\\n' % n)\n    await w.drain()\n    got = 0\n"
                  "    while got < n:\n        d = await r.read(65536)\n"
                  "        if not d: break\n        got += len(d)\n    w.close()\n"
                  "def run():\n    t = time.perf_counter()\n    asyncio.run(work())\n"
                  "    return [time.perf_counter() - t]\n",
              seconds / static_cast<double>(state.iterations()));
}
// From 1 MiB to 100 MiB. Wall-clock time is used because the client partly waits for the server
// thread, and that waiting would not show in its own CPU time.
BENCHMARK(BM_SocketBulkRead)
    ->Apply([](auto *b) { qd_bench::Sizes(b, {1 << 20, 100 << 20}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SocketLines(benchmark::State &state) {
  Target target;
  const int64_t count = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    seconds += qd_bench::Seconds([&] {
      QdSocket *socket = Request(target, "lines " + std::to_string(count) + "\n");
      int64_t got = 0;
      while (socket != nullptr && got < count) {
        QdAutoRef<QdDataRef> line(socket->read(0, "\n", 1, nullptr, &target));
        // The server's lines are never empty, so an empty or null result means that the stream
        // ended or failed; stopping here keeps a broken connection from looping forever.
        if (line.get() == nullptr || QdDataGetLength(line.get()) == 0) break;
        ++got;
      }
      if (socket != nullptr) socket->close();
      benchmark::DoNotOptimize(got);
    });
  }
  state.SetItemsProcessed(state.iterations() * count);
  // On a non-blocking channel gets returns -1 when no complete line is buffered, so the Tcl
  // handler drains every whole line of an event and leaves a partial one for the next. Python's
  // readline gives empty bytes at end of file, which ends its loop.
  ReportPeers(state,
              std::string(kTclPort) +
                  "proc onRead {s} {\n"
                  "  while {[gets $s line] >= 0} { incr ::got }\n"
                  "  if {[eof $s] || $::got >= $::n} { set ::done 1 }\n}\n"
                  "proc run {} {\n  set t [clock microseconds]\n"
                  "  set s [socket 127.0.0.1 $::port]\n"
                  "  fconfigure $s -translation binary -blocking 0\n"
                  "  puts -nonewline $s \"lines $::n\\n\"; flush $s\n  set ::got 0\n"
                  "  fileevent $s readable [list onRead $s]\n  vwait ::done\n  close $s\n"
                  "  return [list [expr {[clock microseconds] - $t}]]\n}\n",
              std::string(kPythonPort) +
                  "async def work():\n"
                  "    r, w = await asyncio.open_connection('127.0.0.1', port)\n"
                  "    w.write(b'lines %d\\n' % n)\n    await w.drain()\n"
                  "    for _ in range(n):\n        if not await r.readline(): break\n"
                  "    w.close()\n"
                  "def run():\n    t = time.perf_counter()\n    asyncio.run(work())\n"
                  "    return [time.perf_counter() - t]\n",
              seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SocketLines)
    ->Apply([](auto *b) { qd_bench::Sizes(b, {10000, 1000000}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SocketRoundTrips(benchmark::State &state) {
  Target target;
  const int64_t count = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    seconds += qd_bench::Seconds([&] {
      // Each pass makes a new connection, so the figure is mostly the cost of setting up and
      // tearing down sockets, not of moving the five bytes of the answer.
      for (int64_t i = 0; i < count; ++i) {
        QdSocket *socket = Request(target, "ping\n");
        if (socket == nullptr) break;
        QdAutoRef<QdDataRef> answer(socket->read(0, "\n", 1, nullptr, &target));
        socket->close();
        benchmark::DoNotOptimize(answer.get());
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * count);
  // vwait returns whenever ::done is written, even with the value it already has, so the Tcl loop
  // need not reset it between connections. Python runs all n round trips in one asyncio.run, which
  // spreads the cost of its event loop over them.
  ReportPeers(state,
              std::string(kTclPort) +
                  "proc onRead {s} {\n"
                  "  if {[gets $s line] >= 0 || [eof $s]} { set ::done 1 }\n}\n"
                  "proc run {} {\n  set t [clock microseconds]\n"
                  "  for {set i 0} {$i < $::n} {incr i} {\n"
                  "    set s [socket 127.0.0.1 $::port]\n"
                  "    fconfigure $s -translation binary -blocking 0\n"
                  "    puts -nonewline $s \"ping\\n\"; flush $s\n"
                  "    fileevent $s readable [list onRead $s]\n    vwait ::done\n    close $s\n"
                  "  }\n  return [list [expr {[clock microseconds] - $t}]]\n}\n",
              std::string(kPythonPort) +
                  "async def work():\n    for _ in range(n):\n"
                  "        r, w = await asyncio.open_connection('127.0.0.1', port)\n"
                  "        w.write(b'ping\\n')\n        await w.drain()\n"
                  "        await r.readline()\n        w.close()\n"
                  "def run():\n    t = time.perf_counter()\n    asyncio.run(work())\n"
                  "    return [time.perf_counter() - t]\n",
              seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SocketRoundTrips)
    ->Apply([](auto *b) { qd_bench::Sizes(b, {100, 10000}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
