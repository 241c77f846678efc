// Sizes of an existing Equations file and the kept variables' levels flags.
#include "solution_files/equations_file_sizes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "header_array/seq_binary.h"
#include "model_tables/wnmzcom1.h"
#include "solution_files/record_groups.h"

namespace equations_file_sizes {

namespace {

// The headers of an Equations file of the header-array form that its sizes are read from
// (the matrix reader refuses a file without the others).
constexpr std::string_view equations_headers[] = {"VARS", "VNCP", "NROW", "NONZ", "CPTR", "EQNM", "EQAR"};

// An Equations file of an earlier run must be one: a Solution file, or a file without a
// header the matrix is read from, is refused as the user's error, naming the file and
// what it is.
void refuse_other_file(int32_t eqsun, std::string& errmes) {
  std::string what;
  std::string text = "E-Not an Equations file";
  if (har_files::file_has_header(eqsun, "CUMS")) {
    what = "it is a Solution file (it holds the results of a simulation)";
    text = "E-Solution file given as Equations file";
  } else {
    const auto* missing = std::find_if(std::begin(equations_headers), std::end(equations_headers),
                                       [&](std::string_view h) { return !har_files::file_has_header(eqsun, h); });
    if (missing == std::end(equations_headers)) return;
    what = "it has no header \"" + std::string(*missing) + "\" (it is damaged, or not an Equations file)";
    text = "E-Header " + std::string(*missing) + " not on Equations file";
  }
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n %% The Equations file \"" + std::string(fixed_field::rtrim(unit_io::name_of(eqsun))) +
                             "\" cannot be used:");
  qd_output::qd_to_out_1('t', 0, "  " + what + ".");
  stops::stop(stops::routine{"RDNEQ"}, errmes, text, stops::error_class::user);
}

}  // namespace

equations_sizes rdneq(int32_t eqsun, bool knowreadtype, std::string_view readtype, std::string& errmes) {
  const qd_callinfo::trace_scope trace("RDNEQ");
  const std::string form = record_groups::form_of(
      "RDNEQ", record_groups::read_form(eqsun, knowreadtype, readtype, errmes), "E-Unexpected ThisReadType:", errmes);
  if (form == "ha") refuse_other_file(eqsun, errmes);
  equations_sizes r;
  static_cast<set_headers::equations_set_sizes&>(r) = set_headers::rdneqsl(eqsun, true, form, errmes);
  if (form == "4b") {
    std::string temp(4, ' ');
    posfil(eqsun, "NROW", temp, errmes);
    std::vector<std::byte> rec;
    int ios = unit_io::read_record(eqsun, rec);
    if (ios == unit_io::iostat_end)
      stops::stop(stops::routine{"RDNEQ"}, errmes, "E-End of file reading NROW", stops::error_class::user);
    if (ios == unit_io::iostat_ok && rec.size() < 8) ios = unit_io::iostat_short_record;
    if (ios != unit_io::iostat_ok) {
      errmes = fixed_field::fit("E-Error reading NROW", 70);
      termination::stop(termination::routine{"RDNEQ"}, errmes, termination::error_class::read, ios, eqsun);
    }
    std::memcpy(&r.nequat, rec.data() + 4, 4);
  } else {
    r.nequat = record_groups::get_ints(eqsun, "NROW", 1, errmes)[0];
  }
  r.eqnz = record_groups::count_of(eqsun, form, "NONZ", true, errmes);
  // The count sizes the equations' workspace: each nonzero's row number takes at least 4
  // bytes of the file, so a count the file cannot hold is damaged.
  if (4 * int64_t{r.eqnz} > unit_io::inquire(eqsun).size)
    stops::stop_as_given(stops::routine{"RDNEQ"}, errmes,
                         "E-Header NONZ of " + unit_io::name_of(eqsun) + " counts more nonzeros than the file holds",
                         stops::error_class::user);
  r.numcol = record_groups::count_of(eqsun, form, "CPTR", true, errmes);
  const bool ha = form == "ha";
  r.numeq = record_groups::count_of(eqsun, form, "EQNM", ha, errmes);
  if (r.numeq >= 0) {
    const int32_t neqar = record_groups::count_of(eqsun, form, "EQAR", ha, errmes);
    r.neqstn = std::max(neqar, 0);
    // EQLB is looked for in the header index, which only a header-array file has.
    if (neqar >= 0) r.eqalav = ha ? har_files::file_has_header(eqsun, "EQLB")
                                  : record_groups::find_group(eqsun, "EQLB", errmes);
  }
  return r;
}

void mzlevc(int32_t numbvc, std::vector<char>& vclvc1, int32_t& tlval, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZLVEC");
  const auto& tables = wnmzcom1::tables;
  tlval = 0;
  vclvc1.clear();
  for (int32_t j = 1; j <= tables.numvc; ++j) {
    const char s = tables.vcstat(j)[0];
    if (s != 'c' && s != 'b') continue;
    const bool levels = tables.vclev(j) != 0;
    vclvc1.push_back(levels ? 'y' : 'n');
    if (levels) tlval += tables.ncp(j);
  }
  if (static_cast<int32_t>(vclvc1.size()) != numbvc)
    stops::stop(stops::routine{"MZLVEC"}, errmes, "E-Unexpected KBVC", stops::error_class::program);
}

}  // namespace equations_file_sizes
