// The capsule reader: a stream of typed sections compressed with raw deflate, read from memory
// or file sources through 4 KB buffers. Each section body reaches a callback as a forward-only
// reader that ends at the body's end, together with the MD5 of every inflated byte before the
// section's header, so a checksum section can be compared with what came before it.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"

struct QdCapsule;
// A section body being read; valid only inside the section callback.
struct QdCapsuleSection;

// False stops the fill, which then fails.
typedef bool (*QdCapsuleSectionCallback)(void *context, const uint8_t digest_before[16],
                                         uint32_t type, uint32_t length, QdCapsuleSection *body);

bool QdCapsuleCreate(QdCapsuleSectionCallback callback, void *context, QdCapsule **r_reader);
// Memory sources stay the caller's and must outlive the reader.
bool QdCapsuleAddMemory(QdCapsule *reader, const uint8_t *bytes, uint64_t count, bool final);
// Adds the file's bytes after `offset`; false when it cannot be opened.
bool QdCapsuleAddFile(QdCapsule *reader, const char *path, uint64_t offset, bool final);
// The same for an open descriptor, which the reader now owns (it is closed even on failure).
bool QdCapsuleAddDescriptor(QdCapsule *reader, int fd, uint64_t offset, bool final);
// Reads every section, calling the callback for each. Fails on an inflate error, a header cut
// short, a body or padding cut short, a deflate stream that does not end, or more than a tail's
// worth of compressed input after it.
bool QdCapsuleFill(QdCapsule *reader);
void QdCapsuleDestroy(QdCapsule *reader);

// Reads up to count bytes of the body (fewer at its end or when the data is cut short).
bool QdCapsuleSectionRead(QdCapsuleSection *body, void *buffer, uint64_t count, uint64_t *r_read);
// Reads exactly count bytes, or fails.
bool QdCapsuleSectionReadFixed(QdCapsuleSection *body, void *buffer, uint64_t count);
uint64_t QdCapsuleSectionTell(QdCapsuleSection *body);
// Moves forward to `position`, never backward and never past the body's end.
bool QdCapsuleSectionSeek(QdCapsuleSection *body, uint64_t position);
// Accepts only -1, once after each read: the byte stepped over is delivered again.
bool QdCapsuleSectionStepBack(QdCapsuleSection *body, int64_t offset);

// The section header for a type and body length, in its short form when the type fits 7 bits
// and the length 24, else the long form; returns its size (4 or 8). For writers of capsules.
uint32_t QdCapsuleEncodeSectionHeader(uint32_t type, uint32_t length, uint8_t r_header[8]);
