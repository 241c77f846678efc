// The whole-array writer mzwcuvv: its target and kind checked, then one request to the value
// mover (row order, "," as separator).
#include "reads_writes/coefficient_value_writer.h"

#include <algorithm>
#include <array>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/value_mover.h"

// Checks the target and the value source against fixed lists, stopping with a program error on any
// other word, and then fills one move_request and hands it to mzwcvva, which does the writing.
// Trailing blanks in either word do not matter.
void mzwcuvv(std::string_view csvctp, int32_t csvcno, std::string_view writeto, int32_t wrun, std::string_view headin,
             std::string_view speclname, bool writetextarrayheading, bool writereal, std::string& errmes) {
  static constexpr std::string_view rname = "MZWCUVV";
  const qd_callinfo::trace_scope trace(rname);
  using termination::error_class;
  static constexpr std::array<std::string_view, 5> file_targets{"dsp", "han", "har", "ter", "txt"};
  const std::string_view to = fixed_field::rtrim(writeto);
  if (std::find(file_targets.begin(), file_targets.end(), to) == file_targets.end())
    stops::stop(stops::routine{rname}, errmes, "E-Invalid WriteTo value for MZWCUVV: " + std::string(to),
                error_class::program);
  // Only the first two characters count: "cs" with more text behind it still passes as "cs".
  const std::string_view src = fixed_field::rtrim(csvctp.substr(0, std::min<std::size_t>(csvctp.size(), 2)));
  if (src != "cs" && src != "uc" && src != "vc")
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CSVCTP: " + std::string(src), error_class::program);
  value_mover::move_request r;
  // "uc" is split in two for the request: the source becomes "cs" and writeupdatedvalues is set.
  // Both lines must stay in step, or updated values would be requested as current ones.
  r.csvctp = src == "uc" ? "cs" : src;
  r.csvcno = csvcno;
  r.writeupdatedvalues = src == "uc";
  r.writeto = to;
  r.thiswrun = wrun;
  r.headin = headin;
  r.speclname = speclname;
  r.writetextarrayheading = writetextarrayheading;
  r.txoo = "row";
  r.datsep = ",";
  r.writereal = writereal;
  r.usearginfo = false;
  r.ignorepostsimss = false;
  r.numsstouse = wnmzcom1::tables.numss;
  value_mover::mzwcvva(r, errmes);
}
