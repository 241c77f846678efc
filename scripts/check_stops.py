#!/usr/bin/env python3
"""Checks that a failing routine stops through the one stop helper.

A routine that fails calls the helper of src/core/stops.h at the place of the failure:

    stops::stop(stops::routine{"MZUTCA"}, errmes, "E - csno out of range", stops::error_class::program);

It sets errmes to the text (70 characters) and runs the central error stop, which does not
come back; stops::stop_as_given does the same with the text left as given, for a status
text that the caller reads whole. A file does not define a stop of its own around it (a
"stop", "fail", "stop_user" ... function or lambda that sets errmes and stops): such copies
drift apart in their argument order, their fitting of the text and their class. What a
failure prints before it stops is printed by a helper that only prints, and the call site
then stops.

Fails, naming file and line, when a file under src/ or tools/ outside src/core/ (where the
error stop itself lives)
- declares a [[noreturn]] function that is not one of ALLOWED below: the shared helpers of
  an area, declared in its header, that do more than fit the text and stop, and the few
  routines that end the run or throw for another reason;
- defines a lambda that always stops (no branch, and its last statement a stop through
  termination::stop or stops::stop): a stop wrapper in local form.
"""
import re
import sys

from source_tree import matching_brace, root, source_files

errors = []

# (file, function): [[noreturn]] routines that may stay, each with its reason.
ALLOWED = {
    # Entry and end of the run: not a failure's stop.
    ("src/model_program/main_program.h", "model_main"),
    ("src/model_program/main_program.h", "model_run"),
    ("src/model_program/run_sequence.h", "mz_end_of_run"),
    # Table files: name the file, the header and the damaged entry (user's class).
    ("src/model_tables/table_file_reads.h", "inconsistent"),
    ("src/model_tables/table_file_reads.h", "stop_entry"),
    ("src/model_tables/table_file_reads.h", "stop_reference"),
    # The logical-file statements: the stop of the statement context (its errmes, its
    # routine) and the statement's own message printed first.
    ("src/logical_files/logical_files_context.h", "stop_user"),
    ("src/logical_files/logical_files_context.h", "stop_program"),
    ("src/logical_files/logical_files_context.h", "statement_stop"),
    # Header-array files: name the file and header of the failed read or write.
    ("src/header_array/read_write_error_handler.h", "stop_bad_length"),
    ("src/header_array/read_write_error_handler.h", "stop_damaged"),
    # Expressions: a failure that a failing-operation scope turns into an exception.
    ("src/coefficients/token_records.h", "expression_stop"),
    # A failed read or write: the system's status and the unit go to the class handler
    # (end of file or read/write class), which the one stop helper does not carry.
    ("src/files/record_conversion.cpp", "read_stop"),
    ("src/files/record_conversion.cpp", "write_stop"),
    ("src/header_array/seq_binary.cpp", "stream_read_failed"),
    ("src/header_array/text_copies.cpp", "read_failed"),
    # The table-file writer tool reports bad input by an exception, not by a stop.
    ("tools/auxwriter/input_data.cpp", "bad"),
    ("tools/auxwriter/statement_text.cpp", "fail"),
}

# (file, lambda): lambdas ending in a stop that may stay, each with its reason.
ALLOWED_LAMBDAS = {
    # A failed read: the system's status and the unit go to the read class handler.
    ("src/files/positioning.cpp", "read_failed"),
    ("src/command_file/cmf_params.cpp", "read_error"),
}

noreturn_re = re.compile(r"\[\[noreturn\]\][^(;{]*?(\w+)\s*\(")
lambda_re = re.compile(r"\bauto\s+(\w+)\s*=\s*\[[^\]]*\]\s*(?:\([^)]*\))?[^{;]*\{")
# A lambda with a branch (a check that may pass) is not a wrapper.
branch_re = re.compile(r"\b(?:if|return|switch|for|while)\b")
# A stop that is a statement of its own (not the branch of an if) and the lambda's last.
stop_call_re = re.compile(r"(?:^|[;{}])\s*(?:termination::stop|stops::stop(?:_as_given)?)\s*\([^;]*\)\s*;\s*$", re.S)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


seen = set()
for top in ("src", "tools"):
    for f in source_files(top):
        rel = f.relative_to(root).as_posix()
        if rel.startswith("src/core/"):
            continue
        text = f.read_text(errors="replace")
        for m in noreturn_re.finditer(text):
            seen.add((rel, m.group(1)))
            if (rel, m.group(1)) not in ALLOWED:
                errors.append(f"{rel}:{line_of(text, m.start())}: [[noreturn]] {m.group(1)}: a stop of its own; "
                              "call stops::stop where it fails")
        for m in lambda_re.finditer(text):
            body = text[m.end():matching_brace(text, m.end() - 1)]
            seen.add((rel, m.group(1)))
            always_stops = stop_call_re.search(body) and not branch_re.search(body)
            if always_stops and (rel, m.group(1)) not in ALLOWED_LAMBDAS:
                errors.append(f"{rel}:{line_of(text, m.start())}: lambda {m.group(1)} ends in a stop: a stop of "
                              "its own; call stops::stop where it fails")

# An allowance whose routine is gone is taken off the list.
for rel, name in sorted((ALLOWED | ALLOWED_LAMBDAS) - seen):
    errors.append(f"{rel}: {name} is allowed above but no longer there; take it off the list")

for e in errors:
    print("check_stops:", e)
sys.exit(1 if errors else 0)
