// The packaging tool and the installer it builds: the sections it adds to the engine program,
// the digest check at start-up, the capsule file beside the program, and the payload read back
// from the installer and extracted byte for byte.
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/installer/elf_section.h"
#include "engine/installer/payload.h"
#include "engine/installer/payload_extract.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tools/capsule_writer.h"

namespace {

// The stack that Package uses by default. Opening it prints "fixture installer", so the tests take
// that text in the output as the sign that start-up reached the main stack.
const char kStack[] = QD_TEST_DATA_DIR "/tools/data/fixture_stack.txt";
// The sample Installer stack file the project builds.
const char kSampleInstaller[] = QD_SAMPLE_INSTALLER_STACK;

// Filled by the callback that the extraction test hands to QdPayloadExtractToFolder. The zeros
// matter: an empty file causes no call, so they are what the test then compares.
struct Progress {
  uint64_t done = 0;
  uint32_t total = 0;
  int calls = 0;
};

// Each test builds a real installer from a fresh product folder: SetUp fills product_, Package
// runs the tool on it and writes installer_, and the test then runs that program or reads its
// payload in this process. Package has to succeed before installer_ exists, which is why the tests
// assert its exit code first and attach the tool's output to the failure.
class PackageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((product_ / "bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((product_ / "share").c_str(), 0755), 0);
    // The sizes cover the cases of 64 KiB blocks: 300000 bytes take five, 140000 three, 5000 a
    // single partial one and the empty file none. The names are in sorted order, the same order in
    // which the generated manifest is expected to list them.
    files_ = {{"bin/app", SampleBytes(300000, 7, false)},
              {"readme.txt", SampleBytes(5000, 8, true)},
              {"share/empty", {}},
              {"share/notes.txt", SampleBytes(140000, 9, true)}};
    for (const auto &[name, bytes] : files_) WriteWholeFile(product_ / name, bytes);
  }
  // The open payload is shared by the whole process, and opening another while one is open does
  // nothing. Without this close, a later test in the same run would go on reading the archive of
  // an earlier installer. It also runs after a failed assertion.
  void TearDown() override { QdPayloadClose(); }

  RunResult Package(const std::vector<std::string> &extra = {}, const char *stack = kStack) {
    std::vector<std::string> command = {QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM,
                                        "--stack",       stack,      "--payload-folder",
                                        product_.path(), "--output", installer_};
    // Extra options go after the fixed ones, so a test can add to the command but the engine,
    // payload folder and output stay the same.
    command.insert(command.end(), extra.begin(), extra.end());
    return RunProgram(command);
  }
  RunResult RunInstaller() { return RunProgram({installer_, "-ui"}); }

  // The folders must be declared before installer_, whose initializer uses work_: members are
  // initialized in the order of their declaration.
  TemporaryFolder product_, work_;
  std::string installer_ = work_ / "setup";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
};

TEST_F(PackageTest, BuildsAnInstallerWhoseCapsulePassesItsCheck) {
  RunResult packaged = Package();
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  QdElfSection project, payload;
  ASSERT_TRUE(QdElfFindSectionInFile(installer_.c_str(), ".project", &project));
  ASSERT_TRUE(QdElfFindSectionInFile(installer_.c_str(), ".payload", &payload));
  EXPECT_GT(project.size, 16u);
  // ".proj" is a prefix of ".project"; a lookup has to match the whole name.
  EXPECT_FALSE(QdElfFindSectionInFile(installer_.c_str(), ".proj", &project));

  // Copies cut short or not ELF at all have no sections to find.
  std::vector<uint8_t> program;
  ASSERT_TRUE(ReadWholeFile(installer_, &program));
  // 10 bytes are less than an ELF header, and 64 are exactly a 64-bit one with nothing after it.
  // The last case lacks just the final 64 bytes of the program, and even then no section may be
  // reported.
  for (size_t keep : {size_t{10}, size_t{64}, size_t{4096}, program.size() - 64}) {
    WriteWholeFile(work_ / "cut", std::vector<uint8_t>(program.begin(), program.begin() + keep));
    EXPECT_FALSE(QdElfFindSectionInFile((work_ / "cut").c_str(), ".payload", &payload)) << keep;
  }
  EXPECT_FALSE(QdElfFindSectionInFile(kStack, ".project", &project));

  // The capsule is verified, its stack read and opened: its message box line is the output.
  RunResult run = RunInstaller();
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("fixture installer\n"), std::string::npos) << run.output;

  // The plain engine program has no capsule at all.
  RunResult plain = RunProgram({QD_ENGINE_PROGRAM, "-ui"});
  EXPECT_EQ(plain.exit_code, 255);
  EXPECT_NE(plain.output.find("installer corrupted"), std::string::npos) << plain.output;
}

TEST_F(PackageTest, EndsStartUpWhenTheCapsuleWasChanged) {
  RunResult packaged = Package({"--capsule-file"});
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  const std::string capsule = installer_ + ".dat";
  // Group and others must not have write access, or the capsule would be refused for its mode.
  // With 0644 here and again after the rewrite, the outcome depends on the contents alone. This
  // first run shows that the untouched file is accepted.
  ASSERT_EQ(chmod(capsule.c_str(), 0644), 0);
  RunResult run = RunInstaller();
  EXPECT_NE(run.output.find("fixture installer"), std::string::npos) << run.output;

  // One bit of the stack's text changed after the digest was taken.
  std::vector<uint8_t> stack;
  ASSERT_TRUE(ReadWholeFile(kStack, &stack));
  std::vector<uint8_t> inflated = QdCapsuleBuildInflated({{4, stack}});
  inflated[16] ^= 0x01;
  std::vector<uint8_t> compressed;
  // Compressing comes after the flip, so the file still inflates properly and the digest is what
  // exposes the change. A bit flipped in the compressed bytes could fail earlier, in the
  // decompression.
  ASSERT_TRUE(QdCapsuleCompress(inflated, &compressed));
  WriteWholeFile(capsule, compressed);
  ASSERT_EQ(chmod(capsule.c_str(), 0644), 0);
  run = RunInstaller();
  EXPECT_EQ(run.exit_code, 255);
  EXPECT_NE(run.output.find("Initialization Error: project checksum mismatch"), std::string::npos)
      << run.output;
}

TEST_F(PackageTest, TrustsACapsuleFileOnlyWhenOthersCannotWriteIt) {
  RunResult packaged = Package({"--capsule-file"});
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  const std::string capsule = installer_ + ".dat";
  // 0666 lets both group and others write, 0620 the group alone and 0602 others alone, so each bit
  // is also tested without the other. A failure prints the mode in decimal: 0620 appears as 400.
  for (mode_t mode : {0666, 0620, 0602}) {
    ASSERT_EQ(chmod(capsule.c_str(), mode), 0);
    RunResult run = RunInstaller();
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_EQ(run.output.find("fixture installer"), std::string::npos) << mode << run.output;
  }
  // Owned by someone who owns neither the program nor the system.
  struct stat program;
  ASSERT_EQ(stat(installer_.c_str(), &program), 0);
  // Back to a mode that is accepted, so that a refusal below can come only from the owner.
  ASSERT_EQ(chmod(capsule.c_str(), 0644), 0);
  // Giving a file away needs privileges; for an ordinary user chown fails and this part is
  // skipped. The added number makes the owner differ from the program's, and a group of -1 leaves
  // the group as it is.
  if (chown(capsule.c_str(), program.st_uid + 4242, static_cast<gid_t>(-1)) == 0) {
    RunResult run = RunInstaller();
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_EQ(run.output.find("fixture installer"), std::string::npos) << run.output;
  }
  // The program was packaged with its capsule in a separate file, so start-up has to fail once
  // that file is gone.
  ASSERT_EQ(unlink(capsule.c_str()), 0);
  RunResult missing = RunInstaller();
  EXPECT_EQ(missing.exit_code, 255);
  EXPECT_NE(missing.output.find("Initialization Error"), std::string::npos) << missing.output;
}

TEST_F(PackageTest, ExtractsEveryManifestFileFromTheInstallersPayload) {
  RunResult packaged = Package();
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  const char *failure = nullptr;
  // A null first argument makes the payload come from the program's own section; a path there
  // names a separate payload file instead.
  ASSERT_TRUE(QdPayloadOpen(nullptr, installer_.c_str(), &failure)) << failure;
  // A second open while one is open does nothing.
  ASSERT_TRUE(QdPayloadOpen("/nonexistent", installer_.c_str(), &failure));
  QdPayloadArchive *archive = QdPayloadGetArchive();
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(Text(QdPayloadArchiveGetEntry(archive, 0)->name), "manifest.txt");

  uint8_t *manifest = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(QdPayloadArchiveExtractToMemory(archive, Native("manifest.txt"), &manifest, &size));
  // The text is copied before the buffer is released; the caller owns what the extraction
  // allocated.
  const std::string listing(manifest, manifest + size);
  QdMemoryDeallocate(manifest);
  // One name to a line, each ended by a newline. The manifest is an entry of the archive but does
  // not list itself.
  EXPECT_EQ(listing, "bin/app\nreadme.txt\nshare/empty\nshare/notes.txt\n");

  TemporaryFolder destination;
  for (const auto &[name, bytes] : files_) {
    Progress progress;
    // Nothing here makes "bin" or "share" in the new destination, so the extraction has to create
    // them. The lambda captures nothing, which lets it serve as a plain callback, and reaches the
    // counters through the context pointer.
    ASSERT_EQ(QdPayloadExtractToFolder(
                  archive, Native(name.c_str()), destination.path().c_str(), name.c_str(),
                  [](void *context, QdStringRef, uint64_t done, uint32_t total) {
                    auto *progress = static_cast<Progress *>(context);
                    progress->done = done;
                    progress->total = total;
                    ++progress->calls;
                  },
                  &progress),
              kQdPayloadExtractDone)
        << name;
    EXPECT_EQ(progress.done, bytes.size()) << name;
    EXPECT_EQ(progress.total, bytes.size()) << name;
    // One call for each block of 65536 bytes, the last one possibly partial, hence the rounding
    // up: (300000 + 65535) / 65536 gives 5, and 5000 bytes give 1.
    EXPECT_EQ(progress.calls, bytes.empty() ? 0 : static_cast<int>((bytes.size() + 65535) / 65536))
        << name;
    std::vector<uint8_t> extracted;
    ASSERT_TRUE(ReadWholeFile(destination / name, &extracted));
    EXPECT_EQ(extracted, bytes) << name;
  }
}

TEST_F(PackageTest, APayloadFolderKeepsItsOwnManifest) {
  WriteWholeFile(product_ / "manifest.txt", Bytes("readme.txt\n"));
  RunResult packaged = Package();
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  const char *failure = nullptr;
  ASSERT_TRUE(QdPayloadOpen(nullptr, installer_.c_str(), &failure)) << failure;
  QdPayloadArchive *archive = QdPayloadGetArchive();
  ASSERT_NE(archive, nullptr);
  // The folder's manifest names just readme.txt, yet all four product files are packed: the
  // manifest does not select what goes into the archive. The extra 1 is the manifest itself.
  ASSERT_EQ(QdPayloadArchiveGetEntryCount(archive), 1 + files_.size());
  EXPECT_EQ(Text(QdPayloadArchiveGetEntry(archive, 0)->name), "manifest.txt");
  // Starts after entry 0, which is the manifest; another one further on would mean that a
  // generated manifest had been added beside the folder's own.
  for (uint32_t i = 1; i < QdPayloadArchiveGetEntryCount(archive); ++i)
    EXPECT_NE(Text(QdPayloadArchiveGetEntry(archive, i)->name), "manifest.txt") << i;
  uint8_t *manifest = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(QdPayloadArchiveExtractToMemory(archive, Native("manifest.txt"), &manifest, &size));
  EXPECT_EQ(std::string(manifest, manifest + size), "readme.txt\n");
  QdMemoryDeallocate(manifest);
}

TEST_F(PackageTest, StartUpRunsTheScriptThenOpensTheMainStack) {
  const std::string data = QD_TEST_DATA_DIR "/tools/data/";
  RunResult packaged =
      Package({"--startup-script", data + "startup_script.txt", "--auxiliary", kStack},
              (data + "order_stack.txt").c_str());
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  RunResult run = RunInstaller();
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Searched for as one piece, so the lines must follow each other directly and in this order,
  // with nothing printed between them.
  EXPECT_NE(run.output.find("startup script\nstartUp\npreOpenStack\npreOpenCard\nopenStack\n"
                            "openCard\n"),
            std::string::npos)
      << run.output;

  // Stacks that do not read end start-up with the message of their section.
  const std::string broken = work_ / "broken.txt";
  WriteWholeFile(broken, Bytes("not a stack\n"));
  struct Case {
    std::vector<std::string> extra;
    const char *stack, *message;
  } cases[] = {
      {{}, broken.c_str(), "Initialization Error: failed to read project stack"},
      {{"--auxiliary", broken}, kStack, "Initialization Error: failed to read auxillary stack"},
  };
  for (const Case &c : cases) {
    packaged = Package(c.extra, c.stack);
    // The tool packs a stack without reading it, so packaging succeeds even for a broken one and
    // the error appears when the installer starts.
    ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
    run = RunInstaller();
    EXPECT_EQ(run.exit_code, 255) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // In the second case the main stack is a good one that would print this line; its absence
    // shows that a broken auxiliary stack ends start-up before the main stack opens.
    EXPECT_EQ(run.output.find("fixture installer"), std::string::npos) << run.output;
  }
}

// The last progress line the sample installer printed for the entry, or "".
std::string LastProgress(const std::string &output, const std::string &name) {
  // The newline and two spaces tie the match to the start of a line, and the search runs backwards
  // to find the latest report. From "\n  bin/app: 21% (65536 of 300000 bytes)\n" the result is
  // "21% (65536 of 300000 bytes)". If the output ends without a newline, substr stops at its end.
  const std::string start = "\n  " + name + ": ";
  const size_t at = output.rfind(start);
  if (at == std::string::npos) return "";
  const size_t from = at + start.size();
  return output.substr(from, output.find('\n', from) - from);
}

TEST_F(PackageTest, TheSampleInstallerInstallsEveryManifestFile) {
  RunResult packaged = Package({"--binary-stack"}, kSampleInstaller);
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  TemporaryFolder destination;
  // This folder does not exist yet; the installer has to make it.
  const std::string target = destination / "product";
  RunResult run = RunProgram({installer_, "-ui", target});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  for (const char *page : {"== Welcome ==", "== Destination folder ==", "== Install ==",
                           "== Finish ==", "Installed 4 files into "})
    EXPECT_NE(run.output.find(page), std::string::npos) << page << run.output;
  for (const auto &[name, bytes] : files_) {
    std::vector<uint8_t> extracted;
    ASSERT_TRUE(ReadWholeFile(target + "/" + name, &extracted)) << name;
    EXPECT_EQ(extracted, bytes) << name;
    EXPECT_NE(run.output.find("  installed " + name + "\n"), std::string::npos) << name;
    // Progress reaches the entry's size; an empty entry has none to report.
    const std::string size = std::to_string(bytes.size());
    EXPECT_EQ(LastProgress(run.output, name),
              bytes.empty() ? "" : "100% (" + size + " of " + size + " bytes)")
        << name << run.output;
  }
  // The report after the first block: 65536 of 300000 is 21.8 percent, rounded down to 21.
  EXPECT_NE(run.output.find("  bin/app: 21% (65536 of 300000 bytes)\n"), std::string::npos)
      << run.output;
}

TEST_F(PackageTest, TheSampleInstallerReportsFailuresInItsExitCode) {
  RunResult packaged = Package({"--binary-stack"}, kSampleInstaller);
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  // A file where the installer needs its "share" folder: those entries fail, the rest install.
  TemporaryFolder destination;
  WriteWholeFile(destination / "share", Bytes("in the way"));
  RunResult run = RunProgram({installer_, "-ui", destination.path()});
  // The exit code tells the outcomes apart: 0 when everything was installed, 1 when some entries
  // failed, and 2 when there was no usable destination and nothing was tried.
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("  failed: share/notes.txt: could not open file: not a directory\n"),
            std::string::npos)
      << run.output;
  // share/empty and share/notes.txt fail, which leaves bin/app and readme.txt as the 2 installed.
  EXPECT_NE(run.output.find("Installed 2 files; these failed:\n"), std::string::npos) << run.output;
  std::vector<uint8_t> extracted;
  EXPECT_TRUE(ReadWholeFile(destination / "readme.txt", &extracted));

  // Without a destination, and with no display to ask for one, nothing is installed.
  run = RunProgram({installer_, "-ui"});
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find("No destination folder was chosen"), std::string::npos) << run.output;
}

// "--help" prints the usage; a destination that reads as an option, or that cannot take files,
// gets one message with the reason before any file is tried, and nothing is made for it.
TEST_F(PackageTest, TheSampleInstallerChecksItsDestinationFirst) {
  RunResult packaged = Package({"--binary-stack"}, kSampleInstaller);
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  TemporaryFolder cwd;
  // "-h" reaches the installer's script, which prints its own usage, not the engine's.
  for (const char *option : {"--help", "-h"}) {
    // Run inside an empty folder, so that a relative destination wrongly made from the option
    // would turn up there, where the stat calls below look for it.
    RunResult help = RunProgram({installer_, "-ui", option}, cwd.path());
    EXPECT_EQ(help.exit_code, 0) << option << help.output;
    EXPECT_NE(help.output.find(" -ui [DESTINATION]"), std::string::npos) << option << help.output;
    EXPECT_EQ(help.output.find("== Install =="), std::string::npos) << option << help.output;
  }

  RunResult dash = RunProgram({installer_, "-ui", "-target"}, cwd.path());
  EXPECT_EQ(dash.exit_code, 2) << dash.output;
  EXPECT_NE(dash.output.find("Not a destination folder: -target"), std::string::npos)
      << dash.output;
  struct stat info;
  EXPECT_NE(stat((cwd / "--help").c_str(), &info), 0);
  EXPECT_NE(stat((cwd / "-target").c_str(), &info), 0);

  TemporaryFolder destination;
  const std::string file = destination / "file";
  WriteWholeFile(file, Bytes("in the way"));
  // The second target lies beneath a plain file, so its folder could not be created either; both
  // must give the same reason.
  for (const std::string &target : {file, file + "/below"}) {
    RunResult run = RunProgram({installer_, "-ui", target});
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("Cannot install into " + target + ": not a folder\n"),
              std::string::npos)
        << run.output;
    // This is the message for a single entry that fails; its absence shows that the destination
    // was checked before any extraction.
    EXPECT_EQ(run.output.find("could not open file"), std::string::npos) << run.output;
  }
  // Root may write into a folder whatever its mode, so the refusal can be tested only as another
  // user.
  if (geteuid() != 0) {
    const std::string locked = destination / "locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    RunResult run = RunProgram({installer_, "-ui", locked});
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find(": permission denied\n"), std::string::npos) << run.output;
  }
}

// Names go into the archive and the manifest as UTF-8; a name in another encoding could not be
// told apart, so the tool refuses it and names it.
TEST_F(PackageTest, RefusesAFileNameThatIsNotUtf8) {
  // In UTF-8 the byte E9 starts a sequence of three bytes and must be followed by one from 80 to
  // BF. Here a full stop, 2E, follows, so the name is invalid.
  WriteWholeFile(product_ / "caf\xe9.txt", Bytes("latin-1 name"));
  RunResult packaged = Package();
  EXPECT_EQ(packaged.exit_code, 1) << packaged.output;
  EXPECT_NE(packaged.output.find("a file name is not UTF-8: "), std::string::npos)
      << packaged.output;
  struct stat info;
  // The refusal must leave no installer behind.
  EXPECT_NE(stat(installer_.c_str(), &info), 0);
}

TEST_F(PackageTest, ReportsPayloadsThatCannotBeOpened) {
  const char *failure = nullptr;
  // The three failures come from different stages: a program without a payload section, a file
  // that cannot be read, and a file that is read but is no archive.
  EXPECT_FALSE(QdPayloadOpen(nullptr, QD_ENGINE_PROGRAM, &failure));
  EXPECT_STREQ(failure, "could not find payload");
  EXPECT_FALSE(QdPayloadOpen((work_ / "missing.zip").c_str(), nullptr, &failure));
  EXPECT_STREQ(failure, "could not load paylod from file");
  WriteWholeFile(work_ / "not.zip", SampleBytes(1000, 10, false));
  EXPECT_FALSE(QdPayloadOpen((work_ / "not.zip").c_str(), nullptr, &failure));
  EXPECT_STREQ(failure, "could not open payload");
  // No failed attempt may leave an archive open; if one did, the opens after it would do nothing
  // and report success.
  EXPECT_EQ(QdPayloadGetArchive(), nullptr);

  // A payload file cut short: it does not open, or its entries fail to extract.
  ASSERT_EQ(RunProgram({"zip", "-q", "-r", work_ / "full.zip", "."}, product_.path()).exit_code, 0);
  std::vector<uint8_t> full;
  ASSERT_TRUE(ReadWholeFile(work_ / "full.zip", &full));
  // A zip file keeps its directory at the end, so the first half has lost it.
  WriteWholeFile(work_ / "cut.zip",
                 std::vector<uint8_t>(full.begin(), full.begin() + full.size() / 2));
  // Either outcome is accepted, as long as the damage is reported: at the opening, or when an
  // entry is extracted.
  if (QdPayloadOpen((work_ / "cut.zip").c_str(), nullptr, &failure)) {
    TemporaryFolder destination;
    EXPECT_NE(QdPayloadExtractToFolder(QdPayloadGetArchive(), Native("bin/app"),
                                       destination.path().c_str(), "app", nullptr, nullptr),
              kQdPayloadExtractDone);
  } else {
    EXPECT_STREQ(failure, "could not open payload");
  }
}

}  // namespace
