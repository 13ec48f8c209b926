// A stack's file name and the paths taken from it: relative paths, the stackFiles entries, and
// the external libraries its externals list names.
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/external_list.h"
#include "engine/stack/stack_object.h"

namespace {

QdExternalServices gHeadlessExternals;

// The folder of the file, up to and including its last "/"; false when it has none.
bool CopyFolderOf(QdStringRef file, QdStringRef *r_folder) {
  uint32_t slash;
  if (file == nullptr || !QdStringLastIndexOfChar(file, u'/', QdStringGetLength(file),
                                                  kQdStringOptionCompareExact, &slash))
    return false;
  return QdStringCopySubstring(file, QdRangeMake(0, slash + 1), r_folder);
}

// The path without a leading "./" or ".\".
QdRange WithoutDotSlash(QdStringRef path) {
  uint32_t length = QdStringGetLength(path);
  if (length >= 2 && QdStringGetCharAtIndex(path, 0) == u'.' &&
      (QdStringGetCharAtIndex(path, 1) == u'/' || QdStringGetCharAtIndex(path, 1) == u'\\'))
    return QdRangeMake(2, length - 2);
  return QdRangeMake(0, length);
}

// A substack is trusted as far as the main stack it came with. A main stack loaded later hangs
// below the first main stack, but came from its own file, so only its own origin counts.
bool IsOpenedDeliberately(const QdStack *stack) {
  if (stack->origin == kQdStackOriginOpened) return true;
  if (gDispatch == nullptr || gDispatch->hasStack(stack)) return false;
  QdObject *owner = stack->parent.get();
  return owner != nullptr && owner->getChunkType() == kQdChunkTypeStack &&
         IsOpenedDeliberately(static_cast<const QdStack *>(owner));
}

}  // namespace

QdExternalServices *gExternalServices = &gHeadlessExternals;

void QdStack::setFileName(QdStringRef path) {
  QdAutoRef<QdStringRef> normal;
  if (path != nullptr && QdPathNormalize(path, &normal))
    fileName = normal;
  else
    fileName = QdAutoRef<QdStringRef>::Retained(path);
}

bool QdStack::resolveRelativePath(QdStringRef path, QdStringRef *r_path) const {
  if (path == nullptr || QdStringIsEmpty(path)) return false;
  QdStringRef base = fileName.get();
  if ((base == nullptr || QdStringIsEmpty(base)) && parent.isValid() &&
      parent->getChunkType() == kQdChunkTypeStack)
    base = static_cast<QdStack *>(parent.get())->fileName.get();
  QdAutoRef<QdStringRef> folder;
  if (!CopyFolderOf(base, &folder)) return false;
  QdRange rest = WithoutDotSlash(path);
  return QdStringFormat(r_path, "%@%*@", folder.get(), &rest, path);
}

bool QdStack::resolveStackFile(QdNameRef stackName, QdStringRef *r_path) const {
  for (const auto &[name, path] : stackFiles) {
    if (!QdStringIsEqualTo(name, QdNameGetString(stackName), kQdStringOptionCompareCaseless))
      continue;
    QdAutoRef<QdStringRef> folder;
    if (QdPathIsAbsolute(path) || !CopyFolderOf(fileName.get(), &folder))
      return QdStringCopy(path, r_path);
    return QdStringFormat(r_path, "%@%@", folder.get(), path.get());
  }
  return QdStringCopy(kQdEmptyString, r_path);
}

void QdStack::loadExternals() {
  if (!externals || QdStringIsEmpty(externals) || externalsList != nullptr) return;
  if (!IsOpenedDeliberately(this) || !QdSecureAllowsExternal()) return;
  QdExternalList *list = gExternalServices->createList();
  if (list == nullptr) return;
  QdAutoRef<QdProperListRef> lines;
  if (QdStringSplitByDelimiter(externals, QdSTR("\n"), kQdStringOptionCompareExact, &lines)) {
    // Each line is found only in the folders libraries may come from, never through the
    // current folder or the system's search, wherever the stack or the process happens to be.
    for (uint32_t i = 0; i < QdProperListGetLength(lines); ++i)
      list->load(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(lines, i)));
  }
  if (!list->hasHandlers()) {
    delete list;
    return;
  }
  externalsList = list;
}

void QdStack::unloadExternals() {
  delete externalsList;
  externalsList = nullptr;
}
