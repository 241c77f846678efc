// The coefficient values of the master's first step on a servant's SLC file, after the
// file's opening headers: every coefficient the master holds, as its storage holds it
// (reals in single or double precision, integers, the characters of strings), and the
// state of the model's random-number generator. A servant that finds them runs no
// statements at its first step: its data are those the master's first step computed
// from the same start data. Layout (docs/work_files.md): "SVCN" the numbers of the
// coefficients, "SVCZ" each one's count of values (strings: characters), then the values
// of each kind one coefficient after another, "SVRV" (reals), "SVDV" (64-bit reals),
// "SVIV" (integers), "SVSV" (characters, one a string), each only when it has values;
// "RNGS" the generator's seed.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

// Writes the values of every allocated coefficient to the open header-array file on unit.
void put_first_step_values(int32_t unit, std::string& errmes);
// Whether the open header-array file on unit (the servant's SLC file) holds the values (a
// file without them leaves the servant's first step to its statements).
bool has_first_step_values(int32_t unit, std::string& errmes);
// The values on unit into this run's coefficients (allocated where they are not) and the
// generator's state; a coefficient of another size or kind stops ("E-Servant SLC file
// does not fit this model").
void take_first_step_values(int32_t unit, std::string& errmes);
