// What a write that replaces a whole file writes into: the file a path names once its links
// are followed, and whether a new file may be put in its place or the bytes must go into it.
#pragma once

#include <string>

enum QdReplacementKind {
  kQdReplaceWithNewFile,  // a new file is renamed over the target (missing, or a plain file)
  kQdWriteIntoFile,       // a plain file with other names: it takes the bytes itself
  kQdWriteIntoDevice,     // a device or a pipe: it takes the bytes, without being emptied
};

struct QdReplacementTarget {
  std::string path;  // the file written: the path with every link on it followed
  QdReplacementKind kind;
};

// Where a replacing write of the native path goes; false with errno set when the path leads
// to a folder, a loop of links or a file the user may not write. A link stays a link and the
// file it leads to (made when it dangles) is the one written; a file with several names, or a
// device or pipe, would lose what the other names or readers see if another took its place.
bool QdOsFindReplacementTarget(const std::string &native, QdReplacementTarget *r_target);

// Opens the target of kind kQdWriteIntoFile (emptied) or kQdWriteIntoDevice for writing; -1
// with errno set on failure. A pipe without a reader fails rather than holding the engine.
int QdOsOpenReplacementInPlace(const QdReplacementTarget &target);
