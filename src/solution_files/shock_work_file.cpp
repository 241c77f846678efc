// The shock work file: the closure and shocks written once by the simulation set-up and
// read back by the steps and the servants.
#include "solution_files/shock_work_file.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/constants.h"
#include "header_array/seq_binary.h"
#include "simulation/echo_off.h"
#include "solution_files/column_rows.h"
#include "solution_files/pointer_list_files.h"
#include "solution_files/record_groups.h"

namespace shock_work_file {

namespace {

constexpr std::string_view blanks4 = "    ";
const stops::routine mzresl_name{"MZRESL"};

int32_t real_record_length(std::string& errmes) {
  int32_t n = 0;
  qdbnf1("mmrlr", n, errmes);
  return n;
}

// A labelled real record sequence.
void write_reals(int32_t unit, std::string_view label, std::span<const float> v, std::string& errmes) {
  static const float none[1] = {0.0f};
  const std::span<const float> src = v.empty() ? std::span<const float>(none) : v;
  record_groups::write_name("WRSWK", unit, label, errmes);
  wr1r1b(unit, static_cast<int32_t>(src.size()), src, 1, static_cast<int32_t>(v.size()), real_record_length(errmes),
         blanks4, errmes);
}

// One pointer list over the condensed variables in the sequential form.
void write_list(int32_t unit, std::string_view label, std::string_view complname, int32_t numcvc,
                std::span<const int32_t> counts, std::span<const int32_t> list, std::string& errmes) {
  static const int32_t none[1] = {0};
  const auto total = static_cast<int32_t>(list.size());
  pointer_list_files::wrptr(unit, label, "4b", complname, numcvc, numcvc, counts, total, std::max(total, 1),
                            list.empty() ? std::span<const int32_t>(none) : list, errmes);
}

// Positions the unit just after the record labelled `label`.
void position_after(int32_t unit, std::string_view label, std::string& errmes) {
  std::string temp(4, ' ');
  qdrew(unit, errmes);
  posfil(unit, label, temp, errmes);
}

}  // namespace

void write_closure(int32_t swkun, int32_t numcvc, const closure_items& items, float uma28, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRSWK");
  qdrew(swkun, errmes);
  write_list(swkun, "OREX", "Exogenous components", numcvc, items.excmp, items.exlst, errmes);
  write_list(swkun, "ORND", "Endogenous components", numcvc, items.endcmp, items.endlst, errmes);
  write_list(swkun, "SHCK", "Shocked components", numcvc, items.shcomp, items.shlst, errmes);
  write_reals(swkun, "SHOC", items.shock, errmes);
  const float u[1] = {uma28};
  write_reals(swkun, "UVAL", u, errmes);
  if (items.shci) write_reals(swkun, "SHCI", *items.shci, errmes);
  if (items.shca) write_reals(swkun, "SHCA", *items.shca, errmes);
}

void write_shci(int32_t swkun, std::span<const float> shci, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRSHCI");
  position_after(swkun, "UVAL", errmes);
  std::string tfill(4, ' ');
  int32_t n1 = 0;
  float u[1] = {0.0f};
  r1r1bd(swkun, 1, "UVAL", u, 1, n1, blanks4, tfill, errmes);
  // The next write ends the file: the old "SHCI" goes.
  write_reals(swkun, "SHCI", shci, errmes);
}

void mzresl(int32_t swkun, float& uma28, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRESL");
  qd_output::qd_to_out('t', 0, " [Reading closure and shock information.]");
  const header_echo_off echo;
  const int32_t n = kvinc1.numcvc;
  const auto sizes = column_rows::rows(mzresl_name, std::as_const(kvinc1.cvcncp), n, errmes);
  struct target {
    std::string_view label;
    model_tables::column<int32_t>& counts;
    model_tables::column<int32_t>& list;
    int32_t& total;
  };
  const target lists[] = {{"OREX", kvinc1.excmp, kvinc5.exlst, kvinc5.texlst},
                          {"ORND", kvinc1.endcmp, kvinc5.endlst, kvinc5.tndlst},
                          {"SHCK", kvinc1.shcomp, kvinc5.shlst, kvinc5.tshlst}};
  for (const target& t : lists) {
    qdrew(swkun, errmes);
    const auto counts = column_rows::rows(mzresl_name, t.counts, n, errmes);
    const auto room = std::min<int64_t>(kvinc5.mmlist, t.list.size());
    pointer_list_files::rptrd(swkun, t.label, true, "ha", n, sizes, counts, t.total, static_cast<int32_t>(room),
                              "MMLIST", std::span<int32_t>(t.list.data()), errmes);
  }
  const auto shcomp = column_rows::rows(mzresl_name, std::as_const(kvinc1.shcomp), n, errmes);
  kvinc5.tshock = std::accumulate(shcomp.begin(), shcomp.end(), 0);
  position_after(swkun, "SHOC", errmes);
  std::string tfill(4, ' ');
  int32_t n1 = 0;
  const auto room = static_cast<int32_t>(std::min<int64_t>(kvinc5.mmshk, kvinc5.shock.size()));
  r1r1bd(swkun, room, "MMSHK", kvinc5.shock.data(), 1, n1, blanks4, tfill, errmes);
  if (n1 != kvinc5.tshock) stops::stop(mzresl_name, errmes, "E-N1/TSHOCK problem", stops::error_class::program);
  position_after(swkun, "UVAL", errmes);
  float u[1] = {0.0f};
  r1r1bd(swkun, 1, "UVAL", u, 1, n1, blanks4, tfill, errmes);
  uma28 = u[0];
}

}  // namespace shock_work_file
