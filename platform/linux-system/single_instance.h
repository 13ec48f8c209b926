// Single-instance hand-over. A running copy listens on a unix socket in a private per-user
// folder ($XDG_RUNTIME_DIR, mode 0700), named after the identity of its executable (device and
// inode) and the MD5 of its stack's name. A new start with the same stack connects, checks
// that the listener is the same user running the same executable, sends its command line and
// exits when the running copy accepts it; with no one listening it starts normally and
// listens itself. An flock on the folder makes finding and announcing one step.
#pragma once

#include <cstdint>
#include <string>

// What identifies a copy: the executable and the stack name.
struct QdInstanceRecord {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint8_t stack_digest[16] = {};
};

// The record of this process's executable (/proc/self/exe) and the stack name.
bool QdInstanceRecordInit(QdInstanceRecord *r_record, const std::string &stack_name);
// The folder of the instance sockets, made private to the user when missing; false when it
// cannot be made or is not the user's own with mode 0700.
bool QdInstanceFolder(std::string *r_folder);
// The socket's path for a record.
std::string QdInstanceSocketPath(const std::string &folder, const QdInstanceRecord &record);

// Replies of the running copy.
enum : uint8_t {
  kQdHandOverDeclined = 0,
  kQdHandOverAccepted = 1,
  kQdHandOverAcceptedShown = 2,
};

// The hand-over message: "QDHO", a u32 little-endian length and that many bytes of UTF-8
// command line. A message whose length does not match, or over 1 MiB, is refused.
std::string QdHandOverMessageMake(const std::string &command_line);
bool QdHandOverMessageParse(const uint8_t *bytes, size_t length, std::string *r_command_line);

// Tries to hand the command line to a running copy with the record's identity (in folder).
// True when it accepted: the caller then exits. Otherwise *r_listener is this copy's new
// listening socket (or -1 when it cannot listen), and the caller starts normally. A copy
// that does not answer within `seconds` counts as declining.
bool QdSingleInstanceHandOver(const std::string &folder, const QdInstanceRecord &record,
                              const std::string &command_line, double seconds, int *r_listener);

// Serves one connection on the listener: a peer of another user or executable is refused
// unheard; a valid message goes to the handler, whose reply is sent back. False when no
// connection was waiting or it was refused.
typedef uint8_t (*QdHandOverHandler)(void *context, const std::string &command_line);
bool QdSingleInstanceServeOne(int listener, QdHandOverHandler handler, void *context);
// Stops listening and removes the socket.
void QdSingleInstanceStop(int listener, const std::string &folder, const QdInstanceRecord &record);
