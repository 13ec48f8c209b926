// Open files and the standard streams (see open_files.h), over the open-file table of the
// system services.
#include "engine/commands/open_files.h"

#include "engine/script/script.h"
#include "platform/linux-system/linux_system.h"

namespace {

constexpr uint16_t kErrorNoSuchFile = 523;
constexpr uint16_t kErrorSeek = 522;
constexpr char16_t kEndOfText = 4;

QdOpenFileEntry *FindEntry(QdNameRef name) {
  return QdOpenEntryFind(gOpenFiles, QdOpenFileFind, name);
}

// Where the last read or write found its entry. A loop over one file finds the entry there
// again without a search: names are unique records, and one entry at most holds a name, so
// the entry holding this very name is the one a search would find.
size_t gLastIndex = 0;

bool FindHinted(QdNameRef name, uint16_t *r_index) {
  if (gLastIndex < gOpenFiles.size() && gOpenFiles[gLastIndex].name == name) {
    *r_index = uint16_t(gLastIndex);
    return true;
  }
  if (!QdOpenFileFind(name, r_index)) return false;
  gLastIndex = *r_index;
  return true;
}

// One open file as a read source: found again by name and serial after every wait.
class FileSource final : public QdReadSource {
 public:
  FileSource(QdNameRef name, const QdOpenFileEntry &entry)
      : name_(name),
        serial_(entry.serial),
        driver_(entry.is_driver),
        index_(size_t(&entry - gOpenFiles.data())) {}
  bool locate(QdFileHandle *&r_handle, QdReadAhead *&r_ahead) override {
    // The entry found last stands where it stood unless the table changed; its serial says so.
    QdOpenFileEntry *entry = index_ < gOpenFiles.size() && gOpenFiles[index_].serial == serial_
                                 ? &gOpenFiles[index_]
                                 : FindEntry(name_);
    if (entry == nullptr || entry->serial != serial_ || entry->read_handle == nullptr)
      return false;
    index_ = size_t(entry - gOpenFiles.data());
    r_handle = entry->read_handle;
    r_ahead = &entry->ahead;
    return true;
  }
  uint32_t blockSize() override { return driver_ ? 1 : QdReadSource::blockSize(); }

 private:
  QdNameRef name_;
  uint32_t serial_;
  bool driver_;
  size_t index_;
};

class StdinSource final : public QdReadSource {
 public:
  bool locate(QdFileHandle *&r_handle, QdReadAhead *&r_ahead) override {
    static QdReadAhead sAhead;
    r_handle = QdOsGetStdFile(0);
    r_ahead = &sAhead;
    return true;
  }
};

// The byte-order mark's encoding, native without one (and when the file cannot be read).
QdFileEncoding SniffEncoding(QdStringRef path) {
  QdFileHandle *handle = QdOsOpenFileEx(path, kQdOsOpenRead, false, false, 0);
  if (handle == nullptr) return kQdFileEncodingNative;
  uint32_t mark = 0;
  const QdFileEncoding encoding = QdOsSniffFileEncoding(handle, &mark);
  QdOsCloseFile(handle);
  return encoding;
}

void Open(QdExecContext &ctx, QdNameRef name, int32_t mode, QdFileEncoding encoding,
          bool driver) {
  if (!ctx.ensureDiskAllowed()) return;
  QdOpenFileClose(name);
  QdStringRef path = QdNameGetString(name);
  if (encoding == kQdFileEncodingText)
    encoding = driver ? kQdFileEncodingNative : SniffEncoding(path);
  QdFileHandle *read = nullptr, *write = nullptr;
  switch (mode) {
    case kQdOpenModeAppend: write = QdOsOpenFileEx(path, kQdOsOpenAppend, false, false, 0); break;
    case kQdOpenModeRead: read = QdOsOpenFileEx(path, kQdOsOpenRead, false, false, 0); break;
    case kQdOpenModeWrite: write = QdOsOpenFileEx(path, kQdOsOpenWrite, false, false, 0); break;
    case kQdOpenModeUpdate:
      read = write = QdOsOpenFileEx(path, kQdOsOpenUpdate, false, false, 0);
      break;
    default: break;
  }
  if (read == nullptr && write == nullptr) {
    QdResultSetCString("can't open that file");
    return;
  }
  if (!QdOpenFileAdd(name, mode, encoding, read, write)) {
    QdOsCloseFile(read != nullptr ? read : write);
    QdResultSetCString("can't open that file");
    return;
  }
  gOpenFiles.back().is_driver = driver;
  // A device's writes go out as they come; a file's wait in memory until something could look.
  if (write != nullptr && !driver) write->bufferWrites();
}

// Moves the entry's read handle for a read at a position; false (with the result set) when it
// cannot.
bool PositionForRead(QdOpenFileEntry &entry, const QdFilePosition &at) {
  if (at.kind == QdFilePosition::kCurrent) return true;
  bool moved = QdReadAheadGiveBack(entry.ahead, entry.read_handle);
  if (at.kind == QdFilePosition::kFromStart)
    moved = moved && at.offset >= 0 && QdOsSeekSet(entry.read_handle, uint64_t(at.offset));
  else
    moved = moved && QdOsSeekEnd(entry.read_handle, at.offset);
  if (!moved) QdResultSetCString("error seeking in file");
  return moved;
}

bool IsEndOfText(QdStringRef delimiter) {
  return delimiter != nullptr && QdStringGetLength(delimiter) == 1 &&
         QdStringGetCharAtIndex(delimiter, 0) == kEndOfText;
}

// Finds a readable entry and places its handle; null (with the result set) when there is none.
QdOpenFileEntry *EntryForRead(QdNameRef name, const QdFilePosition &at) {
  // Another entry may hold buffered bytes of the same file.
  QdOsFlushWrittenFiles();
  QdOpenFileEntry *entry =
      QdOpenEntryFindFor(gOpenFiles, FindHinted, name, false, "file is not open for read");
  if (entry == nullptr) return nullptr;
  return PositionForRead(*entry, at) ? entry : nullptr;
}

// One read of a readable entry, placed first; the outcome goes into the result and "it". A
// read of one line from where the last read ended takes a line the read-ahead holds whole
// straight from there.
template <typename Read>
void ReadFromFile(QdExecContext &ctx, QdNameRef name, const QdFilePosition &at, Read read,
                  bool one_line = false) {
  QdOpenFileEntry *entry = EntryForRead(name, at);
  if (entry == nullptr) return;
  if (one_line && at.kind == QdFilePosition::kCurrent &&
      QdExecFilesReadBufferedLine(ctx, entry->ahead, entry->encoding))
    return;
  const QdFileEncoding encoding = entry->encoding;
  FileSource source(name, *entry);
  QdAutoRef<QdValueRef> value;
  const QdReadStatus status = read(source, encoding, &value);
  QdExecFilesFinishRead(ctx, value, status, encoding != kQdFileEncodingBinary);
}

bool StdinIsWithheld() {
  return !gQdOsNoUserInterface && QdOsIsInteractiveConsole(0);
}

// The other entries of the file the writer's entry names drop what they read ahead, so that
// their next reads take the bytes as the file now holds them.
void RefreshOtherReaders(const QdOpenFileEntry &writer) {
  for (QdOpenFileEntry &entry : gOpenFiles) {
    if (&entry != &writer && entry.inode == writer.inode && entry.device == writer.device &&
        entry.ahead.remaining() != 0)
      QdReadAheadGiveBack(entry.ahead, entry.read_handle);
  }
}

void WriteToHandle(QdExecContext &ctx, QdFileHandle *handle, QdStringRef text, uint32_t unit,
                   QdFileEncoding encoding) {
  if (QdExecFilesWriteUnits(ctx, handle, text, unit, encoding) == kQdReadStatusNormal)
    QdResultClear();
  else
    QdResultSetCString("error writing file");
}

QdOpenFileEntry *EntryForSeek(QdExecContext &ctx, QdNameRef name, QdFileHandle *&r_handle) {
  // The end of the file includes what other entries of it buffered.
  QdOsFlushWrittenFiles();
  QdOpenFileEntry *entry = FindEntry(name);
  r_handle = entry == nullptr ? nullptr
             : entry->read_handle != nullptr ? entry->read_handle
                                             : entry->write_handle;
  if (r_handle == nullptr) {
    ctx.throwError(kErrorNoSuchFile);
    return nullptr;
  }
  if (!QdReadAheadGiveBack(entry->ahead, r_handle)) {
    ctx.throwError(kErrorSeek);
    return nullptr;
  }
  return entry;
}

void Seek(QdExecContext &ctx, QdNameRef name, bool (*move)(QdFileHandle *, int64_t),
          int64_t offset) {
  QdFileHandle *handle = nullptr;
  if (EntryForSeek(ctx, name, handle) != nullptr && !move(handle, offset))
    ctx.throwError(kErrorSeek);
}

}  // namespace

void QdExecFilesOpenFile(QdExecContext &ctx, QdNameRef name, int32_t mode,
                         QdFileEncoding encoding) {
  Open(ctx, name, mode, encoding, false);
}

void QdExecFilesOpenDriver(QdExecContext &ctx, QdNameRef name, int32_t mode,
                           QdFileEncoding encoding) {
  Open(ctx, name, mode, encoding, true);
}

void QdExecFilesCloseFile(QdExecContext &ctx, QdNameRef name) {
  bool written = true;
  if (!QdOpenFileClose(name, &written))
    QdResultSetCString("file is not open");
  else if (!written)
    QdResultSetCString("error writing file");
  else
    QdResultClear();
}

void QdExecFilesCloseDriver(QdExecContext &ctx, QdNameRef name) {
  QdExecFilesCloseFile(ctx, name);
}

void QdExecFilesReadFromFileFor(QdExecContext &ctx, QdNameRef name, const QdFilePosition &at,
                                uint32_t count, uint32_t unit, double timeout,
                                uint16_t time_unit) {
  ReadFromFile(ctx, name, at, [&](QdReadSource &source, QdFileEncoding encoding,
                                  QdValueRef *r_value) {
    return QdExecFilesReadFor(ctx, source, count, unit, QdReadTimeoutSeconds(timeout, time_unit),
                              encoding, r_value);
  }, count == 1 && unit == kQdReadUnitLine);
}

void QdExecFilesReadFromFileUntil(QdExecContext &ctx, QdNameRef name, const QdFilePosition &at,
                                  QdStringRef delimiter, double timeout, uint16_t time_unit) {
  ReadFromFile(ctx, name, at, [&](QdReadSource &source, QdFileEncoding encoding,
                                  QdValueRef *r_value) {
    if (IsEndOfText(delimiter)) return QdExecFilesReadToEnd(ctx, source, encoding, r_value);
    return QdExecFilesReadUntil(ctx, source, delimiter != nullptr ? delimiter : kQdEmptyString,
                                QdReadTimeoutSeconds(timeout, time_unit), encoding, r_value);
  });
}

void QdExecFilesReadFromStdinFor(QdExecContext &ctx, uint32_t count, uint32_t unit,
                                 double timeout, uint16_t time_unit) {
  if (StdinIsWithheld()) {
    QdExecFilesFinishRead(ctx, nullptr, kQdReadStatusEof, true);
    return;
  }
  StdinSource source;
  QdAutoRef<QdValueRef> value;
  const QdReadStatus status =
      QdExecFilesReadFor(ctx, source, count, unit, QdReadTimeoutSeconds(timeout, time_unit),
                         kQdFileEncodingNative, &value);
  QdExecFilesFinishRead(ctx, value, status, true);
}

void QdExecFilesReadFromStdinUntil(QdExecContext &ctx, QdStringRef delimiter, double timeout,
                                   uint16_t time_unit) {
  if (StdinIsWithheld()) {
    QdExecFilesFinishRead(ctx, nullptr, kQdReadStatusEof, true);
    return;
  }
  StdinSource source;
  QdAutoRef<QdValueRef> value;
  const QdReadStatus status = QdExecFilesReadUntil(
      ctx, source, delimiter != nullptr ? delimiter : kQdEmptyString,
      QdReadTimeoutSeconds(timeout, time_unit), kQdFileEncodingNative, &value);
  QdExecFilesFinishRead(ctx, value, status, true);
}

void QdExecFilesWriteToFile(QdExecContext &ctx, QdNameRef name, QdStringRef text, uint32_t unit,
                            const QdFilePosition &at) {
  QdOpenFileEntry *entry =
      QdOpenEntryFindFor(gOpenFiles, FindHinted, name, true, "file is not open for write");
  if (entry == nullptr) return;
  QdFileHandle *handle = entry->write_handle;
  // An update handle is also read: it must stand where the reader stands.
  bool placed = QdReadAheadGiveBack(entry->ahead, handle);
  if (at.kind == QdFilePosition::kFromStart)
    placed = placed && at.offset >= 0 && QdOsSeekSet(handle, uint64_t(at.offset));
  else if (at.kind == QdFilePosition::kFromEnd)
    placed = placed && QdOsSeekEnd(handle, at.offset);
  if (!placed) {
    QdResultSetCString("error seeking in file");
    return;
  }
  if (entry->shares_file) RefreshOtherReaders(*entry);
  WriteToHandle(ctx, handle, text, unit, entry->encoding);
}

void QdExecFilesWriteToStdout(QdExecContext &ctx, QdStringRef text, uint32_t unit) {
  // Whoever reads the stream may look at files the script wrote before.
  QdOsFlushWrittenFiles();
  WriteToHandle(ctx, QdOsGetStdFile(1), text, unit, kQdFileEncodingNative);
}

void QdExecFilesWriteToStderr(QdExecContext &ctx, QdStringRef text, uint32_t unit) {
  QdOsFlushWrittenFiles();
  WriteToHandle(ctx, QdOsGetStdFile(2), text, unit, kQdFileEncodingNative);
}

void QdExecFilesSeekToEnd(QdExecContext &ctx, QdNameRef name) {
  Seek(ctx, name, [](QdFileHandle *handle, int64_t) { return QdOsSeekEnd(handle, 0); }, 0);
}

void QdExecFilesSeekTo(QdExecContext &ctx, QdNameRef name, int64_t offset) {
  Seek(
      ctx, name,
      [](QdFileHandle *handle, int64_t at) {
        return at < 0 ? QdOsSeekEnd(handle, at) : QdOsSeekSet(handle, uint64_t(at));
      },
      offset);
}

void QdExecFilesSeekRelative(QdExecContext &ctx, QdNameRef name, int64_t offset) {
  Seek(ctx, name, QdOsSeekRelative, offset);
}

void QdExecFilesEvalOpenfiles(QdExecContext &ctx, QdStringRef &r_value) {
  QdAutoRef<QdListRef> list;
  bool ok = QdListCreateWithDelimiterChar('\n', &list);
  for (const QdOpenFileEntry &entry : gOpenFiles)
    ok = ok && QdListAppend(list, QdNameGetString(entry.name));
  if (!ok || !QdListCopyAsString(list, &r_value)) {
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
  }
}

void QdExecFilesCloseAll() {
  while (!gOpenFiles.empty()) QdOpenFileClose(gOpenFiles.back().name);
}
