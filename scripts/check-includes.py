#!/usr/bin/env python3
"""Checks the library folders, their include graph and their link edges against the layering.

Every library is a folder with a CMakeLists.txt and an umbrella header named after the folder
(engine/object/object.h, platform/linux-system/linux_system.h). A file of one library may
include another library only through that library's umbrella header, and only a library that
stands below its own in LAYERS. The foundation's public headers under foundation/api/ are its
umbrella in parts. A library's folder never lies inside another library's folder: folders that
hold libraries (platform/, engine/, vm/) hold no sources of their own, so the tree shows the
graph. A file that includes another library needs its CMake target to link that library, by a
target_link_libraries edge of its own or through the public edges of a library it links, so
nothing links only because some other target happens to bring the library along. Tests,
benchmarks and fuzz targets may include anything. Prints each fault and exits 1 when there is
one.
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
    "vm/canvas",
    "vm/widget",
    "platform/linux-ui",
    "engine/stream",
    "engine/object",
    "browser/core",
    "browser/fake",
    "browser/webkit",
    "engine/render",
    "engine/script",
    "engine/exec",
    "engine/properties",
    "engine/stack",
    "engine/print",
    "engine/app",
    "engine/image",
    "engine/text",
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
# The commands of a CMakeLists.txt that make targets and join them.
COMMAND = re.compile(r"\b(add_library|add_executable|qd_engine_library|target_link_libraries)"
                     r"\s*\(")
VISIBILITY = ("PUBLIC", "PRIVATE", "INTERFACE")
# Edges through which a linked library's own links reach its users.
PASSED_ON = ("PUBLIC", "INTERFACE")


def umbrella_of(folder):
    return folder + "/" + os.path.basename(folder).replace("-", "_") + ".h"


def target_of(folder):
    """The name of the target a library folder builds: engine/object builds engine_object."""
    return folder.replace("/", "_").replace("-", "_")


def walk(root):
    for path, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        rel = os.path.relpath(path, root)
        if rel != "." and rel.split("/")[0] in OUTSIDE:
            dirs[:] = []
            continue
        yield rel, files


def library_folders(root):
    folders = []
    for rel, files in walk(root):
        if rel != "." and "CMakeLists.txt" in files and \
                any(f.endswith((".h", ".cpp")) for f in files):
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


def nesting_faults(folders):
    faults = []
    for folder in sorted(folders):
        outer = owner(folder, folders)
        if outer is not None:
            faults.append(f"{folder}: a library inside the folder of the library {outer}")
    return faults


def cmake_commands(text):
    """Yields (command, arguments) for the target commands of a CMakeLists.txt."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in COMMAND.finditer(text):
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        arguments = text[match.end():end - 1]
        # A generator expression is one argument however it is spaced.
        tokens, depth, current = [], 0, ""
        for index, char in enumerate(arguments):
            if char.isspace() and depth == 0:
                if current:
                    tokens.append(current)
                current = ""
                continue
            if arguments.startswith("$<", index):
                depth += 1
            elif char == ">" and depth:
                depth -= 1
            current += char
        if current:
            tokens.append(current)
        yield match.group(1), [t.strip('"') for t in tokens]


def linked_name(item):
    """The target an item of target_link_libraries names, or None for flags and variables."""
    match = re.fullmatch(r"\$<(?:LINK_LIBRARY:[A-Z_]+,|LINK_ONLY:)(.+)>", item)
    if match:
        item = match.group(1)
    if item.startswith(("-", "$")) or "::" in item or "/" in item:
        return None
    return item


class Targets:
    """The targets of the tree's CMake files: their folders, sources and declared links."""

    def __init__(self):
        self.folder = {}  # target -> folder of the CMakeLists.txt that makes it
        self.library = set()  # targets that are libraries
        self.sources = {}  # target -> files it names explicitly (relative to the tree)
        self.links = {}  # target -> [(visibility, linked target)]

    def add(self, name, folder, is_library):
        self.folder[name] = folder
        if is_library:
            self.library.add(name)
        self.sources.setdefault(name, set())
        self.links.setdefault(name, [])

    def read(self, folder, text):
        for command, args in cmake_commands(text):
            if not args:
                continue
            name = args[0]
            if command in ("add_library", "add_executable"):
                self.add(name, folder, command == "add_library")
                for arg in args[1:]:
                    objects = re.fullmatch(r"\$<TARGET_OBJECTS:(.+)>", arg)
                    if objects:
                        self.links[name].append(("PRIVATE", objects.group(1)))
                    elif arg.endswith((".cpp", ".c")) and "$" not in arg:
                        self.sources[name].add(os.path.normpath(os.path.join(folder, arg)))
            elif command == "qd_engine_library":
                # The engine's helper: a library of every source of the folder, linking the
                # foundation and the libraries after DEPENDS publicly, that the engine target
                # links.
                self.add(name, folder, True)
                self.links.setdefault("engine", []).append(("INTERFACE", name))
                self.links[name].append(("PUBLIC", "foundation"))
                for arg in args[1:]:
                    if arg != "DEPENDS" and linked_name(arg) is not None:
                        self.links[name].append(("PUBLIC", linked_name(arg)))
            elif command == "target_link_libraries":
                self.links.setdefault(name, [])
                visibility = "PUBLIC"
                for arg in args[1:]:
                    if arg in VISIBILITY:
                        visibility = arg
                    elif linked_name(arg) is not None:
                        self.links[name].append((visibility, linked_name(arg)))

    def reached(self, name):
        """Every target the target links: its own edges, then the public edges of those."""
        seen = set()
        pending = [linked for _, linked in self.links.get(name, [])]
        while pending:
            linked = pending.pop()
            if linked in seen:
                continue
            seen.add(linked)
            pending += [t for visibility, t in self.links.get(linked, [])
                        if visibility in PASSED_ON]
        return seen

    def of_file(self, rel, folder):
        """The targets that compile a file of the library folder."""
        named = [t for t, sources in self.sources.items() if rel in sources]
        if named:
            return named
        if rel.endswith(".cpp") and target_of(folder) in self.folder:
            return [target_of(folder)]
        return [t for t, f in self.folder.items() if f == folder]

    def edge_count(self, names):
        return sum(1 for name in names for _, linked in set(self.links.get(name, []))
                   if linked in names)


def read_targets(root):
    targets = Targets()
    for rel, files in walk(root):
        if "CMakeLists.txt" in files:
            with open(os.path.join(root, rel, "CMakeLists.txt"), encoding="utf-8") as f:
                targets.read(os.path.normpath(rel), f.read())
    return targets


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    folders = library_folders(root)
    targets = read_targets(root)
    faults = nesting_faults(folders)
    for folder in sorted(folders):
        for path, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                rel = os.path.relpath(os.path.join(path, name), root)
                if owner(rel, folders) != folder:
                    continue
                with open(os.path.join(path, name), encoding="utf-8") as f:
                    text = f.read()
                users = None
                for included in INCLUDE.findall(text):
                    target = owner(included, folders)
                    if target is None or target == folder:
                        continue
                    if target in LAYERS and folder in LAYERS and \
                            LAYERS.index(target) > LAYERS.index(folder):
                        faults.append(f"{rel}: includes {included}, from a library above {folder}")
                        continue
                    if not allowed_header(target, included):
                        faults.append(f"{rel}: includes {included}, not the umbrella "
                                      f"{umbrella_of(target)}")
                        continue
                    if users is None:
                        users = targets.of_file(rel, folder)
                    wanted = {t for t in targets.library if targets.folder[t] == target}
                    lacking = [u for u in users if not wanted & targets.reached(u)]
                    # A header is compiled by whichever of its folder's targets includes it, so
                    # one of them linking the library is enough; a source names its own.
                    if wanted and lacking and (rel.endswith(".cpp") or lacking == users):
                        faults.append(f"{rel}: includes {included}, but {lacking[0]} links no "
                                      f"library of {target}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-includes: {len(faults)} breaks of the library layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
