// The sample installer, built by the packaging tool around products of every kind of file, puts
// each file where and as it was packed: names that differ only in case, UTF-8 names, permission
// bits, symbolic links; it takes destinations through links and with "." and ".." parts, says
// why a file failed (a full file system among them) and removes a destination folder it made
// when nothing went into it. Each case runs the real installer with "-ui".
#include <dirent.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "tests/engine/installer/installer_fixture.h"

namespace {

// Every file and link below a folder, as relative paths, with what lstat says of each.
void ListTree(const std::string &folder, const std::string &prefix,
              std::map<std::string, struct stat> *r_entries) {
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent *item = readdir(dir)) {
    if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
    const std::string path = folder + "/" + item->d_name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode))
      ListTree(path, prefix + item->d_name + "/", r_entries);
    else
      (*r_entries)[prefix + item->d_name] = info;
  }
  closedir(dir);
}

std::vector<std::string> Names(const std::map<std::string, struct stat> &entries) {
  std::vector<std::string> names;
  for (const auto &[name, info] : entries) names.push_back(name);
  return names;
}

std::string Contents(const std::string &path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return "(missing)";
  return std::string(bytes.begin(), bytes.end());
}

std::string LinkTarget(const std::string &path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? "(no link)" : std::string(buffer, size_t(n));
}

bool Exists(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

class InstallerFilesTest : public testing::Test {
 protected:
  // A file of the product, its folders made as needed.
  void AddFile(const std::string &name, const std::string &text, mode_t mode = 0644) {
    MakeFolders(name);
    WriteWholeFile(product_ / name, Bytes(text));
    ASSERT_EQ(chmod((product_ / name).c_str(), mode), 0) << name;
  }
  void AddLink(const std::string &name, const std::string &target) {
    MakeFolders(name);
    ASSERT_EQ(symlink(target.c_str(), (product_ / name).c_str()), 0) << name;
  }
  void MakeFolders(const std::string &name) {
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1))
      mkdir((product_ / name.substr(0, slash)).c_str(), 0755);
  }
  // Packs the product with the sample installer stack.
  void Package() {
    RunResult packaged = RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM,
                                     "--binary-stack", "--stack", QD_SAMPLE_INSTALLER_STACK,
                                     "--payload-folder", product_.path(), "--output", installer_});
    ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  }
  RunResult Install(const std::string &destination, const std::string &cwd = "") {
    return RunProgram({installer_, "-ui", destination}, cwd);
  }

  TemporaryFolder product_, work_, destination_;
  std::string installer_ = work_ / "setup";
};

// An exact name always gets its own entry's bytes; a name that matches one entry only apart
// from case gets that one; one that matches several apart from case and none exactly fails and
// says so, while the rest install.
TEST_F(InstallerFilesTest, NamesThatDifferInCaseKeepTheirOwnContent) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"README.txt", "upper"},  {"readme.txt", "lower"},  {"Docs/x.txt", "Docs x"},
      {"docs/x.txt", "docs x"}, {"docs/X.TXT", "docs X"}, {"only.txt", "only"}};
  for (const auto &[name, text] : files) AddFile(name, text);
  AddFile("manifest.txt",
          "README.txt\nreadme.txt\nDocs/x.txt\ndocs/x.txt\ndocs/X.TXT\nONLY.TXT\nReadMe.TXT\n");
  Package();
  RunResult run = Install(destination_.path());
  EXPECT_EQ(run.exit_code, 1) << run.output;
  for (const auto &[name, text] : files)
    if (name != "only.txt") EXPECT_EQ(Contents(destination_ / name), text) << name;
  EXPECT_EQ(Contents(destination_ / "ONLY.TXT"), "only");
  EXPECT_NE(run.output.find("  failed: ReadMe.TXT: extract failed: more than one entry is named "
                            "\"ReadMe.TXT\" apart from case\n"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(Exists(destination_ / "ReadMe.TXT"));
}

// Names in Latin-1 letters, CJK and with a combining mark (beside the same word composed) are
// packed in UTF-8, flagged so, listed in a UTF-8 manifest, and land on disk byte for byte.
TEST_F(InstallerFilesTest, UnicodeNamesLandOnDiskAsPacked) {
  const std::vector<std::string> names = {"r\u00e9sum\u00e9.txt", "\u6587\u6863/\u8bf4\u660e.txt",
                                          "cafe\u0301.txt", "caf\u00e9.txt", "plain.txt"};
  for (size_t i = 0; i < names.size(); ++i) AddFile(names[i], "file " + std::to_string(i));
  Package();
  RunResult run = Install(destination_.path());
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::map<std::string, struct stat> installed;
  ListTree(destination_.path(), "", &installed);
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(installed), expected);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(Contents(destination_ / names[i]), "file " + std::to_string(i)) << names[i];
  EXPECT_NE(run.output.find("  installed \u6587\u6863/\u8bf4\u660e.txt\n"), std::string::npos)
      << run.output;
}

// Each file gets the permission bits it was packed with, less the umask, and never the
// set-user-id, set-group-id or sticky bit.
TEST_F(InstallerFilesTest, FilesKeepTheirPermissionBits) {
  struct Case {
    const char *name;
    mode_t packed, under022, under077;
  };
  const Case cases[] = {{"bin/run.sh", 0755, 0755, 0700},
                        {"secret.txt", 0600, 0600, 0600},
                        {"bin/setuid", 04755, 0755, 0700},
                        {"shared", 02775, 0755, 0700},
                        {"readonly.txt", 0444, 0444, 0400}};
  for (const Case &c : cases) AddFile(c.name, c.name, c.packed);
  Package();
  for (mode_t mask : {mode_t(022), mode_t(077)}) {
    TemporaryFolder destination;
    const mode_t saved = umask(mask);
    RunResult run = Install(destination.path());
    umask(saved);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    for (const Case &c : cases) {
      struct stat info;
      ASSERT_EQ(lstat((destination / c.name).c_str(), &info), 0) << c.name;
      EXPECT_EQ(info.st_mode & 07777, mask == 022 ? c.under022 : c.under077)
          << c.name << " under " << std::oct << mask;
    }
  }
}

// Links are packed as links and made as links when they stay inside the destination; a link
// that would lead out of it (absolute, or climbing above the destination) is not made, fails
// with its reason, and nothing is written for it.
TEST_F(InstallerFilesTest, LinksInstallAsLinksOnlyWhenTheyStayInside) {
  AddFile("lib/libx.so.1", "library");
  AddLink("lib/libx.so", "libx.so.1");
  AddLink("bin/tool", "../lib/libx.so.1");
  AddLink("bin/lib", "../lib");
  AddLink("absolute", "/etc/passwd");
  AddLink("up", "../outside");
  AddLink("bin/round", "../bin/../../outside");
  AddLink("dangling", "missing.txt");
  Package();
  const std::string destination = destination_ / "product";
  RunResult run = Install(destination);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  for (const auto &[name, target] :
       std::vector<std::pair<std::string, std::string>>{{"lib/libx.so", "libx.so.1"},
                                                        {"bin/tool", "../lib/libx.so.1"},
                                                        {"bin/lib", "../lib"},
                                                        {"dangling", "missing.txt"}}) {
    EXPECT_EQ(LinkTarget(destination + "/" + name), target) << name;
    EXPECT_NE(run.output.find("  installed " + name + "\n"), std::string::npos) << name;
  }
  EXPECT_EQ(Contents(destination + "/bin/tool"), "library");
  for (const char *name : {"absolute", "up", "bin/round"}) {
    EXPECT_FALSE(Exists(destination + "/" + name)) << name;
    EXPECT_NE(run.output.find(std::string("  failed: ") + name +
                              ": extract failed: the link leads out of the folder\n"),
              std::string::npos)
        << name << run.output;
  }
}

// The folder the user names is taken as it resolves: a link to a folder, a missing folder
// below a link, a path with "." and ".." parts and a trailing "/", relative to the current
// folder.
TEST_F(InstallerFilesTest, DestinationsResolveThroughLinksAndDots) {
  AddFile("a.txt", "a");
  AddFile("sub/b.txt", "b");
  Package();
  TemporaryFolder real, cwd;
  const std::string link = work_ / "link";
  ASSERT_EQ(symlink(real.path().c_str(), link.c_str()), 0);
  ASSERT_EQ(mkdir((cwd / "here").c_str(), 0755), 0);
  struct Case {
    std::string given, lands;
  };
  const Case cases[] = {
      {link, real.path()},
      {link + "/below/deeper", real / "below/deeper"},
      {"./here/../there/./", cwd / "there"},
      {"here/new/", cwd / "here/new"},
      {"../" + std::string(strrchr(cwd.path().c_str(), '/') + 1) + "/up", cwd / "up"}};
  for (const Case &c : cases) {
    RunResult run = Install(c.given, cwd.path());
    EXPECT_EQ(run.exit_code, 0) << c.given << run.output;
    EXPECT_EQ(Contents(c.lands + "/a.txt"), "a") << c.given;
    EXPECT_EQ(Contents(c.lands + "/sub/b.txt"), "b") << c.given;
  }
  struct stat info;
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A destination that cannot take files gets the system's reason, and one more argument than
// the destination is a usage error; in both cases nothing is left behind.
TEST_F(InstallerFilesTest, RefusalsNameTheirCauseAndLeaveNothing) {
  AddFile("a.txt", "a");
  Package();
  TemporaryFolder cwd;
  RunResult extra = RunProgram({installer_, "-ui", destination_ / "x", "more"}, cwd.path());
  EXPECT_EQ(extra.exit_code, 2) << extra.output;
  EXPECT_NE(extra.output.find("Too many arguments"), std::string::npos) << extra.output;
  EXPECT_NE(extra.output.find(" -ui [DESTINATION]"), std::string::npos) << extra.output;
  EXPECT_FALSE(Exists(destination_ / "x"));
  EXPECT_FALSE(Exists(cwd / "more"));

  // A name too long for the system.
  const std::string long_name = destination_ / std::string(300, 'n');
  RunResult run = Install(long_name);
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find(": file name too long\n"), std::string::npos) << run.output;
  if (geteuid() != 0) {
    const std::string locked = destination_ / "locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    run = Install(locked + "/new/product");
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find(": permission denied\n"), std::string::npos) << run.output;
  }
}

// On a file system that fills up, the files that do not fit fail with "no space left on
// device", the others install, and the installer ends with 1; when nothing at all fits, the
// folders it made for the destination are removed again.
TEST_F(InstallerFilesTest, AFullFileSystemIsNamedAsTheCause) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  AddFile("small.txt", "small");
  AddFile("big/one.bin", std::string(400000, 'x'));
  Package();
  const std::string mount_point = work_ / "small";
  ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "no tmpfs could be mounted: " << strerror(errno);
  RunResult run = Install(mount_point + "/product");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("  failed: big/one.bin: extract failed: no space left on device\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Contents(mount_point + "/product/small.txt"), "small");
  std::map<std::string, struct stat> left;
  ListTree(mount_point + "/product", "", &left);
  EXPECT_EQ(Names(left), std::vector<std::string>{"small.txt"});

  // Filled to the brim: not even the first file fits, and the folders made are gone again.
  FILE *filler = fopen((mount_point + "/filler").c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  const std::vector<uint8_t> block(4096, 'f');
  while (fwrite(block.data(), 1, block.size(), filler) == block.size() && fflush(filler) == 0) {
  }
  fclose(filler);
  run = Install(mount_point + "/new/product");
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find(": no space left on device\n"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(mount_point + "/new"));
  umount(mount_point.c_str());
}

}  // namespace
