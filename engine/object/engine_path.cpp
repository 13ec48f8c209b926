// The engine-path operations, worked on the path's UTF-16 characters.
#include "engine/object/engine_path.h"

#include <string>

#include "foundation/foundation.h"

namespace {

std::u16string Units(QdStringRef string) {
  std::u16string units(QdStringGetLength(string), u'\0');
  QdStringGetChars(string, kQdRangeAll, units.data());
  return units;
}

bool Make(const std::u16string &units, QdStringRef *r_string) {
  return QdStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), r_string);
}

// A tail shorter than text does not match. pos may equal the size but must not exceed it, or
// compare throws.
bool At(const std::u16string &s, size_t pos, const char16_t *text) {
  return s.compare(pos, std::char_traits<char16_t>::length(text), text) == 0;
}

}  // namespace

bool QdPathNormalize(QdStringRef path, QdStringRef *r_path) {
  std::u16string s = Units(path);
  size_t pos = 0;
  while (pos < s.size()) {
    // The pattern needs the closing "/", so a final "/.." stays as it is.
    if (At(s, pos, u"/../")) {
      if (pos == 0) {
        // Nothing lies above the root, so the step is simply dropped: "/../a" becomes "/a".
        s.erase(0, 3);
        continue;
      }
      const size_t slash = s.rfind(u'/', pos - 1);
      const size_t start = slash == std::u16string::npos ? 0 : slash + 1;
      // A ".." kept earlier cannot be cancelled by another, so both stay and the scan moves to the
      // next "/". "../../a" is unchanged.
      if (s.compare(start, pos - start, u"..") == 0) {
        pos += 3;
      } else if (slash == std::u16string::npos) {
        // The first segment of a relative path goes together with the "/" after the step, or the
        // result would turn absolute: "a/../b" becomes "b".
        s.erase(0, pos + 4);
        pos = 0;
      } else {
        // The step and the segment before it go; the scan resumes at that segment's "/" so
        // that a further parent step removes the segment before.
        s.erase(slash, pos + 3 - slash);
        pos = slash;
      }
    } else if (At(s, pos, u"/./")) {
      // pos stays put here and below, so the "/" left behind is tested again with what now follows
      // it.
      s.erase(pos, 2);
    } else if (pos != 0 && At(s, pos, u"//")) {
      s.erase(pos, 1);
    } else {
      ++pos;
    }
  }
  return Make(s, r_path);
}

bool QdPathSplit(QdStringRef path, QdStringRef *r_folder, QdStringRef *r_leaf, bool driveRules) {
  const std::u16string s = Units(path);
  const size_t none = std::u16string::npos;
  const size_t last = s.rfind(u'/');
  const size_t length = s.size();
  size_t folderEnd = 0, leafStart = 0;
  size_t floor = 1;  // the folder is not shortened below this
  bool plain = true;
  if (driveRules && At(s, 0, u"//")) {
    plain = false;
    const size_t serverEnd = s.find(u'/', 2);
    const size_t shareEnd = serverEnd == none ? none : s.find(u'/', serverEnd + 1);
    // The share is never split: "//srv/share" is all folder with an empty leaf, and
    // "//srv/share/f" gives "//srv/share" and "f".
    floor = shareEnd == none ? length : shareEnd;
    if (shareEnd == none) {
      folderEnd = leafStart = length;
    } else if (shareEnd == last) {
      folderEnd = shareEnd;
      leafStart = shareEnd + 1;
    } else {
      folderEnd = last;
      leafStart = last + 1;
    }
  } else if (driveRules && length >= 2 && s[1] == u':') {
    plain = false;
    floor = 3;
    // "C:f" gives "C:" and "f", while "C:/f" keeps the slash in its folder, "C:/".
    if (last == none) {
      folderEnd = leafStart = 2;
    } else if (last == 2) {
      folderEnd = leafStart = 3;
    } else {
      folderEnd = last;
      leafStart = last + 1;
    }
  }
  if (plain) {
    if (last == none) {
      folderEnd = leafStart = 0;
    } else if (last == 0) {
      // The root keeps its slash, so "/f" gives "/" and "f".
      folderEnd = leafStart = 1;
    } else {
      folderEnd = last;
      leafStart = last + 1;
    }
  }
  while (folderEnd > floor && s[folderEnd - 1] == u'/') --folderEnd;
  // Either output may be null when the caller does not want it.
  if (r_folder != nullptr && !Make(s.substr(0, folderEnd), r_folder)) return false;
  if (r_leaf != nullptr && !Make(s.substr(leafStart), r_leaf)) return false;
  return true;
}

bool QdPathSplitNative(QdStringRef path, QdStringRef *r_folder, QdStringRef *r_leaf) {
  return QdPathSplit(path, r_folder, r_leaf, true);
}

bool QdPathEndsWithSeparator(QdStringRef path) {
  const uint32_t length = QdStringGetLength(path);
  if (length == 0) return false;
  if (QdStringGetCharAtIndex(path, length - 1) == u'/') return true;
  // A bare drive such as "C:" counts as ended, so QdPathAppend joins "C:" and "f" to "C:f" without
  // adding a slash.
  return length == 2 && QdStringGetCharAtIndex(path, 1) == u':';
}

bool QdPathIsAbsolute(QdStringRef path) {
  const uint32_t length = QdStringGetLength(path);
  return (length > 0 && QdStringGetCharAtIndex(path, 0) == u'/') ||
         (length > 1 && QdStringGetCharAtIndex(path, 1) == u':');
}

bool QdPathAppend(QdStringRef folder, QdStringRef leaf, QdStringRef *r_path) {
  if (QdStringIsEmpty(leaf)) return QdStringCopy(folder, r_path);
  if (QdStringIsEmpty(folder)) return QdStringCopy(leaf, r_path);
  const std::u16string tail = Units(leaf);
  // Leading slashes of the leaf are dropped, so "a" and "//b" give "a/b". A leaf of slashes alone
  // leaves "a/".
  const size_t skip = tail.find_first_not_of(u'/');
  std::u16string joined = Units(folder);
  if (!QdPathEndsWithSeparator(folder)) joined += u'/';
  if (skip != std::u16string::npos) joined.append(tail, skip, std::u16string::npos);
  return Make(joined, r_path);
}
