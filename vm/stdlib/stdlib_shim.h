// The shim every native handler of the standard library binds through, and the pieces each
// module's native side shares: its shim table with the names of the functions behind it, the
// builtin descriptor that registers its image, and the initialiser of modules that need none.
#pragma once

#include <stddef.h>

#include <type_traits>
#include <utility>

#include "foundation/foundation.h"
#include "vm/machine/machine.h"

// Each argument storage the machine passes holds the C argument itself: a value parameter's
// storage holds the value, a by-reference one's slot holds the storage's address, which is the
// pointer the function takes. The result is stored only where the handler's type has one.
template <auto Function>
struct QdStdlibShimTraits;

template <typename R, typename... A, R (*Function)(A...)>
struct QdStdlibShimTraits<Function> {
  template <size_t... I>
  [[gnu::always_inline]] static void call(void *result, void **arguments,
                                          std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      Function(*static_cast<std::remove_reference_t<A> *>(arguments[I])...);
    } else {
      R value = Function(*static_cast<std::remove_reference_t<A> *>(arguments[I])...);
      if (result != nullptr) *static_cast<R *>(result) = value;
    }
  }
  static void shim(void *result, void **arguments) {
    call(result, arguments, std::index_sequence_for<A...>{});
  }
};

template <auto Function>
constexpr QdScriptShim QdStdlibShim = QdStdlibShimTraits<Function>::shim;

// The call made at a site of the function whose arguments reach it in these kinds, with the
// function's body inline: no argument array outlives the steps and no shim is called.
// One call is compiled for each kind of result the site may note.
template <auto Function, qd_shim_site::ArgumentKind... Kinds>
struct QdStdlibSiteCall {
  static constexpr uint32_t kCount = sizeof...(Kinds);
  struct Invoke {
    [[gnu::always_inline]] static void Call(const QdScriptShimSite *, void *result,
                                            void **arguments) {
      QdStdlibShimTraits<Function>::call(result, arguments,
                                         std::make_index_sequence<sizeof...(Kinds)>());
    }
  };
  template <uint32_t Result>
  static bool call(QdScriptExecution *execution, const QdScriptShimSite *site) {
    return qd_shim_site::CallAtSite<qd_shim_site::FixedShape<Kinds...>, Invoke, Result>(execution,
                                                                                        site);
  }
};

// Registers the call compiled for sites of the function whose arguments come in the given
// kinds (qd_shim_site::ArgumentKind values, one a parameter).
#define QD_STDLIB_COMPILE_SITE(function, ...)                                                      \
  namespace {                                                                                      \
  using SiteCall##function = QdStdlibSiteCall<function, __VA_ARGS__>;                              \
  QdScriptShimSiteCompiled gSiteCall##function = {                                                 \
      QdStdlibShim<function>,                                                                      \
      SiteCall##function::kCount,                                                                  \
      {__VA_ARGS__},                                                                               \
      {SiteCall##function::call<qd_shim_site::kNoResult>,                                          \
       SiteCall##function::call<qd_shim_site::kPlainResult>,                                       \
       SiteCall##function::call<qd_shim_site::kBooleanResult>,                                     \
       SiteCall##function::call<qd_shim_site::kReferenceResult>},                                  \
      nullptr};                                                                                    \
  const bool gSiteCall##function##Registered = QdScriptRegisterShimSiteCall(&gSiteCall##function); \
  }

// X-macro entries: a module lists its functions once, in shim-number order, and builds both
// its shim table and the table of their names from the list.
#define QD_STDLIB_SHIM_ENTRY(function) QdStdlibShim<function>,
#define QD_STDLIB_NAME_ENTRY(function) #function,

// One module of the library: its builtin descriptor and the names of its shims in order.
struct QdStdlibModule {
  QdScriptBuiltinModule descriptor;
  const char *name;
  const char *const *shim_names;
  size_t shim_count;
  QdStdlibModule *next;
};

// Registers the module with the machine and in the library's own list (static initialisers
// call it, before the program's entry point).
bool QdStdlibRegisterModule(QdStdlibModule *module);
bool QdStdlibInitializeNothing(void);
void QdStdlibFinalizeNothing(void);

// Defines the module's descriptor from its image symbol, its handler list and its start-up.
#define QD_STDLIB_DEFINE_MODULE(module_name, image, handlers, initializer, finalizer)        \
  namespace {                                                                                \
  const QdScriptShim kModuleShims[] = {handlers(QD_STDLIB_SHIM_ENTRY)};                      \
  const char *const kModuleShimNames[] = {handlers(QD_STDLIB_NAME_ENTRY)};                   \
  const QdScriptShimTable kModuleShimTable = {kModuleShims,                                  \
                                              sizeof kModuleShims / sizeof kModuleShims[0]}; \
  QdStdlibModule gModule = {                                                                 \
      {nullptr, nullptr, image, image##Size, initializer, finalizer, &kModuleShimTable},     \
      module_name,                                                                           \
      kModuleShimNames,                                                                      \
      sizeof kModuleShimNames / sizeof kModuleShimNames[0],                                  \
      nullptr};                                                                              \
  const bool gModuleRegistered = QdStdlibRegisterModule(&gModule);                           \
  }

// A module whose handlers are all written in the language, or bound to functions by name.
#define QD_STDLIB_DEFINE_MODULE_WITHOUT_SHIMS(module_name, image)                             \
  namespace {                                                                                 \
  QdStdlibModule gModule = {{nullptr, nullptr, image, image##Size, QdStdlibInitializeNothing, \
                             QdStdlibFinalizeNothing, nullptr},                               \
                            module_name,                                                      \
                            nullptr,                                                          \
                            0,                                                                \
                            nullptr};                                                         \
  const bool gModuleRegistered = QdStdlibRegisterModule(&gModule);                            \
  }
