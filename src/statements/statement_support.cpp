// Stand-ins until these services of coefficient storage are built.
#include "statements/statement_support.h"

#include "statements/statement_stops.h"

namespace {
[[noreturn]] void unavailable(const char* rname, std::string& errmes) {
  statement_stops::stop(rname, errmes, "E-Statement services not available in this program",
                        termination::error_class::program);
}
}  // namespace

void mzutca(int32_t, bool, std::span<const int32_t>, std::span<const int32_t>, bool, int32_t, std::string& errmes) {
  unavailable("MZUTCA", errmes);
}
void mzutcall(std::string& errmes) { unavailable("MZUTCALL", errmes); }
void mzasf1(bool&, int32_t, std::string_view, std::span<const int32_t>, std::span<const int32_t>,
            std::string& errmes) {
  unavailable("MZASF1", errmes);
}
void mzasf2(std::string_view, std::string_view, bool&, std::string& errmes) { unavailable("MZASF2", errmes); }
void mzdeac(std::string_view, std::string_view, int32_t, bool, bool, bool, std::string&, int32_t&,
            std::string& errmes) {
  unavailable("MZDEAC", errmes);
}
void mzdcuvalls(std::string_view, std::string& errmes) { unavailable("MZDCUVALLS", errmes); }
