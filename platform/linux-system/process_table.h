// The processes the engine started and the files scripts opened, each table searched by name.
// Programs start with posix_spawn from an argument array (never through a shell), with pipes
// to their standard input and output; ended ones are collected with waitpid, so none is left
// a zombie. The shell runs one command through "shellcommand -c" and collects its output as it
// arrives while the engine's wait loop keeps running.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "foundation/foundation.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/system_error.h"

// Open modes of "open file" and "open process".
enum : int32_t {
  kQdOpenModeAppend = 0,
  kQdOpenModeNeither = 1,
  kQdOpenModeRead = 3,
  kQdOpenModeWrite = 4,
  kQdOpenModeUpdate = 5,
};

struct QdProcessEntry {
  QdNameRef name;  // retained; "shell" for a running shell command
  int32_t mode;
  QdFileHandle *read_handle;   // the child's output, or null
  QdFileHandle *write_handle;  // the child's input; a shell's output collector
  pid_t pid;                   // 0 once collected
  int32_t exit_code;
  bool signalled;  // killed and not yet collected: no longer findable
  QdReadAhead ahead = {};  // output read and not yet taken by a script
  uint32_t encoding = 1;   // the file encoding its output and input are read and written in
  uint32_t serial = 0;     // tells a new entry of the same name from an old one
};

struct QdOpenFileEntry {
  QdNameRef name;  // retained
  int32_t mode;
  uint32_t encoding;  // the sniffed or chosen text encoding
  QdFileHandle *read_handle;
  QdFileHandle *write_handle;  // the same object as read_handle for update
  bool is_driver = false;      // a serial device: read a byte at a time
  QdReadAhead ahead = {};
  uint32_t serial = 0;
  // The file's identity, so that a write through one entry can reach the others of the file,
  // and whether another entry was opened on the same file.
  uint64_t device = 0, inode = 0;
  bool shares_file = false;
};

extern std::vector<QdProcessEntry> gProcesses;
extern std::vector<QdOpenFileEntry> gOpenFiles;

// Starts name, read as a command line (a program and its words) unless it is a file as it
// stands, with the arguments as one more argument (none when null or empty). The result
// is cleared, or says "not opened" (or "not supported" for an elevated start).
QdOsError QdProcessStart(QdNameRef name, QdStringRef arguments, int32_t mode, bool elevated);
// Collects every ended process; those with output still to read stay in the table.
void QdProcessesCheck();
// Collects, then drops the collected entries whose output has been read (also what was read
// ahead of the script); the count left.
uint16_t QdProcessesCleanUp();
// The newest entry of the name, after a clean-up.
bool QdProcessFind(QdNameRef name, uint16_t *r_index);
// Drops the pipes; the process runs on and is collected when it ends.
void QdProcessClose(uint16_t index);
// Signals a process the engine started (signal 0: kill it); any other id does nothing.
void QdProcessKill(int32_t pid, int32_t signal);
// At shutdown: kills every process the engine still talks to and collects them all.
void QdProcessesKillAll();

// Runs the command through the shell program (default "/bin/sh") with "-c"; its standard
// error joins its output. The output bytes and the exit status; false when it could not
// start (execution error 539) or the wait was abandoned (538).
bool QdShellRun(QdStringRef command, QdDataRef *r_output, int32_t *r_exit_code);
// The shell program, "/bin/sh" unless set ("shellcommand").
QdStringRef QdShellGetCommand();
void QdShellSetCommand(QdStringRef command);

// A number no entry of either table had before.
uint32_t QdOpenEntryNewSerial();

// The open-file table; names compare exactly and the newest entry of a name wins.
bool QdOpenFileFind(QdNameRef name, uint16_t *r_index);
bool QdOpenFileAdd(QdNameRef name, int32_t mode, uint32_t encoding, QdFileHandle *read_handle,
                   QdFileHandle *write_handle);
// Closes and removes the entry; false when there is none. r_written (when given) says whether
// every byte written to it reached the file.
bool QdOpenFileClose(QdNameRef name, bool *r_written = nullptr);
