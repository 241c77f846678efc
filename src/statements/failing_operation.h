// What the arithmetic-error report needs of a failing formula or update: the statement
// printed back as model text, and the failing operation (the n-th division, power,
// square root or logarithm the evaluation met) found by rebuilding the statement in
// search mode, with the texts of its operands. A damaged statement never stops the run
// here: its "E-" status comes back and the report goes on.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coefficients/token_records.h"

struct failing_operation {
  bool found = false;
  std::string status;               // empty, or the "E-" status of a damaged statement
  std::vector<std::string> left;    // records of the left operand (none for a function)
  std::vector<std::string> right;   // records of the right operand or the argument
};

// records: the statement's token records (position 1 first); igtype "fm", "ud", ...;
// errortype "divz", "power", "log10", "loge", "sqrt", "logn" or "clogn"; number: which
// one of them (from 1).
failing_operation find_failing_operation(std::span<const std::string> records, std::string_view igtype,
                                         std::string_view errortype, int32_t number,
                                         const token_records::object_tables& names);

// Prints records first..last on the terminal as model text; returns the status (empty,
// a "W-" warning, or the "E-" status of a damaged statement). A statement that cannot be
// printed gives a line that names the failure and counts a general warning.
std::string print_statement(std::span<const std::string> records, int32_t first, int32_t last,
                            const token_records::object_tables& names);
