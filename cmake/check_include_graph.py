#!/usr/bin/env python3
"""python3 check_include_graph.py ROOT

Fails when the include graph of the tree under ROOT breaks the house's
shape:

- a C++ file includes a header of a folder above its own in the layer
  order below (an upward reach);
- C++ files include each other in a circle: a header and its source
  count as one unit (foo.h and foo.cc are "foo"), and a unit that reaches
  itself again through its includes is a circle;
- a module of the companion page (app/ui/src) reaches itself again through
  its imports.

Only the project's own quoted includes ("core/src/base/utf8.h", named from
the root) are followed; <system> headers, generated headers and files that
are not in the tree are not. Build folders, node_modules, third_party and
.git are not looked at, and symlinked folders are not followed.

The layer order, from the bottom up. A folder belongs to the longest
prefix below that names it; it may include its own layer and the layers
under it. Inside one layer the folders are equal, except that a platform
folder (cairo/, linux/, sim/, win32/, x11/) sits above the rest of its
layer, and a tools/ folder of a layer above its platform folders: ui/src
may not include ui/src/cairo, which may include ui/src.

Test support is beside the layers, not in them: a header of a testing/
folder may be included from anywhere (what may link it is another check's
business), and a testing/ folder sits at the top of its layer, above its
platform and tools folders, since a component's fakes may stand on its own
simulators. Likewise a test, benchmark or fuzzer source (foo_test.cc,
foo_benchmark.cc, foo_bench.cc, foo_fuzzer.cc) may include any folder of
its own layer: it drives the layer from outside and nothing includes it.
"""

import os
import re
import sys

LAYERS = [
    # Declarations that mingw-w64 lacks: included by win32/ folders of any layer.
    "sdk/win32",
    "core/src/base",
    "core/src/platform",
    "core/src/keys",
    "core/src/records",
    "core/src/text",
    # The engine's parts; none includes another today, and this is the
    # order in which they may.
    "core/src/phonetic",
    "core/src/layouts",
    "core/src/bijoy",
    "core/src/onscreen",
    "core/src/extras",
    "core/src/history",
    "core/src/insights",
    "core/src/langdata",
    "core/src/langdata/builtin",
    # The suggestion engine checks spelling (its spell services), so spell
    # sits under suggest.
    "core/src/spell",
    "core/src/suggest",
    "core/src/session",
    "core/src/capi",
    # Shared test support: fixture engines and sessions, so above them.
    "core/src/testing",
    "core/data",
    "ui",
    "candidate",
    "dictation",
    "tsf",
    "osk",
    "app",
    # Drawn at build time with ui/'s renderer.
    "art",
    "tools",
]

PLATFORM_FOLDERS = {"cairo", "linux", "sim", "win32", "x11"}

# What is still being mended. Each entry names the units (or page
# modules) of one circle, or one upward include; a circle passes while all
# its units are listed in one entry. Keep it empty.
ALLOWED_CIRCLES = []
ALLOWED_UPWARD = []

SKIPPED = {"node_modules", "third_party", ".git"}
CXX = (".h", ".hpp", ".cc", ".cpp", ".c")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
# import x from '...', import '...', export ... from '...', import('...')
IMPORT = re.compile(r"""(?:\bfrom|\bimport)\s*\(?\s*['"]([^'"]+)['"]""")
COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)


def walk(root):
    """Every file under root, as a path relative to it with '/' separators."""
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(
            d for d in dirs
            if d not in SKIPPED and not d.startswith("build")
            and not os.path.islink(os.path.join(folder, d)))
        for name in sorted(files):
            yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def is_testing(path):
    return "testing" in path.split("/")[:-1]


def rank(folder):
    """(layer, place within it) of a folder; None for a folder outside every layer."""
    best = None
    for i, prefix in enumerate(LAYERS):
        if (folder == prefix or folder.startswith(prefix + "/")) and \
                (best is None or len(prefix) > len(LAYERS[best])):
            best = i
    if best is None:
        return None
    rest = folder[len(LAYERS[best]):].split("/")
    if "testing" in rest:
        place = 3
    elif "tools" in rest:
        place = 2
    else:
        place = 1 if PLATFORM_FOLDERS.intersection(rest) else 0
    return (best, place)


TEST_SOURCE = re.compile(r"_(test|benchmark|bench|fuzzer)\.(cc|cpp)$")


def unit(path):
    return os.path.splitext(path)[0]


def circles(graph):
    """The strongly connected parts of more than one node, each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        # Tarjan's algorithm without recursion: (node, its successors left).
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    part.append(top)
                    if top == node:
                        break
                if len(part) > 1:
                    found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def one_round(graph, part):
    """A shortest way from the part's first node back to itself, inside the part."""
    members = set(part)
    start = part[0]
    previous = {start: None}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in members:
                continue
            if nxt == start:
                way = [node]
                while previous[way[-1]] is not None:
                    way.append(previous[way[-1]])
                return list(reversed(way)) + [start]
            if nxt not in previous:
                previous[nxt] = node
                queue.append(nxt)
    return part + [start]


def check(root):
    """The problems found, one line each, and the allow-list entries that matched nothing."""
    files = list(walk(root))
    present = set(files)
    problems = []
    used_circles, used_upward = set(), set()

    graph = {}
    for path in files:
        if not path.endswith(CXX):
            continue
        source = rank(os.path.dirname(path))
        if source is not None and TEST_SOURCE.search(path):
            source = (source[0], 3)
        for header in INCLUDE.findall(read(root, path)):
            if header not in present:
                continue
            if unit(header) != unit(path):
                graph.setdefault(unit(path), set()).add(unit(header))
            target = rank(os.path.dirname(header))
            if source is None or target is None or is_testing(header) or target <= source:
                continue
            if (path, header) in ALLOWED_UPWARD:
                used_upward.add((path, header))
                continue
            problems.append(f"upward: {path} includes {header} "
                            f"({os.path.dirname(header)} is above {os.path.dirname(path)})")

    page = "app/ui/src/"
    modules = {}
    for path in files:
        if not (path.startswith(page) and path.endswith((".js", ".mjs"))):
            continue
        for name in IMPORT.findall(COMMENT.sub("", read(root, path))):
            if not name.startswith("."):
                continue
            target = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, "/")
            if target in present and target.endswith((".js", ".mjs")) and target != path:
                modules.setdefault(path, set()).add(target)

    for kind, g in (("circle", graph), ("page circle", modules)):
        for part in circles(g):
            allowed = [i for i, entry in enumerate(ALLOWED_CIRCLES) if set(part) <= entry]
            if allowed:
                used_circles.add(allowed[0])
                continue
            way = one_round(g, part)
            rest = sorted(set(part) - set(way))
            also = f" (the circle also holds {', '.join(rest)})" if rest else ""
            problems.append(f"{kind}: " + " -> ".join(way) + also)

    stale = [sorted(e)[0] for i, e in enumerate(ALLOWED_CIRCLES) if i not in used_circles]
    stale += [f"{a} -> {b}" for a, b in ALLOWED_UPWARD if (a, b) not in used_upward]
    return problems, stale


def main(argv):
    if len(argv) != 2:
        print("usage: check_include_graph.py ROOT", file=sys.stderr)
        return 2
    problems, stale = check(argv[1])
    for entry in stale:
        print(f"note: the allow-list entry of {entry} matches nothing; remove it")
    if problems:
        print("The include graph breaks the layer order or holds a circle:")
        for p in problems:
            print("  " + p)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
