// The size of sage's system nearest a wanted order: F = U = 5 factors and users, the
// commodity count whose number of equations, N^2 + N (F + U + 3) + F + U + 2, lies nearest.
// A case of sage's benchmarks: its data of that size and its Command file in a folder, and
// the seconds its LOG reports.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "auxwriter/input_data.h"
#include "auxwriter/sage_data.h"

namespace bench_sage {

inline auxwriter::sage_size sage_size_near(int64_t n) {
  constexpr int32_t factors = 5, users = 5;
  auto distance = [&](int32_t c) { return std::llabs(auxwriter::sage_equations({c, factors, users, 1}) - n); };
  int32_t best = 1;
  for (int32_t c = 2; c <= auxwriter::sage_max_commodities; ++c)
    if (distance(c) < distance(best)) best = c;
  return {best, factors, users, 1};
}

// The generated data of about n equations ("basedata.har") and the Command file ("sim.cmf")
// in folder: the example's files and closure and shocks around the solution settings
// `settings`; the size.
inline auxwriter::sage_size write_sage_case(const std::filesystem::path& folder, int64_t n,
                                            std::string_view settings) {
  const auxwriter::sage_size size = sage_size_near(n);
  auxwriter::write_input_files(auxwriter::sage_data(size, "basedata.har"), folder);
  std::ofstream(folder / "sim.cmf") << "log file = yes ;\nauxiliary files = sage ;\nfile BASEDATA = basedata.har ;\n"
                                    << "updated file BASEDATA = sim.upd ;\nfile SUMMARY = summary.har ;\n"
                                    << "solution file = sim ;\n"
                                    << settings << "exogenous xbar a t cpi ;\nrest endogenous ;\n"
                                    << "shock xbar(\"fac1\") = 10 ;\nshock a(\"com2\") = 5 ;\nshock t(\"com3\") = -5 ;\n";
  return size;
}

// The seconds of every line of a LOG that holds `caption` followed by a number, summed.
inline double seconds_after(const std::string& log, const std::string& caption) {
  double total = 0;
  for (size_t at = log.find(caption); at != std::string::npos; at = log.find(caption, at + 1)) {
    std::istringstream in(log.substr(at + caption.size(), 40));
    double v = 0;
    if (in >> v) total += v;
  }
  return total;
}

}  // namespace bench_sage
