#!/usr/bin/env python3
"""File-local names that two sources of one library define.

The libraries and programs compile in unity batches (several sources in one compile). Two
sources that each define a helper of the same name in an anonymous namespace (or `static`)
then either stop the build or, worse, become overloads of each other: a call may pick the other
source's helper without a word. This check lists every such name, per library, so it is renamed
or moved to one shared place before it can do harm.

Usage: unity_names.py ROOT...   (each ROOT holds library folders; exit 1 when a name is shared)
A library is a folder with a CMakeLists.txt; its sources are the .cpp files below it that no
deeper library folder claims.
"""
import os
import re
import sys
from collections import defaultdict

IDENT = r"[A-Za-z_]\w*"
# A definition at file scope: `type name(` (functions) or `type name =|{|[` (variables), on a
# line that starts in the first column.
FUNCTION = re.compile(r"^(?!return\b|else\b|case\b|using\b|typedef\b)[\w:<>,*&\s]*?\b(" + IDENT + r")\s*\(")
VARIABLE = re.compile(r"^(?:static\s+|inline\s+)*(?:const(?:expr)?\s+|constinit\s+)+[\w:<>,*&\s]*?\b("
                      + IDENT + r")\s*(?:\[[^\]]*\])?\s*(?:=|\{)")
KEYWORDS = {"if", "for", "while", "switch", "sizeof", "decltype", "alignof", "static_assert",
            "operator", "return", "namespace", "template"}


def strip(text):
    """The text without comments, string and character literals (their length kept apart)."""
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    return text


def local_names(path):
    """Names a source defines at the top level of an anonymous namespace, or as static."""
    names = set()
    depth = 0
    anonymous = []  # depths at which an anonymous namespace's body starts
    pending_anonymous = False
    for line in strip(open(path, encoding="utf-8", errors="replace").read()).split("\n"):
        at_top = anonymous and depth == anonymous[-1]
        if re.match(r"^namespace\s*\{", line):
            pending_anonymous = True
        if line[:1].strip() and (at_top or line.startswith("static ")):
            for pattern in (VARIABLE, FUNCTION):
                m = pattern.match(line)
                if m and m.group(1) not in KEYWORDS:
                    names.add(m.group(1))
                    break
        for ch in line:
            if ch == "{":
                depth += 1
                if pending_anonymous:
                    anonymous.append(depth)
                    pending_anonymous = False
            elif ch == "}":
                if anonymous and depth == anonymous[-1]:
                    anonymous.pop()
                depth -= 1
    return names


def libraries(root):
    """{library folder: [its .cpp files]} below root."""
    libs = defaultdict(list)
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        owner = folder
        while owner != root and not os.path.exists(os.path.join(owner, "CMakeLists.txt")):
            owner = os.path.dirname(owner)
        for f in sorted(files):
            if f.endswith(".cpp"):
                libs[owner].append(os.path.join(folder, f))
    return libs


def main(roots):
    shared = []
    for root in roots:
        for lib, sources in sorted(libraries(root).items()):
            where = defaultdict(list)
            for source in sources:
                for name in local_names(source):
                    where[name].append(os.path.relpath(source, lib))
            for name, files in sorted(where.items()):
                if len(files) > 1:
                    shared.append(f"{os.path.relpath(lib, os.path.dirname(root))}: {name} in "
                                  + ", ".join(files))
    for line in shared:
        print("defined in more than one source of a unity-built library:", line)
    return 1 if shared else 0


if __name__ == "__main__":
    sys.exit(main([os.path.abspath(r) for r in sys.argv[1:]]))
