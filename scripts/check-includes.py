#!/usr/bin/env python3
"""Checks the include graph of the libraries against their layering.

Every library is a folder with a CMakeLists.txt and an umbrella header named after the folder
(engine/object/object.h, platform/linux-system/linux_system.h). A file of one library may
include another library only through that library's umbrella header, and only a library that
stands below its own in LAYERS. The foundation's public headers under foundation/api/ are its
umbrella in parts. Tests, benchmarks and fuzz targets may include anything. Prints each
offending include and exits 1 when there is one.
"""
import os
import re
import sys

# The libraries from the bottom up; a library may include only those listed before it. A new
# library joins this list where it stands; one that is not listed is only held to umbrellas.
LAYERS = [
    "foundation",
    "vm/machine",
    "vm/stdlib",
    "platform/linux-system",
    "graphics",
    "platform/linux-ui",
    "engine/stream",
    "engine/object",
    "engine/render",
    "engine/script",
    "engine/exec",
    "engine/properties",
    "engine/stack",
    "engine/print",
    "engine/app",
    "engine/controls",
    "engine/net",
    "engine/extensions",
    "engine/commands",
    "engine/syntax",
    "engine/externals",
    "engine/installer",
    "engine/program",
    "tools",
]
# Folders that hold no library of the engine's graph.
OUTSIDE = ("tests", "bench", "fuzz", "samples", "scripts")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def umbrella_of(folder):
    return folder + "/" + os.path.basename(folder).replace("-", "_") + ".h"


def library_folders(root):
    folders = []
    for path, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        rel = os.path.relpath(path, root)
        if rel == "." or rel.split("/")[0] in OUTSIDE:
            continue
        if "CMakeLists.txt" in files and any(f.endswith((".h", ".cpp")) for f in files):
            folders.append(rel)
    # The deepest folder that holds a file owns it.
    return sorted(folders, key=len, reverse=True)


def owner(path, folders):
    for folder in folders:
        if path.startswith(folder + "/"):
            return folder
    return None


def allowed_header(target, included):
    if included == umbrella_of(target):
        return True
    return target == "foundation" and included.startswith("foundation/api/")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    folders = library_folders(root)
    faults = []
    for folder in folders:
        for path, dirs, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                rel = os.path.relpath(os.path.join(path, name), root)
                if owner(rel, folders) != folder:
                    continue
                with open(os.path.join(path, name), encoding="utf-8") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    target = owner(included, folders)
                    if target is None or target == folder:
                        continue
                    if target in LAYERS and folder in LAYERS and \
                            LAYERS.index(target) > LAYERS.index(folder):
                        faults.append(f"{rel}: includes {included}, from a library above {folder}")
                    elif not allowed_header(target, included):
                        faults.append(f"{rel}: includes {included}, not the umbrella "
                                      f"{umbrella_of(target)}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-includes: {len(faults)} includes break the library layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
