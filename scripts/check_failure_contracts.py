#!/usr/bin/env python3
"""Checks that every header under src/ opens with a comment and states its failure contract.

A routine that can fail takes a trailing `std::string& errmes` (docs/DESIGN.md, "Status
strings"). Some such routines stop the run through the central error stop on every
failure; others hand their status back in errmes ("E-..." a failure, "W-..." a warning)
and let the caller decide. A caller has to know which, so each header says it once, in
its opening comment (the comment lines at the top of the file), with one of the two
sentences
    Every routine here stops on failure.
    Every routine here returns its status in errmes.
A routine that differs from its header's sentence says so in its own comment, beside it:
"Stops on failure." or "Returns its status in errmes.".

Fails, naming the header, when
- a header does not open with a comment (its first line is not a // comment);
- a header declares a routine taking `std::string& errmes` and its opening comment holds
  neither sentence, or both.
"""
import re
import sys

from source_tree import root, source_files, without_comments

SENTENCES = ("Every routine here stops on failure.", "Every routine here returns its status in errmes.")
errmes_param = re.compile(r"std::string\s*&\s*errmes\b")
errors = []


def opening_comment(lines):
    """The text of the comment lines at the top of the file, joined by blanks."""
    words = []
    for line in lines:
        if not line.startswith("//"):
            break
        words.append(line[2:].strip())
    return " ".join(words)


for header in source_files("src", suffixes=(".h",)):
    name = header.relative_to(root)
    text = header.read_text(errors="replace")
    lines = text.splitlines()
    if not lines or not lines[0].startswith("//"):
        errors.append(f"{name}: does not open with a comment")
        continue
    if not errmes_param.search(without_comments(text)):
        continue
    comment = opening_comment(lines)
    stated = [s for s in SENTENCES if s in comment]
    if not stated:
        errors.append(f"{name}: declares routines taking errmes, but its opening comment does not say "
                      f"\"{SENTENCES[0]}\" or \"{SENTENCES[1]}\"")
    elif len(stated) > 1:
        errors.append(f"{name}: its opening comment states both failure contracts; keep one")

for e in errors:
    print("check_failure_contracts:", e)
sys.exit(1 if errors else 0)
