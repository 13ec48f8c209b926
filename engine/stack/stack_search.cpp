// Finding stacks by name: the loaded main stacks and their substacks, the stack files the main
// stacks list, and then stack files along the search path. The search path is the folder of
// the requesting stack's file, the program's folder and the folders of "QdPATH" (separated by
// ':'); never the current folder or the folders of "PATH", so that where the process happens to
// run, or what its caller put on its command path, cannot supply a stack with scripts.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/dispatch.h"

namespace {

// An absolute folder of the search path, kept once.
void AddFolder(std::vector<QdAutoRef<QdStringRef>> *folders, QdStringRef folder) {
  if (folder == nullptr || QdStringIsEmpty(folder) || !QdPathIsAbsolute(folder)) return;
  for (const QdAutoRef<QdStringRef> &known : *folders)
    if (QdStringIsEqualTo(known, folder, kQdStringOptionCompareExact)) return;
  folders->push_back(QdAutoRef<QdStringRef>::Retained(folder));
}

void AddFolderOfFile(std::vector<QdAutoRef<QdStringRef>> *folders, QdStringRef file) {
  QdAutoRef<QdStringRef> folder;
  if (file != nullptr && !QdStringIsEmpty(file) && QdPathSplit(file, &folder, nullptr, false))
    AddFolder(folders, folder);
}

// The file the requesting stack came from, its main stack's for a substack never saved alone.
QdStringRef RequesterFile(QdObject *requester) {
  for (QdObject *object = requester; object != nullptr; object = object->getOwner()) {
    if (object->getChunkType() != kQdChunkTypeStack) continue;
    QdStringRef file = static_cast<QdStack *>(object)->fileName.get();
    if (file != nullptr && !QdStringIsEmpty(file)) return file;
  }
  return nullptr;
}

// The name made fit to be a file name: lower case, with white space, wildcards, brackets,
// slashes, bars and quotes replaced by "_".
bool CopyFileNameOfStackName(QdStringRef name, QdStringRef *r_leaf) {
  QdAutoRef<QdStringRef> lower;
  if (!QdStringMutableCopy(name, &lower) || !QdStringLowercase(lower, nullptr)) return false;
  uint32_t length = QdStringGetLength(lower);
  std::u16string units(length, u'\0');
  QdStringGetChars(lower, kQdRangeAll, units.data());
  for (char16_t &unit : units) {
    switch (unit) {
      case u'\r':
      case u'\n':
      case u'\t':
      case u' ':
      case u'*':
      case u'?':
      case u'<':
      case u'>':
      case u'/':
      case u'\\':
      case u'(':
      case u')':
      case u'[':
      case u']':
      case u'{':
      case u'}':
      case u'|':
      case u'\'':
      case u'`':
      case u'"':
        unit = u'_';
        break;
      default:
        break;
    }
  }
  return QdStringCreateWithChars(units.data(), length, r_leaf);
}

// A file that was found but did not load leaves the loader's reason in the result, so that
// the script learns why the stack was not found.
void ReportLoadFailure(QdStringRef message) {
  if (message != nullptr && !QdStringIsEmpty(message)) QdResultSetValue(message);
}

}  // namespace

bool QdDispatchCopySearchFolders(QdObject *requester, QdStringRef programPath,
                                 QdProperListRef *r_folders) {
  std::vector<QdAutoRef<QdStringRef>> folders;
  AddFolderOfFile(&folders, RequesterFile(requester));
  AddFolderOfFile(&folders, programPath);
  const char *path = getenv("QdPATH");
  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdProperListRef> parts;
  if (path != nullptr &&
      QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path), uint32_t(strlen(path)),
                              kQdStringEncodingUTF8, false, &text) &&
      QdStringSplitByDelimiter(text, QdSTR(":"), kQdStringOptionCompareExact, &parts)) {
    for (uint32_t i = 0; i < QdProperListGetLength(parts); ++i)
      AddFolder(&folders, static_cast<QdStringRef>(QdProperListFetchElementAtIndex(parts, i)));
  }
  QdProperListRef list = nullptr;
  if (!QdProperListCreateMutable(&list)) return false;
  for (const QdAutoRef<QdStringRef> &folder : folders) {
    if (!QdProperListPushElementOntoBack(list, folder)) {
      QdValueRelease(list);
      return false;
    }
  }
  *r_folders = list;
  return true;
}

QdIoStatus QdDispatch::loadStackFromPath(QdStringRef path, QdStackOrigin origin, QdStack **r_stack,
                                         QdStringRef *r_message) {
  *r_stack = nullptr;
  if (!QdOsFileExists(path, 1)) return kQdIoStatusError;
  QdFileHandle *stream = QdOsOpenFile(path, kQdOsOpenRead);
  if (stream == nullptr) return kQdIoStatusError;
  QdAutoRef<QdStringRef> normal;
  if (!QdPathNormalize(path, &normal)) normal = QdAutoRef<QdStringRef>::Retained(path);
  QdIoStatus status = loadStackFromFile(normal, stream, r_stack, r_message, origin);
  QdOsCloseFile(stream);
  return status;
}

QdIoStatus QdDispatch::locateStackFile(QdStringRef name, QdObject *requester, QdStack **r_stack,
                                       QdStringRef *r_message) {
  *r_stack = nullptr;
  if (name == nullptr || QdStringIsEmpty(name)) return kQdIoStatusError;
  // A full path names its file; it is opened as asked, since the script chose it.
  if (QdPathIsAbsolute(name) && QdOsFileExists(name, 1))
    return loadStackFromPath(name, kQdStackOriginOpened, r_stack, r_message);
  QdAutoRef<QdStringRef> leaf;
  if (!QdPathSplit(name, nullptr, &leaf, false) || QdStringIsEmpty(leaf) ||
      QdStringIsEqualToCString(leaf, ".", kQdStringOptionCompareExact) ||
      QdStringIsEqualToCString(leaf, "..", kQdStringOptionCompareExact))
    return kQdIoStatusError;
  QdAutoRef<QdProperListRef> folders;
  if (!QdDispatchCopySearchFolders(requester, programPath_, &folders)) return kQdIoStatusError;
  for (uint32_t i = 0; i < QdProperListGetLength(folders); ++i) {
    QdAutoRef<QdStringRef> path;
    QdStringRef folder = static_cast<QdStringRef>(QdProperListFetchElementAtIndex(folders, i));
    if (!QdPathAppend(folder, leaf, &path) || !QdOsFileExists(path, 1)) continue;
    return loadStackFromPath(path, kQdStackOriginSearchPath, r_stack, r_message);
  }
  return kQdIoStatusError;
}

QdStack *QdStack::findStackInStackFiles(QdNameRef stackName) {
  QdAutoRef<QdStringRef> path;
  if (gDispatch == nullptr || stackName == nullptr || !resolveStackFile(stackName, &path) ||
      QdStringIsEmpty(path) || !QdPathIsAbsolute(path))
    return nullptr;
  // The file a stack lists is trusted as far as the stack that lists it. Without a display
  // there is no busy cursor to show while it loads.
  QdStackOrigin trust =
      origin == kQdStackOriginOpened ? kQdStackOriginOpened : kQdStackOriginSearchPath;
  QdStack *loaded = nullptr;
  QdAutoRef<QdStringRef> message;
  if (gDispatch->loadStackFromPath(path, trust, &loaded, &message) != kQdIoStatusNormal ||
      loaded == nullptr) {
    ReportLoadFailure(message);
    return nullptr;
  }
  QdStack *named = loaded->findSubstackByName(stackName);
  return named != nullptr ? named : loaded;
}

QdStack *QdDispatch::findStackInStackFiles(QdNameRef stackName) {
  for (QdStack *stack : QdListRange<QdStack>(stacks_))
    if (QdStack *found = stack->findStackInStackFiles(stackName)) return found;
  return nullptr;
}

QdStack *QdDispatch::findStackByName(QdNameRef stackName, QdObject *requester) {
  if (QdStack *loaded = findLoadedStackByName(stackName)) return loaded;
  if (stackName == nullptr || QdStringIsEmpty(QdNameGetString(stackName))) return nullptr;
  if (QdStack *listed = findStackInStackFiles(stackName)) return listed;
  if (requester == nullptr) requester = gDefaultStack.get();
  QdStack *stack = nullptr;
  QdAutoRef<QdStringRef> message;
  QdStringRef name = QdNameGetString(stackName);
  if (locateStackFile(name, requester, &stack, &message) == kQdIoStatusNormal && stack != nullptr)
    return stack;
  // The file the name itself found tells why it did not load; the derived names rarely exist.
  QdAutoRef<QdStringRef> failure = message;
  QdAutoRef<QdStringRef> leaf;
  if (CopyFileNameOfStackName(name, &leaf)) {
    for (const char *format : {"%@.qd", "%@.quv"}) {
      QdAutoRef<QdStringRef> file;
      if (!QdStringFormat(&file, format, leaf.get())) continue;
      if (locateStackFile(file, requester, &stack, &message) == kQdIoStatusNormal &&
          stack != nullptr)
        return stack;
      if (failure.get() == nullptr) failure = message;
    }
  }
  ReportLoadFailure(failure);
  return nullptr;
}
