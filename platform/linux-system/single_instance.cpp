// The instance folder, records, the hand-over message and both sides of the exchange.
#include "platform/linux-system/single_instance.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/foundation.h"

namespace {

// Lets a newly started copy of the program pass its command line to one already running, over a
// Unix socket. The socket's name is built from the executable's device and inode and a digest of
// the stack name, so copies that agree on these meet at the same path. QdSingleInstanceHandOver
// either delivers the message and waits for a one-byte reply, or, when no one answers, opens the
// listener itself. The owner of that listener then calls QdSingleInstanceServeOne for each
// connection and QdSingleInstanceStop at the end, with the same folder and record. Sockets are
// non-blocking, and deadlines are absolute times from Now.
const size_t kMessageHeader = 8;
const size_t kMessageLimit = 1u << 20;

// The monotonic clock keeps deadlines steady when the system time is changed; its values are only
// good for comparing with each other.
double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Waits until the descriptor is ready for the events or the deadline passes.
bool WaitFor(int fd, short events, double deadline) {
  for (;;) {
    // The time left is worked out anew on each pass, so interrupted waits do not add up beyond the
    // deadline.
    double left = deadline - Now();
    if (left <= 0) return false;
    pollfd ready = {fd, events, 0};
    // Rounding up turns 0.4 ms into 1; rounding down would give poll a zero timeout and end the
    // wait early.
    int n = poll(&ready, 1, int(std::ceil(left * 1000)));
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (ready.revents & events) != 0;
  }
}

bool SendAll(int fd, const std::string &bytes, double deadline) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    // Without MSG_NOSIGNAL a peer that has closed its end would raise SIGPIPE, which by default
    // ends the process. A short send is normal; the loop continues from sent.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// Reads exactly count bytes (appended) before the deadline.
bool ReceiveExactly(int fd, size_t count, double deadline, std::string *r_bytes) {
  // A count of 0 succeeds without touching the socket, which is what an empty command line needs.
  while (count > 0) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    char buffer[4096];
    ssize_t n = recv(fd, buffer, count < sizeof buffer ? count : sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    r_bytes->append(buffer, size_t(n));
    count -= size_t(n);
  }
  return true;
}

// Device and inode identify the file itself, so a hard link matches but a separate copy of the
// binary does not. A process that has gone fails the stat and counts as different.
bool SameExecutable(pid_t pid) {
  struct stat ours, theirs;
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/exe", int(pid));
  return stat("/proc/self/exe", &ours) == 0 && stat(path, &theirs) == 0 &&
         ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino;
}

// The peer is this user running this executable.
bool PeerIsTrusted(int fd) {
  ucred peer;
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid() &&
         SameExecutable(peer.pid);
}

bool SocketAddress(const std::string &path, sockaddr_un *r_address) {
  // The path needs room for its terminating zero, so one that exactly fills sun_path is refused.
  if (path.size() >= sizeof r_address->sun_path) return false;
  memset(r_address, 0, sizeof *r_address);
  r_address->sun_family = AF_UNIX;
  memcpy(r_address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Connects within the deadline; -1 when no one listens there.
int Connect(const std::string &path, double deadline) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) return fd;
  int error = 0;
  socklen_t size = sizeof error;
  // Becoming writable only says the attempt has finished; SO_ERROR tells whether it succeeded.
  if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline) &&
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
    return fd;
  close(fd);
  return -1;
}

int Listen(const std::string &path) {
  sockaddr_un address;
  if (!SocketAddress(path, &address)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // bind fails on a path that already exists, so a leftover socket file has to go first. The
  // caller must therefore hold the lock and have found no listener there.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool QdInstanceRecordInit(QdInstanceRecord *r_record, const std::string &stack_name) {
  struct stat info;
  if (stat("/proc/self/exe", &info) != 0) return false;
  r_record->device = uint64_t(info.st_dev);
  r_record->inode = uint64_t(info.st_ino);
  // QdMd5Digest is given a 32-bit signed length, so a longer name is refused rather than cut. The
  // device and inode are already filled in by then.
  if (stack_name.size() > INT32_MAX) return false;
  QdMd5Digest(stack_name.data(), int32_t(stack_name.size()), r_record->stack_digest);
  return true;
}

bool QdInstanceFolder(std::string *r_folder) {
  const char *runtime = getenv("XDG_RUNTIME_DIR");
  std::string base;
  // Only an absolute path is accepted; an unset, empty or relative value falls back to /tmp,
  // giving for example "/tmp/quaverline-instances-1000" for user 1000.
  if (runtime != nullptr && runtime[0] == '/') {
    base = runtime;
  } else {
    base = "/tmp";
  }
  char name[64];
  snprintf(name, sizeof name, "/quaverline-instances-%u", unsigned(getuid()));
  std::string folder = base + name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // A folder someone else made, or one others can enter, is not used.
  struct stat info;
  // lstat does not follow links, so a symbolic link fails the directory test even if it points to
  // a suitable folder. The mode must match exactly: 0755 is refused.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0777) != 0700)
    return false;
  *r_folder = folder;
  return true;
}

std::string QdInstanceSocketPath(const std::string &folder, const QdInstanceRecord &record) {
  char name[80];
  // Fixed widths keep the two numbers apart: unpadded, device 1 with inode 0x23 and device 0x12
  // with inode 3 would both read "123".
  int at = snprintf(name, sizeof name, "/%016llx%016llx",
                    static_cast<unsigned long long>(record.device),
                    static_cast<unsigned long long>(record.inode));
  for (uint8_t byte : record.stack_digest)
    at += snprintf(name + at, sizeof name - size_t(at), "%02x", byte);
  return folder + name;
}

std::string QdHandOverMessageMake(const std::string &command_line) {
  std::string message = "QDHO";
  uint32_t length = uint32_t(command_line.size());
  // The length goes out lowest byte first whatever the machine's own order: 300 becomes 2C 01 00
  // 00. QdHandOverMessageParse and QdSingleInstanceServeOne both decode this layout.
  for (int i = 0; i < 4; ++i) message += char((length >> (8 * i)) & 0xFF);
  return message + command_line;
}

bool QdHandOverMessageParse(const uint8_t *bytes, size_t length, std::string *r_command_line) {
  if (length < kMessageHeader || memcmp(bytes, "QDHO", 4) != 0) return false;
  uint32_t size = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 |
                  uint32_t(bytes[7]) << 24;
  // The stated size must account for every byte after the header, so truncated messages and
  // trailing bytes are both refused.
  if (size > kMessageLimit || size != length - kMessageHeader) return false;
  r_command_line->assign(reinterpret_cast<const char *>(bytes) + kMessageHeader, size);
  return g_utf8_validate(r_command_line->data(), gssize(size), nullptr);
}

// True means the running copy took the command line. False with a listener means this copy is now
// the one others will find; false with -1 means neither, as when the lock stays taken, the
// exchange fails or the other copy declines.
bool QdSingleInstanceHandOver(const std::string &folder, const QdInstanceRecord &record,
                              const std::string &command_line, double seconds, int *r_listener) {
  *r_listener = -1;
  std::string lock_path = folder + "/.lock", socket_path = QdInstanceSocketPath(folder, record);
  int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return false;
  // One deadline covers the lock, the connection and the exchange together. The lock is tried at
  // least once even when seconds is 0.
  double deadline = Now() + seconds;
  // Finding the running copy and announcing this one happen under one lock.
  while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (Now() >= deadline) {
      close(lock);
      return false;
    }
    usleep(10000);
  }
  bool handed_over = false, someone_listens = false;
  int fd = Connect(socket_path, deadline);
  if (fd >= 0) {
    // Set before the peer is checked, so a live listener that fails the check or declines keeps
    // its socket and is not replaced.
    someone_listens = true;
    std::string reply;
    // The order matters: the peer is checked before the command line is sent, and reply[0] is read
    // only after a byte has arrived.
    handed_over = PeerIsTrusted(fd) &&
                  SendAll(fd, QdHandOverMessageMake(command_line), deadline) &&
                  ReceiveExactly(fd, 1, deadline, &reply) && reply[0] != char(kQdHandOverDeclined);
    close(fd);
  }
  // A socket no one listens on is left by a copy that ended without removing it.
  if (!someone_listens) *r_listener = Listen(socket_path);
  flock(lock, LOCK_UN);
  close(lock);
  return handed_over;
}

bool QdSingleInstanceServeOne(int listener, QdHandOverHandler handler, void *context) {
  // Accepted sockets do not inherit the listener's flags on Linux, so both are asked for again.
  int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return false;
  bool served = false;
  if (PeerIsTrusted(fd)) {
    double deadline = Now() + 5.0;
    std::string message, command_line;
    if (ReceiveExactly(fd, kMessageHeader, deadline, &message)) {
      const uint8_t *header = reinterpret_cast<const uint8_t *>(message.data());
      size_t size = size_t(header[4]) | size_t(header[5]) << 8 | size_t(header[6]) << 16 |
                    size_t(header[7]) << 24;
      // The size is checked before the body is read. The body is appended to the header, so a
      // 300-byte command line gives the parser the whole 308-byte message.
      if (size <= kMessageLimit && ReceiveExactly(fd, size, deadline, &message) &&
          QdHandOverMessageParse(reinterpret_cast<const uint8_t *>(message.data()),
                                 message.size(), &command_line)) {
        // The handler has run even if the reply then fails, so a false result does not prove that
        // the command line went unused. Its running time counts against the same 5 seconds.
        std::string reply(1, char(handler(context, command_line)));
        served = SendAll(fd, reply, deadline);
      }
    }
  }
  close(fd);
  return served;
}

void QdSingleInstanceStop(int listener, const std::string &folder,
                          const QdInstanceRecord &record) {
  // A copy that did not become the listener holds -1 and must not remove the socket file of the
  // one that did.
  if (listener < 0) return;
  close(listener);
  unlink(QdInstanceSocketPath(folder, record).c_str());
}
