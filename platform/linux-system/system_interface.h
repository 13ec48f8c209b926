// The system-services interface: everything the engine asks of the operating system outside
// windows and drawing (clock, environment, files and folders, paths, standard folders,
// processes and the shell, text conversion, the alarm, waiting on descriptors, other
// scripting languages). One object, gSystemInterface, lives for the process; the engine
// reaches it through the QdOs* layer (system_layer.h), never directly. Paths here are
// native; on this platform they are the engine paths' UTF-8 text.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/foundation.h"

class QdFileHandle;
class QdSystemDesktopInterface;

// One entry of a folder listing.
struct QdFolderEntry {
  QdStringRef name;  // borrowed for the callback
  uint64_t size;
  uint64_t second_size;  // 0: no second fork here
  uint32_t creation_time, modification_time, access_time;  // seconds since 1970
  uint32_t user_id, group_id, file_type;
  uint32_t permissions;  // the mode's low nine bits
  uint32_t reserved;
  uint64_t reserved_size;
  bool is_folder;
};
typedef bool (*QdFolderEntryCallback)(void *context, const QdFolderEntry &entry);

class QdSystemInterface {
 public:
  // Id 1: the desktop interface; id 0, the application services of other platforms: null.
  virtual void *queryInterface(uint32_t id) = 0;
  virtual bool initialize() = 0;
  virtual void finalize() = 0;
  virtual void debugLog(QdStringRef message) = 0;
  virtual double getCurrentTime() = 0;
  virtual bool getSystemVersion(QdStringRef *r_text) = 0;
  virtual bool getMachine(QdStringRef *r_text) = 0;
  virtual bool getAddress(QdStringRef *r_text) = 0;
  virtual uint32_t getProcessId() = 0;
  virtual void setAlarm(double seconds) = 0;
  virtual void sleep(double seconds) = 0;
  // A null value removes the variable.
  virtual bool setEnv(QdStringRef name, QdStringRef value) = 0;
  virtual bool getEnv(QdStringRef name, QdStringRef *r_value) = 0;
  virtual bool createFolder(QdStringRef path) = 0;
  virtual bool deleteFolder(QdStringRef path) = 0;
  virtual bool deleteFile(QdStringRef path) = 0;
  virtual bool renameFile(QdStringRef from, QdStringRef to) = 0;
  virtual bool backupFile(QdStringRef from, QdStringRef to) = 0;
  virtual bool unbackupFile(QdStringRef from, QdStringRef to) = 0;
  // Aliases are symbolic links.
  virtual bool createAlias(QdStringRef target, QdStringRef alias) = 0;
  virtual bool resolveAlias(QdStringRef alias, QdStringRef *r_target) = 0;
  virtual bool getCurrentFolder(QdStringRef *r_path) = 0;
  virtual bool setCurrentFolder(QdStringRef path) = 0;
  // A name value; a folder of no name given is the empty string with success.
  virtual bool getStandardFolder(QdNameRef name, QdStringRef *r_path) = 0;
  virtual double getFreeDiskSpace() = 0;
  virtual bool listDriverNames(QdStringRef *r_text) = 0;
  virtual bool listDrives(QdStringRef *r_text) = 0;
  virtual bool fileExists(QdStringRef path) = 0;
  virtual bool folderExists(QdStringRef path) = 0;
  virtual bool isReadOnly(QdStringRef path) = 0;
  virtual bool setPermissions(QdStringRef path, uint32_t mode) = 0;
  virtual uint16_t setUmask(uint16_t mask) = 0;
  virtual QdFileHandle *openFile(QdStringRef path, uint32_t mode) = 0;
  virtual QdFileHandle *openFileEx(QdStringRef path, uint32_t mode, bool allow_mapping) = 0;
  // 0 standard input, 1 output, 2 error.
  virtual QdFileHandle *openStdFile(uint32_t which) = 0;
  virtual QdFileHandle *openFileMapped(QdStringRef path, uint32_t mode) = 0;
  // A new, empty file in the temporary folder, created so that no one else has its name.
  virtual bool getTemporaryFileName(QdStringRef *r_path) = 0;
  // A null folder is the current folder. Fails only when the folder cannot be read.
  virtual bool listFolderEntries(QdStringRef folder, QdFolderEntryCallback callback,
                                 void *context) = 0;
  virtual bool pathToNative(QdStringRef path, QdStringRef *r_path) = 0;
  virtual bool pathFromNative(QdStringRef path, QdStringRef *r_path) = 0;
  virtual bool resolvePath(QdStringRef path, QdStringRef *r_path) = 0;
  virtual bool getLongFilePath(QdStringRef path, QdStringRef *r_path) = 0;
  virtual bool getShortFilePath(QdStringRef path, QdStringRef *r_path) = 0;
  virtual bool shell(QdStringRef command, QdDataRef *r_output, int32_t *r_exit_code) = 0;
  // Converts between character sets (17 UTF-16, the others by their code pages); the bytes
  // written.
  virtual uint32_t textConvert(const void *input, uint32_t input_bytes, void *output,
                               uint32_t output_capacity, uint32_t from_charset,
                               uint32_t to_charset) = 0;
  virtual bool nativeToUnicode(uint32_t code_page, const void *input, uint32_t input_bytes,
                               void *output, uint32_t capacity, uint32_t *r_bytes) = 0;
  virtual void checkProcesses() = 0;
  virtual uint32_t getSystemError() = 0;
  virtual bool startProcess(QdNameRef name, QdStringRef arguments, int32_t mode,
                            bool elevated) = 0;
  virtual void closeProcess(uint16_t index) = 0;
  virtual void killProcess(int32_t pid, int32_t signal) = 0;
  virtual void killAllProcesses() = 0;
  virtual bool poll(double seconds, int descriptor) = 0;
  virtual bool isInteractiveConsole(int descriptor) = 0;
  virtual int getErrno() = 0;
  virtual void setErrno(int value) = 0;
  virtual void launchDocument(QdStringRef path) = 0;
  virtual void launchUrl(QdStringRef url) = 0;
  virtual void doAlternateLanguage(QdStringRef script, QdStringRef language) = 0;
  virtual bool listAlternateLanguages(QdListRef *r_list) = 0;
  virtual bool listDnsServers(QdListRef *r_list) = 0;
  virtual bool showMessageDialog(QdStringRef title, QdStringRef message) = 0;
  virtual bool resolveNativePath(QdStringRef path, QdStringRef *r_path) = 0;
};

extern QdSystemInterface *gSystemInterface;

// The clock: a wall-clock base plus the elapsed boot-time milliseconds since it was taken,
// re-based when the 32-bit tick wraps and on resetTime. The tick source can be replaced
// (tests that make the tick wrap); null restores the system's.
double QdOsClockRead();
void QdOsClockReset();
void QdOsClockSetTickSource(uint32_t (*tick)());
// The last reading, for the sockets' deadlines.
double QdOsClockLastPrecise();

// The alarm flag the abort-key test consumes: set by the alarm's timer, cleared here.
bool QdOsAlarmConsume();

// "do as": the languages the scripting host runs, and one run of a text.
bool QdScriptHostListLanguages(QdListRef *r_list);
void QdScriptHostDoAs(QdStringRef script, QdStringRef language);

// Whether the engine runs without a user interface (the alarm then does nothing).
extern bool gQdOsNoUserInterface;
void QdOsAlarmSet(double seconds);
QdSystemInterface *QdOsCreateSystemInterface();
// The "httpproxy" default taken from the environment at start-up ("" when none).
void QdOsSetHttpProxy(const char *proxy);
const char *QdOsGetHttpProxy();
