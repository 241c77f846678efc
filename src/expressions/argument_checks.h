// The argument-set checks of the expression processor in the compiler's mode: every index
// or element argument of a coefficient, a variable or a $POS term must range over a subset
// of the set the term expects there, through the mappings applied to it. The sets come
// from the index stack of module wnstack (positions inskip+1 .. the walk's top, lowest
// position of an index first), else from an enclosing loop of statement groups. Inside a
// BCE whose condition is "index IN set" the index ranges over that set (the restriction
// stack NCSK keeps the set it had before, in pairs), and an argument that fails only
// because of such a narrowing passes when the earlier set is a subset of the expected
// one; the mapping functions that make this work are registered ("t" for the generated
// program, "g" for the interpreter), or looked up while code is generated.
//
// A set is accepted where another is expected when both are the same set, both are
// intertemporal sets of intertemporal elements with the same stem, or a SUBSET statement
// declares the first in the second (chains of declarations do not count).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "coefficients/token_records.h"

class argument_checker {
 public:
  // igno: the statement group (its post-simulation flag decides which SUBSET statements
  // count; igno < 1: all of them). localtpinsk: the walk's top of the index stack.
  argument_checker(int32_t igno, int32_t inskip, const int32_t& localtpinsk, const token_records::object_tables& names,
                   std::string& errmes);

  // "index IN set" inside a BCE condition: the index ranges over setno until undo().
  void restrict_index(int32_t indexno, int32_t setno);
  // The end of that BCE: the index ranges again over its earlier set.
  void undo_restriction();

  // The arguments of a $POS term, of coefficient number (variable false) or variable
  // number (variable true); token: the term's records, printed when an argument fails.
  void check_pos(const token_records::token_arguments& args, std::span<const std::string> token);
  void check_term(bool variable, int32_t number, const token_records::token_arguments& args,
                  std::span<const std::string> token);

 private:
  int32_t index_position(int32_t indexno);
  int32_t set_of_index(int32_t indexno, const char* stop);
  bool accepts(int32_t actual, int32_t expected);
  bool declared_subset(int32_t small, int32_t big);
  std::optional<int32_t> first_set_of(int32_t indexno);
  void need(char letter, int32_t from, int32_t to, int32_t n);
  void ncsk_listing();
  std::string set_line(int32_t actual, int32_t expected);
  std::string quoted_set(int32_t setno);
  void print_token(const char* heading, std::span<const std::string> token);
  int32_t mapping_set(int32_t mapping, bool codomain);

  int32_t inskip_;
  const int32_t& localtpinsk_;
  bool ignorepostsimss_;
  const token_records::object_tables& names_;
  std::string& errmes_;
};
