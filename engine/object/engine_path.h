// Engine paths: "/" separates folders on every platform, a drive is written "C:/", a network
// share "//server/share". Normalising "." and ".." steps, splitting into folder and leaf,
// joining, and the absolute-path test.
#pragma once

#include "foundation/api/base.h"

// Rewrites parent and current steps and doubled separators; a leading ".." is kept.
bool QdPathNormalize(QdStringRef path, QdStringRef *r_path);
// Either out pointer may be null. With drive rules, "C:" and "//server/share" prefixes stay
// in the folder.
bool QdPathSplit(QdStringRef path, QdStringRef *r_folder, QdStringRef *r_leaf, bool driveRules);
bool QdPathSplitNative(QdStringRef path, QdStringRef *r_folder, QdStringRef *r_leaf);
// Exactly one "/" between the two (none after a bare drive such as "C:").
bool QdPathAppend(QdStringRef folder, QdStringRef leaf, QdStringRef *r_path);
bool QdPathEndsWithSeparator(QdStringRef path);
bool QdPathIsAbsolute(QdStringRef path);
