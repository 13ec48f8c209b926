// The PAC runner: a forked child builds a duktape heap, defines the host functions, runs the
// text and writes the answer to a pipe; the parent waits for it no longer than the budget and
// kills the child when it runs out. The child never returns into the engine: it ends with
// _exit.
#include "engine/net/proxy_script.h"

#include <arpa/inet.h>
#include <duktape.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdlib.h>
#include <string.h>

#include <cmath>

namespace {

// The child's answer: one status byte ('1' found, '0' failed) then the text.
void WriteAll(int descriptor, const std::string &bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n <= 0) return;
    written += static_cast<size_t>(n);
  }
}

duk_ret_t DnsResolve(duk_context *context) {
  if (duk_get_top(context) != 1) return 0;
  std::string address;
  if (!QdProxyDnsResolve(duk_safe_to_string(context, 0), &address)) return 0;
  duk_push_string(context, address.c_str());
  return 1;
}

duk_ret_t MyIpAddress(duk_context *context) {
  if (duk_get_top(context) != 0) return 0;
  duk_push_string(context, QdProxyMyIpAddress().c_str());
  return 1;
}

void Fatal(void *, const char *) {
  _exit(3);
}

// The heap's allocator keeps the script within its memory budget: each block carries its
// size in front, so frees and resizes keep the count.
struct HeapBudget {
  size_t used = 0;
  size_t limit = 0;
};

constexpr size_t kBlockHeader = 16;

void *BudgetAlloc(void *user_data, duk_size_t size) {
  auto *budget = static_cast<HeapBudget *>(user_data);
  if (size > budget->limit - budget->used) return nullptr;
  auto *block = static_cast<unsigned char *>(malloc(size + kBlockHeader));
  if (block == nullptr) return nullptr;
  memcpy(block, &size, sizeof size);
  budget->used += size;
  return block + kBlockHeader;
}

void BudgetFree(void *user_data, void *pointer) {
  if (pointer == nullptr) return;
  auto *block = static_cast<unsigned char *>(pointer) - kBlockHeader;
  size_t size;
  memcpy(&size, block, sizeof size);
  static_cast<HeapBudget *>(user_data)->used -= size;
  free(block);
}

void *BudgetRealloc(void *user_data, void *pointer, duk_size_t size) {
  if (pointer == nullptr) return BudgetAlloc(user_data, size);
  if (size == 0) {
    BudgetFree(user_data, pointer);
    return nullptr;
  }
  auto *budget = static_cast<HeapBudget *>(user_data);
  auto *block = static_cast<unsigned char *>(pointer) - kBlockHeader;
  size_t old_size;
  memcpy(&old_size, block, sizeof old_size);
  if (size > old_size && size - old_size > budget->limit - budget->used) return nullptr;
  auto *grown = static_cast<unsigned char *>(realloc(block, size + kBlockHeader));
  if (grown == nullptr) return nullptr;
  memcpy(grown, &size, sizeof size);
  budget->used = budget->used - old_size + size;
  return grown + kBlockHeader;
}

// Runs in the child: the answer goes to the pipe.
[[noreturn]] void RunChild(int descriptor, const std::string &pac, const std::string &url,
                           const std::string &host, const QdProxyScriptBudget &budget) {
  const rlim_t cpu = static_cast<rlim_t>(std::ceil(budget.seconds)) + 1;
  rlimit processor = {cpu, cpu};
  setrlimit(RLIMIT_CPU, &processor);
  static HeapBudget heap;
  heap.limit = budget.memoryBytes;
  duk_context *context = duk_create_heap(BudgetAlloc, BudgetRealloc, BudgetFree, &heap, Fatal);
  if (context == nullptr) _exit(2);
  duk_push_c_function(context, DnsResolve, DUK_VARARGS);
  duk_put_global_string(context, "__dnsResolve");
  duk_push_c_function(context, MyIpAddress, DUK_VARARGS);
  duk_put_global_string(context, "__myIpAddress");
  std::string answer = "0";
  if (duk_peval_lstring(context, pac.data(), pac.size()) == 0) {
    duk_pop(context);
    duk_get_global_string(context, "__FindProxyForURL");
    if (duk_is_function(context, -1)) {
      duk_push_lstring(context, url.data(), url.size());
      duk_push_lstring(context, host.data(), host.size());
      if (duk_pcall(context, 2) == 0 && !duk_is_null_or_undefined(context, -1))
        answer = std::string("1") + duk_safe_to_string(context, -1);
    }
  }
  WriteAll(descriptor, answer);
  _exit(0);
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

bool QdProxyScriptFind(const std::string &pac, const std::string &url, const std::string &host,
                       const QdProxyScriptBudget &budget, std::string *r_answer) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return false;
  }
  if (child == 0) {
    close(pipe_ends[0]);
    RunChild(pipe_ends[1], pac, url, host, budget);
  }
  close(pipe_ends[1]);
  std::string output;
  const double deadline = Now() + budget.seconds;
  bool finished = false;
  for (;;) {
    const double left = deadline - Now();
    if (left <= 0) break;
    pollfd readable = {pipe_ends[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(std::ceil(left * 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char bytes[4096];
    const ssize_t n = read(pipe_ends[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      finished = true;
      break;
    }
    output.append(bytes, static_cast<size_t>(n));
  }
  close(pipe_ends[0]);
  if (!finished) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty() ||
      output[0] != '1')
    return false;
  r_answer->assign(output, 1, std::string::npos);
  return true;
}

bool QdProxyDnsResolve(const std::string &host, std::string *r_address) {
  const std::string name = host.substr(0, host.find(':'));
  if (name.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return false;
  char text[INET_ADDRSTRLEN] = {};
  const bool ok =
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(list->ai_addr)->sin_addr, text,
                sizeof text) != nullptr;
  freeaddrinfo(list);
  if (ok) r_address->assign(text);
  return ok;
}

std::string QdProxyMyIpAddress() {
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return std::string();
  std::string address;
  for (ifaddrs *entry = list; entry != nullptr && address.empty(); entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr,
                  text, sizeof text) != nullptr)
      address = text;
  }
  freeifaddrs(list);
  return address;
}
