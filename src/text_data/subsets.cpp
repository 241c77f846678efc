// Reads and writes of READ and WRITE statements: straight through the engine, or through
// a compact work array and the subset maps when an argument is restricted to a subset.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "coefficients/compact_transfer.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "text_data/text_data.h"

namespace text_data {

namespace {

using termination::error_class;

// A write of one stretch of the array in storage order (every requested size 1, or the
// positions before the last one of another size whole).
bool one_stretch(const text_request& q) {
  for (int32_t j = 0; j < q.csdim; ++j) {
    if (q.hmtoreadorwritearray[static_cast<std::size_t>(j)] == 1) continue;
    for (int32_t i = 0; i <= j; ++i)
      if (q.hmtoreadorwritearray[static_cast<std::size_t>(i)] != q.dimarray[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}

}  // namespace

void rwrictxss(text_request& q, const subset_path& s, const text_array& a, bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("RWRICTXSS");
  const int nhere = std::holds_alternative<std::monostate>(a.array) ? 0 : 1;
  if (nhere != 1) {
    qd_output::qd_to_out('t', 0, "NHERE=", std::to_string(nhere));
    stops::stop_as_given(stops::routine{"RWRICTXSS"}, errmes, "E-Problem with logicals", error_class::program);
  }
  doneok = true;
  const bool write = q.acttp == "w";
  bool usessmap = false;
  for (int32_t k = 0; k < std::min(q.csdim, 15); ++k) usessmap = usessmap || s.nssmap[static_cast<std::size_t>(k)] != 0;
  if (!usessmap) {
    q.readwritedirectly = q.csdim < 1 ? write : write && one_stretch(q);
    rwrictx(q, a, doneok, errmes);
    return;
  }
  if (a.holds<std::string>() && !write)
    stops::stop_as_given(stops::routine{"RWRICTXSS"}, errmes,
                         "E-Not implemented (read char strings when USESSMAP is true)", error_class::program);
  int64_t needed = 1;
  for (const int64_t n : q.hmtoreadorwritearray) needed *= n;
  const auto n = static_cast<std::size_t>(std::max<int64_t>(needed, 1));
  // The compact work array: of the array's kind; 64-bit reals are read into a 64-bit work
  // array, and written from a 32-bit one (the layout stored files have).
  const bool reals = a.reals();
  const bool work_double = a.holds<double>() && !write;
  std::vector<float> tempsinglearr(reals && !work_double ? n : 1);
  std::vector<double> tempdoublearr(work_double ? n : 1);
  std::vector<int32_t> tempintarr(a.holds<int32_t>() ? n : 1);
  std::vector<std::string> workcharvect(a.holds<std::string>() ? n : 1,
                                        std::string(static_cast<std::size_t>(std::max(a.lenstringstoreadorwrite, 0)), ' '));
  text_array w;
  if (work_double) w.array = std::span<double>(tempdoublearr);
  else if (reals) w.array = std::span<float>(tempsinglearr);
  else if (a.holds<int32_t>()) w.array = std::span<int32_t>(tempintarr);
  else w.array = std::span<std::string>(workcharvect);
  w.lenstringsinmemory = a.lenstringstoreadorwrite;
  w.charstpos = 1;
  w.lenstringstoreadorwrite = a.lenstringstoreadorwrite;
  // The name under which a too-small work vector would be reported, by the vector in use.
  constexpr std::array<std::string_view, std::variant_size_v<compact_transfer::array_in_use>> size_names{
      "?", "SizeTempSingle", "OneI8", "SizeTempInt", "DimWorkCharVect"};
  w.sizename = size_names[w.array.index()];
  text_request c = q;
  c.readwritedirectly = true;
  c.dimarray = ones15();
  c.stposarray = ones15();
  const auto copy = [&](std::string_view act) {
    compact_transfer::mztricss(act, q.csdim, w, q.hmtoreadorwritearray, a, q.dimarray, q.stposarray, s.ssmp,
                               s.nssmap, s.ssmpsk, s.ssios, errmes);
  };
  if (!write) {
    // Elements the file leaves unset (empty spreadsheet values) keep the caller's values.
    copy("f");
    rwrictx(c, w, doneok, errmes);
    if (!doneok)
      stops::stop_as_given(stops::routine{"RWRICTXSS"}, errmes, "E-Stop because of RWRICTX error [1]",
                           error_class::user);
    copy("t");
  } else {
    copy("f");
    rwrictx(c, w, doneok, errmes);
    if (!doneok)
      stops::stop_as_given(stops::routine{"RWRICTXSS"}, errmes, "E-Stop because of RWRITX error [2]",
                           error_class::user);
  }
  q.dftopt = c.dftopt;
}

}  // namespace text_data
