// The arithmetic error report mzier (its context, module aritherror, is
// expressions/aritherror.h) that ends the run when a statement meets an
// arithmetic problem: what went wrong and where, the values and active indices, the
// failing subexpression and the whole statement printed back from its token records on
// the auxiliary table file, and the values of the statement's coefficients and variables
// written to the assertion-failure values file.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expressions/aritherror.h"


// The arithmetic error report. ier: the code a generated formula or assertion recorded
// (2 to 35); -100 after the core's check found a floating-point or integer problem (axtun:
// the auxiliary table unit); -120 while completing an update (axtun: the number of the
// coefficient updated). Ends the run through the error stop (class 15500; an inconsistent
// call, class 15300), except when errmes already holds a failure ("E..."): then it returns
// after the description of the problem, and the caller passes the failure on.
void mzier(int32_t ier, int32_t axtun, std::string& errmes);

// The name of a statement's token-record header: "FM" n (formulas), "UD" n (updates),
// "SME" n "V" m (submatrices), "BSE" n "V" m (backsolves); thisheader keeps its length
// when not empty (blank-padded or cut), len is the name's length.
void mzierheader(std::string_view actp, int32_t actno1, int32_t actno2, std::string& thisheader, int32_t& len,
                 std::string& errmes);

// The token records of a header of the auxiliary table file on unit axtun: character
// data of one dimension, 4 characters each (else the report stops).
std::vector<std::string> statement_token_records(int32_t axtun, std::string_view header, std::string& errmes);
