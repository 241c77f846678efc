#!/usr/bin/env python3
"""Checks the layering of the areas under src/.

The order of the areas is the line "Layering order:" of docs/DESIGN.md. Fails when
- a file of one area includes a header of a higher area;
- an area's CMake link list (CMakeLists.txt) differs from the areas its files include;
- the ranks of the state registry (src/core/state_registry.h) are not in that order.
"""
import re
import sys

from source_tree import design_match, root

errors = []

order = re.findall(r"`(\w+)`", design_match(r"^Layering order:(.*?)\.$", "check_layering",
                                            "line 'Layering order:'").group(1))
rank = {a: i for i, a in enumerate(order)}
include_re = re.compile(r'^\s*#\s*include\s+"(\w+)/', re.M)

# Includes crossing areas, by area.
included = {a: set() for a in order}
src = root / "src"
for d in sorted(p for p in src.iterdir() if p.is_dir()):
    if d.name not in rank:
        errors.append(f"src/{d.name}: an area that docs/DESIGN.md does not list")
        continue
    for f in sorted(d.iterdir()):
        if f.suffix not in (".h", ".cpp"):
            continue
        for target in include_re.findall(f.read_text(errors="replace")):
            if target == d.name or target not in rank:
                continue
            included[d.name].add(target)
            if rank[target] > rank[d.name]:
                errors.append(f"{f.relative_to(root)}: includes a header of the higher area {target}")

# The link lists of CMakeLists.txt: kopa_area(<area> <libs>...) and the main program's
# library, linked by target_link_libraries(kopa_model_program PUBLIC <libs>...).
cmake = (root / "CMakeLists.txt").read_text()
linked = {}
for name, libs in re.findall(r"^kopa_area\((\w+)([^)]*)\)", cmake, re.M):
    linked[name] = set(re.findall(r"kopa_(\w+)", libs))
for libs in re.findall(r"^target_link_libraries\(kopa_model_program PUBLIC([^)]*)\)", cmake, re.M):
    linked["model_program"] = set(re.findall(r"kopa_(\w+)", libs))
for a in order:
    if a not in linked:
        errors.append(f"CMakeLists.txt: no library for the area {a}")
        continue
    if linked[a] != included[a]:
        extra = ", ".join(sorted(linked[a] - included[a])) or "-"
        missing = ", ".join(sorted(included[a] - linked[a])) or "-"
        errors.append(f"CMakeLists.txt: the link list of {a} differs from its includes "
                      f"(linked, not included: {extra}; included, not linked: {missing})")

# The ranks of the state registry follow the same order.
registry = (root / "src" / "core" / "state_registry.h").read_text()
ranks = re.findall(r"^\s+(\w+) = \d+,", registry, re.M)
if ranks != order:
    errors.append("src/core/state_registry.h: the ranks are not the areas in layering order")

for e in errors:
    print("check_layering:", e)
sys.exit(1 if errors else 0)
