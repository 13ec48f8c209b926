// Universally unique identifiers: random ones (version 4) and name-based ones made with MD5
// (version 3) or SHA-1 (version 5), their 36-character text form and its parser, and the list
// of the machine's network interface addresses.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

struct QdUuid {
  uint32_t timeLow;
  uint16_t timeMid;
  uint16_t timeHighAndVersion;
  uint8_t clockSeqHighAndReserved;
  uint8_t clockSeqLow;
  uint8_t node[6];
};

// False when the system's random source fails.
bool QdUuidGenerateRandom(QdUuid &r_uuid);
bool QdUuidGenerateMd5(const QdUuid &name_space, QdStringRef name, QdUuid &r_uuid);
bool QdUuidGenerateSha1(const QdUuid &name_space, QdStringRef name, QdUuid &r_uuid);
// 36 characters and a terminating zero.
void QdUuidFormat(const QdUuid &uuid, char r_text[37]);
// Exactly 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits of either case
// elsewhere; version and variant bits are taken as they stand.
bool QdUuidParse(const char *text, QdUuid &r_uuid);
void QdUuidToNetworkBytes(const QdUuid &uuid, uint8_t r_bytes[16]);
void QdUuidFromNetworkBytes(const uint8_t bytes[16], QdUuid &r_uuid);

// The IPv4 addresses of the machine's interfaces in dotted text, one per line, in the order the
// system lists them; a failing query gives the empty text. False only when memory runs out.
bool QdNetworkListInterfaceAddresses(QdStringRef *r_list);
