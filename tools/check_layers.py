#!/usr/bin/env python3
"""Checks that every #include of the engine's sources goes down the layer order.

The order and its known exceptions are in tools/layers.txt; that file says how to read
it. Only includes of the project's own files are checked (quoted paths that exist in the
checkout); system and third-party headers are not the layers' business.

Exits 1 and names each offending include, and each exception that no longer occurs (so
the list of exceptions can only shrink); prints one summary line either way.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".cpp", ".inc")


def fail(message):
    print(f"check_layers: {message}", file=sys.stderr)
    sys.exit(2)


def read_table(path):
    """Returns ({path: layer}, {layer: set of layers it may include}, {(file, inc)})."""
    owners = {}
    below = {}
    allowed = set()
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{os.path.relpath(path, ROOT)}:{number}"
            if line.startswith("layer "):
                head, _, rest = line[len("layer "):].partition(":")
                name = head.strip()
                paths, _, lower = rest.partition("<")
                if not name or not paths.split():
                    fail(f"{where}: a layer needs a name and at least one path")
                for lower_name in lower.split():
                    if lower_name not in below:
                        fail(f"{where}: layer '{lower_name}' must be declared before '{name}'")
                below[name] = set(lower.split())
                for owned in paths.split():
                    owners[owned.rstrip("/")] = name
            elif line.startswith("allow "):
                source, arrow, included = line[len("allow "):].partition("->")
                if not arrow:
                    fail(f"{where}: write an exception as 'allow FILE -> INCLUDED'")
                allowed.add((source.strip(), included.strip()))
            else:
                fail(f"{where}: expected 'layer' or 'allow'")
    return owners, below, allowed


def transitive(below):
    """Each layer's full set of layers beneath it."""
    closed = {}
    for name in below:  # declared bottom-up, so every lower layer is closed already
        reach = set()
        for lower in below[name]:
            reach |= {lower} | closed[lower]
        closed[name] = reach
    return closed


def layer_of(path, owners):
    stem = os.path.splitext(path)[0]
    best = None
    for owned, name in owners.items():
        if owned.endswith("*"):
            covers = path.startswith(owned[:-1])
        else:
            covers = path == owned or stem == owned or path.startswith(owned + "/")
        if covers:
            if best is None or len(owned) > len(best[0]):
                best = (owned, name)
    return best[1] if best else None


def project_sources():
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        for name in files:
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")


def main():
    owners, below, allowed = read_table(os.path.join(ROOT, "tools", "layers.txt"))
    reach = transitive(below)
    problems = []
    used_exceptions = set()
    checked = 0
    for source in sorted(project_sources()):
        source_layer = layer_of(source, owners)
        if source_layer is None:
            problems.append(f"{source}: belongs to no layer (add its folder to tools/layers.txt)")
            continue
        with open(os.path.join(ROOT, source), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                if not os.path.isfile(os.path.join(ROOT, included)):
                    continue  # a generated file, or one found beside the source
                checked += 1
                included_layer = layer_of(included, owners)
                if included_layer == source_layer or included_layer in reach[source_layer]:
                    continue
                if (source, included) in allowed:
                    used_exceptions.add((source, included))
                    continue
                problems.append(f"{source}:{number}: layer '{source_layer}' includes {included} "
                                f"of layer '{included_layer}', which is not below it")
    for source, included in sorted(allowed - used_exceptions):
        problems.append(f"tools/layers.txt: the exception {source} -> {included} no longer "
                        "occurs; remove it")
    for problem in problems:
        print(problem)
    print(f"check_layers: {checked} includes checked, {len(problems)} problems, "
          f"{len(used_exceptions)} known exceptions")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
