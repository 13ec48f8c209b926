// Reading, verifying and loading the project capsule. The capsule is inflated in full first:
// a stack is read or a script run only once the digest section has matched, so a capsule that
// was changed after it was packed loads nothing.
#include "engine/installer/project_capsule.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/app/app.h"
#include "engine/installer/capsule.h"
#include "engine/installer/elf_section.h"
#include "engine/installer/project_stacks.h"
#include "foundation/api/byte_order.h"

namespace {

constexpr uint32_t kPrologueSize = 8;
constexpr uint32_t kLengthFieldSize = 4;
constexpr uint32_t kMinimumSectionLength = 16;
constexpr uint32_t kCapsuleInFileBit = 0x80000000u;

struct ReadState {
  std::vector<QdProjectSection> *sections;
  const char *failure = nullptr;
  bool checksum_seen = false;
  bool end_seen = false;
};

bool Fail(ReadState *state, const char *message) {
  state->failure = message;
  return false;
}

// The message of a stack or script section that cannot be read or loaded.
const char *SectionFailure(uint32_t type) {
  switch (type) {
    case kQdProjectSectionAuxiliaryStack:
    case kQdProjectSectionAuxiliaryScriptOnlyStack:
      return "failed to read auxillary stack";
    case kQdProjectSectionStartupScript:
      return "failed to read startup script";
    default:
      return "failed to read project stack";
  }
}

bool KeepSection(void *context, const uint8_t digest_before[16], uint32_t type, uint32_t length,
                 QdCapsuleSection *body) {
  auto *state = static_cast<ReadState *>(context);
  if (state->end_seen) return Fail(state, "unexpected data encountered");
  // Only the end section may follow the checksum: nothing after it is covered by the digest.
  if (state->checksum_seen && type != kQdProjectSectionEnd)
    return Fail(state, "unexpected data encountered");
  switch (type) {
    case kQdProjectSectionEnd:
      state->end_seen = true;
      return true;
    case kQdProjectSectionPrologue: {
      uint8_t prologue[kPrologueSize];
      if (!QdCapsuleSectionReadFixed(body, prologue, sizeof prologue))
        return Fail(state, "failed to read project prologue");
      return true;
    }
    case kQdProjectSectionChecksum: {
      uint8_t digest[kQdMd5DigestSize];
      if (length != sizeof digest || !QdCapsuleSectionReadFixed(body, digest, sizeof digest))
        return Fail(state, "failed to read project checksum");
      if (memcmp(digest, digest_before, sizeof digest) != 0)
        return Fail(state, "project checksum mismatch");
      state->checksum_seen = true;
      return true;
    }
    case kQdProjectSectionMainStack:
    case kQdProjectSectionMainScriptOnlyStack:
    case kQdProjectSectionAuxiliaryStack:
    case kQdProjectSectionAuxiliaryScriptOnlyStack:
    case kQdProjectSectionStartupScript:
    case kQdProjectSectionCarriedModules:
      break;
    default:
      return Fail(state, "unrecognized section encountered");
  }
  // The body grows as it is inflated, so a length the data does not back allocates nothing.
  QdProjectSection section = {type, {}};
  uint8_t buffer[4096];
  for (uint64_t left = length; left > 0;) {
    uint64_t got = 0;
    const uint64_t want = left < sizeof buffer ? left : sizeof buffer;
    if (!QdCapsuleSectionRead(body, buffer, want, &got) || got == 0)
      return Fail(state, SectionFailure(type));
    section.body.insert(section.body.end(), buffer, buffer + got);
    left -= got;
  }
  state->sections->push_back(std::move(section));
  return true;
}

// Runs the capsule reader over the sources `add` gives it.
template <typename AddSources>
bool ReadCapsule(AddSources add, std::vector<QdProjectSection> *r_sections,
                 const char **r_failure) {
  r_sections->clear();
  ReadState state;
  state.sections = r_sections;
  QdCapsule *reader = nullptr;
  if (!QdCapsuleCreate(KeepSection, &state, &reader)) {
    *r_failure = nullptr;
    return false;
  }
  bool ok = add(reader) && QdCapsuleFill(reader);
  QdCapsuleDestroy(reader);
  if (ok && !state.checksum_seen) ok = Fail(&state, "failed to read project checksum");
  if (!ok) r_sections->clear();
  *r_failure = ok ? nullptr : state.failure;
  return ok;
}

bool Failure(const char *message, const char **r_failure) {
  *r_failure = message;
  return false;
}

// Opens the capsule file beside the program when it can be trusted as the program itself is.
int OpenTrustedCapsuleFile(const char *program_path) {
  struct stat program;
  if (stat(program_path, &program) != 0) return -1;
  const std::string path = std::string(program_path) + ".dat";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      (info.st_uid != 0 && info.st_uid != program.st_uid) ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sections read before the load, and the program they are of.
struct EarlySections {
  std::string program_path;
  std::vector<QdProjectSection> sections;
  bool kept = false;
};

EarlySections &Early() {
  static EarlySections early;
  return early;
}

}  // namespace

bool QdProjectCapsuleReadMemory(const uint8_t *bytes, uint64_t count,
                                std::vector<QdProjectSection> *r_sections, const char **r_failure) {
  return ReadCapsule(
      [&](QdCapsule *reader) { return QdCapsuleAddMemory(reader, bytes, count, true); }, r_sections,
      r_failure);
}

bool QdProjectCapsuleReadDescriptor(int fd, std::vector<QdProjectSection> *r_sections,
                                    const char **r_failure) {
  return ReadCapsule([&](QdCapsule *reader) { return QdCapsuleAddDescriptor(reader, fd, 0, true); },
                     r_sections, r_failure);
}

bool QdProjectLoadSections(const std::vector<QdProjectSection> &sections,
                           const QdProjectServices &services, const char **r_failure) {
  bool have_main = false;
  for (const QdProjectSection &section : sections) {
    const uint8_t *bytes = section.body.data();
    const uint64_t count = section.body.size();
    switch (section.type) {
      case kQdProjectSectionMainStack:
      case kQdProjectSectionMainScriptOnlyStack:
        if (have_main || !services.readMainStack(
                             bytes, count, section.type == kQdProjectSectionMainScriptOnlyStack))
          return Failure(SectionFailure(section.type), r_failure);
        have_main = true;
        break;
      case kQdProjectSectionAuxiliaryStack:
      case kQdProjectSectionAuxiliaryScriptOnlyStack:
        if (!services.readAuxiliaryStack(bytes, count,
                                         section.type == kQdProjectSectionAuxiliaryScriptOnlyStack))
          return Failure(SectionFailure(section.type), r_failure);
        break;
      case kQdProjectSectionStartupScript: {
        // The text runs up to its first 0 byte, with the main stack as the default stack.
        // An empty body has no bytes to search (its data may be null).
        const void *zero = count > 0 ? memchr(bytes, 0, count) : nullptr;
        const uint64_t length =
            zero != nullptr ? static_cast<const uint8_t *>(zero) - bytes : count;
        QdAutoRef<QdStringRef> script;
        if (!have_main || length > UINT32_MAX ||
            !QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes),
                                           static_cast<uint32_t>(length), &script) ||
            !services.runStartupScript(script))
          return Failure(SectionFailure(section.type), r_failure);
        break;
      }
      default:
        break;
    }
  }
  if (!have_main) return Failure("failed to read project stack", r_failure);
  *r_failure = nullptr;
  return services.openMainStack();
}

bool QdProjectReadFromProgram(const char *program_path, std::vector<QdProjectSection> *r_sections,
                              const char **r_failure) {
  *r_failure = nullptr;
  r_sections->clear();
  QdMappedRegion region;
  if (!QdMappedRegionCreateWithSection(program_path, ".project", &region))
    return Failure("installer corrupted", r_failure);
  const uint32_t total = region.size >= kLengthFieldSize ? QdReadLE32(region.bytes) : 0;
  bool ok;
  if (total & kCapsuleInFileBit) {
    const int fd = OpenTrustedCapsuleFile(program_path);
    ok = fd >= 0 && QdProjectCapsuleReadDescriptor(fd, r_sections, r_failure);
  } else if (total <= kMinimumSectionLength || total > region.size) {
    ok = Failure("installer corrupted", r_failure);
  } else {
    ok = QdProjectCapsuleReadMemory(region.bytes + kLengthFieldSize, total - kLengthFieldSize,
                                    r_sections, r_failure);
  }
  QdMappedRegionDestroy(&region);
  return ok;
}

void QdProjectKeepEarlySections(const char *program_path, std::vector<QdProjectSection> sections) {
  EarlySections &early = Early();
  early.program_path = program_path;
  early.sections = std::move(sections);
  early.kept = true;
}

bool QdProjectLoadFromProgram(const char *program_path, const char **r_failure) {
  std::vector<QdProjectSection> sections;
  EarlySections &early = Early();
  if (early.kept && early.program_path == program_path) {
    sections = std::move(early.sections);
    early = EarlySections();
    *r_failure = nullptr;
  } else if (!QdProjectReadFromProgram(program_path, &sections, r_failure)) {
    return false;
  }
  return QdProjectLoadSections(sections, kQdProjectStackServices, r_failure);
}

bool QdInstallerLoadProject() {
  char *path = nullptr;
  if (gEnginePath == nullptr || !QdStringConvertToUTF8String(gEnginePath, &path)) {
    QdErrorReset();
    return false;
  }
  const char *failure = nullptr;
  const bool ok = QdProjectLoadFromProgram(path, &failure);
  QdMemoryDeallocate(path);
  if (!ok && failure != nullptr) {
    QdAutoRef<QdStringRef> message;
    if (QdStringCreateWithCString(failure, &message)) QdEngineSetResult(message);
  }
  return ok;
}
