// The coefficient values of the master's first step on a servant's SLC file, after the
// file's opening headers: every coefficient the master holds, as its storage holds it
// (reals in single or double precision, integers, the characters of strings), and the
// state of the model's random-number generator. A servant that finds them runs no
// statements at its first step: its data are those the master's first step computed
// from the same start data. Layout (docs/work_files.md): "SVCN" the numbers of the
// coefficients, "SVCZ" each one's count of values (strings: characters), then the values
// of each kind one coefficient after another, "SVRV" (reals), "SVDV" (64-bit reals),
// "SVIV" (integers), "SVSV" (characters, one a string), each only when it has values;
// "RNGS" the generator's seed. In the accurate complementarity run the closure of that run
// follows: "SVCL", per column of the condensed system 0 endogenous, 1 exogenous, 2
// exogenous and shocked.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

// Writes the values of every allocated coefficient to the open header-array file on unit;
// usedoublec: the run holds its real coefficients in double precision.
void put_first_step_values(int32_t unit, bool usedoublec, std::string& errmes);
// Whether the open header-array file on unit (the servant's SLC file) holds the values (a
// file without them leaves the servant's first step to its statements).
bool has_first_step_values(int32_t unit, std::string& errmes);
// The values on unit into this run's coefficients (allocated where they are not) and the
// generator's state; a coefficient of another size or kind stops ("E-Servant SLC file
// does not fit this model"); usedoublec as for put_first_step_values.
void take_first_step_values(int32_t unit, bool usedoublec, std::string& errmes);

// The closure of the master's accurate complementarity run (per column 'x'/'n' exogenous,
// 'y'/'n' shocked) to the open header-array file on unit.
void put_run_closure(int32_t unit, const std::string& exogenous, const std::string& shocked, std::string& errmes);
// That closure from unit, over the totcol columns of this run's condensed system; a file
// without it, or with another number of columns or codes, does not fit ("E-Servant SLC
// file does not fit this model").
void take_run_closure(int32_t unit, int32_t totcol, std::string& exogenous, std::string& shocked, std::string& errmes);
