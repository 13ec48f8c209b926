// Process listing over /proc: the program of a process is its "exe" link, its modules are the
// file paths of its "maps". Processes that cannot be read (gone, or another user's) are skipped.
#include "engine/installer/process_list.h"

#include <ctype.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "engine/installer/installer_commands.h"

namespace {

bool ReadLink(const std::string &path, std::string *r_target) {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return false;
  r_target->assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

struct ModuleMatch {
  QdStringRef module;
  bool found;
};

bool CompareModule(void *context, const std::string &path) {
  auto *match = static_cast<ModuleMatch *>(context);
  QdAutoRef<QdStringRef> candidate = QdInstallerString(path);
  match->found = candidate && QdStringIsEqualTo(candidate, match->module,
                                                kQdStringOptionCompareCaselessNormalized);
  return !match->found;
}

struct TaskList {
  QdStringRef module;
  QdListRef lines;
  bool ok;
};

bool AddTaskWithModule(void *context, int pid, const std::string &program) {
  auto *list = static_cast<TaskList *>(context);
  ModuleMatch match = {list->module, false};
  QdProcessEnumerateModules(pid, CompareModule, &match);
  if (match.found) {
    QdAutoRef<QdStringRef> path = QdInstallerString(program);
    list->ok = path && QdListAppendFormat(list->lines, "%@,%@", path.get(), kQdEmptyString);
  }
  return list->ok;
}

}  // namespace

bool QdProcessEnumerate(QdProcessCallback callback, void *context) {
  DIR *proc = opendir("/proc");
  if (proc == nullptr) return false;
  std::vector<int> pids;
  while (dirent *item = readdir(proc))
    if (isdigit(static_cast<unsigned char>(item->d_name[0]))) pids.push_back(atoi(item->d_name));
  closedir(proc);
  for (int pid : pids) {
    std::string program;
    if (!ReadLink("/proc/" + std::to_string(pid) + "/exe", &program)) continue;
    if (!callback(context, pid, program)) return false;
  }
  return true;
}

bool QdProcessEnumerateModules(int pid, QdProcessModuleCallback callback, void *context) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::string program;
  if (!ReadLink(base + "/exe", &program)) return false;
  if (!callback(context, program)) return true;
  FILE *maps = fopen((base + "/maps").c_str(), "r");
  if (maps == nullptr) return true;
  std::set<std::string> seen = {program};
  char line[8192];
  while (fgets(line, sizeof line, maps) != nullptr) {
    // address perms offset device inode path: the path starts at the first "/" after the inode.
    const char *slash = strchr(line, '/');
    if (slash == nullptr) continue;
    std::string path(slash);
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (!seen.insert(path).second) continue;
    if (!callback(context, path)) break;
  }
  fclose(maps);
  return true;
}

bool QdInstallerListTasksWithModule(QdStringRef module, QdStringRef *r_result) {
  QdAutoRef<QdListRef> lines;
  if (!QdListCreateWithDelimiterChar('\n', &lines)) return false;
  TaskList list = {module, lines, true};
  QdProcessEnumerate(AddTaskWithModule, &list);
  return list.ok && QdListCopyAsString(lines, r_result);
}
