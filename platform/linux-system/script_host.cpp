// The JavaScript environment over duktape, "do as", and the sandboxed run in a child process.
#include "platform/linux-system/script_host.h"

#include <duktape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_paths.h"

namespace {

// Runs script text in a duktape heap whose allocator counts bytes against an optional limit; host
// functions enter through one trampoline that finds its binding on the called function. "do as"
// runs its text in this process and reads the global `result`. The sandboxed run forks: the child
// runs the texts in order, calls one function and writes a status byte and the answer to a pipe,
// which the parent reads until end of file or the deadline before it collects the child.
const char kHostObject[] = "__QUAVERLINE_HOST__";

// Counts what the engine holds and refuses to pass the limit.
struct Allocator {
  size_t limit = 0;  // 0: no limit
  // Counts the blocks without their headers; it stays within a nonzero limit, so limit - used does
  // not wrap.
  size_t used = 0;
  bool refused = false;
};

// The size of each block stands before it, in a header that keeps the block aligned.
struct alignas(16) Block {
  size_t size;
};

// Compares the size with what is left instead of adding it to used, a sum that could wrap. With
// limit 1000 and used 900, 100 bytes pass and 101 are refused.
void *Allocate(void *user, duk_size_t size) {
  Allocator *allocator = static_cast<Allocator *>(user);
  if (allocator->limit != 0 && size > allocator->limit - allocator->used) {
    allocator->refused = true;
    return nullptr;
  }
  Block *block = static_cast<Block *>(malloc(sizeof(Block) + size));
  if (block == nullptr) return nullptr;
  block->size = size;
  allocator->used += size;
  return block + 1;
}

void Free(void *user, void *pointer) {
  if (pointer == nullptr) return;
  Block *block = static_cast<Block *>(pointer) - 1;
  static_cast<Allocator *>(user)->used -= block->size;
  free(block);
}

// Only growth is tested against the limit: with limit 1000, used 900 and a block of 100, growing
// to 150 brings used to 950, while growing to 250 is refused. When null comes back for a nonzero
// size, the old block and its count are unchanged.
void *Reallocate(void *user, void *pointer, duk_size_t size) {
  if (pointer == nullptr) return Allocate(user, size);
  if (size == 0) {
    Free(user, pointer);
    return nullptr;
  }
  Allocator *allocator = static_cast<Allocator *>(user);
  Block *block = static_cast<Block *>(pointer) - 1;
  if (size > block->size && allocator->limit != 0 &&
      size - block->size > allocator->limit - allocator->used) {
    allocator->refused = true;
    return nullptr;
  }
  size_t old_size = block->size;
  Block *moved = static_cast<Block *>(realloc(block, sizeof(Block) + size));
  if (moved == nullptr) return nullptr;
  moved->size = size;
  allocator->used = allocator->used - old_size + size;
  return moved + 1;
}

void Fatal(void *, const char *) {
  // duktape cannot go on after a fatal error; the process (a sandbox child, or the engine
  // with a corrupted script heap) ends.
  abort();
}

// The value on top of the stack as the host's text: booleans "True"/"False", undefined and
// null empty.
std::string TopAsText(duk_context *ctx) {
  if (duk_is_boolean(ctx, -1)) return duk_get_boolean(ctx, -1) ? "True" : "False";
  if (duk_is_undefined(ctx, -1) || duk_is_null(ctx, -1)) return std::string();
  return duk_safe_to_string(ctx, -1);
}

// The trampoline of every host function: its binding is the function's hidden property.
duk_ret_t CallBinding(duk_context *ctx) {
  duk_idx_t count = duk_get_top(ctx);
  std::vector<std::string> arguments;
  for (duk_idx_t i = 0; i < count; ++i) {
    // Works on a copy, because duk_safe_to_string replaces the value in its stack slot.
    duk_dup(ctx, i);
    arguments.push_back(duk_is_boolean(ctx, -1) || duk_is_undefined(ctx, -1) ||
                                duk_is_null(ctx, -1)
                            ? TopAsText(ctx)
                            : duk_safe_to_string(ctx, -1));
    duk_pop(ctx);
  }
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("binding"));
  const QdScriptHostBinding *binding =
      static_cast<const QdScriptHostBinding *>(duk_get_pointer(ctx, -1));
  std::string result;
  // Returning 0 gives the script undefined, so a failed callback raises no error there.
  if (binding == nullptr || !binding->callback(binding->context, arguments, &result)) return 0;
  duk_push_lstring(ctx, result.data(), result.size());
  return 1;
}

// Runs and calls share one heap and global object, so what one text defines is there for the next.
// The heap keeps the address of allocator_, so the object must stay where it was made.
class DuktapeEnvironment final : public QdScriptEnvironment {
 public:
  explicit DuktapeEnvironment(size_t memory_limit) {
    allocator_.limit = memory_limit;
    ctx_ = duk_create_heap(Allocate, Reallocate, Free, &allocator_, Fatal);
    if (ctx_ == nullptr) return;
    duk_push_global_object(ctx_);
    duk_push_object(ctx_);
    duk_put_prop_string(ctx_, -2, kHostObject);
    duk_pop(ctx_);
  }
  ~DuktapeEnvironment() override {
    // The heap goes first: its functions hold raw pointers to the bindings, and freeing its blocks
    // still updates allocator_.
    if (ctx_ != nullptr) duk_destroy_heap(ctx_);
    for (QdScriptHostBinding *binding : bindings_) delete binding;
  }
  bool isUsable() const { return ctx_ != nullptr; }
  bool memoryRefused() const { return allocator_.refused; }
  // Leaves only the language's own built-ins: the engine's object of internals goes.
  void strip() {
    duk_push_global_object(ctx_);
    duk_del_prop_string(ctx_, -1, "Duktape");
    duk_pop(ctx_);
  }

  bool defineFunction(const QdScriptHostBinding &binding) override {
    // The functions store this copy's address, which stays the same while bindings_ grows.
    QdScriptHostBinding *kept = new QdScriptHostBinding(binding);
    bindings_.push_back(kept);
    duk_push_global_object(ctx_);
    // The first pass sets the function on the global object, the second on the host object.
    for (int place = 0; place < 2; ++place) {
      if (place == 1) duk_get_prop_string(ctx_, -1, kHostObject);
      duk_push_c_function(ctx_, CallBinding, DUK_VARARGS);
      duk_push_pointer(ctx_, kept);
      duk_put_prop_string(ctx_, -2, DUK_HIDDEN_SYMBOL("binding"));
      duk_put_prop_string(ctx_, -2, kept->name.c_str());
    }
    duk_pop_2(ctx_);
    return true;
  }
  bool run(const std::string &text, std::string *r_result) override {
    r_result->clear();
    bool ok = duk_peval_lstring(ctx_, text.data(), text.size()) == 0;
    duk_pop(ctx_);
    if (!ok) return false;
    // A text answers through the global `result`, not through its last expression. One that sets
    // none gets what an earlier run left there, or empty text if it was never set.
    duk_push_global_object(ctx_);
    duk_get_prop_string(ctx_, -1, "result");
    *r_result = TopAsText(ctx_);
    duk_pop_2(ctx_);
    return true;
  }
  bool call(const std::string &name, const std::vector<std::string> &arguments,
            std::string *r_result) override {
    duk_push_global_object(ctx_);
    duk_get_prop_string(ctx_, -1, name.c_str());
    bool ok = duk_is_function(ctx_, -1);
    if (ok) {
      for (const std::string &argument : arguments)
        duk_push_lstring(ctx_, argument.data(), argument.size());
      // duk_pcall replaces the function and its arguments with one value, the return value or the
      // error, so the two pops below fit every path.
      ok = duk_pcall(ctx_, duk_idx_t(arguments.size())) == 0;
      if (ok) *r_result = TopAsText(ctx_);
    }
    duk_pop_2(ctx_);
    return ok;
  }

 private:
  Allocator allocator_;
  duk_context *ctx_ = nullptr;
  std::vector<QdScriptHostBinding *> bindings_;
};

bool IsJavaScript(const std::string &language) {
  return strcasecmp(language.c_str(), "javascript") == 0 || strcasecmp(language.c_str(), "js") == 0;
}

// In the child: runs everything and writes a status byte and the text to fd.
void RunChild(int fd, const std::vector<std::string> &texts, const std::string &function,
              const std::vector<std::string> &arguments,
              const std::vector<QdScriptHostBinding> &functions, const QdScriptLimits &limits) {
  // The CPU limit lies beyond the parent's wall-clock deadline: 2.5 seconds gives a soft limit of
  // 4, which raises SIGXCPU, and a hard limit of 5.
  rlimit cpu = {rlim_t(std::ceil(limits.seconds)) + 1, rlim_t(std::ceil(limits.seconds)) + 2};
  setrlimit(RLIMIT_CPU, &cpu);
  DuktapeEnvironment *environment = new DuktapeEnvironment(limits.memory_bytes);
  std::string answer;
  char status = 'E';
  if (environment->isUsable()) {
    environment->strip();
    bool ok = true;
    for (const QdScriptHostBinding &binding : functions) ok = ok && environment->defineFunction(binding);
    std::string ignored;
    for (const std::string &text : texts) ok = ok && environment->run(text, &ignored);
    ok = ok && environment->call(function, arguments, &answer);
    // The first failure above skips all later steps. O marks an answer, M a failure after the
    // allocator refused a request, E any other.
    status = ok ? 'O' : environment->memoryRefused() ? 'M' : 'E';
  }
  std::string message = status + answer;
  const char *p = message.data();
  size_t left = message.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= size_t(n);
  }
  // _exit skips the exit handlers and the buffered output the child copied from the parent.
  _exit(0);
}

// The monotonic clock keeps a deadline in place when the system's time is set.
double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

// Null for a language other than "javascript" or "js" (letter case is ignored), and when the heap
// cannot be made.
QdScriptEnvironment *QdScriptEnvironmentCreate(const std::string &language) {
  if (!IsJavaScript(language)) return nullptr;
  DuktapeEnvironment *environment = new DuktapeEnvironment(0);
  if (!environment->isUsable()) {
    delete environment;
    return nullptr;
  }
  return environment;
}

bool QdScriptRunSandboxed(const std::vector<std::string> &texts, const std::string &function,
                          const std::vector<std::string> &arguments,
                          const std::vector<QdScriptHostBinding> &functions,
                          const QdScriptLimits &limits, std::string *r_result) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *r_result = "execution error";
    return false;
  }
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    RunChild(ends[1], texts, function, arguments, functions, limits);
  }
  // With this end still open here, the read below would not see end of file when the child exits.
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    *r_result = "execution error";
    return false;
  }
  std::string message;
  double deadline = Now() + limits.seconds;
  bool timed_out = false;
  for (;;) {
    double left = deadline - Now();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd ready = {ends[0], POLLIN, 0};
    // Rounding up keeps a last fraction from becoming a zero timeout: 0.0004 seconds waits 1 ms. A
    // timeout only leads back to the deadline test.
    int n = poll(&ready, 1, int(std::ceil(left * 1000)));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) continue;
    char buffer[4096];
    ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    message.append(buffer, size_t(got));
  }
  close(ends[0]);
  if (timed_out) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child stopped by its CPU limit is reported like one that passed the deadline.
  if (timed_out || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
    *r_result = "time limit";
    return false;
  }
  // A child that ended before writing leaves the message empty, which counts as an execution
  // error.
  if (message.empty() || message[0] != 'O') {
    *r_result = !message.empty() && message[0] == 'M' ? "memory limit" : "execution error";
    return false;
  }
  *r_result = message.substr(1);
  return true;
}

bool QdScriptHostListLanguages(QdListRef *r_list) {
  QdListRef list = nullptr;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  if (!QdListAppendNativeChars(list, "javascript", 10)) {
    QdValueRelease(list);
    return false;
  }
  *r_list = list;
  return true;
}

QdOsError QdScriptHostDoAs(QdStringRef script, QdStringRef language, QdStringRef *r_result) {
  QdScriptEnvironment *environment = QdScriptEnvironmentCreate(QdOsNativePathOf(language));
  if (environment == nullptr) return kQdOsErrorLanguageNotFound;
  std::string result;
  bool ran = environment->run(QdOsNativePathOf(script), &result);
  environment->release();
  QdStringRef text = ran ? QdOsStringFromNative(result) : nullptr;
  // Reached both when the script failed and when its result could not be made a string; r_result
  // stays untouched.
  if (text == nullptr) return kQdOsErrorScriptFailed;
  *r_result = text;
  return kQdOsErrorNone;
}
