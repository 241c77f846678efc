// The MODEL REPORT after the preliminary pass: the rows and columns of the condensed
// system with their limit tests (mzapr2), and the limit reports it shares with the
// totals of the preliminary pass.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace model_tables {

// Counts of the condensed system, each with its 64-bit real twin.
struct mzapr2_results {
  int32_t xmnrow = 0, xmncol = 0, xmcomp = 0;
  double xmnrowdouble = 0, xmncoldouble = 0, xmcompdouble = 0;
};

// Refreshes vcdim and vcmult of the variables, counts rows and columns (and, in a
// simulation, the condensed+backsolved, simulation and endogenous components), stops
// when one exceeds the integer range, and prints the MODEL REPORT. Without equations all
// results are 0 and nothing is printed. CALLER is not examined.
void mzapr2(std::string_view caller, bool doeq, bool pgdsim, mzapr2_results& out, std::string& errmes);

// The counts a limit report can name.
enum class size_limit { rows, columns, condensed_backsolved, simulation_components, endogenous_components };

// The implementation constant "max int" (2147483647); a text that is not an integer
// stops RNAME with "E-Expect integer from max int call".
int32_t max_int_constant(std::string_view rname, std::string& errmes);
// 1.01 times "max int", in single precision.
double size_limit_value(int32_t max_int);
// A count exceeds when it does not fit in 32 bits or its real twin is above the limit.
bool size_exceeds(int64_t count, double twin, int32_t max_int);
// Prints the limit report of the count and the manual reference, and stops RNAME
// (class 15500); the caller returns when the stop returns.
void report_size_limit(std::string_view rname, size_limit which, int32_t max_int,
                       std::string& errmes);

}  // namespace model_tables
