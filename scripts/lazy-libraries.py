#!/usr/bin/env python3
"""Writes the assembly of the program's lazily loaded libraries.

Usage: lazy-libraries.py OUTPUT.cpp NM READELF LIBRARY.so[=PATTERN]...

A library given with a pattern (a regular expression matched at the start of each name) gets
entries only for the functions whose names match it: a large library the program calls little,
such as ICU's C++ one, then adds no more entries than it needs.

The output is a C++ file holding one top-level assembly block (x86-64). For every function a listed shared library exports, the output defines a hidden entry of the
same name that jumps through a slot. A slot starts empty; the first call through it goes to
QdLazyBind (engine/program/lazy_libraries.cpp), which opens the library by its soname, looks the
function up and fills the slot, then continues into the function with the caller's arguments
intact. Linked into the program with --as-needed, these entries take the place of the
libraries' own, so the libraries drop out of the program's needed list and are mapped on the
first call instead of at every start. The entries are hidden, so modules the program opens bind
to the libraries themselves, never to them.
"""

import re
import subprocess
import sys

FUNCTION_TYPES = {"T", "W", "i"}


def soname_of(readelf, path):
    out = subprocess.run([readelf, "-d", path], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "(SONAME)" in line:
            return line[line.index("[") + 1:line.rindex("]")]
    sys.exit(f"lazy-libraries: {path} has no soname")


def functions_of(nm, path):
    out = subprocess.run([nm, "-D", "--defined-only", path], check=True, capture_output=True,
                         text=True).stdout
    names = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in FUNCTION_TYPES:
            names.append(fields[2].split("@")[0])
    return sorted(set(names))


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    output, nm, readelf, libraries = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    sonames = []
    symbols = []  # (name, library index)
    seen = set()
    for library in libraries:
        path, _, pattern = library.partition("=")
        wanted = re.compile(pattern) if pattern else None
        sonames.append(soname_of(readelf, path))
        for name in functions_of(nm, path):
            if wanted is not None and not wanted.match(name):
                continue
            # A name two libraries export binds to the first, as the loader's search order did.
            if name not in seen:
                seen.add(name)
                symbols.append((name, len(sonames) - 1))

    # Pushed and popped, so the compiler's own output around the block keeps its section.
    lines = ["\t.pushsection .text"]
    for index, (name, _) in enumerate(symbols):
        lines += [
            "\t.p2align 4",
            f"\t.globl {name}",
            f"\t.hidden {name}",
            f"\t.type {name},@function",
            f"{name}:",
            f"\tmovq gQdLazySlots+{8 * index}(%rip), %r11",
            "\ttestq %r11, %r11",
            "\tjz 1f",
            "\tjmp *%r11",
            f"1:\tmovl ${index}, %r11d",
            "\tjmp QdLazyBindEntry",
            f"\t.size {name}, .-{name}",
        ]
    # The shared path of a first call: every register that can carry an argument (and %rax,
    # the vector-register count of a variadic call) is kept across QdLazyBind.
    lines += [
        "\t.p2align 4",
        "\t.type QdLazyBindEntry,@function",
        "QdLazyBindEntry:",
        "\tpushq %rbp",
        "\tmovq %rsp, %rbp",
        "\tpushq %rdi", "\tpushq %rsi", "\tpushq %rdx", "\tpushq %rcx",
        "\tpushq %r8", "\tpushq %r9", "\tpushq %rax", "\tpushq %r10",
        "\tsubq $128, %rsp",
    ]
    lines += [f"\tmovdqa %xmm{i}, {16 * i}(%rsp)" for i in range(8)]
    lines += ["\tmovl %r11d, %edi", "\tcall QdLazyBind@PLT", "\tmovq %rax, %r11"]
    lines += [f"\tmovdqa {16 * i}(%rsp), %xmm{i}" for i in range(8)]
    lines += [
        "\taddq $128, %rsp",
        "\tpopq %r10", "\tpopq %rax", "\tpopq %r9", "\tpopq %r8",
        "\tpopq %rcx", "\tpopq %rdx", "\tpopq %rsi", "\tpopq %rdi",
        "\tpopq %rbp",
        "\tjmp *%r11",
        "\t.size QdLazyBindEntry, .-QdLazyBindEntry",
    ]
    # The slots, zero until bound, and the tables QdLazyBind reads.
    lines += [
        "\t.bss", "\t.p2align 3", "\t.globl gQdLazySlots", "\t.hidden gQdLazySlots",
        "gQdLazySlots:", f"\t.zero {8 * max(len(symbols), 1)}",
        "\t.globl gQdLazyHandles", "\t.hidden gQdLazyHandles",
        "gQdLazyHandles:", f"\t.zero {8 * max(len(sonames), 1)}",
        "\t.section .rodata", "\t.p2align 2",
        "\t.globl kQdLazySymbolCount", "\t.hidden kQdLazySymbolCount",
        "kQdLazySymbolCount:", f"\t.long {len(symbols)}",
        "\t.globl kQdLazyLibraryCount", "\t.hidden kQdLazyLibraryCount",
        "kQdLazyLibraryCount:", f"\t.long {len(sonames)}",
        # Per symbol: the offset of its name in kQdLazyNames and its library's index.
        "\t.globl kQdLazySymbols", "\t.hidden kQdLazySymbols", "kQdLazySymbols:",
    ]
    offset = 0
    library_offsets = []
    for soname in sonames:
        library_offsets.append(offset)
        offset += len(soname) + 1
    symbol_offsets = []
    for name, _ in symbols:
        symbol_offsets.append(offset)
        offset += len(name) + 1
    for (name, library), name_offset in zip(symbols, symbol_offsets):
        lines.append(f"\t.long {name_offset}, {library}")
    lines += ["\t.globl kQdLazyLibraries", "\t.hidden kQdLazyLibraries", "kQdLazyLibraries:"]
    lines += [f"\t.long {o}" for o in library_offsets] or ["\t.long 0"]
    lines += ["\t.globl kQdLazyNames", "\t.hidden kQdLazyNames", "kQdLazyNames:"]
    lines += [f'\t.asciz "{s}"' for s in sonames]
    lines += [f'\t.asciz "{name}"' for name, _ in symbols]
    lines.append("\t.popsection")
    text = ("// Written by scripts/lazy-libraries.py; do not edit.\n"
            'asm(R"QDLAZY(\n' + "\n".join(lines) + '\n)QDLAZY");\n')
    try:
        with open(output) as existing:
            if existing.read() == text:
                return
    except OSError:
        pass
    with open(output, "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
