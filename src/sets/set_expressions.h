// Evaluation of set expressions (the terms of model_tables/set_expression_tables.h) and the
// report of a failed disjoint union or complement.
//
// All two-operand operators have the same precedence and group to the left; only
// parentheses change the grouping (A u B i C is (A u B) i C). Elements compare by their
// 12-character names ignoring ASCII letter case; long names travel with their names. The
// order of a result's elements:
//   A u B   A's elements, then B's that are not in A, in B's order;
//   A + B   A's then B's (an element in both fails: "disj union");
//   A i B   A's elements that are in B, in A's order;
//   A - B   A's elements not in B, in A's order (an element of B not in A fails: "set comp");
//   A \ B   A's elements not in B, in A's order.
// The evaluator works in the stacks of the mzbas1 record: the operand stack, the operator
// stack and the element stack, which keep their grown capacities for the run.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace set_expressions {

// What one evaluation gives back.
struct outcome {
  bool doneok = false;
  std::string errortype = std::string(20, ' ');  // blank, or "disj union" / "set comp" after a failure
  int32_t setsize = 0;
  int32_t neweltstart = 0;  // with doelements: the result's first position in the element stack (1)
};

// Size and, with doelements, elements of set setno from its expression.
// caller "mz" (the SET statement, eltun 0): operand sizes ssz, elements from stel/longstel;
//   the result is left at setexpeltstack / setexplongeltstack(neweltstart ..); a failed
//   "+" or "-" is reported and stops the run ("E-Sets not disjoint", "E-Error forming set
//   complement", user class).
// caller "wn" (the extra-statement parser, eltun its element file of 52-character records,
//   record stadd(S)+k-1 for element k of set S): operand sizes stszub; with doelements the
//   result is written to records stadd(setno) ...; a failure is reported (the heading
//   through the parser's semantic-error reporter `wnsme2`, the lines to the terminal, LOG
//   and unit infun) and comes back with doneok false.
// justdosize works out the size alone (only "+" and "-" may occur); doelements and
// justdosize are not both true. Inconsistent terms or stacks stop as internal errors.
outcome mzstexp(std::string_view caller, int32_t setno, int32_t eltun, bool doelements, bool justdosize,
                int32_t infun, const std::function<void(std::string& errmes)>& wnsme2, std::string& errmes);

// Terms startpos .. endpos of the expression that starts at wholeexpressionstartpos,
// printed as model text into thisexpression (its length is the room; blank-padded):
// set names bare, singletons in double quotes, operators as their characters, nothing
// between the pieces (AuB, (A+B)-C). setsingletonarrayskipthisexp: the singletons of
// earlier sets. isset: the range is one set number. Text longer than the room stops.
void mzstexp1(int32_t wholeexpressionstartpos, int32_t setsingletonarrayskipthisexp, int32_t startpos,
              int32_t endpos, bool& isset, std::string& thisexpression, std::string& errmes);

}  // namespace set_expressions
