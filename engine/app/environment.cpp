// The environment at start-up: every variable into gEnvironment (first occurrence wins) and,
// for names a script can write, into a global named "$" and the variable's name. The globals
// are made when a script first needs one ("$" names, the list of globals), not at every start.
#include <utility>
#include <vector>

#include "engine/app/engine.h"
#include "engine/app/script_globals.h"
#include "engine/script/script.h"

namespace {

// The variables stored, in the environment's order, whose globals are not made yet.
std::vector<std::pair<QdAutoRef<QdStringRef>, QdAutoRef<QdStringRef>>> gDeferredVariables;

bool MakesGlobal(QdStringRef name) {
  if (QdStringIsEmpty(name)) return false;
  char16_t first = QdStringGetCharAtIndex(name, 0);
  return first != '#' && !(first >= '0' && first <= '9') && QdStringIsSingleToken(name);
}

bool MakeGlobal(QdStringRef name, QdStringRef value) {
  if (!MakesGlobal(name)) return true;
  QdAutoRef<QdStringRef> global_text;
  QdAutoRef<QdNameRef> global;
  return QdStringFormat(&global_text, "$%@", name) && QdNameCreate(global_text, &global) &&
         QdEngineSetGlobal(global, value);
}

// Stores the value under the name unless the array has the name already (the first
// occurrence wins); `r_stored` says which.
bool StoreFirst(QdArrayRef array, QdStringRef name, QdStringRef value, bool *r_stored) {
  *r_stored = false;
  QdAutoRef<QdNameRef> key;
  if (!QdNameCreate(name, &key)) return false;
  QdValueRef existing = nullptr;
  if (QdArrayFetchValue(array, true, key, &existing)) return true;
  if (!QdArrayStoreValue(array, true, key, value)) return false;
  *r_stored = true;
  return true;
}

// A failure to make one (memory running out) leaves that global unmade; the script that asked
// goes on as if the variable were not set.
void MakeDeferredGlobals() {
  std::vector<std::pair<QdAutoRef<QdStringRef>, QdAutoRef<QdStringRef>>> variables;
  variables.swap(gDeferredVariables);
  for (const auto &[name, value] : variables) MakeGlobal(name, value);
}

}  // namespace

bool QdEngineStoreEnvironmentVariable(QdArrayRef array, QdStringRef name, QdStringRef value,
                                      bool make_global) {
  bool stored = false;
  return StoreFirst(array, name, value, &stored) &&
         (!stored || !make_global || MakeGlobal(name, value));
}

bool QdEngineLoadEnvironment(const QdStringRef *environment) {
  // The globals of an environment read before come first, as they would have; those of one
  // whose globals were destroyed unmade are dropped.
  QdVariableMakeDeferredGlobals();
  gDeferredVariables.clear();
  QdValueRelease(gEnvironment);
  gEnvironment = nullptr;
  // This build reads the environment.
  if (environment == nullptr) return true;
  QdAutoRef<QdArrayRef> variables;
  QdAutoRef<QdProperListRef> bare;
  if (!QdArrayCreateMutable(&variables) || !QdProperListCreateMutable(&bare)) return false;
  for (const QdStringRef *entry = environment; *entry != nullptr; ++entry) {
    uint32_t equals = 0;
    if (!QdStringFirstIndexOfChar(*entry, '=', 0, kQdStringOptionCompareExact, &equals)) {
      if (!QdProperListPushElementOntoBack(bare, *entry)) return false;
      continue;
    }
    QdAutoRef<QdStringRef> name, value;
    bool stored = false;
    if (!QdStringCopySubstring(*entry, QdRangeMake(0, equals), &name) ||
        !QdStringCopySubstring(*entry, QdRangeMake(equals + 1, UINT32_MAX), &value) ||
        !StoreFirst(variables, name, value, &stored))
      return false;
    if (stored) gDeferredVariables.emplace_back(std::move(name), std::move(value));
  }
  if (!gDeferredVariables.empty()) QdVariableDeferGlobals(MakeDeferredGlobals);
  // An entry without "=" names a variable with no value; it makes no global.
  const uint32_t count = QdProperListGetLength(bare);
  for (uint32_t i = 0; i < count; ++i) {
    auto name = static_cast<QdStringRef>(QdProperListFetchElementAtIndex(bare, i));
    if (!QdEngineStoreEnvironmentVariable(variables, name, kQdEmptyString, false)) return false;
  }
  return QdArrayCopy(variables, &gEnvironment);
}

void QdEngineReleaseEnvironment() {
  QdValueRelease(gEnvironment);
  gEnvironment = nullptr;
  std::vector<std::pair<QdAutoRef<QdStringRef>, QdAutoRef<QdStringRef>>>().swap(gDeferredVariables);
}
