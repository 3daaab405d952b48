#!/usr/bin/env python3
"""Figures of the house's structure, read from the sources (no compiler involved).

  tools/include_graph.py [root]        root: the repository (default: this script's parent's parent)

How it counts:
- The graph: one node per file under src/ (.h and .cpp). An edge a -> b for each line
  `#include "x/y.h"` in a that names a file under src/. Includes in angle brackets and names that
  are not src/ files are left out. Conditional includes count like any other.
- Largest include cycle: a module is a header and its .cpp (one node per path without its
  extension); module a -> module b when a file of a includes a file of b. The largest strongly
  connected component of that graph (Tarjan) is the cycle, counted in modules. (On single files
  no header here includes itself back, so the cycles only show through the .cpp files.)
- Folder arrows: the folders of src/ (core, control, ...) and an arrow A -> B when some file in A
  includes a file in B (A != B). An arrow is upward when it runs against the rule of direction:
  each folder has a level (LEVELS below); an arrow from a lower level to a higher one is upward.
  Arrows between folders of the same level are counted apart ("sideways").
- Viewer's fields: the declarations at the top level of `struct Viewer { ... }` (a declaration
  of two names with a comma counts two), plus, when Viewer inherits SettingFields, one per
  SETTING row of the settings list; a member that holds the settings (`SettingFields settings`)
  counts one.
- Files that include each record: for each record header, the files (src, tests, bench) whose
  own #include lines name it directly.
"""
import os
import re
import sys
from collections import defaultdict

# The rule of direction: a folder includes only folders of its own level or below. resources is
# the floor (ids shared with the resource script); image is window-free picture work beside core.
LEVELS = {
    "resources": 0,
    "core": 1,
    "image": 2,
    "exhibit": 3,
    "display": 3,
    "desktop": 3,
    "fileops": 3,
    "control": 4,
    "app": 5,
}

RECORDS = [
    "src/core/viewer.h",
    "src/core/setting_list.h",
    "src/exhibit/exhibit.h",
    "src/control/window_state.h",
    "src/display/picture.h",
    "src/display/surface.h",
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def source_files(root, top):
    base = os.path.join(root, top)
    for folder, _, names in os.walk(base):
        for name in names:
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_of(root, path):
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for line in f:
            m = INCLUDE.match(line)
            if m:
                found.append(m.group(1))
    return found


def graph(root):
    files = sorted(source_files(root, "src"))
    known = set(files)
    edges = {f: set() for f in files}
    for f in files:
        for name in includes_of(root, f):
            target = "src/" + name
            if target in known:
                edges[f].add(target)
    return files, edges


def strongly_connected(files, edges):
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            components.append(sorted(component))

    for f in files:
        if f not in index:
            visit(f)
    return components


def folder_of(path):
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else ""


def viewer_fields(root):
    text = open(os.path.join(root, "src/core/viewer.h"), encoding="utf-8").read()
    m = re.search(r"struct Viewer\b([^{]*)\{", text)
    if not m:
        return None
    inherits = "SettingFields" in m.group(1)
    depth = 1
    i = m.end()
    body = []
    while i < len(text) and depth > 0:
        c = text[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        if depth >= 1:
            body.append(c if depth == 1 or c in "{}" else " ")
        i += 1
    # Drop comments, then count top-level statements.
    flat = "".join(body)
    flat = re.sub(r"//[^\n]*", "", flat)
    own = 0
    for statement in flat.split(";"):
        s = statement.strip()
        if not s or s.startswith(("using ", "friend ", "static_assert")):
            continue
        if re.search(r"\)\s*(const)?\s*(\{|$)", s) and "=" not in s:
            continue  # a member function
        # Names declared together: commas outside <> and {}.
        level = 0
        names = 1
        for c in s:
            if c in "<({":
                level += 1
            elif c in ">)}":
                level -= 1
            elif c == "," and level == 0:
                names += 1
        own += names
    settings = 0
    if inherits:
        lines = open(os.path.join(root, "src/core/setting_list.h"), encoding="utf-8").read()
        settings = len(re.findall(r"^\s*SETTING\(", lines, re.M))
    return own, settings


def includers(root, record):
    name = record[len("src/"):]
    found = defaultdict(int)
    for top in ("src", "tests", "bench"):
        for f in source_files(root, top):
            if f == record:
                continue
            if name in includes_of(root, f):
                found[top] += 1
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files, edges = graph(root)

    fields = viewer_fields(root)
    if fields:
        own, settings = fields
        print(f"Viewer fields: {own + settings} ({own} own + {settings} inherited settings)")

    print("files including each record (src / tests / bench):")
    for record in RECORDS:
        if not os.path.exists(os.path.join(root, record)):
            continue
        n = includers(root, record)
        print(f"  {record}: {n['src']} / {n['tests']} / {n['bench']}")

    modules = sorted({os.path.splitext(f)[0] for f in files})
    module_edges = {m: set() for m in modules}
    for f in files:
        for t in edges[f]:
            a, b = os.path.splitext(f)[0], os.path.splitext(t)[0]
            if a != b:
                module_edges[a].add(b)
    components = [c for c in strongly_connected(modules, module_edges) if len(c) > 1]
    components.sort(key=len, reverse=True)
    largest = components[0] if components else []
    print(f"largest include cycle: {len(largest)} modules ({len(components)} cycles in all)")
    for f in largest:
        print(f"    {f}")

    arrows = defaultdict(set)
    for f in files:
        for t in edges[f]:
            a, b = folder_of(f), folder_of(t)
            if a and b and a != b:
                arrows[(a, b)].add(f + " -> " + t)
    up = [(a, b) for (a, b) in arrows if LEVELS.get(a, 9) < LEVELS.get(b, 9)]
    side = [(a, b) for (a, b) in arrows if LEVELS.get(a, 9) == LEVELS.get(b, 9)]
    print(f"folder arrows: {len(arrows)}, upward: {len(up)}, sideways: {len(side)}")
    for a, b in sorted(up):
        print(f"  up   {a} -> {b}: {len(arrows[(a, b)])} includes, e.g. {sorted(arrows[(a, b)])[0]}")
    for a, b in sorted(side):
        print(f"  side {a} -> {b}: {len(arrows[(a, b)])} includes")


if __name__ == "__main__":
    main()
