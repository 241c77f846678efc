#!/usr/bin/env python3
"""Checks that the steps of a run read the run's records only through the run context.

docs/DESIGN.md's "## Run context" section lists, each on a line of its own in backticks:
- "Records:" the shared records the run context is made from (`mzrun1`, ...);
- "Bridge files:" the files that may name them: the bridge that builds the context and puts
  back what the steps decide, the loops that own the counters, the set-up routines that
  fill the records from the Command file;
- "Step files:" the files of model_program that hold the steps of a run.

Fails, naming file and line, when a listed record is named (outside comments) in a file of
the numerical areas (src/sparse_lu, src/linear_solve, src/simulation) or in a step file,
unless the file is a bridge file. A step that needs a record's value takes it from the
context it is handed (or takes the context again: run_context_of_run()).

A record is listed by the name its instance is reached by (`mzrun1`, `mzdebg::debg`,
`run_files::record`). A name that qualifies another (`m_ma50flo::apply_pivot`, the routines
of the module that shares the record's name) or is itself qualified is not the record. A
line that declares or defines a record is not a read, nor is an #include, and the file that
defines a record (its reset beside it) may name it.

Before the check the script checks itself on a planted deep read of every listed record
(a record named inside a function of a numerical area), each of which must be found, and
found nowhere in a bridge file.
"""
import re
import sys

from source_tree import design_match, root, source_files, without_comments

NUMERICAL_AREAS = ("src/sparse_lu", "src/linear_solve", "src/simulation")

def listed(section, label):
    """The backticked names of the section's line that begins with label."""
    m = re.search(rf"^{re.escape(label)}(.*)$", section, re.M)
    if not m:
        sys.exit(f"check_records: no '{label}' line in the Run context section of docs/DESIGN.md")
    return re.findall(r"`([^`]+)`", m.group(1))


def declaration(record):
    """A line that declares (extern) or defines the record's instance: `[extern] type name;`."""
    last = record.split("::")[-1]
    return re.compile(rf"^\s*(extern\s+)?[\w:<>]+\s+{re.escape(last)}\s*(\{{\s*\}})?;")


def violations(files, records, bridges):
    """(file, line, record) for every listed record named in a file that is not a bridge.
    files: (relative path, text) pairs."""
    # Longest first, so that a qualified name is matched whole.
    alternatives = "|".join(map(re.escape, sorted(records, key=len, reverse=True)))
    name = re.compile(r"(?<![\w.>:])(" + alternatives + r")\b(?!\s*::)")
    declarations = {r: declaration(r) for r in records}
    found = []
    for rel, text in files:
        if rel in bridges:
            continue
        lines = without_comments(text).split("\n")
        defined = {r for r, d in declarations.items()
                   if any(d.match(line) and not line.lstrip().startswith("extern") for line in lines)}
        for n, line in enumerate(lines, 1):
            if line.lstrip().startswith("#include") or any(d.match(line) for d in declarations.values()):
                continue
            found.extend((rel, n, m.group(1)) for m in name.finditer(line) if m.group(1) not in defined)
    return found


def self_check(records, bridges):
    """The check finds a read of each record planted deep in a numerical area, not a mention
    in a comment, a qualifier of another name or a declaration, and nothing in a bridge file."""
    deep = "src/sparse_lu/planted_deep_read.cpp"
    for record in records:
        planted = (f"// {record} is named here only in a comment.\n"
                   f"#include \"area/{record.split('::')[-1]}.h\"\n"
                   f"extern record_t {record.split('::')[-1]};\n"
                   "int32_t pass_of(int32_t k) {\n"
                   f"  sparse_lu::{record}::pivots(k);\n"
                   f"  {record}::pivots(k);\n"
                   f"  return k + {record}.kstepa;\n"
                   "}\n")
        found = violations([(deep, planted)], records, bridges)
        if found != [(deep, 7, record)]:
            sys.exit(f"check_records: the planted deep read of {record} was not found as it should be: {found}")
        if violations([(deep, planted)], records, bridges | {deep}):
            sys.exit("check_records: a bridge file was not let through")


def main():
    section = design_match(r"^## Run context\n(.*?)(?=^## |\Z)", "check_records", "Run context section").group(1)
    records = listed(section, "Records:")
    bridges = set(listed(section, "Bridge files:"))
    steps = listed(section, "Step files:")
    if not records or not steps:
        sys.exit("check_records: the Run context section lists no records or no step files")
    missing = [f for f in sorted(bridges) + steps if not (root / f).is_file()]
    if missing:
        sys.exit("check_records: listed files that do not exist: " + ", ".join(missing))
    self_check(records, bridges)
    files = [str(f.relative_to(root)) for f in source_files(*NUMERICAL_AREAS)] + steps
    found = violations([(f, (root / f).read_text()) for f in files], records, bridges)
    for rel, n, record in found:
        print(f"{rel}:{n}: names {record}, a record of the run context; take it from the context")
    if found:
        sys.exit(1)


if __name__ == "__main__":
    main()
