// Totals of the preliminary pass: element counts of the coefficients by storage type with
// the string-pool starts, the subset-map end, the mapping-value store (mzapr1); and, for
// a model with equations, the memory of coefficients, updated coefficients and
// simulation variables with the results-vector and work-file layouts (mzapr3).
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace model_tables {

// PRELIM true counts the non-postsim coefficients into kvinc1 and kvinc4, and
// sizes the mapping-value store afresh; PRELIM false counts the post-simulation ones into
// psimmod2 and, in post-simulation pass 1, re-sizes the store. DIDPRE becomes true.
// ISMZPROG and ISVANTRE are the program-kind flags of module mzbas1 (a generated program:
// true, false); only the interpreter warns about large totals.
void mzapr1(bool prelim, bool& didpre, std::string& errmes, bool ismzprog = true, bool isvantre = false);

// Results of mzapr3 (the memory estimate's names).
struct mzapr3_results {
  int64_t tpucm = 0;   // values of the updated, non-postsim coefficients
  int64_t xsmres = 0;  // components of the 'c', 'b' and 'B' variables
  int32_t xbncol = 0;  // components of the 'c' and 'b' variables
  int32_t xmcndr = 0;  // XMNROW plus the components of the 'b' variables
  int64_t xrcow = 0;   // largest element count of an updated coefficient
};

// CALLER "mz" (generated program) or "kv" (interpreter). Without equations the results
// are 0 and nothing else happens.
void mzapr3(std::string_view caller, bool didpre, bool runtcs, bool doeq, bool ucshm, int32_t xmnrow,
            mzapr3_results& out, std::string& errmes);

}  // namespace model_tables
