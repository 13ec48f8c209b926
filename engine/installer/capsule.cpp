// The capsule reader. Compressed input moves through a 4 KB buffer whose last 4 bytes are held
// back from the inflater (the capsule ends in a tail that is not deflate data); inflated bytes
// go straight into the section headers or the callers' buffers, so the running MD5 covers
// exactly the bytes read so far.
#include "engine/installer/capsule.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "engine/app/app.h"
#include "foundation/api/byte_order.h"

namespace {

constexpr uint32_t kBufferSize = 4096;
// The compressed data ends in a tail of at least 4 bytes that is never given to the inflater;
// the last 4 bytes read are held back. Input is read in whole words, so a compressed length
// that is no multiple of 4 leaves bytes in the sources that are never read.
constexpr uint32_t kHeldBack = 4;
// Fewer waiting input bytes than this start a read.
constexpr uint32_t kRefillBelow = 16;

struct Source {
  const uint8_t *bytes;  // null for a file source
  int fd;
  uint64_t left;
  uint64_t offset;
};

}  // namespace

struct QdCapsuleSection {
  QdCapsule *reader;
};

struct QdCapsule {
  QdCapsuleSectionCallback callback = nullptr;
  void *context = nullptr;
  std::vector<Source> sources;  // in order; the first is read from
  bool final = false;
  uint64_t bytes_left = 0;
  bool input_ended = false;     // a source came up short
  bool inflater_ended = false;  // the deflate stream is complete
  uint8_t input[kBufferSize];
  uint32_t input_start = 0, input_fill = 0;
  z_stream inflater = {};
  bool inflater_ready = false;
  QdMd5Context digest;
  uint8_t digest_before[kQdMd5DigestSize] = {};
  // The section being read.
  uint64_t section_end = 0, section_position = 0;
  bool stepped_back = false, has_last = false;
  uint8_t last_byte = 0;
  QdCapsuleSection body = {this};
};

namespace {

void DropSource(QdCapsule *reader) {
  if (reader->sources.front().bytes == nullptr) close(reader->sources.front().fd);
  reader->sources.erase(reader->sources.begin());
}

// Copies up to count compressed bytes (a multiple of 4 when fewer than asked remain).
uint32_t ReadSources(QdCapsule *reader, uint8_t *out, uint32_t count) {
  if (reader->bytes_left < count)
    count = static_cast<uint32_t>(reader->bytes_left - reader->bytes_left % 4);
  uint32_t done = 0;
  while (done < count && !reader->sources.empty()) {
    Source &source = reader->sources.front();
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count - done, source.left));
    if (source.bytes != nullptr) {
      memcpy(out + done, source.bytes + source.offset, n);
    } else {
      ssize_t got = pread(source.fd, out + done, n, static_cast<off_t>(source.offset));
      if (got != static_cast<ssize_t>(n)) {
        reader->input_ended = true;
        reader->bytes_left = 0;
        return done;
      }
    }
    QdModeCapsuleInputRead(out + done, n);
    done += n;
    source.offset += n;
    source.left -= n;
    reader->bytes_left -= n;
    if (source.left == 0) DropSource(reader);
  }
  return done;
}

// Inflates up to count bytes into out; false on an inflater error. The inflater runs on every
// pass before the loop asks whether to stop: having taken in its last input byte it may still
// owe output. Input is read when fewer than 16 bytes wait, and all but the last 4 waiting bytes
// are given to the inflater.
bool Inflate(QdCapsule *reader, uint8_t *out, uint64_t count, uint64_t *r_produced) {
  z_stream &z = reader->inflater;
  uint64_t produced = 0;
  while (count > 0 && !reader->inflater_ended) {
    const uint64_t room = std::min<uint64_t>(count - produced, UINT32_MAX);
    z.next_in = reader->input + reader->input_start;
    z.next_out = out + produced;
    z.avail_out = static_cast<uInt>(room);
    const int status = inflate(&z, Z_NO_FLUSH);
    reader->input_start = static_cast<uint32_t>(z.next_in - reader->input);
    produced += room - z.avail_out;
    if (status == Z_STREAM_END) {
      reader->inflater_ended = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      return false;
    }
    if (produced == count || reader->inflater_ended || reader->input_ended ||
        reader->bytes_left < kHeldBack)
      break;
    if (reader->input_fill - reader->input_start < kRefillBelow) {
      // The unconsumed input moves to the front in whole words, then more is read behind it.
      const uint32_t shift = reader->input_start & ~3u;
      memmove(reader->input, reader->input + shift, reader->input_fill - shift);
      reader->input_fill -= shift;
      reader->input_start -= shift;
      const uint32_t asked = kBufferSize - reader->input_fill;
      const uint32_t got = ReadSources(reader, reader->input + reader->input_fill, asked);
      reader->input_fill += got;
      if (got < asked) reader->input_ended = true;
    }
    const uint32_t waiting = reader->input_fill - reader->input_start;
    z.avail_in = waiting > kHeldBack ? waiting - kHeldBack : 0;
  }
  QdMd5Update(&reader->digest, out, static_cast<size_t>(produced));
  *r_produced = produced;
  return true;
}

// Inflates exactly count bytes; false when the data ends first or is broken.
bool InflateFixed(QdCapsule *reader, uint8_t *out, uint64_t count) {
  uint64_t produced = 0;
  return Inflate(reader, out, count, &produced) && produced == count;
}

// Inflates and discards count bytes.
bool Skip(QdCapsule *reader, uint64_t count) {
  uint8_t scratch[kBufferSize];
  while (count > 0) {
    const uint64_t n = std::min<uint64_t>(count, sizeof scratch);
    if (!InflateFixed(reader, scratch, n)) return false;
    count -= n;
  }
  return true;
}

}  // namespace

bool QdCapsuleCreate(QdCapsuleSectionCallback callback, void *context, QdCapsule **r_reader) {
  auto *reader = new QdCapsule;
  reader->callback = callback;
  reader->context = context;
  if (inflateInit2(&reader->inflater, -15) != Z_OK) {
    delete reader;
    return false;
  }
  reader->inflater_ready = true;
  QdMd5Init(&reader->digest);
  *r_reader = reader;
  return true;
}

bool QdCapsuleAddMemory(QdCapsule *reader, const uint8_t *bytes, uint64_t count, bool final) {
  if (count > 0) {
    reader->sources.push_back({bytes, -1, count, 0});
    reader->bytes_left += count;
  }
  reader->final = final;
  return true;
}

bool QdCapsuleAddDescriptor(QdCapsule *reader, int fd, uint64_t offset, bool final) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size > offset) {
    reader->sources.push_back({nullptr, fd, size - offset, offset});
    reader->bytes_left += size - offset;
  } else {
    close(fd);
  }
  reader->final = final;
  return true;
}

bool QdCapsuleAddFile(QdCapsule *reader, const char *path, uint64_t offset, bool final) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  return fd >= 0 && QdCapsuleAddDescriptor(reader, fd, offset, final);
}

void QdCapsuleDestroy(QdCapsule *reader) {
  if (reader == nullptr) return;
  while (!reader->sources.empty()) DropSource(reader);
  if (reader->inflater_ready) inflateEnd(&reader->inflater);
  delete reader;
}

bool QdCapsuleFill(QdCapsule *reader) {
  for (;;) {
    uint8_t header[8];
    uint64_t got = 0;
    if (!Inflate(reader, header, 4, &got)) return false;
    if (got == 0) break;
    if (got < 4) return false;
    const uint32_t first = QdReadBE32(header);
    uint32_t type = first >> 24 & 0x7f;
    uint32_t length = first & 0xffffff;
    if (first & 0x80000000u) {
      if (!InflateFixed(reader, header + 4, 4)) return false;
      const uint32_t second = QdReadBE32(header + 4);
      type |= (second >> 8) << 7;
      length |= (second & 0xff) << 24;
    }
    reader->section_end = length;
    reader->section_position = 0;
    reader->stepped_back = reader->has_last = false;
    if (!reader->callback(reader->context, reader->digest_before, type, length, &reader->body))
      return false;
    // Skip what the callback left of the body, then the padding to the next 4-byte boundary.
    const uint64_t unread = reader->section_end - reader->section_position;
    if (!Skip(reader, unread + (4 - length % 4) % 4)) return false;
    QdMd5Context copy = reader->digest;
    QdMd5Final(&copy, reader->digest_before);
  }
  // After the stream come only the tail's whole words: bytes that no read could take (the
  // length was no multiple of 4) are input left over.
  return reader->inflater_ended && reader->bytes_left % 4 == 0;
}

bool QdCapsuleSectionRead(QdCapsuleSection *body, void *buffer, uint64_t count, uint64_t *r_read) {
  QdCapsule *reader = body->reader;
  auto *out = static_cast<uint8_t *>(buffer);
  uint64_t done = 0;
  if (count > 0 && reader->stepped_back) {
    out[done++] = reader->last_byte;
    reader->stepped_back = false;
  }
  const uint64_t rest = std::min(count - done, reader->section_end - reader->section_position);
  uint64_t produced = 0;
  if (rest > 0 && !Inflate(reader, out + done, rest, &produced)) return false;
  reader->section_position += produced;
  done += produced;
  if (done > 0) {
    reader->last_byte = out[done - 1];
    reader->has_last = true;
  }
  *r_read = done;
  return true;
}

bool QdCapsuleSectionReadFixed(QdCapsuleSection *body, void *buffer, uint64_t count) {
  uint64_t got = 0;
  return QdCapsuleSectionRead(body, buffer, count, &got) && got == count;
}

uint64_t QdCapsuleSectionTell(QdCapsuleSection *body) {
  return body->reader->section_position - (body->reader->stepped_back ? 1 : 0);
}

bool QdCapsuleSectionSeek(QdCapsuleSection *body, uint64_t position) {
  QdCapsule *reader = body->reader;
  const uint64_t here = QdCapsuleSectionTell(body);
  if (position < here || position > reader->section_end) return false;
  if (position == here) return true;
  if (reader->stepped_back) {
    reader->stepped_back = false;
    if (position == reader->section_position) return true;
  }
  const uint64_t count = position - reader->section_position;
  if (!Skip(reader, count)) return false;
  reader->section_position = position;
  reader->has_last = false;
  return true;
}

bool QdCapsuleSectionStepBack(QdCapsuleSection *body, int64_t offset) {
  QdCapsule *reader = body->reader;
  if (offset != -1 || reader->stepped_back || !reader->has_last) return false;
  reader->stepped_back = true;
  reader->has_last = false;
  return true;
}

uint32_t QdCapsuleEncodeSectionHeader(uint32_t type, uint32_t length, uint8_t r_header[8]) {
  if (type < 0x80 && length < 0x1000000) {
    QdWriteBE32(r_header, type << 24 | length);
    return 4;
  }
  QdWriteBE32(r_header, 0x80000000u | (type & 0x7f) << 24 | (length & 0xffffff));
  QdWriteBE32(r_header + 4, (type >> 7) << 8 | length >> 24);
  return 8;
}
