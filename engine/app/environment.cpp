// The environment at start-up: every variable into gEnvironment (first occurrence wins) and,
// for names a script can write, into a global named "$" and the variable's name.
#include "engine/app/engine.h"
#include "engine/app/script_globals.h"
#include "engine/script/script.h"

namespace {

bool MakesGlobal(QdStringRef name) {
  if (QdStringIsEmpty(name)) return false;
  char16_t first = QdStringGetCharAtIndex(name, 0);
  return first != '#' && !(first >= '0' && first <= '9') && QdStringIsSingleToken(name);
}

}  // namespace

bool QdEngineStoreEnvironmentVariable(QdArrayRef array, QdStringRef name, QdStringRef value,
                                      bool make_global) {
  QdAutoRef<QdNameRef> key;
  if (!QdNameCreate(name, &key)) return false;
  QdValueRef existing = nullptr;
  if (QdArrayFetchValue(array, true, key, &existing)) return true;
  if (!QdArrayStoreValue(array, true, key, value)) return false;
  if (!make_global || !MakesGlobal(name)) return true;
  QdAutoRef<QdStringRef> global_text;
  QdAutoRef<QdNameRef> global;
  return QdStringFormat(&global_text, "$%@", name) && QdNameCreate(global_text, &global) &&
         QdEngineSetGlobal(global, value);
}

bool QdEngineLoadEnvironment(const QdStringRef *environment) {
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
    if (!QdStringCopySubstring(*entry, QdRangeMake(0, equals), &name) ||
        !QdStringCopySubstring(*entry, QdRangeMake(equals + 1, UINT32_MAX), &value) ||
        !QdEngineStoreEnvironmentVariable(variables, name, value, true))
      return false;
  }
  // An entry without "=" names a variable with no value; it makes no global.
  const uint32_t count = QdProperListGetLength(bare);
  for (uint32_t i = 0; i < count; ++i) {
    auto name = static_cast<QdStringRef>(QdProperListFetchElementAtIndex(bare, i));
    if (!QdEngineStoreEnvironmentVariable(variables, name, kQdEmptyString, false)) return false;
  }
  return QdArrayCopy(variables, &gEnvironment);
}
