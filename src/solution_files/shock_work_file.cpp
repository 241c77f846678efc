// The shock work file: the closure and shocks written once by the simulation set-up and
// read back by the steps and the servants.
#include "solution_files/shock_work_file.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/constants.h"
#include "header_array/har_stream.h"
#include "header_array/read_write_error_handler.h"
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

// What the shock work file holds that its writer cannot have made, and the item where it
// is found.
struct damage {
  std::string what, item;
};

// The damage of the shock work file on `unit`, if any: every record after a label belongs
// to a whole record sequence (the fill text, records to come counting down to 1, one total
// that the counts add up to, four bytes an item), and "SHOC" holds a value for each
// component the counts of "SHCK" give. The readers' own checks take such a file for a
// fault of the program.
std::optional<damage> damage_of(int32_t unit, std::string& errmes) {
  qdrew(unit, errmes);
  std::string label;
  record_sequence_walk walk(blanks4, 4);
  int32_t sequence = 0;  // of the current item, from 1
  int64_t shocked = 0, shocks = 0;
  bool has_shck = false, has_shoc = false;
  std::vector<std::byte> rec;
  const auto in_item = [&](const std::string& what) { return damage{what, label}; };
  while (true) {
    const int ios = unit_io::read_record(unit, rec);
    if (ios == unit_io::iostat_end) break;
    const std::string at = "item \"" + std::string(fixed_field::rtrim(label)) + "\"";
    if (ios != unit_io::iostat_ok) return in_item("a record of " + at + " cannot be read");
    if (!walk.within() && rec.size() == 4) {
      label.assign(reinterpret_cast<const char*>(rec.data()), 4);
      sequence = 0;
      continue;
    }
    if (label.empty()) return in_item("it does not begin with an item's label");
    using fault = record_sequence_walk::fault;
    const unsigned faults = walk.take(rec);
    // What is said of a record, in the order of the checks.
    const struct {
      unsigned faults;
      std::function<std::string()> what;
    } said[] = {
        {fault::head_missing | fault::fill_differs,
         [&] { return "a record of " + at + " is not one of a record sequence"; }},
        {fault::bad_start,
         [&] {
           return "a record sequence of " + at + " begins with " + std::to_string(walk.k) +
                  " records to come and the total " + std::to_string(walk.t);
         }},
        {fault::not_following | fault::total_differs,
         [&] { return "the records of a sequence of " + at + " do not follow one another"; }},
        {fault::count_negative | fault::count_above_total,
         [&] {
           return "a record of " + at + " counts " + std::to_string(walk.n) + " values of a total of " +
                  std::to_string(walk.t);
         }},
        {fault::size_differs,
         [&] { return "a record of " + at + " does not hold the " + std::to_string(walk.n) + " values it counts"; }},
        {fault::sum_differs,
         [&] {
           return "a record sequence of " + at + " holds " + std::to_string(walk.nread) + " values, not its total " +
                  std::to_string(walk.total);
         }},
    };
    for (const auto& s : said)
      if ((faults & s.faults) != 0) return in_item(s.what());
    if (walk.first()) ++sequence;
    if (label == "SHCK" && sequence == 1) {
      has_shck = true;
      for (int32_t j = 0; j < walk.n; ++j)
        shocked += har_stream::get_i32(rec, walk.head() + 4 * static_cast<size_t>(j));
    }
    if (!walk.within() && label == "SHOC" && sequence == 1) {
      has_shoc = true;
      shocks = walk.total;
    }
  }
  if (walk.within())
    return in_item("its last record sequence (of item \"" + std::string(fixed_field::rtrim(label)) +
                   "\") is cut short");
  if (has_shck && has_shoc && shocked != shocks)
    return damage{"its item \"SHOC\" holds " + std::to_string(shocks) + " shocks for the " + std::to_string(shocked) +
                      " shocked components of item \"SHCK\"",
                  "SHOC"};
  return std::nullopt;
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
  if (const std::optional<damage> d = damage_of(swkun, errmes)) {
    read_write_error_handler::say_damaged(swkun, d->item, d->what);
    read_write_error_handler::stop_damaged("MZRESL", "E-Shock work file damaged");
  }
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
