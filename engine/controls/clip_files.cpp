// The names and temporary files of clips (see clip_files.h).
#include "engine/controls/clip_files.h"

#include <stdlib.h>
#include <unistd.h>

bool QdClipCreateNameFromPath(QdStringRef path, QdNameRef *r_name) {
  if (path == nullptr) return false;
  const uint32_t length = QdStringGetLength(path);
  uint32_t slash = 0;
  if (!QdStringLastIndexOfChar(path, '/', length, kQdStringOptionCompareExact, &slash))
    return QdNameCreate(path, r_name);
  QdStringRef last = nullptr;
  // For "clips/intro.wav" the slash is at 5 and the length is 15, so the range starts at 6 and
  // takes 9 characters.
  if (!QdStringCopySubstring(path, QdRangeMake(slash + 1, length - slash - 1), &last)) return false;
  // On success the call has used up last; on failure it is still owned here and has to be
  // released.
  if (QdNameCreateAndRelease(last, r_name)) return true;
  QdValueRelease(last);
  return false;
}

bool QdClipReadWholeStream(QdFileHandle *stream, std::vector<uint8_t> *r_bytes) {
  const uint64_t size = QdOsGetFileSize(stream);
  if (size > UINT32_MAX || !QdOsSeekSet(stream, 0)) return false;
  r_bytes->resize(size);
  return size == 0 || QdIoReadBytes(r_bytes->data(), size, stream) == kQdIoStatusNormal;
}

QdIoStatus QdClipReadCountedBytes(QdFileHandle *stream, std::vector<uint8_t> *r_bytes) {
  uint32_t count = 0;
  QdIoStatus status = QdIoReadUInt32(&count, stream);
  if (status != kQdIoStatusNormal) return status;
  const uint64_t at = QdOsTell(stream), end = QdOsGetFileSize(stream);
  // With a 10-byte file and the count read from its start, at is 4, so a count of 7 exceeds the 6
  // bytes left. Testing at > end first keeps the unsigned subtraction from wrapping.
  if (at > end || count > end - at) return kQdIoStatusError;
  r_bytes->resize(count);
  return count == 0 ? kQdIoStatusNormal : QdIoReadBytes(r_bytes->data(), count, stream);
}

QdIoStatus QdClipWriteCountedBytes(const std::vector<uint8_t> &bytes, QdFileHandle *stream) {
  QdIoStatus status = QdIoWriteUInt32(uint32_t(bytes.size()), stream);
  if (status == kQdIoStatusNormal && !bytes.empty())
    status = QdIoWriteBytes(bytes.data(), 1, bytes.size(), stream);
  return status;
}

bool QdClipWriteTemporaryFile(const uint8_t *bytes, size_t count, std::string *r_path) {
  const char *folder = getenv("TMPDIR");
  std::string path =
      std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/quaverline-clip-XXXXXX";
  // mkstemp replaces the X's in path itself, so from here on path names the file that was created.
  const int fd = mkstemp(path.data());
  if (fd < 0) return false;
  size_t left = count;
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t written = write(fd, bytes, left);
    if (written <= 0) break;
    bytes += written;
    left -= size_t(written);
  }
  // close stands first in the test so that the descriptor is closed even after a short write.
  if (close(fd) != 0 || left != 0) {
    unlink(path.c_str());
    return false;
  }
  *r_path = path;
  return true;
}
