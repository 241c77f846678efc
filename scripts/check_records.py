#!/usr/bin/env python3
"""Checks that the steps of a run and the numerical areas read the run's records only through
the run context's builder.

The records are found, not listed: every global instance that a header under src/ declares
`extern` (not functions, not extern "C"), with the namespace it is declared in. A record of
namespace ns is named as `ns::name` (a leading `::` too) and, in a file that opens namespace
ns or says `using namespace ns` or `using ns::name`, as `name`; a record of the global
namespace as `name` or `::name`. A name that qualifies another name (`m_ma50flo::apply`,
`namespace m_ma50flo`), a member (`.name`, `->name`), a mention in a comment or a string, an
#include, a `using` and an `extern` declaration are not reads, nor is a member of a struct
declared with a record's name; the file that defines a record (`type name;` at column 0) may
name it (its instance's routines and reset). Every other use is a read,
a local or parameter named like a record included (a local must not take a record's name).

Checked are the files of CHECKED_AREAS, the step files (docs/DESIGN.md, "Step files:") and
every header under src/ they include, directly or through other headers: an inline function
or variable of a header that names a record reads it wherever it is called, so the read is
reported in the header itself.

docs/DESIGN.md's "## Run context" section holds the allowances, each a list that begins a line
(and may go on over the lines up to the next list):
- "Not the run's records:" records (backticked) that are not checked; a backticked docs file
  stands for the records it lists (docs/hooks.md: the services records and test seams);
- "Bridge:" `file` (`function` ...): only the bodies of these functions may name records;
- "Set-up:" `file` (`record` ...): the file may name these records (their makers);
- "Own records:" `files` (`records` ...): an area's own records, which the files may name;
  `*` in either stands for any text (`src/servants/*.cpp` (`mslave::*`));
An allowance that the code no longer needs (a function or read that is gone) fails the check.

Prints one line per read, `file:line: names <record>, ...`, and exits 1 on any; with
--summary it prints the reads per file and record instead.
Before the check the script checks itself on planted cases (self_check below).
"""
import re
import sys
from collections import Counter, namedtuple
from fnmatch import fnmatchcase

from source_tree import design_match, matching_brace, root, source_files, without_comments

CHECKED_AREAS = ("src/sparse_lu", "src/linear_solve", "src/simulation", "src/servants")

Record = namedtuple("Record", "ns name")  # ns: the namespace path as a tuple, () for the global one


def display(record):
    return "::".join(record.ns + (record.name,))


def code_of(text):
    """The text without comments and with string and character literals emptied; lines kept."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'', lambda m: m.group(0)[0] * 2,
                  without_comments(text))


def namespaces(code):
    """(start, end, path) of every named namespace block of the code, path the full tuple."""
    blocks = []
    for m in re.finditer(r"\bnamespace\s+([\w:]+)\s*\{", code):
        outer = [b for b in blocks if b[0] < m.start() < b[1]]
        path = (outer[-1][2] if outer else ()) + tuple(m.group(1).split("::"))
        blocks.append((m.start(), matching_brace(code, m.end() - 1), path))
    return blocks


def declared_records(headers):
    """{Record: header} for every extern instance the headers ((path, code) pairs) declare."""
    found = {}
    for rel, code in headers:
        blocks = namespaces(code)
        for m in re.finditer(r"\bextern\s+(?!\")([^;{}()]*);", code):
            declaration = m.group(1)
            while "<" in declaration:  # template arguments out, so that commas part declarators
                declaration, n = re.subn(r"<[^<>]*>", "", declaration)
                if not n:
                    break
            ns = ([b[2] for b in blocks if b[0] < m.start() < b[1]] or [()])[-1]
            for part in declaration.split(","):
                name = re.search(r"(\w+)\s*(?:\[[^\]]*\])?\s*$", part)
                if name:
                    found[Record(ns, name.group(1))] = rel
    return found


def line_of(code, pos):
    return code.count("\n", 0, pos) + 1


def definition_spans(code, name):
    """The (start, end) of each definition of a function called name: its head and body."""
    spans = []
    for m in re.finditer(rf"^[^\n;{{}}()=]*?\b{re.escape(name)}\s*\(", code, re.M):
        depth, i = 0, m.end() - 1
        while i < len(code):
            depth += {"(": 1, ")": -1}.get(code[i], 0)
            if depth == 0:
                break
            i += 1
        body = re.match(r"[^;{}]*\{", code[i + 1:])
        if body:
            spans.append((m.start(), matching_brace(code, i + body.end())))
    return spans


class Allowances:
    """The lists of the Run context section: exempt records, bridges, set-up, own records."""

    def __init__(self, exempt=(), bridges=None, setup=None, own=None):
        self.exempt = set(exempt)
        self.bridges = bridges or {}   # file: [function, ...]
        self.setup = setup or {}       # file: [record, ...]
        self.own = own or {}           # file pattern: [record pattern, ...]

    def owns(self, rel, record):
        return any(fnmatchcase(rel, files) and any(fnmatchcase(record, r) for r in records)
                   for files, records in self.own.items())


def skipped_spans(code):
    """Where a name is not a read: preprocessor lines, using and extern declarations."""
    return [m.span() for m in re.finditer(r"^[ \t]*#[^\n]*|\busing\b[^;{}]*;|\bextern\s+(?!\")[^;{}]*;", code, re.M)]


def struct_bodies(code):
    """The (start, end) of every struct, class or union body: where `type name;` declares a member."""
    spans = []
    for m in re.finditer(r"\b(?:struct|class|union)\s+\w+[^;{}()=]*\{", code):
        spans.append((m.end(), matching_brace(code, m.end() - 1)))
    return spans


def member_declaration(code, pos, end, bodies):
    """Whether the name at pos..end is declared as a member of the struct body that holds it."""
    inner = [code[b[0]:pos] for b in bodies if b[0] <= pos < b[1]]
    if not inner or min(inner, key=len).count("{") != min(inner, key=len).count("}"):
        return False  # not directly in a struct body (in a member function's body, say)
    return bool(re.search(r"[\w>&*]\s+$", code[max(0, pos - 80):pos]) and re.match(r"\s*[;={\[,]", code[end:]))


def reads(files, records, allow):
    """(file, line, record, kind) for every read of a checked record in the files ((path, code)
    pairs); kind is "read", "allowed" (set-up) or "own"."""
    by_name = {}
    for r in records:
        if display(r) not in allow.exempt:
            by_name.setdefault(r.name, []).append(r)
    if not by_name:
        return []
    pattern = re.compile(r"(?<![\w:.>])((?:::\s*)?(?:\w+::\s*)*)("
                         + "|".join(sorted(map(re.escape, by_name), key=len, reverse=True))
                         + r")\b(?!\s*::)")
    found = set()
    for rel, code in files:
        opened = {b[2] for b in namespaces(code)}
        used = set(re.findall(r"\busing\s+namespace\s+(?:::)?([\w:]+)\s*;", code))
        used_names = set(re.findall(r"\busing\s+(?:::)?([\w:]+)\s*;", code))

        def bare(r):
            """The record is reached by its bare name in this file."""
            q = "::".join(r.ns)
            return (not r.ns or any(p[:len(r.ns)] == r.ns for p in opened) or q in used or f"{q}::{r.name}" in used_names
                    or re.search(rf"\b{r.name}\s*=\s*(?:::)?{q}::{r.name}\b", code))  # a local bound to it

        let_through = skipped_spans(code) + [s for f in allow.bridges.get(rel, []) for s in definition_spans(code, f)]
        bodies = struct_bodies(code)
        lines = code.split("\n")
        hits, defined = [], set()  # (line, record) of the names; the records the file defines
        for m in pattern.finditer(code):
            pos, name = m.start(2), m.group(2)
            if (any(s <= pos < e for s, e in let_through) or re.search(r"\bnamespace\s*$", code[max(0, pos - 40):pos])
                    or member_declaration(code, pos, m.end(2), bodies)):
                continue
            chain = tuple(p.strip() for p in m.group(1).split("::") if p.strip())
            rooted = m.group(1).strip().startswith("::")
            hit = next((r for r in by_name[name] if (r.ns == chain if chain or rooted else bare(r))), None)
            n = line_of(code, pos)
            if hit is None:
                continue
            if re.match(rf"(?:const\s+)?[\w:]+(?:<[^;]*>)?\s+{name}\s*(?:\{{[^;]*\}})?;", lines[n - 1]):
                defined.add(display(hit))  # the instance's definition (at column 0): its file may name it
            hits.append((n, display(hit)))
        for n, record in hits:
            if record not in defined:
                kind = ("allowed" if record in allow.setup.get(rel, []) else "own" if allow.owns(rel, record) else
                        "read")
                found.add((rel, n, record, kind))
    return sorted(found)


def included(rel, text, known):
    """The headers under src/ that the file includes (known: the paths of the tree)."""
    out = []
    for target in re.findall(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', without_comments(text), re.M):
        near = (root / rel).parent.relative_to(root) / target
        out += [c for c in (f"src/{target}", near.as_posix()) if c in known][:1]
    return out


def checked_files(texts, checked):
    """The checked files and every header they include, directly or through other headers."""
    todo, seen = list(checked), set()
    while todo:
        rel = todo.pop()
        if rel not in seen:
            seen.add(rel)
            todo += included(rel, texts[rel], texts)
    return sorted(seen)


def stale(codes, found, allow):
    """The allowances that name what the files no longer hold (codes: path -> code)."""
    out = [f"Bridge: {rel} has no function {f}" for rel, functions in allow.bridges.items()
           for f in functions if not definition_spans(codes.get(rel, ""), f)]
    for rel, recs in allow.setup.items():
        named = {r for f, _, r, k in found if f == rel and k == "allowed"}
        out += [f"Set-up: {rel} no longer names {r}" for r in recs if r not in named]
    for files, recs in allow.own.items():
        named = {r for f, _, r, k in found if k == "own" and fnmatchcase(f, files)}
        out += [f"Own records: {files} no longer names {r}" for r in recs if not any(fnmatchcase(n, r) for n in named)]
    return out


def records_of(texts):
    """The records the headers of a tree (texts: path -> text) declare."""
    return declared_records((p, code_of(t)) for p, t in texts.items() if p.startswith("src/") and p.endswith(".h"))


def check(texts, checked, records, allow):
    """The reads of a tree (texts: path -> text) and its stale allowances."""
    codes = {p: code_of(texts[p]) for p in checked_files(texts, checked)}
    found = reads(codes.items(), records, allow)
    return found, stale(codes, found, allow)


def self_check():
    """Plants each kind of read in a small tree and checks that each is caught at its line and
    that what is not a read is not reported; stops naming the case that went wrong."""
    headers = {
        "src/command_file/planted_settings.h":
            "#pragma once\nstruct run_t { int kstepa; };\nextern run_t planted_run;\n"
            "extern run_t made_up_record;\nextern \"C\" int c_routine(int);\nextern int counted(int k);\n",
        "src/core/planted_ns.h":
            "#pragma once\nnamespace planted_ns {\nextern int s, flags[3];\n}\n"
            "namespace planted_ns::inner {\nextern int deep;\n}\n",
        "src/command_file/planted_inline.h":
            "#pragma once\n#include \"command_file/planted_settings.h\"\n"
            "inline int current_step() {\n  return planted_run.kstepa;\n}\n",
        "src/model_tables/planted_unused.h":
            "#pragma once\ninline int unused_step() { return planted_run.kstepa; }\n",
    }
    bridge, setup = "src/model_program/planted_bridge.cpp", "src/simulation/planted_setup.cpp"
    # (case, file, text, the lines of the reads it must find)
    cases = [
        ("a deep read in a numerical area", "src/sparse_lu/planted_deep.cpp",
         "int f(int k) {\n  if (k > 0) {\n    return planted_run.kstepa;\n  }\n  return 0;\n}\n", [3]),
        ("a member's initializer", "src/simulation/planted_member.cpp",
         "struct held_t {\n  int k = planted_run.kstepa;\n};\n", [2]),
        ("::rec.field", "src/linear_solve/planted_root.cpp", "int f() { return ::planted_run.kstepa; }\n", [1]),
        ("ns::rec qualified", "src/simulation/planted_qualified.cpp",
         "int f() {\n  return planted_ns::s + ::planted_ns::flags[0] + planted_ns::inner::deep;\n}\n", [2]),
        ("a bare short-named record in its own namespace", "src/servants/planted_own_ns.cpp",
         "namespace planted_ns {\nint f() {\n  return s;\n}\nint g() { return ::s; }\n}\n", [3]),
        ("a bare short name under using namespace", "src/servants/planted_using.cpp",
         "using namespace planted_ns;\nint f() { return flags[1]; }\n", [2]),
        ("a short name outside its namespace (not the record)", "src/servants/planted_other_ns.cpp",
         "namespace other {\nint f(int s) {\n  return s + flags;\n}\n}\n", []),
        ("a local named like a record", "src/sparse_lu/planted_local.cpp",
         "int f() {\n  auto& planted_run = ::planted_run;\n  int k = 0;\n  return planted_run.kstepa + k;\n}\n",
         [2, 4]),
        ("a local bound to a namespaced record under its bare name", "src/linear_solve/planted_ns_local.cpp",
         "int f() {\n  const auto& s = planted_ns::s;\n  return s;\n}\n", [2, 3]),
        ("an inline helper of a header that reads a record, called from a checked file",
         "src/linear_solve/planted_helper_call.cpp",
         "#include \"command_file/planted_inline.h\"\nint f() { return current_step(); }\n", []),
        ("a read in a function of a bridge file not listed as a bridge (the listed one let through)", bridge,
         "int run_context_of_run() {\n  return planted_run.kstepa;\n}\nint helper() {\n"
         "  return planted_run.kstepa;\n}\n", [5]),
        ("a set-up file naming a record not listed for it (the listed one let through)", setup,
         "void set_up() {\n  planted_run.kstepa = 1;\n  made_up_record.kstepa = 2;\n}\n", [3]),
        ("a file of an area's own records naming another record (its own let through, elsewhere a read)",
         "src/servants/planted_owner.cpp",
         "int f() {\n  return planted_ns::s + planted_ns::inner::deep;\n}\nint g() { return planted_run.kstepa; }\n",
         [4]),
        ("a read after a multi-line block comment", "src/simulation/planted_block_comment.cpp",
         "/* one\n   two\n   three */\nint f() { return planted_run.kstepa; }\n", [4]),
        ("what is not a read: a comment, a string, an #include, a declaration, a qualifier, a member, a namespace",
         "src/sparse_lu/planted_not_reads.cpp",
         "// planted_run is named in a comment\n#include \"planted_run.h\"\nextern run_t planted_run;\n"
         "namespace made_up_record { int apply(int); }\n"
         "struct view_t {\n  int get() const { return 0; }\n  run_t planted_run;\n};\n"
         "int f(run_t* p, run_t q) {\n  const char* t = \"planted_run\";\n"
         "  return made_up_record::apply(p->planted_run + q.made_up_record) + other::planted_run;\n}\n", []),
        ("a record named in the file that defines it (another record there is a read)",
         "src/simulation/planted_defines.cpp",
         "run_t planted_run;\nconst state_registry::registrar reg{rank::simulation, \"planted_run\", [] {\n"
         "  planted_run = {};\n}};\nvoid reset_run() { planted_run = {}; }\n"
         "int f() { return made_up_record.kstepa; }\n", [6]),
    ]
    inline_reads = [("src/command_file/planted_inline.h", 4)]
    texts = dict(headers) | {rel: text for _, rel, text, _ in cases}
    allow = Allowances(bridges={bridge: ["run_context_of_run"]}, setup={setup: ["planted_run"]},
                       own={"src/servants/planted_owner*.cpp": ["planted_ns::*"]})
    records = records_of(texts)
    found, stale_lists = check(texts, [rel for _, rel, _, _ in cases], records, allow)
    if display(Record((), "made_up_record")) not in map(display, records):
        sys.exit("check_records: self-check: a record on no list (an extern of a planted header) was not found")
    if any(r.name in ("c_routine", "counted") for r in records):
        sys.exit("check_records: self-check: a function declared extern was taken for a record")
    reported = {(f, n) for f, n, _, k in found if k == "read"}
    for case, rel, _, lines in cases:
        got = sorted(n for f, n in reported if f == rel)
        if got != lines:
            sys.exit(f"check_records: self-check: {case}: reads reported at lines {got} of {rel}, expected {lines}")
    for rel, n in inline_reads:
        if (rel, n) not in reported:
            sys.exit("check_records: self-check: the read of an inline helper in a header included by a checked "
                     "file was not reported")
    if any(f == "src/model_tables/planted_unused.h" for f, _ in reported):
        sys.exit("check_records: self-check: a header no checked file includes was checked")
    if stale_lists:
        sys.exit(f"check_records: self-check: allowances in use were taken as stale: {stale_lists}")
    gone = Allowances(bridges={bridge: ["put_back"]}, setup={setup: ["planted_ns::s"]},
                      own={"src/servants/planted_owner*.cpp": ["made_up_*"]})
    if len(check(texts, [bridge, setup, "src/servants/planted_owner.cpp"], records, gone)[1]) != 3:
        sys.exit("check_records: self-check: an allowance for a function or a read that is gone was not reported")


def check_every_record(records, exempt):
    """A qualified read of each record of the tree that is checked, planted one a line in a
    numerical area, is found at its line."""
    every = [r for r in sorted(records) if display(r) not in exempt]
    planted = "".join(f"int f{i}() {{ return sizeof({display(r)}); }}\n" for i, r in enumerate(every))
    caught = reads([("src/sparse_lu/planted_every_record.cpp", code_of(planted))], records, Allowances(exempt))
    if [(n, r) for _, n, r, _ in caught] != [(i + 1, display(r)) for i, r in enumerate(every)]:
        sys.exit("check_records: self-check: a qualified read of one of the tree's records was not found")


LABELS = ("Not the run's records", "Bridge", "Set-up", "Own records", "Step files")


def line_of_section(section, label):
    """The text of the section's list that begins with label (a word or two in brackets may
    follow it, then a colon): its line and the lines after it up to the next list."""
    others = "|".join(re.escape(x) for x in LABELS)
    m = re.search(rf"^{re.escape(label)}(?: \([^)\n]*\))?:(.*?)(?=^(?:{others})\b|\Z)", section, re.M | re.S)
    if not m:
        sys.exit(f"check_records: no '{label}:' list in the Run context section of docs/DESIGN.md")
    return m.group(1)


def listed_files(section, label):
    """{file: [name, ...]} of the section's line "label `file` (`name` ...) ..."."""
    return {f: re.findall(r"`([^`]+)`", names)
            for f, names in re.findall(r"`([\w./*]+)`\s*\(([^)]*)\)", line_of_section(section, label))}


def allowances(section, records):
    """The Run context section's allowances, checked against the records found."""
    names = set(map(display, records))
    exempt, lists = set(), set()
    for name in re.findall(r"`([^`]+)`", line_of_section(section, "Not the run's records")):
        if name.endswith(".md"):  # the records of a docs file's list (and its other seams)
            exempt |= set(re.findall(r"^- `([\w:]+)`", (root / name).read_text(), re.M))
        else:
            exempt.add(name)
            lists.add(name)
    allow = Allowances(exempt, listed_files(section, "Bridge"), listed_files(section, "Set-up"),
                       listed_files(section, "Own records"))
    lists |= {r for named in (allow.setup, allow.own) for rs in named.values() for r in rs}
    unknown = {r for r in lists if not any(fnmatchcase(n, r) for n in names)}
    if unknown:
        sys.exit("check_records: docs/DESIGN.md lists names that are not records: " + ", ".join(sorted(unknown)))
    return allow


def main():
    self_check()
    section = design_match(r"^## Run context\n(.*?)(?=^## |\Z)", "check_records", "Run context section").group(1)
    texts = {f.relative_to(root).as_posix(): f.read_text(errors="replace") for f in source_files("src")}
    records = records_of(texts)
    allow = allowances(section, records)
    steps = re.findall(r"`([^`]+)`", line_of_section(section, "Step files"))
    listed = set(steps) | set(allow.bridges) | set(allow.setup)
    missing = sorted(listed - set(texts)) + [f for f in allow.own if not any(fnmatchcase(t, f) for t in texts)]
    if missing:
        sys.exit("check_records: docs/DESIGN.md lists files that do not exist: " + ", ".join(missing))
    checked = [p for p in texts if p.startswith(tuple(a + "/" for a in CHECKED_AREAS))] + sorted(listed)
    check_every_record(records, allow.exempt)
    found, stale_lists = check(texts, checked, records, allow)
    errors = [f for f in found if f[3] == "read"]
    if "--summary" in sys.argv[1:]:
        for rel in sorted({f for f, *_ in errors}):
            counts = Counter(r for f, _, r, _ in errors if f == rel)
            print(f"{rel}: {sum(counts.values())} reads: " + ", ".join(f"{r} {c}" for r, c in sorted(counts.items())))
    else:
        for rel, n, record, _ in errors:
            print(f"{rel}:{n}: names {record}, a record of the run; take it from the run context "
                  "(or list the function as a bridge)")
    for s in stale_lists:
        print(f"check_records: docs/DESIGN.md, {s}: take it off the list")
    sys.exit(1 if errors or stale_lists else 0)


if __name__ == "__main__":
    main()
