// The postsim-flag routines for sets, subsets and coefficients and one checked read of the
// stored letter.
#include "model_routines/postsim_flags.h"

#include "core/qd_output.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"

namespace {

// The flag `stored` of row n; any letter but 'y' and 'n' is reported with `detail` and
// stops.
template <typename Stored, typename Detail>
void flag_of(Stored stored, int64_t rows, int32_t n, char& psimch, std::string_view rname, std::string_view what,
             std::string_view errtext, std::string& errmes, Detail detail) {
  psimch = 'n';
  if (n <= 0) return;
  // A number beyond the table's rows has no flag: never read past the column.
  if (n > rows) {
    errmes = "E-" + std::string(what) + " out of range: " + std::to_string(n);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  psimch = stored();
  if (psimch == 'y' || psimch == 'n') return;
  qd_output::qd_to_out('t', 0, "PSIMCH=\"", std::string(1, psimch), "\", ", what, "=", std::to_string(n));
  detail();
  errmes = std::string(errtext);
  termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
}

}  // namespace

void wnsstp(int32_t n, char& psimch, std::string& errmes) {
  flag_of([n] { return wnmzcom1::tables.stpostsim(n)[0]; }, wnmzcom1::tables.stpostsim.size(), n, psimch, "WNSSTP", "SETNO", "E-Invalid value for STPOSTSIM", errmes, [] {});
}

void wnsssp(int32_t n, char& psimch, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  flag_of([&] { return tables.sspostsim(n)[0]; }, tables.sspostsim.size(), n, psimch, "WNSSSP", "SSNO",
          "E-Invalid value for SSPOSTSIM", errmes,
          [&] {
            qd_output::qd_to_out('t', 0, "LitSetNo=", std::to_string(tables.ssltsn(n)),
                                 ", BigSetNo=", std::to_string(tables.ssbgsn(n)));
          });
}

void wnscsp(int32_t n, char& psimch, std::string& errmes) {
  flag_of([n] { return wnmzcom1::tables.cspostsim(n); }, wnmzcom1::tables.cspostsim.size(), n, psimch, "WNSCSP", "CSNO", "E-Invalid value for CSPOSTSIM", errmes, [] {});
}
