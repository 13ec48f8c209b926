// quaverline-package: builds an installer. It packs the Installer stack (and any auxiliary stacks
// and start-up script) into a project capsule, packs a folder into the payload archive with
// "manifest.txt" first (the folder's own, or one listing every file), each file with its mode
// and each symbolic link as a link entry, and adds both as the ".project" and ".payload"
// sections to a copy of the engine program with objcopy. The platform modules the program
// opens (the build's own, or those --module names) go into its ".modules" section, listed with
// their digests in the capsule.
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/capsule_writer.h"
#include "tools/zip_writer.h"

namespace {

const char kUsage[] =
    "usage: quaverline-package --engine PROGRAM --stack STACK --output INSTALLER\n"
    "         [--binary-stack] [--auxiliary STACK]... [--binary-auxiliary STACK]...\n"
    "         [--startup-script FILE] [--payload-folder FOLDER] [--capsule-file]\n"
    "         [--module FILE]...\n"
    "  --stack is a script-only stack unless --binary-stack is given; --capsule-file puts the\n"
    "  capsule in INSTALLER.dat beside the installer instead of inside it; the installer\n"
    "  carries the platform modules --module names, by default those of this build.\n";

bool ReadFile(const std::string &path, std::vector<uint8_t> *r_bytes) {
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  r_bytes->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
    r_bytes->insert(r_bytes->end(), buffer, buffer + n);
  const bool ok = ferror(file) == 0;
  fclose(file);
  return ok;
}

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes, mode_t mode) {
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = fclose(file) == 0 && ok;
  return ok && chmod(path.c_str(), mode) == 0;
}

int Fail(const char *what, const std::string &detail) {
  fprintf(stderr, "quaverline-package: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  return 1;
}

// A file of the payload folder: its path below the folder and its mode as lstat gives it.
struct PayloadFile {
  std::string path;
  mode_t mode;
};

// The regular files and symbolic links below folder, as sorted relative paths.
bool ListFiles(const std::string &folder, const std::string &prefix,
               std::vector<PayloadFile> *r_files) {
  DIR *dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> names;
  while (dirent *item = readdir(dir))
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
      names.push_back(item->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) {
      if (!ListFiles(path, prefix + name + "/", r_files)) return false;
    } else if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
      r_files->push_back({prefix + name, info.st_mode});
    }
  }
  return true;
}

// A link's target text.
bool ReadLink(const std::string &path, std::vector<uint8_t> *r_target) {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
  if (n < 0 || static_cast<size_t>(n) >= buffer.size()) return false;
  r_target->assign(buffer.begin(), buffer.begin() + n);
  return true;
}

bool BuildPayload(const std::string &folder, std::vector<uint8_t> *r_archive) {
  std::vector<PayloadFile> files;
  if (!ListFiles(folder, "", &files)) return false;
  // Names are UTF-8 in the archive and in the manifest; a name that is not cannot be told.
  for (const PayloadFile &file : files)
    if (!QdZipIsUtf8(file.path)) {
      Fail("a file name is not UTF-8", folder + "/" + file.path);
      return false;
    }
  // A folder that brings its own manifest keeps it: it says which files install. Otherwise
  // the manifest lists every file.
  std::vector<uint8_t> manifest;
  const auto own = std::find_if(files.begin(), files.end(), [](const PayloadFile &file) {
    return file.path == "manifest.txt";
  });
  if (own != files.end()) {
    files.erase(own);
    if (!ReadFile(folder + "/manifest.txt", &manifest)) return false;
  } else {
    for (const PayloadFile &file : files) {
      manifest.insert(manifest.end(), file.path.begin(), file.path.end());
      manifest.push_back('\n');
    }
  }
  QdZipWriter writer;
  if (!writer.add("manifest.txt", manifest)) return false;
  for (const PayloadFile &file : files) {
    const std::string path = folder + "/" + file.path;
    std::vector<uint8_t> bytes;
    // A link is packed as a link: its target, stored, with the link's mode.
    const bool link = S_ISLNK(file.mode);
    if (!(link ? ReadLink(path, &bytes) : ReadFile(path, &bytes))) return false;
    if (!writer.add(file.path, bytes, !link, file.mode & 0177777)) {
      Fail("the payload archive cannot hold it (at most 65,535 entries, 4 GiB in all)", path);
      return false;
    }
  }
  *r_archive = writer.finish();
  return true;
}

// Runs a program with its arguments, without a shell; true when it exits with 0.
bool Run(const std::vector<std::string> &arguments) {
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string engine, stack, output, startup, payload_folder;
  bool binary_stack = false, capsule_file = false;
  std::vector<std::pair<std::string, bool>> auxiliaries;  // path, binary
  std::vector<std::string> module_paths;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    if (option == "--engine" && has_value)
      engine = argv[++i];
    else if (option == "--stack" && has_value)
      stack = argv[++i];
    else if (option == "--output" && has_value)
      output = argv[++i];
    else if (option == "--startup-script" && has_value)
      startup = argv[++i];
    else if (option == "--payload-folder" && has_value)
      payload_folder = argv[++i];
    else if (option == "--auxiliary" && has_value)
      auxiliaries.emplace_back(argv[++i], false);
    else if (option == "--binary-auxiliary" && has_value)
      auxiliaries.emplace_back(argv[++i], true);
    else if (option == "--module" && has_value)
      module_paths.push_back(argv[++i]);
    else if (option == "--binary-stack")
      binary_stack = true;
    else if (option == "--capsule-file")
      capsule_file = true;
    else {
      fputs(kUsage, stderr);
      return 2;
    }
  }
  if (engine.empty() || stack.empty() || output.empty()) {
    fputs(kUsage, stderr);
    return 2;
  }

  std::vector<QdCapsuleWriterSection> sections(1);
  sections[0].type = binary_stack ? 3 : 4;
  if (!ReadFile(stack, &sections[0].body)) return Fail("cannot read the stack", stack);
  for (const auto &[path, binary] : auxiliaries) {
    QdCapsuleWriterSection section = {binary ? 7u : 8u, {}};
    if (!ReadFile(path, &section.body)) return Fail("cannot read the stack", path);
    sections.push_back(std::move(section));
  }
  if (!startup.empty()) {
    QdCapsuleWriterSection section = {10, {}};
    if (!ReadFile(startup, &section.body)) return Fail("cannot read the script", startup);
    section.body.push_back(0);
    sections.push_back(std::move(section));
  }
  if (module_paths.empty()) module_paths = {QD_GTK_MODULE_PATH, QD_GST_MODULE_PATH};
  std::vector<QdCapsuleWriterModule> modules;
  for (const std::string &path : module_paths) {
    const size_t slash = path.rfind('/');
    QdCapsuleWriterModule module = {path.substr(slash == std::string::npos ? 0 : slash + 1), {}};
    if (module.name.empty() || module.name.size() > 255 || !ReadFile(path, &module.bytes))
      return Fail("cannot read the module", path);
    modules.push_back(std::move(module));
  }
  std::vector<uint8_t> modules_image;
  sections.emplace_back();
  QdCarriedModulesBuild(modules, &modules_image, &sections.back());
  std::vector<uint8_t> compressed;
  if (!QdCapsuleCompress(QdCapsuleBuildInflated(sections), &compressed))
    return Fail("cannot compress the capsule", "");

  std::vector<uint8_t> archive;
  if (!payload_folder.empty() && !BuildPayload(payload_folder, &archive))
    return Fail("cannot pack the payload folder", payload_folder);

  const std::string project_image = output + ".project.tmp";
  const std::string payload_image = output + ".payload.tmp";
  const std::string modules_file = output + ".modules.tmp";
  const std::vector<uint8_t> project =
      capsule_file ? QdCapsuleFileSectionImage() : QdCapsuleSectionImage(compressed);
  if (!WriteFile(project_image, project, 0600)) return Fail("cannot write", project_image);
  std::vector<std::string> command = {"objcopy", "--add-section", ".project=" + project_image};
  if (!archive.empty()) {
    if (!WriteFile(payload_image, QdPayloadSectionImage(archive), 0600))
      return Fail("cannot write", payload_image);
    command.push_back("--add-section");
    command.push_back(".payload=" + payload_image);
  }
  if (!WriteFile(modules_file, modules_image, 0600)) return Fail("cannot write", modules_file);
  command.push_back("--add-section");
  command.push_back(".modules=" + modules_file);
  command.push_back(engine);
  command.push_back(output);
  const bool copied = Run(command);
  unlink(project_image.c_str());
  unlink(payload_image.c_str());
  unlink(modules_file.c_str());
  if (!copied) return Fail("objcopy failed", output);
  if (chmod(output.c_str(), 0755) != 0) return Fail("cannot make executable", output);
  if (capsule_file && !WriteFile(output + ".dat", compressed, 0644))
    return Fail("cannot write", output + ".dat");
  return 0;
}
