#!/usr/bin/env python3
"""Checks that upward calls go through the services records of docs/hooks.md.

docs/hooks.md lists every services record (a struct `<name>_t` of function pointers with
one instance `<name>`, with its header and entries) and every test seam (a record, a
function-pointer global or a setter that tests use).
Fails when
- a function pointer that serves as a hook exists in src/ outside those lists: an extern
  function pointer, a function-pointer variable at namespace scope, or a record with
  function-pointer (or std::function) members that has a global instance;
- docs/hooks.md lists a record or seam that the code does not have, or lists entries of a
  record other than the record's members;
- the code has a services record (`struct <name>_services_t`) that docs/hooks.md does not
  list.
"""
import re
import sys

from source_tree import design_match, matching_brace, root, source_files, without_comments

src = root / "src"
errors = []


def design_lists():
    m = design_match(r"^# Hooks \(upward calls\)\n(.*)", "check_services",
                     "title 'Hooks (upward calls)'", doc="hooks.md")
    section = m.group(1)
    parts = re.split(r"^Test seams\b.*$", section, maxsplit=1, flags=re.M)
    if len(parts) != 2:
        sys.exit("check_services: no list 'Test seams' in docs/hooks.md")
    item = re.compile(r"^- `([\w:]+)` \(`([\w/.]+)`[^)]*\)(?::(.*))?$", re.M)
    records = {name: (header, re.findall(r"`(\w+)`", rest or "")) for name, header, rest in item.findall(parts[0])}
    seams = {name: header for name, header, _ in item.findall(parts[1])}
    return records, seams


def top_level_declarations(body):
    """The member declarations of a struct body (nested braces, such as function bodies and
    initialisers, removed), split at semicolons outside parentheses and angle brackets."""
    flat, depth = [], 0
    for ch in body:
        if ch == "{":
            depth += 1
            continue
        if ch == "}":
            depth -= 1
            if depth == 0:
                flat.append(";")
            continue
        if depth == 0:
            flat.append(ch)
    decls, cur, paren, angle = [], [], 0, 0
    for ch in "".join(flat):
        if ch == "(":
            paren += 1
        elif ch == ")":
            paren -= 1
        elif ch == "<":
            angle += 1
        elif ch == ">":
            angle = max(0, angle - 1)
        if ch == ";" and paren == 0 and angle == 0:
            decls.append(" ".join("".join(cur).split()))
            cur = []
        else:
            cur.append(ch)
    return decls


fn_pointer = re.compile(r"^[^()]*\(\s*\*\s*(\w+)\s*\)\s*\(")


def function_members(body, aliases):
    names = []
    for d in top_level_declarations(body):
        d = re.sub(r"^(public|private|protected)\s*:\s*", "", d)
        m = fn_pointer.match(d)
        if m:
            names.append(m.group(1))
        elif d.startswith("std::function<"):
            m = re.search(r">\s*(\w+)\s*(=.*)?$", d)
            if m:
                names.append(m.group(1))
        else:
            m = re.match(r"^(\w+)\s+(\w+)\s*(=.*)?$", d)
            if m and m.group(1) in aliases:
                names.append(m.group(2))
    return names


records, seams = design_lists()
seam_names = {name.split("::")[-1] for name in seams}
listed = set(records) | seam_names

texts = {p: without_comments(p.read_text(errors="replace")) for p in source_files("src")}

# Function-pointer type aliases (using X = R (*)(...); typedef R (*X)(...);).
aliases = set()
for text in texts.values():
    aliases.update(re.findall(r"\busing\s+(\w+)\s*=\s*[^;()]*\(\s*\*\s*\)\s*\(", text))
    aliases.update(re.findall(r"\btypedef\s+[^;()]*\(\s*\*\s*(\w+)\s*\)\s*\(", text))

# Global instances of structs: extern T name; (T possibly qualified).
instances = {}
for p, text in texts.items():
    for type_name, inst in re.findall(r"^\s*extern\s+(?:const\s+)?(?:[\w:]+::)?(\w+)\s+(\w+)\s*;", text, re.M):
        instances.setdefault(type_name, []).append((inst, p))

# Records with function-pointer members and a global instance must be listed.
struct_members = {}
for p, text in texts.items():
    for m in re.finditer(r"\bstruct\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{", text):
        end = matching_brace(text, m.end() - 1)
        members = function_members(text[m.end():end], aliases)
        struct_members.setdefault(m.group(1), (p, members))
        if not members:
            continue
        for inst, where in instances.get(m.group(1), []):
            if inst not in listed:
                errors.append(f"{where.relative_to(root)}: the record {inst} of function pointers is neither a "
                              "services record nor a test seam of docs/hooks.md")
        if m.group(1).endswith("_services_t") and m.group(1)[:-2] not in listed:
            errors.append(f"{p.relative_to(root)}: the services record {m.group(1)[:-2]} is not in docs/hooks.md")

# Extern function pointers and function-pointer variables at namespace scope.
extern_fp = re.compile(r"(?:^|[;{}])\s*extern\s+[^;()]*\(\s*\*\s*(\w+)\s*\)\s*\(", re.M)
extern_alias = re.compile(r"(?:^|[;{}])\s*extern\s+(\w+)\s+(\w+)\s*;", re.M)
# Definitions start in the first column (the code does not indent namespace contents).
defined_fp = re.compile(r"^(?:static\s+|inline\s+)?[\w:<>]+(?:\s*[&*])?\s*\(\s*\*\s*(\w+)\s*\)\s*\([^;{]*\)\s*(?:=[^;]*)?;",
                        re.M | re.S)
defined_alias = re.compile(r"^(?:static\s+|inline\s+)?(\w+)\s+(\w+)\s*(?:=[^;]*)?;", re.M)
for p, text in texts.items():
    found = set(extern_fp.findall(text)) | {name for alias, name in extern_alias.findall(text) if alias in aliases}
    defined = set(defined_fp.findall(text)) | {name for alias, name in defined_alias.findall(text) if alias in aliases}
    # A pointer that only a listed setter of this file replaces belongs to that seam.
    setter = any(re.search(rf"^[^;{{}}()]*\b{s}\s*\([^;{{]*\)\s*\{{", text, re.M) for s in seam_names)
    if not setter:
        found |= defined
    for name in sorted(found - seam_names):
        errors.append(f"{p.relative_to(root)}: the function pointer {name} serves as a hook outside the services "
                      "records of docs/hooks.md")

# What docs/hooks.md lists exists in the code.
for name, (header, entries) in records.items():
    path = src / header
    if not path.is_file():
        errors.append(f"docs/hooks.md: the services record {name} names the missing header {header}")
        continue
    text = texts.get(path, "")
    if not re.search(rf"^extern\s+{name}_t\s+{name}\s*;", text, re.M):
        errors.append(f"docs/hooks.md: {header} declares no services record {name} (extern {name}_t {name};)")
        continue
    members = struct_members.get(f"{name}_t", (None, []))[1]
    if sorted(members) != sorted(entries):
        errors.append(f"docs/hooks.md: the entries of {name} differ from the record's members "
                      f"({', '.join(members)})")
for name, header in seams.items():
    path = src / header
    if not path.is_file():
        errors.append(f"docs/hooks.md: the test seam {name} names the missing header {header}")
    elif not re.search(rf"\b{name.split('::')[-1]}\b", texts.get(path, "")):
        errors.append(f"docs/hooks.md: {header} has no test seam {name}")

for e in errors:
    print("check_services:", e)
sys.exit(1 if errors else 0)
