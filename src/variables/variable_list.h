// The variables a selection of components is made over: the model's variables, or the
// condensed or kept ones, in the order the caller's pointer lists use. Vectors are spans
// whose entry k (1-based) lies at index k - 1.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace variable_selection {

struct variable_list {
  int32_t nvar = 0;
  std::span<const std::string> var;     // names (15 characters, blank-padded)
  std::span<const int32_t> vectle;      // number of components of each variable
  std::span<const int32_t> vcnind;      // number of arguments of each variable (empty: not known)
  std::span<const int32_t> vcstn;       // argument set numbers, variable after variable
  std::span<const std::string> cvclvn;  // levels names in the order of var (empty: none)

  // The stored name of variable v without trailing blanks, at least one character.
  std::string name(int32_t v) const;
  // The argument sets of variable v (its vcnind entries of vcstn).
  std::span<const int32_t> argument_sets(int32_t v) const;
  // The number of variable `name` (case ignored), found among the names and, with levok,
  // among the levels names; 0 when it is neither.
  int32_t find(std::string_view name, bool levok, std::string& errmes) const;
};

// Variables gathered by a caller, owning their columns; list() views them.
struct variable_columns {
  std::vector<std::string> names, levels;
  std::vector<int32_t> sizes, nind, sets;
  variable_list list() const { return {static_cast<int32_t>(names.size()), names, sizes, nind, sets, levels}; }
};

}  // namespace variable_selection
