// Reads and writes of READ and WRITE statements: straight through the engine, or through
// a compact work array and the subset maps when an argument is restricted to a subset.
#include <algorithm>
#include <string>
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
  const int nhere = int(a.usesinglearray) + int(a.usedoublearray) + int(a.useintarray) + int(a.usechararray);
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
  if (a.usechararray && !write)
    stops::stop_as_given(stops::routine{"RWRICTXSS"}, errmes,
                         "E-Not implemented (read char strings when USESSMAP is true)", error_class::program);
  int64_t needed = 1;
  for (const int64_t n : q.hmtoreadorwritearray) needed *= n;
  const auto n = static_cast<std::size_t>(std::max<int64_t>(needed, 1));
  // The compact work array: of the array's kind; 64-bit reals are read into a 64-bit work
  // array, and written from a 32-bit one (the layout stored files have).
  const bool reals = a.usesinglearray || a.usedoublearray;
  const bool work_double = a.usedoublearray && !write;
  std::vector<float> tempsinglearr(reals && !work_double ? n : 1);
  std::vector<double> tempdoublearr(work_double ? n : 1);
  std::vector<int32_t> tempintarr(a.useintarray ? n : 1);
  std::vector<std::string> workcharvect(a.usechararray ? n : 1,
                                        std::string(static_cast<std::size_t>(std::max(a.lenstringstoreadorwrite, 0)), ' '));
  text_array w;
  w.usesinglearray = reals && !work_double;
  w.singlearray = tempsinglearr;
  w.usedoublearray = work_double;
  w.doublearray = tempdoublearr;
  w.useintarray = a.useintarray;
  w.intarray = tempintarr;
  w.usechararray = a.usechararray;
  w.chararray = workcharvect;
  w.lenstringsinmemory = a.lenstringstoreadorwrite;
  w.charstpos = 1;
  w.lenstringstoreadorwrite = a.lenstringstoreadorwrite;
  // The name under which a too-small work vector would be reported, by the vector in use.
  w.sizename = w.usechararray ? "DimWorkCharVect" : w.useintarray ? "SizeTempInt" : work_double ? "OneI8" : "SizeTempSingle";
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
