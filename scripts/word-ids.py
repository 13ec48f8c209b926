#!/usr/bin/env python3
"""Writes engine/script/word_ids.h from the keyword rows of engine/script/keyword_rows.cpp.

Every command, function and property id gets one constant, named after the longest keyword
that carries it, the first of equal length in row order (kQdCommandIdAnswer,
kQdPropertyIdLocation for "loc" and "location"), unless PREFERRED names a shorter one; the other keywords of the id are named in its
comment. Run it after changing the rows; with --check it
only reports whether the header is current.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS = os.path.join(ROOT, "engine/script/keyword_rows.cpp")
HEADER = os.path.join(ROOT, "engine/script/word_ids.h")

# The family, its id type, and the (table, symbol type) pairs whose rows carry its ids.
FAMILIES = [
    ("Command", "QdCommandId",
     [("kCommandsRows", "kQdSymbolTypeCommand"), ("kHandlerTypesRows", "kQdSymbolTypeDeclaration")]),
    ("Function", "QdFunctionId", [("kFactorsRows", "kQdSymbolTypeFunction")]),
    ("Property", "QdPropertyId", [("kFactorsRows", "kQdSymbolTypeProperty")]),
]

# Operators have no keyword of their own that names them well ("*", "<>"), so their names stay
# written by hand.
OPERATORS = """\
// Operator ids of the factor table's operator and grouping rows.
enum QdOperatorId : uint16_t {
  kQdOperatorGrouping = 1,
  kQdOperatorNot = 2,
  kQdOperatorBitNot = 3,
  kQdOperatorPower = 4,
  kQdOperatorThere = 5,
  kQdOperatorTimes = 6,
  kQdOperatorOver = 7,
  kQdOperatorDiv = 8,
  kQdOperatorMod = 9,
  kQdOperatorPlus = 10,
  kQdOperatorMinus = 11,
  kQdOperatorConcat = 12,
  kQdOperatorConcatWithSpace = 13,
  kQdOperatorLessThan = 14,
  kQdOperatorLessThanOrEqual = 15,
  kQdOperatorGreaterThanOrEqual = 16,
  kQdOperatorGreaterThan = 17,
  kQdOperatorContains = 18,
  kQdOperatorNotEqual = 19,
  kQdOperatorEqual = 20,
  kQdOperatorIs = 21,
  kQdOperatorBitAnd = 22,
  kQdOperatorBitXor = 23,
  kQdOperatorBitOr = 24,
  kQdOperatorAnd = 25,
  kQdOperatorOr = 26,
  kQdOperatorWrap = 27,
  kQdOperatorBeginsWith = 28,
  kQdOperatorEndsWith = 29,
};
"""


# Property ids that no keyword row carries: the property parse composes them from a qualifier
# and a name property, or a table keeps a row that no script reaches by name.
COMPOSED_PROPERTIES = [
    ("ShortName", 218), ("AbbrevName", 219), ("LongName", 220),
    ("ShortId", 222), ("AbbrevId", 223), ("LongId", 224),
    ("StackAlwaysTrue", 314),
    ("Owner", 357), ("ShortOwner", 358), ("AbbrevOwner", 359), ("LongOwner", 360),
]


# Keywords that name their id better than a longer synonym ("layer" before "partnumber").
PREFERRED = {"text", "layer", "stop", "wordoffset", "folder", "hilite", "unhilite"}


def table_rows(source, name):
    match = re.search(r"const QdKeywordEntry %s\[\] = \{(.*?)\n\};" % name, source, re.S)
    if match is None:
        sys.exit("word-ids: no table %s in %s" % (name, ROWS))
    return re.findall(r'\{"([^"]*)", (kQdSymbolType\w+), (\d+)\}', match.group(1))


def identifier(token):
    parts = re.split(r"[^A-Za-z0-9]+", token)
    return "".join(part[:1].upper() + part[1:] for part in parts if part)


def render(source):
    out = [
        "// The ids of the command, function, operator and property words: the `which` of their",
        "// keyword rows (keyword_rows.cpp). Each command, function and property id is named after",
        "// the longest keyword that carries it. Written by scripts/word-ids.py; do not edit by hand.",
        "#pragma once",
        "",
        "#include <stdint.h>",
        "",
        "// Command ids 1-136 (command table rows of type Command, handler table rows of type",
        "// Declaration), function ids 1-280 and property ids 1-747 (factor table rows of those",
        "// types; property ids 1-8 are qualifier words).",
        "typedef uint16_t QdCommandId;",
        "typedef uint16_t QdFunctionId;",
        "typedef uint16_t QdPropertyId;",
        "",
        OPERATORS,
    ]
    for family, id_type, sources in FAMILIES:
        tokens = {}
        for table, symbol in sources:
            for token, row_type, which in table_rows(source, table):
                if row_type == symbol:
                    tokens.setdefault(int(which), []).append(token)
        names = set()
        out.append("enum : %s {" % id_type)
        for which in sorted(tokens):
            preferred = [token for token in tokens[which] if token in PREFERRED]
            keyword = preferred[0] if preferred else max(tokens[which], key=len)
            name = "kQd%sId%s" % (family, identifier(keyword))
            if name in names:
                sys.exit("word-ids: two %s ids are named %s" % (family.lower(), name))
            names.add(name)
            line = "  %s = %d," % (name, which)
            others = [token for token in tokens[which] if token != keyword]
            if others:
                note = "// also " + ", ".join('"%s"' % token for token in others)
                if len(line) + 2 + len(note) <= 100:
                    line += "  " + note
                else:
                    out.append("  " + note)
            out.append(line)
        if family == "Property":
            out.append("  // Composed by the property parse, or kept in a table without a keyword.")
            for name, which in COMPOSED_PROPERTIES:
                if which in tokens:
                    sys.exit("word-ids: property id %d has a keyword row" % which)
                out.append("  kQdPropertyId%s = %d," % (name, which))
        out.append("};")
        out.append("")
    return "\n".join(out).rstrip("\n") + "\n"


def main():
    with open(ROWS) as rows:
        text = render(rows.read())
    current = open(HEADER).read() if os.path.exists(HEADER) else ""
    if "--check" in sys.argv[1:]:
        if current != text:
            print("word-ids: %s is not current; run scripts/word-ids.py" % HEADER)
            return 1
        return 0
    if current != text:
        with open(HEADER, "w") as header:
            header.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
