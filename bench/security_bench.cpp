// The security module against OpenSSL's own tools and Python's ssl module in the same run:
// aes-256-cbc encryption and decryption of a string as the script commands do it (peer:
// "openssl enc" over a file of the same bytes), a bulk transfer read through a verified TLS
// socket on loopback, and verified handshakes each carrying one line (peer: a Python ssl
// client). The TLS clients talk to the same server, a thread of this
// program. "openssl_s" and "python_s" are the peers' seconds, "x_openssl" and "x_python" ours
// divided by theirs.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "bench/bench_support.h"
#include "bench/net_bench_support.h"
#include "tests/engine/net/tls_test_server.h"

namespace {

using qd_bench::Target;

constexpr const char *kKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr const char *kIvHex = "f0e0d0c0b0a090807060504030201000";

std::string Unhex(const char *hex) {
  std::string bytes;
  for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
    bytes.push_back(static_cast<char>(strtol(std::string(hex + i, 2).c_str(), nullptr, 16)));
  return bytes;
}

// The system's authorities, which both clients trust besides the test's own so that each
// loads a store as large as a default connection's; the test's alone when there are none.
std::string SystemAuthoritiesPath(const std::string &fallback) {
  constexpr const char *kSystemAuthorities = "/etc/ssl/certs/ca-certificates.crt";
  return access(kSystemAuthorities, R_OK) == 0 ? kSystemAuthorities : fallback;
}

// The loopback server and the authority files the clients trust.
struct TlsSetup {
  TlsSetup() {
    const qd_tls_test::Certificate authority = qd_tls_test::MakeAuthority();
    qd_tls_test::CertificateRequest request;
    request.commonName = "localhost";
    request.altNames = "DNS:localhost";
    server = new qd_tls_test::TlsEchoServer(qd_tls_test::MakeCertificate(request, &authority));
    authorityPath = qd_bench::TempFile(authority.certificatePem);
    systemPath = SystemAuthoritiesPath(authorityPath);
    gSslCertificates = systemPath + "\n" + authorityPath;
  }
  qd_tls_test::TlsEchoServer *server = nullptr;
  std::string authorityPath;
  std::string systemPath;
};

TlsSetup &Tls() {
  qd_bench::StartNetworkEngine();
  QdSecurityInitialize();
  static TlsSetup setup;
  return setup;
}

// The cipher's input: bytes that differ along the buffer.
const std::string &Input(size_t size) {
  static std::string input;
  if (input.size() != size) {
    input.resize(size);
    uint32_t state = 2463534242u;
    for (size_t i = 0; i < size; ++i) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      input[i] = static_cast<char>(state);
    }
  }
  return input;
}

QdStringRef CreateNative(const std::string &bytes) {
  QdStringRef string = nullptr;
  QdStringCreateWithNativeChars(bytes.data(), static_cast<uint32_t>(bytes.size()), &string);
  return string;
}

// The string form of the cipher that a script's encrypt and decrypt reach: a native string in,
// a new native string out (null when it failed).
QdStringRef Cipher(bool decrypt, QdStringRef data) {
  static const QdAutoRef<QdStringRef> name(CreateNative("aes-256-cbc"));
  static const QdAutoRef<QdStringRef> key(CreateNative(Unhex(kKeyHex)));
  static const QdAutoRef<QdStringRef> iv(CreateNative(Unhex(kIvHex)));
  QdStringRef output = nullptr;
  QdAutoRef<QdStringRef> error;
  bool no_memory = false;
  if (!QdSecurityEncryptWithCipher(decrypt, name.get(), data, key.get(), false, nullptr, iv.get(),
                                   0, &output, &error, &no_memory))
    return nullptr;
  return output;
}

std::string Encrypted(const std::string &plain) {
  QdAutoRef<QdStringRef> input(CreateNative(plain));
  QdAutoRef<QdStringRef> output(Cipher(false, input.get()));
  uint32_t length = 0;
  const char *chars = QdStringGetNativeCharPtrAndLength(output.get(), &length);
  return std::string(chars != nullptr ? chars : "", length);
}

// Seconds "openssl enc" takes over a file of the bytes (start-up included), or -1.
double OpensslSeconds(bool decrypt, const std::string &data) {
  const std::string path = qd_bench::TempFile(data);
  if (path.empty()) return -1;
  const std::string command = std::string("openssl enc ") + (decrypt ? "-d " : "") +
                              "-aes-256-cbc -K " + kKeyHex + " -iv " + kIvHex + " -in " + path +
                              " -out /dev/null";
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    int status = 0;
    const double seconds = qd_bench::Seconds([&] { status = system(command.c_str()); });
    if (status != 0) break;
    if (best < 0 || seconds < best) best = seconds;
  }
  unlink(path.c_str());
  return best;
}

void CipherBench(benchmark::State &state, bool decrypt) {
  Tls();
  const std::string &plain = Input(static_cast<size_t>(state.range(0)));
  const std::string input_bytes = decrypt ? Encrypted(plain) : plain;
  QdAutoRef<QdStringRef> input(CreateNative(input_bytes));
  double seconds = 0;
  for (auto _ : state) {
    QdStringRef output = nullptr;
    seconds += qd_bench::Seconds([&] { output = Cipher(decrypt, input.get()); });
    if (output == nullptr || QdStringGetLength(output) < plain.size())
      state.SkipWithError("the cipher failed");
    if (output != nullptr) QdValueRelease(output);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  qd_bench::ReportPeer(state, "openssl", seconds / static_cast<double>(state.iterations()),
                       OpensslSeconds(decrypt, input_bytes));
}

void BM_Aes256CbcEncrypt(benchmark::State &state) { CipherBench(state, false); }
void BM_Aes256CbcDecrypt(benchmark::State &state) { CipherBench(state, true); }
BENCHMARK(BM_Aes256CbcEncrypt)
    ->Apply([](auto *b) { qd_bench::Sizes(b, {1 << 20, 256 << 20}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Aes256CbcDecrypt)
    ->Apply([](auto *b) { qd_bench::Sizes(b, {1 << 20, 256 << 20}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

QdSocket *OpenVerified(Target &target) {
  const std::string address = "localhost:" + Tls().server->port();
  QdAutoRef<QdNameRef> name;
  QdNameCreateWithNativeChars(address.data(), static_cast<uint32_t>(address.size()), &name);
  QdSocket *socket = QdSocketOpen(name.get(), "", false, &target, nullptr, true, true, nullptr);
  if (socket != nullptr) QdSocketListAdd(socket);
  return socket;
}

// One verified connection that echoes a line; false when it failed.
bool ExchangeLine(Target &target) {
  QdSocket *socket = OpenVerified(target);
  if (socket == nullptr) return false;
  socket->write("ping\n", &target, nullptr);
  QdAutoRef<QdDataRef> answer(socket->read(0, "\n", 1, nullptr, &target));
  socket->close();
  return answer.get() != nullptr;
}

// The Python client makes its context before it starts timing; so does the first call here.
void LoadTrustedAuthorities() {
  static const bool loaded = [] {
    Target target;
    const bool exchanged = ExchangeLine(target);
    QdSocketsCheckTimeouts();
    return exchanged;
  }();
  (void)loaded;
}

std::string PythonArgument(int64_t size) {
  return std::to_string(size) + " " + Tls().server->port() + " " + Tls().systemPath + " " +
         Tls().authorityPath;
}

const char *kPythonSetup =
    "import socket, ssl\nport = int(sys.argv[2])\n"
    "context = ssl.create_default_context(cafile=sys.argv[3])\n"
    "context.load_verify_locations(cafile=sys.argv[4])\n"
    "def connect():\n"
    "    raw = socket.create_connection(('localhost', port))\n"
    "    return context.wrap_socket(raw, server_hostname='localhost')\n";

// Runs the Python client whose body defines run() and reports its seconds beside ours.
void ReportPython(benchmark::State &state, const std::string &body, double seconds) {
  const auto &python = qd_bench::PeerSeconds(
      qd_bench::Python(), qd_bench::PythonScript(std::string(kPythonSetup) + body),
      PythonArgument(state.range(0)));
  if (!python.empty())
    qd_bench::ReportPeer(state, "python", seconds / static_cast<double>(state.iterations()),
                         python[0]);
}

void BM_TlsBulkRead(benchmark::State &state) {
  LoadTrustedAuthorities();
  Target target;
  const int64_t total = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    seconds += qd_bench::Seconds([&] {
      QdSocket *socket = OpenVerified(target);
      if (socket != nullptr) socket->write("bulk " + std::to_string(total) + "\n", &target, nullptr);
      const int64_t got = qd_bench::ReadBulkAndClose(socket, total, target);
      if (got < total) state.SkipWithError("the transfer stopped short");
    });
  }
  state.SetBytesProcessed(state.iterations() * total);
  ReportPython(state,
               "def run():\n    t = time.perf_counter()\n    s = connect()\n"
               "    s.sendall(b'bulk %d\\n' % n)\n    got = 0\n"
               "    while got < n:\n        d = s.recv(65536)\n"
               "        if not d: break\n        got += len(d)\n    s.close()\n"
               "    return [time.perf_counter() - t]\n",
               seconds);
}
BENCHMARK(BM_TlsBulkRead)
    ->Apply([](auto *b) { qd_bench::Sizes(b, {1 << 20, 100 << 20}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_TlsHandshakes(benchmark::State &state) {
  LoadTrustedAuthorities();
  Target target;
  const int64_t count = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    seconds += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < count; ++i) {
        if (!ExchangeLine(target)) {
          state.SkipWithError("a handshake failed");
          break;
        }
      }
      // Closed sockets leave the list at the scan.
      QdSocketsCheckTimeouts();
    });
  }
  state.SetItemsProcessed(state.iterations() * count);
  ReportPython(state,
               "def run():\n    t = time.perf_counter()\n"
               "    for _ in range(n):\n        s = connect()\n"
               "        s.sendall(b'ping\\n')\n        s.recv(16)\n        s.close()\n"
               "    return [time.perf_counter() - t]\n",
               seconds);
}
BENCHMARK(BM_TlsHandshakes)
    ->Apply([](auto *b) { qd_bench::Sizes(b, {20, 1000}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
