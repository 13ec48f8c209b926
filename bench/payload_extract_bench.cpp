// Extracting an installer payload: every file the manifest lists, through the installer
// commands a handler runs with "do" ("_internal payload open", "_internal payload extract ...
// to ..." per file with "payloadProgress" handled, "_internal payload close") and the
// extraction behind them (mapped archive, whole-entry inflate, CRC-32 check, temporary file
// and rename),
// against Info-ZIP's unzip on the same archive and against a plain loop that inflates each
// entry with zlib and writes it, all in the same run; the ratios are counters. The payload is
// made here: QD_BENCH_PAYLOAD_FILES files (440 unless set) of QD_BENCH_PAYLOAD_MB megabytes in
// all (8 unless set; 130 for the full figure), half text and half binary, packed with zip.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_objects.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/installer/elf_section.h"
#include "engine/installer/installer_statements.h"
#include "engine/installer/payload.h"
#include "engine/installer/payload_extract.h"
#include "engine/object/object.h"
#include "engine/script/eval_result.h"
#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

size_t EnvironmentNumber(const char *name, size_t fallback) {
  const char *text = getenv(name);
  return text != nullptr && atol(text) > 0 ? static_cast<size_t>(atol(text)) : fallback;
}

bool Run(std::vector<std::string> arguments, const std::string &directory) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char *> argv;
    for (std::string &argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RemoveTree(const std::string &path) {
  nftw(
      path.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
}

// Text made of words, and binary that compresses about as well as program code does.
std::vector<uint8_t> MakeFile(size_t size, uint32_t seed, bool text) {
  static const char *const kWords[] = {"install ", "payload ", "stack ", "card ", "field ",
                                       "the ",     "of ",      "and ",   "\n",    "script "};
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  uint32_t state = seed * 2654435761u + 7;
  while (bytes.size() < size) {
    state = state * 1664525u + 1013904223u;
    if (text) {
      for (const char *c = kWords[(state >> 20) % 10]; *c != '\0'; ++c) bytes.push_back(*c);
    } else {
      // Runs of repeated small values among noise.
      const uint8_t value = static_cast<uint8_t>(state >> 24);
      const size_t run = (state >> 8) % 8 == 0 ? 1 + (state >> 12) % 24 : 1;
      for (size_t i = 0; i < run; ++i) bytes.push_back(run > 1 ? value & 0x0f : value);
    }
  }
  bytes.resize(size);
  return bytes;
}

struct Payload {
  std::string root, archive;
  std::vector<std::string> names;
  bool ready = false;

  Payload() {
    char pattern[] = "/tmp/qd-payload-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root = pattern;
    const size_t count = EnvironmentNumber("QD_BENCH_PAYLOAD_FILES", 440);
    const size_t total = EnvironmentNumber("QD_BENCH_PAYLOAD_MB", 8) << 20;
    const std::string source = root + "/source";
    mkdir(source.c_str(), 0755);
    mkdir((source + "/files").c_str(), 0755);
    std::string manifest;
    for (size_t i = 0; i < count; ++i) {
      // Sizes vary from a tenth of the mean to nearly twice it.
      const size_t size = total / count / 10 + (total / count * 18 / 10) * ((i * 7919) % 101) / 100;
      const std::string name = "files/f" + std::to_string(i) + (i % 2 ? ".txt" : ".bin");
      const std::vector<uint8_t> bytes = MakeFile(size, static_cast<uint32_t>(i), i % 2 == 1);
      FILE *file = fopen((source + "/" + name).c_str(), "wb");
      if (file == nullptr) return;
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
      names.push_back(name);
      manifest += name + "\n";
    }
    FILE *file = fopen((source + "/manifest.txt").c_str(), "wb");
    if (file == nullptr) return;
    fwrite(manifest.data(), 1, manifest.size(), file);
    fclose(file);
    archive = root + "/payload.zip";
    ready = Run({"zip", "-q", archive, "manifest.txt"}, source) &&
            Run({"zip", "-q", "-r", archive, "files"}, source);
  }
  ~Payload() {
    if (!root.empty()) RemoveTree(root);
  }
};

Payload &GetPayload() {
  static Payload payload;
  return payload;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QdAutoRef<QdStringRef> Text(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string))
    abort();
  return string;
}

bool StartScripts() {
  if (!QdInitialize() || !QdScriptStateInitialize() || !QdDeletedObjectPoolsInitialize())
    return false;
  QdSyntaxInitialize();
  QdInstallerRegisterInternalCommands();
  QdExecInitialize();
  return true;
}

// An installer's stack: its handler extracts every manifest file through the installer
// commands, and its progress handler keeps the count the way a progress bar would.
const char kInstallerScript[] = R"(local sDone
on install pArchive, pDestination, pManifest
  do "_internal payload open pArchive"
  if the result is not empty then return "open:" && the result
  repeat for each line tName in pManifest
    put pDestination & "/" & tName into tTarget
    do "_internal payload extract tName to tTarget"
    if the result is not empty then return tName & ":" && the result
  end repeat
  do "_internal payload close"
  return empty
end install
on payloadProgress pName, pDone, pTotal
  put pDone into sDone
end payloadProgress
)";

struct InstallerTree {
  BenchObject<kQdChunkTypeNone> root{nullptr};
  BenchObject<kQdChunkTypeStack> stack{&root};
  BenchObject<kQdChunkTypeCard> card{&stack};
  InstallerTree() { stack.setScriptRef(Text(kInstallerScript)); }
};

// The installer's way: a handler opens the mapped payload and extracts every manifest file.
bool ExtractWithInstaller(const Payload &payload, const std::string &destination) {
  static InstallerTree tree;
  std::string manifest;
  for (const std::string &name : payload.names) manifest += name + "\n";
  QdParameter archive, folder, names;
  archive.setValue(Text(payload.archive));
  folder.setValue(Text(destination));
  names.setValue(Text(manifest));
  archive.next = &folder;
  folder.next = &names;
  const QdExecStatus status = tree.card.message(QdNAME("install"), &archive, true, true);
  archive.next = folder.next = nullptr;
  QdAutoRef<QdStringRef> result;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  if (status != kQdExecStatusNormal || !ctx.convertToString(gResult->getValueRef(), &result))
    return false;
  if (!QdStringIsEmpty(result)) {
    char *text = nullptr;
    if (QdStringConvertToUTF8String(result, &text)) fprintf(stderr, "installer: %s\n", text);
    QdMemoryDeallocate(text);
    return false;
  }
  return true;
}

// The plain loop: the same entries inflated by zlib through a 64 KB buffer and written out,
// without checks, temporary files or subfolders of their own (made once beforehand).
bool ExtractWithPlainLoop(const Payload &payload, const std::string &destination) {
  QdMappedRegion region;
  if (!QdMappedRegionCreateWithPath(payload.archive.c_str(), &region)) return false;
  QdPayloadArchive *archive = nullptr;
  if (!QdPayloadArchiveOpen(region.bytes, region.size, &archive)) return false;
  std::vector<uint8_t> buffer(65536);
  mkdir((destination + "/files").c_str(), 0755);
  bool ok = true;
  for (uint32_t i = 0; i < QdPayloadArchiveGetEntryCount(archive); ++i) {
    const QdPayloadEntry *entry = QdPayloadArchiveGetEntry(archive, i);
    const uint8_t *local = region.bytes + entry->local_header_offset;
    const uint8_t *data = local + 30 + (local[26] | local[27] << 8) + (local[28] | local[29] << 8);
    char *name = nullptr;
    QdStringConvertToUTF8String(entry->name, &name);
    if (name[0] == '\0' || name[strlen(name) - 1] == '/') {  // a folder's entry
      QdMemoryDeallocate(name);
      continue;
    }
    const int fd = open((destination + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QdMemoryDeallocate(name);
    if (fd < 0) {
      ok = false;
      continue;
    }
    z_stream stream = {};
    inflateInit2(&stream, -15);
    stream.next_in = const_cast<uint8_t *>(data);
    stream.avail_in = entry->compressed_size;
    int status = Z_OK;
    while (status == Z_OK) {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      status = inflate(&stream, Z_NO_FLUSH);
      const size_t produced = buffer.size() - stream.avail_out;
      if (produced > 0 && write(fd, buffer.data(), produced) != static_cast<ssize_t>(produced))
        ok = false;
    }
    ok = ok && status == Z_STREAM_END;
    inflateEnd(&stream);
    close(fd);
  }
  QdPayloadArchiveClose(archive);
  QdMappedRegionDestroy(&region);
  return ok;
}

void BM_PayloadExtract(benchmark::State &state) {
  static const bool started = StartScripts();
  Payload &payload = GetPayload();
  if (!started || !payload.ready) {
    state.SkipWithError("the payload could not be made (is zip installed?)");
    return;
  }
  const std::string installer = payload.root + "/installer", unzip = payload.root + "/unzip",
                    plain = payload.root + "/plain";
  double installer_time = 0, unzip_time = 0, plain_time = 0;
  for (auto _ : state) {
    // Each way installs into an empty folder, as an installer does; clearing is not timed.
    state.PauseTiming();
    for (const std::string &folder : {installer, unzip, plain}) {
      RemoveTree(folder);
      mkdir(folder.c_str(), 0755);
    }
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (!ExtractWithInstaller(payload, installer)) state.SkipWithError("extraction failed");
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    installer_time += seconds;

    start = std::chrono::steady_clock::now();
    if (!Run({"unzip", "-o", "-q", payload.archive, "-d", unzip}, payload.root))
      state.SkipWithError("unzip failed");
    unzip_time += Seconds(start);

    start = std::chrono::steady_clock::now();
    if (!ExtractWithPlainLoop(payload, plain)) state.SkipWithError("the plain loop failed");
    plain_time += Seconds(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  struct stat info;
  stat(payload.archive.c_str(), &info);
  state.counters["files"] = static_cast<double>(payload.names.size());
  state.counters["archive_MB"] = static_cast<double>(info.st_size) / (1 << 20);
  state.counters["installer_ms"] = installer_time / iterations * 1e3;
  state.counters["unzip_ms"] = unzip_time / iterations * 1e3;
  state.counters["plain_ms"] = plain_time / iterations * 1e3;
  state.counters["unzip_over_installer"] = unzip_time / installer_time;
  state.counters["installer_over_plain"] = installer_time / plain_time;
}
BENCHMARK(BM_PayloadExtract)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
