// Identifier generation, formatting and parsing, and the interface address list (see
// exec_identifiers.h). The interfaces come from getifaddrs.
#include "engine/exec/exec_identifiers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "engine/exec/exec_digest.h"
#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/byte_order.h"

namespace {

// The version replaces the top four bits of its field and the variant bits 10 replace the top two
// of the clock byte; the other bits stay. With version 4, 0xABCD becomes 0x4BCD, and a clock byte
// of 0xFF becomes 0xBF.
void SetVersion(QdUuid &uuid, uint16_t version) {
  uuid.timeHighAndVersion = static_cast<uint16_t>((uuid.timeHighAndVersion & 0x0fff) | (version << 12));
  uuid.clockSeqHighAndReserved = static_cast<uint8_t>((uuid.clockSeqHighAndReserved & 0x3f) | 0x80);
}

// The -1 for a character that is no digit is what the parser tests for validity.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Nothing is checked here: a -1 from HexValue would set all bits of the value, so the text must be
// validated first. At most 8 digits fit; "1f" gives 1, then 0x1f.
uint32_t HexField(const char *text, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 4) | static_cast<uint32_t>(HexValue(text[i]));
  return value;
}

}  // namespace

bool QdUuidGenerateRandom(QdUuid &r_uuid) {
  QdAutoRef<QdDataRef> random;
  // The length test guards the copy below, which reads 16 bytes whatever the data holds.
  if (!QdSRandomData(16, &random) || QdDataGetLength(random) != 16) return false;
  // The bytes go into the fields in host order, which does no harm because they are random. The
  // version and variant must be set afterwards, or the copy would overwrite them; 122 random bits
  // remain.
  memcpy(&r_uuid, QdDataGetBytePtr(random), sizeof r_uuid);
  SetVersion(r_uuid, 4);
  return true;
}

namespace {

// The namespace's network bytes and then the name's native characters through one digest of
// the table; the first 16 bytes of the digest make the identifier.
bool NameBased(const QdUuid &name_space, QdStringRef name, const QdMessageDigestRow &digest,
               uint16_t version, QdUuid &r_uuid) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToNative(name, &chars, &count)) return false;
  std::vector<uint8_t> input(16 + size_t(count));
  // Network order makes the same namespace and name give the same identifier on machines of either
  // byte order.
  QdUuidToNetworkBytes(name_space, input.data());
  memcpy(input.data() + 16, chars, count);
  QdMemoryDeallocate(chars);
  // The digest takes a 32-bit count, so a name that fits by itself can still be too long once the
  // 16 namespace bytes are added.
  if (input.size() > UINT32_MAX) return false;
  // MD5 fills 16 bytes of this and SHA-1 fills 20, of which the last 4 are dropped.
  uint8_t output[64];
  digest.compute(input.data(), static_cast<uint32_t>(input.size()), output);
  QdUuidFromNetworkBytes(output, r_uuid);
  SetVersion(r_uuid, version);
  return true;
}

}  // namespace

bool QdUuidGenerateMd5(const QdUuid &name_space, QdStringRef name, QdUuid &r_uuid) {
  return NameBased(name_space, name, kQdMessageDigestTable[0], 3, r_uuid);
}

bool QdUuidGenerateSha1(const QdUuid &name_space, QdStringRef name, QdUuid &r_uuid) {
  return NameBased(name_space, name, kQdMessageDigestTable[1], 5, r_uuid);
}

// 32 lower-case digits and 4 hyphens make 36 characters, and the size of 37 leaves room for the
// zero. The cast to unsigned long matches the %lx in the format.
void QdUuidFormat(const QdUuid &uuid, char r_text[37]) {
  snprintf(r_text, 37, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
           static_cast<unsigned long>(uuid.timeLow), uuid.timeMid, uuid.timeHighAndVersion,
           uuid.clockSeqHighAndReserved, uuid.clockSeqLow, uuid.node[0], uuid.node[1],
           uuid.node[2], uuid.node[3], uuid.node[4], uuid.node[5]);
}

bool QdUuidParse(const char *text, QdUuid &r_uuid) {
  // With the length settled first, the loop and the fixed offsets below need no bounds checks of
  // their own.
  if (strlen(text) != 36) return false;
  for (int i = 0; i < 36; ++i) {
    bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    // Once this loop has passed, HexField can meet only digits. A failure returns before r_uuid is
    // touched.
    if (hyphen_place ? text[i] != '-' : HexValue(text[i]) < 0) return false;
  }
  r_uuid.timeLow = HexField(text, 8);
  r_uuid.timeMid = static_cast<uint16_t>(HexField(text + 9, 4));
  r_uuid.timeHighAndVersion = static_cast<uint16_t>(HexField(text + 14, 4));
  // The two clock bytes are read as one group and split: "a1b2" gives 0xa1 for the high byte and
  // 0xb2 for the low one.
  uint32_t clock = HexField(text + 19, 4);
  r_uuid.clockSeqHighAndReserved = static_cast<uint8_t>(clock >> 8);
  r_uuid.clockSeqLow = static_cast<uint8_t>(clock);
  for (int j = 0; j < 6; ++j) r_uuid.node[j] = static_cast<uint8_t>(HexField(text + 24 + 2 * j, 2));
  return true;
}

// The bytes come out in the order of the text form, so a timeLow of 0x01020304 is written as 01 02
// 03 04. QdUuidFromNetworkBytes uses the same offsets and must change together with this.
void QdUuidToNetworkBytes(const QdUuid &uuid, uint8_t r_bytes[16]) {
  QdWriteBE32(r_bytes, uuid.timeLow);
  QdWriteBE16(r_bytes + 4, uuid.timeMid);
  QdWriteBE16(r_bytes + 6, uuid.timeHighAndVersion);
  r_bytes[8] = uuid.clockSeqHighAndReserved;
  r_bytes[9] = uuid.clockSeqLow;
  memcpy(r_bytes + 10, uuid.node, 6);
}

void QdUuidFromNetworkBytes(const uint8_t bytes[16], QdUuid &r_uuid) {
  r_uuid.timeLow = QdReadBE32(bytes);
  r_uuid.timeMid = QdReadBE16(bytes + 4);
  r_uuid.timeHighAndVersion = QdReadBE16(bytes + 6);
  r_uuid.clockSeqHighAndReserved = bytes[8];
  r_uuid.clockSeqLow = bytes[9];
  memcpy(r_uuid.node, bytes + 10, 6);
}

bool QdNetworkListInterfaceAddresses(QdStringRef *r_list) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  struct ifaddrs *interfaces = nullptr;
  if (getifaddrs(&interfaces) == 0) {
    // A failed append ends the loop instead of returning from it, so that the interface list is
    // freed on that path too.
    bool appended = true;
    for (struct ifaddrs *entry = interfaces; entry != nullptr && appended; entry = entry->ifa_next) {
      // An entry can come without an address, so the null test has to precede the look at the
      // family.
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN];
      auto *address = reinterpret_cast<struct sockaddr_in *>(entry->ifa_addr);
      if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
      appended = QdListAppendNativeChars(list, text, static_cast<uint32_t>(strlen(text)));
    }
    freeifaddrs(interfaces);
    if (!appended) return false;
  }
  return QdListCopyAsString(list, r_list);
}

namespace {

void FormatInto(QdExecContext &ctx, const QdUuid &uuid, QdStringRef &r_text) {
  char text[37];
  QdUuidFormat(uuid, text);
  if (!QdStringCreateWithNativeChars(text, 36, &r_text)) ctx.setStatus(kQdExecStatusError);
}

void EvalNameBased(QdExecContext &ctx, QdStringRef name_space, QdStringRef name, bool sha1,
                   QdStringRef &r_text) {
  char *chars = nullptr;
  uint32_t count = 0;
  QdUuid space, uuid;
  // The parser measures the text with strlen, so a zero inside it would hide whatever follows;
  // memchr refuses such text before it is parsed.
  bool parsed = QdStringConvertToNative(name_space, &chars, &count) && memchr(chars, 0, count) == nullptr &&
                QdUuidParse(chars, space);
  QdMemoryDeallocate(chars);
  if (!parsed) {
    ctx.throwError(kQdExecErrorBadUuidNamespace);
    return;
  }
  // A bad namespace throws an error with its own code, while a failure from here on only sets the
  // error status.
  bool made = sha1 ? QdUuidGenerateSha1(space, name, uuid) : QdUuidGenerateMd5(space, name, uuid);
  if (!made) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  FormatInto(ctx, uuid, r_text);
}

}  // namespace

void QdExecEngineEvalRandomUuid(QdExecContext &ctx, QdStringRef &r_text) {
  QdUuid uuid;
  if (!QdUuidGenerateRandom(uuid)) {
    ctx.throwError(kQdExecErrorUuidRandomFailed);
    return;
  }
  FormatInto(ctx, uuid, r_text);
}

void QdExecEngineEvalMd5Uuid(QdExecContext &ctx, QdStringRef name_space, QdStringRef name,
                             QdStringRef &r_text) {
  EvalNameBased(ctx, name_space, name, false, r_text);
}

void QdExecEngineEvalSha1Uuid(QdExecContext &ctx, QdStringRef name_space, QdStringRef name,
                              QdStringRef &r_text) {
  EvalNameBased(ctx, name_space, name, true, r_text);
}
