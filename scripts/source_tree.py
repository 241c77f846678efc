"""What the checks under scripts/ share: the repository's root, the lists of docs/ they read,
the source files of an area tree, and two scans of C++ text (comments out, the matching
brace)."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent


def design_match(pattern, check, what, doc="DESIGN.md"):
    """The match of pattern (multi-line) in docs/<doc>; stops check naming what is missing."""
    m = re.search(pattern, (root / "docs" / doc).read_text(), re.M | re.S)
    if not m:
        sys.exit(f"{check}: no {what} in docs/{doc}")
    return m


def source_files(*tops, suffixes=(".h", ".cpp")):
    """The C++ files under the given top folders (relative to the root), sorted."""
    return [f for top in tops for f in sorted((root / top).rglob("*")) if f.suffix in suffixes]


def without_comments(text):
    """The text with its // and /* */ comments taken out (string literals are kept); a comment
    leaves a blank and the line ends it held, so that what follows keeps its line number."""
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"',
                  lambda m: m.group(0) if m.group(0).startswith('"') else " " + "\n" * m.group(0).count("\n"),
                  text, flags=re.S)


def matching_brace(text, open_pos):
    """The position of the brace closing the one at open_pos (strings and chars skipped)."""
    depth, i, quote = 0, open_pos, None
    while i < len(text):
        c = text[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return len(text)
