// The token records of a model's formulas and assertions, compiled from their text in the
// model language as the model compiler stores them in the table file (one character
// header "FM" + number per statement, 4-character records).
//
// The text of a formula:      quantifiers  left-side  "="  expression
// the text of an assertion:   quantifiers  condition
//   quantifier   (ALL,index,set) or (ALL,index,set: condition)
//   left side    coefficient, with its arguments when it has any
//   expression   sums, differences, products, quotients, powers (^), unary signs, brackets
//                ( [ { of any kind, real constants, coefficients with arguments (index names
//                or element names in double quotes), SUM(index,set[: condition],expression),
//                IF(condition,expression), $POS(index,set), and calls of the language's
//                functions (ABS, MAX, MIN, ROUND, TRUNC0, TRUNCB, SQRT, LOGE, LOG10,
//                LOGNORMAL, CUMLOGNORMAL, RAS_MATRIX) with their arguments: name(a, b)
//   condition    comparisons (LE LT GE GT EQ NE) joined by AND, OR, NOT, with brackets
// Keywords are case-blind; names must be declared (index names among the model's).
//
// The records are those of the compiled statement: BFM, each quantifier (ALL, its index and
// set, BCOND condition ECOND), the left side, ":=", the expression in source order, one
// EALL per quantifier and EFM. An assertion's left side names the statement itself: a
// coefficient token of number minus the number of quantifiers, with their indices as its
// arguments, which the runtime prints as Assertion(i,j,...).
#pragma once
#include <string>
#include <vector>

#include "auxwriter/aux_model.h"
#include "coefficients/token_records.h"

namespace auxwriter {

// The records of formula or assertion `number` (from 1) of the model; throws
// std::invalid_argument, naming the statement and the place, on a text it cannot read.
std::vector<std::string> statement_records(const model& m, int32_t number);

// The model's names as the token readers and the renderer see them at run time (sets with
// fixed elements count as known).
token_records::object_names names_of(const model& m);

// The statement printed back from its records in the runtime's layout (lines from column 1,
// text from column 6); throws std::invalid_argument when that text is not the statement's
// own text (blanks, the kind of brackets and the case of letters aside).
std::vector<std::string> check_render_back(const model& m, int32_t number, const std::vector<std::string>& records);

// The statement's header in the table file.
std::string statement_header(int32_t number);

}  // namespace auxwriter
