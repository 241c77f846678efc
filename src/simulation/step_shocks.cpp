/*
 * Turns the total shocks kept in a work file into the shocks of one step and lays them out over
 * the columns of the closure. Preparing a step starts from status columns copied from the closure;
 * the shock record is then read, split in place, given Newton's unit shock if asked, and scattered
 * to the shocked columns. On the first step of a subinterval the shock columns of a second and
 * third calculation are prepared as well. Because a split overwrites the totals, each one must
 * start from a fresh read of the record. Subtotals come from their own work file, whose record
 * order the writer at the end must match.
 */
#include "simulation/step_shocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/column_view.h"
#include "core/core_services.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/constants.h"
#include "header_array/har_stream.h"
#include "header_array/seq_binary.h"
#include "simulation/echo_off.h"
#include "variables/pointer_lists.h"

namespace step_shocks {

namespace {

using qd_output::qd_to_out;
using stops::error_class;

m_str::str int_text(int64_t v) { return m_str::str_from_int8(v); }
// Takes a variable number counted from 1 and drops the trailing blanks, for use in messages.
std::string_view name_of(const shocked_variables& vars, int32_t i) {
  return fixed_field::rtrim(vars.cvcnam[static_cast<size_t>(i - 1)]);
}

// A denominator of the split that is exactly zero: the levels value is zero before the
// step, so no step shock exists. `when` says which split it was.
void report_zero_levels(std::string_view when) {
  qd_to_out('t', 0, "\\\\n Error partitioning shock", when, ".\\\\n Levels value is zero before this substep.");
}

// Before the first step: a percentage-change shock w that would make the levels value
// exactly zero on some pass of some calculation and subinterval cannot be split. From the
// second subinterval on its first pass counts too: the levels value can reach zero
// exactly at a subinterval's start, and that pass has no step shock either.
void check_exact_zero(const step_position& step, const split_settings& settings, float v, std::string_view name,
                      std::string& errmes) {
  // d is proportional to the levels value at the start of pass j in subinterval t. With m = 4, s =
  // 1 and w = -200 it is 400 - 200 (j - 1), which is zero at j = 3: two of the four passes have
  // used up the whole value.
  const double w = v;
  const int32_t s = step.nsint;
  for (int32_t t = 1; t <= s; ++t) {
    for (const int32_t m : step.mstsl) {
      // Gragg's method makes one pass more than its step count, so a shock of exactly -100 fails
      // with it at j = m + 1 but can still be split by the other methods.
      const int32_t passes = settings.gragg ? m + 1 : m;
      // Pass 1 of subinterval 1 starts from the undisturbed value, where d is 100 m and s
      // multiplied together and cannot be zero, so it is left out.
      for (int32_t j = t > 1 ? 1 : 2; j <= passes; ++j) {
        const double d = double(m) * 100.0 * s + double(j + int64_t{m} * (t - 1) - 1) * w;
        if (d != 0.0) continue;
        const auto value = m_str::str_from_re(v);
        if (s == 1) {
          qd_to_out('t', 0, "\\\\n The shock of ", value, " per cent to one of the components of '", name, "\\\\n ",
                    " would result in that variable being exactly zero (in\\\\n  levels) after ", int_text(j - 1),
                    " passes of the ", int_text(passes), "-pass simulation.");
        } else {
          qd_to_out('t', 0, "\\\\n The shock of ", value, " per cent to one of the components of '", name, "\\\\n ",
                    " would result in that variable being exactly zero (in\\\\n  levels) during subinterval number ",
                    int_text(t), ",");
          qd_to_out('t', 0, "  after ", int_text(j - 1), " passes of the ", int_text(passes), "-pass simulation.");
        }
        qd_to_out('t', 0,
                  " This would make it impossible to assign a shock to this\\\\n  percentage-change variable on pass "
                  "number ",
                  int_text(j), ".");
        qd_to_out('t', 0,
                  "\\\\n To rectify this, either change the number of passes\\\\n  in this simulation or change the "
                  "shock slightly.");
        // Only the extra Gragg pass is hit in this case, and a method without that pass would not
        // meet the zero, hence the additional advice.
        if (settings.gragg && j == passes) {
          qd_to_out('t', 0,
                    "\\\\n You may be able to apply this shock if you use the\\\\n  midpoint method rather than "
                    "Gragg's method.");
          // The manual reference goes through an optional hook, which is tested before the call.
          if (core_services.manreftt) core_services.manreftt("qdd3.12.2", "[See section 12.2 of QDD-3.]", errmes);
        }
        stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Will not be able to partition shock", error_class::user);
      }
    }
  }
}

// Before the first step, with Gragg's method: a shock that leaves the levels value very
// close to zero before the last Gragg step makes that step's shock huge.
void check_near_zero(const step_position& step, const split_settings& settings, float v, std::string_view name,
                     std::string& errmes) {
  // Only shocks from -100 up to, but not including, -99.9 leave so little of the levels value that
  // the last Gragg step can explode.
  if (!settings.gragg || v < -100.0f || v >= -99.9f) return;
  const double w = v;
  for (const int32_t m : step.mstsl) {
    const double steps = double(m) * step.nsint;
    // This reduces to (100 + w) / 100, the part of the levels value that is left at the end. For w
    // = -99.99 it is about 0.0001, so with 4 steps in all the last step shock is about 250000 and
    // is refused, while with 8 steps it is about 125000 and passes.
    const double ratio = (steps * w + 100.0 * steps) / (100.0 * steps);
    // A final levels ratio of exactly zero gives an unbounded last step: as unsuitable.
    const float big = ratio != 0.0 ? static_cast<float>((1.0 / steps) * 100.0 / ratio) : HUGE_VALF;
    if (std::fabs(big) < 200000.0f) continue;
    qd_to_out('t', 0, "\\\\n %% The shock of ", m_str::str_from_re(v), " per cent to one of the components of '", name,
              "\\\\n ", " would result in that variable being very close to zero\\\\n ",
              " (in levels) prior to the last Gragg step in subinterval number ", int_text(step.nsint), ".");
    qd_to_out('t', 0, " That would result in a very large shock of ", m_str::str_from_re(big),
              " to\\\\n  that component on this last Gragg step.\\\\n As a consequence, numerical results after that "
              "step\\\\n  would be completely unreliable.");
    qd_to_out('t', 0,
              "\\\\n Hence Gragg's method is not suitable for this simulation.\\\\n We STRONGLY recommend that you "
              "change to the \\\\n  midpoint method [\"method = midpoint ;\"] or\\\\n  to Euler's method [\"method = "
              "Euler ;\"].");
    qd_to_out('t', 0,
              " [If you want to insist on Gragg, you can put the statement   \"debug options = 223 ;\" in your "
              "Command file\\\\n   but we STRONGLY recommend against doing that.]");
    if (!settings.insist_gragg)
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Gragg not suitable this shock", error_class::user);
    // When the user insists on Gragg the run goes on, with a counted warning and a "W-" text left
    // in errmes.
    termination::qdwrn("in", 1, "input");
    errmes = "W-Gragg not suitable this shock";
  }
}

// The step shock of a percentage-change total shock w: the step covers the fraction a of
// the whole and starts when the fraction b has been applied, 100 a w / (100 + b w).
double percentage_step(const step_position& step, const split_settings& settings, float v, std::string& errmes) {
  const double w = v, n = step.nstep, s = step.nsint, k = step.kstep;
  // With automatic accuracy the subinterval is given by fractions of the whole: sidone already
  // applied, silen its length. For w = 10, sidone = silen = 0.5, n = 2 and k = 2, d is 2.5 + 105 =
  // 107.5 and the step shock is 250 / 107.5, about 2.33. The accurate complementarity run ignores
  // the fractions and spreads the whole shock over its n steps.
  if (step.autacc) {
    const double d =
        settings.cpdoac ? (k - 1) * w / n + 100.0 : (k - 1) * (step.silen * w) / n + (step.sidone * w + 100.0);
    if (d == 0.0) {
      report_zero_levels(" in automatic accuracy case");
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Partition shock error", error_class::user);
    }
    return settings.cpdoac ? (w / n) * 100.0 / d : ((step.silen * w) / n) * 100.0 / d;
  }
  // Here the step is itself a fraction of the subinterval, starting at cpsdon with length cpslen,
  // so the step count plays no part. With w = 20, sidone = silen = cpsdon = 0.5 and cpslen = 0.25,
  // e is 115 and the step shock is 250 / 115, about 2.17.
  if (settings.cpvrsl) {
    if (settings.cpdoac)
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-CPVRSL and CPCASE not consistent", error_class::program);
    const double e = step.sidone * w + 100.0 + settings.cpsdon * (step.silen * w);
    if (e == 0.0) {
      report_zero_levels(" in automatic accuracy case");
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Partition shock error", error_class::user);
    }
    return (step.silen * w) * settings.cpslen * 100.0 / e;
  }
  // The compound split gives every step the same percentage: 21 per cent over two steps is 10 per
  // cent twice. It needs a positive base for the fractional power, so totals of -100 or less go to
  // the plain split below.
  if (v > -100.0f && settings.compound) {
    const double e = 1.0f / static_cast<float>(step.nstep * step.nsint);
    return (std::pow(w / 100.0 + 1.0, e) - 1.0) * 100.0;
  }
  // The plain split. Its denominator is zero only when the levels value reaches zero
  // exactly at the start of this step; the first-step checks catch that within a
  // subinterval but not at the start of a later one.
  const double d = settings.cpdoac ? (k - 1) * w + 100.0 * n : (n * (step.ksint - 1) + k - 1) * w + 100.0 * n * s;
  if (d == 0.0) {
    report_zero_levels("");
    stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Partition shock error", error_class::user);
  }
  // Each step adds the same amount in levels, so the percentage falls as the base grows. With w =
  // 50, n = 2 and s = 1, step 1 has 5000 / 200 = 25 and step 2 has 5000 / 250 = 20, and 1.25 times
  // 1.2 gives back 1.5.
  return 100.0 * w / d;
}

// Changes add up, so no levels base enters and there is no zero denominator to test. A total of 12
// over 3 steps in each of 2 subintervals gives 2 per step; the accurate complementarity run does
// not divide by the subintervals.
double change_step(const step_position& step, const split_settings& settings, float v, std::string& errmes) {
  const double w = v, n = step.nstep;
  if (step.autacc) return settings.cpdoac ? w / n : w * step.silen / n;
  if (settings.cpvrsl) {
    if (settings.cpdoac)
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-CPVRSL and CPCASE not consistent", error_class::program);
    return w * step.silen * settings.cpslen;
  }
  return settings.cpdoac ? w / n : w / (n * step.nsint);
}

}  // namespace

// The order of the tests matters: cpdoac or shci selects "SHCI" even when cpheld is set too.
std::string_view shock_label(const split_settings& settings) {
  return settings.cpdoac || settings.shci ? "SHCI" : settings.cpheld ? "SHCA" : "SHOC";
}

// Replaces each total shock by its step shock in the same array, so a second call on the same
// values would split them twice. Type 'p' is split in proportion to the levels value and 'c'
// additively, while 'n' is left as it is.
void mzpshk(const step_position& step, const split_settings& settings, const shocked_variables& vars, int32_t tshock,
            std::span<float> shock, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZPSHK");
  // The step counts divide every split: a count below 1 is the caller's fault.
  if (step.nstep < 1 || step.nsint < 1)
    stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Unexpected NSTEP or NSINT", error_class::program);
  // The checks on zero levels are made once per simulation. They loop over the step counts of all
  // calculations themselves, so the later calculations need not repeat them.
  const bool first_step = step.ksint == 1 && step.kmstsl == 1 && step.kstepa == 1;
  // The shock values must be exactly those of the shocked components.
  int64_t total = 0;
  // Summed in 64 bits and capped before the comparison, so that an oversized total cannot wrap
  // round to a number that happens to match.
  for (const int32_t n : vars.shcmp) total += n;
  tsteqi(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)), tshock, "E 1 150", errmes);
  int32_t p = 0;
  for (size_t i = 0; i < vars.shcmp.size(); ++i) {
    const int32_t n = vars.shcmp[i];
    const char type = vars.cvctp[i].empty() ? ' ' : vars.cvctp[i][0];
    // The type is tested before the component loop, so an unknown type stops the run even for a
    // variable without shocked components.
    if (type != 'p' && type != 'c' && type != 'n')
      stops::stop(stops::routine{"MZPSHK"}, errmes, "E-Cannot shock this type of variable", error_class::user);
    for (int32_t j = 0; j < n; ++j) {
      float& v = shock[static_cast<size_t>(p + j)];
      if (type == 'p') {
        if (first_step) {
          const auto name = name_of(vars, static_cast<int32_t>(i) + 1);
          // Only a shock of -100 or below can bring the levels value to exactly zero, so the
          // longer search is limited to those. It comes first, since a value that really reaches
          // zero is an error that insist_gragg does not lift.
          if (v <= -100.0f) check_exact_zero(step, settings, v, name, errmes);
          check_near_zero(step, settings, v, name, errmes);
        }
        v = static_cast<float>(percentage_step(step, settings, v, errmes));
      } else if (type == 'c') {
        v = static_cast<float>(change_step(step, settings, v, errmes));
      }
    }
    p += n;
  }
}

// Puts a shock of 1 on the Newton variable: "add" keeps the other shocks, "only" clears them
// first. It has to follow the split, or the unit shock would be divided over the steps like the
// rest.
void mznwsh(std::string_view action, const shocked_variables& vars, int32_t tshock, std::span<float> shock,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("MZNWSH");
  const auto numcvc = static_cast<int32_t>(vars.cvcnam.size());
  bool found = false;
  int32_t i = 0;
  gicfd("$del_Newton", numcvc, vars.cvcnam, 1, numcvc, found, i, errmes);
  if (!found) stops::stop(stops::routine{"MZNWSH"}, errmes, "E-Newton variable not found", error_class::program);
  // q counts the shocked components of the variables before it, which is also the zero-based place
  // of its own shock. With shcmp 3, 0, 2 and the Newton variable third, q is 3.
  int32_t q = 0;
  for (int32_t k = 1; k < i; ++k) q += vars.shcmp[static_cast<size_t>(k - 1)];
  // Not shocked, the unit shock would land on the next variable's first shock.
  if (vars.shcmp[static_cast<size_t>(i - 1)] < 1) {
    qd_to_out('t', 0, "\\\\n %% Newton's method needs the Newton variable \"$del_Newton\" exogenous and shocked");
    qd_to_out('t', 0, "   (for example \"exogenous $del_Newton ;\" and \"shock $del_Newton = 0 ;\").");
    stops::stop(stops::routine{"MZNWSH"}, errmes, "E-Newton variable not shocked", error_class::user);
  }
  // The counts in shcmp could point past the values read; this stops before anything is written
  // there.
  if (q >= tshock) stops::stop(stops::routine{"MZNWSH"}, errmes, "E-NBEF problem", error_class::program);
  if (action == "only") {
    std::fill(shock.begin(), shock.begin() + tshock, 0.0f);
  } else if (action != "add") {
    stops::stop(stops::routine{"MZNWSH"}, errmes, "E-Unexpected ACTION", error_class::program);
  }
  shock[static_cast<size_t>(q)] = 1.0f;
}

namespace {

constexpr std::string_view blanks4 = "    ";
const stops::routine mzprs_name{"MZPRS"};

// Walks the components chosen by (counts, list) over variables of sizes cvcncp: marks
// each with 's' in `status` (when not empty) and gives it the next value of `values` in
// `x` (when not empty). The columns walked must be all totcol columns.
void scatter(std::span<const int32_t> cvcncp, std::span<const int32_t> counts, std::span<const int32_t> list,
             int32_t totcol, std::span<std::string> status, std::span<const float> values, std::span<float> x,
             std::string& errmes) {
  // col is the number of columns before the current variable, p the number of components chosen so
  // far, and next the place in the list.
  int64_t col = 0, p = 0, next = 0;
  const auto put = [&](int64_t c) {
    if (!status.empty()) status[static_cast<size_t>(c - 1)] = "s";
    if (!x.empty()) x[static_cast<size_t>(c - 1)] = values[static_cast<size_t>(p)];
    ++p;
  };
  for (size_t i = 0; i < cvcncp.size(); ++i) {
    const int32_t size = cvcncp[i], n = counts[i];
    // A variable chosen whole takes no entries from the list. With sizes 3 and 2, counts 3 and 1
    // and the list holding just 2, the columns marked are 1, 2, 3 and 5.
    if (n == size) {
      for (int32_t c = 1; c <= size; ++c) put(col + c);
    } else {
      for (int32_t j = 0; j < n; ++j) {
        const int32_t c = list[static_cast<size_t>(next++)];
        // The list holds component numbers within the variable; one outside its size would mark a
        // column of a neighbouring variable.
        if (c < 1 || c > size) stops::stop(mzprs_name, errmes, "totcol /= skip", error_class::user);
        put(col + c);
      }
    }
    col += size;
  }
  if (col != totcol) stops::stop(mzprs_name, errmes, "totcol /= skip", error_class::user);
}

// The records of the subtotals work file: the next one whole; an end of file or a read
// error stops naming the unit.
std::vector<std::byte> next_record(int32_t unit, std::string& errmes) {
  // The record is returned whole, with its label still in the first four bytes.
  std::vector<std::byte> data;
  const int ios = unit_io::read_record(unit, data);
  if (ios == unit_io::iostat_end) {
    errmes = "E--END OF FILE DURING READ";
    termination::stop(mzprs_name, errmes, error_class::end_of_file, std::nullopt, unit);
  }
  if (ios != unit_io::iostat_ok) {
    errmes = "E--READ ERROR";
    termination::stop(mzprs_name, errmes, error_class::read, ios, unit);
  }
  return data;
}
// A record of a label and one integer.
int32_t labelled_int(int32_t unit, std::string& errmes) {
  const auto data = next_record(unit, errmes);
  // Four bytes of label and four of integer are the least the record can hold; the label itself is
  // not compared.
  if (data.size() < 8) stops::stop(mzprs_name, errmes, "E--READ ERROR", error_class::read);
  return har_stream::get_i32(data, 4);
}
void check_read(bool ok, std::string_view code, std::string& errmes) {
  if (!ok) stops::stop(mzprs_name, errmes, code, error_class::user);
}

// Reads the subtotals and marks the components of subtotal k with 's' in status 1 + k.
void read_subtotals(const closure_view& closure, int32_t totcol, step_arrays& arrays, subtotal_records& sub,
                    std::string& errmes) {
  // Without subtotals the work file is not touched, so its unit need not be open then.
  if (sub.nsubto <= 0) return;
  const auto numcvc = static_cast<int32_t>(closure.cvcncp.size());
  qdrew(sub.sbtun, errmes);
  for (int32_t k = 1; k <= sub.nsubto; ++k) {
    // The subtotals must stand in the file in the order 1, 2, 3 and so on, because k also selects
    // the status column.
    check_read(labelled_int(sub.sbtun, errmes) == k, "E 2 310", errmes);
    const auto des = next_record(sub.sbtun, errmes);
    const size_t len = sub.sbtdes.size();
    // The text is cut or padded with blanks to the length the buffer already has. This buffer and
    // those for the counts and the list are reused, so after the loop they hold the last subtotal.
    sub.sbtdes.assign(len, ' ');
    for (size_t c = 0; c < len && 4 + c < des.size(); ++c) sub.sbtdes[c] = static_cast<char>(des[4 + c]);
    sub.tsubli = labelled_int(sub.sbtun, errmes);
    std::string tfill(4, ' ');
    int32_t n = 0;
    rd1i1b(sub.sbtun, static_cast<int32_t>(sub.sbcomp.size()), sub.sbcomp, 1, n, blanks4, tfill, errmes);
    check_read(n == numcvc, "E 2 460", errmes);
    // The list may not exceed the closure's limit or the buffer itself, so the smaller of the two
    // is the room given to the reader.
    const auto room = static_cast<int32_t>(std::min<int64_t>(closure.mmlist, static_cast<int64_t>(sub.sblist.size())));
    rd1i1b(sub.sbtun, room, sub.sblist, 1, n, blanks4, tfill, errmes);
    check_read(n == sub.tsubli, "E 2 470", errmes);
    // Columns lie mmncol apart although only totcol entries are used. With mmncol = 100 subtotal 2
    // starts at element 200; column 0 belongs to the shocks.
    const auto status = arrays.shenv.subspan(static_cast<size_t>(int64_t{k} * arrays.mmncol),
                                             static_cast<size_t>(totcol));
    scatter(closure.cvcncp, std::span<const int32_t>(sub.sbcomp).first(static_cast<size_t>(numcvc)), sub.sblist, totcol,
            status, {}, {}, errmes);
  }
}

// Row, column and calculation count from 1, with mmsbt + 1 columns per calculation. With
// dim1_mstsol = 10 and mmsbt = 2, row 1 of column 2 in calculation 2 is element 40. The offset is
// built in 64 bits, as the product can be large.
float* mstsol_at(step_arrays& a, int32_t row, int32_t col, int32_t calc) {
  const int64_t at = ((int64_t{calc} - 1) * (a.mmsbt + 1) + col - 1) * a.dim1_mstsol + row - 1;
  return a.mstsol.data() + at;
}

}  // namespace

// Finds the record by its label and reads the total shocks into `shock`, with their number in
// tshock. Whatever was there before, split values included, is overwritten.
void read_shock_record(int32_t swkun, std::string_view label, std::span<float> shock, int32_t& tshock,
                       std::string& errmes) {
  qdrew(swkun, errmes);
  std::string temp(label.size(), ' '), tfill(4, ' ');
  posfil(swkun, label, temp, errmes);
  r1r1bd(swkun, static_cast<int32_t>(shock.size()), "MMSHK", shock, 1, tshock, blanks4, tfill, errmes);
}

// The same read into the run state's own shock array, limited to its declared room mmshk.
int32_t read_shock_record_of_run(int32_t swkun, std::string_view label, std::string& errmes) {
  read_shock_record(swkun, label, model_tables::first(std::span<float>(kvinc5.shock.data()), kvinc5.mmshk),
                    kvinc5.tshock, errmes);
  return kvinc5.tshock;
}

// Reads the totals and scales them to one subinterval that starts after the fraction sidone and
// covers the fraction silen. For a 20 per cent shock with both at 0.5 the result is 1000 / 110,
// about 9.09, which on top of the first half's 10 per cent gives 1.2 again.
void mzcpsi(int32_t swkun, const shocked_variables& vars, std::span<float> shock, int32_t& tshock, double sidone,
            double silen, std::string& errmes, std::string_view label) {
  qd_callinfo::trace_scope trace("MZCPSI");
  const stops::routine rn{"MZCPSI"};
  read_shock_record(swkun, label, shock, tshock, errmes);
  int64_t p = 0;
  for (size_t i = 0; i < vars.shcmp.size(); ++i) {
    const int32_t n = vars.shcmp[i];
    const char type = vars.cvctp[i].empty() ? ' ' : vars.cvctp[i][0];
    if (type != 'p' && type != 'c' && type != 'n')
      stops::stop(rn, errmes, "E-Cannot shock this type of variable", error_class::user);
    // More shocked components than values read: the count check below names it.
    for (int32_t j = 0; j < n && p + j < tshock; ++j) {
      float& v = shock[static_cast<size_t>(p + j)];
      const double w = v;
      if (type == 'p') {
        const double d = w * sidone + 100.0;
        // The base is the levels value at the start of the subinterval; at zero no percentage can
        // express the change.
        if (d == 0.0) {
          qd_to_out('t', 0, "\\\\n Error partitioning shock.\\\\n Levels value is zero before this subinterval.");
          stops::stop(rn, errmes, "E-Partition shock error", error_class::user);
        }
        v = static_cast<float>(w * silen * 100.0 / d);
      } else if (type == 'c') {
        v = static_cast<float>(w * silen);
      }
    }
    p += n;
  }
  // p has by now summed all the component counts, including those beyond the values read, so too
  // few and too many values both stop here.
  tsteqi(static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX)), tshock, "E 1 150", errmes);
}

// Status columns are prepared on every call; the shock values are read and spread only when
// right-hand-side work is requested. The order is fixed: closure status first, then the split,
// then the scatter, and the subtotals on top of their own columns.
void mzprs(const step_request& request, const step_position& step, const split_settings& settings,
           const shocked_variables& vars, const closure_view& closure, std::span<float> shock, int32_t& tshock,
           step_arrays& a, subtotal_records& subtotals, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZPRS");
  const std::string_view label = shock_label(settings);
  const header_echo_off echo;
  if (a.mmncol < a.totcol) stops::stop(mzprs_name, errmes, "mmncol < totcol", error_class::user);
  if (a.mmnrow < a.totrow) stops::stop(mzprs_name, errmes, "mmnrow < totrow", error_class::user);
  const auto numcvc = static_cast<int32_t>(closure.cvcncp.size());
  // A negative count is treated as no subtotals, which keeps the sizes computed below positive.
  const int32_t nsubto = std::max(subtotals.nsubto, 0);
  // Every status column must have its room.
  if (nsubto > a.mmsbt || static_cast<int64_t>(a.shenv.size()) < int64_t{a.mmncol} * (nsubto + 1))
    stops::stop(mzprs_name, errmes, "E-NSUBTO > MMSBT", error_class::program);
  const auto totcol = static_cast<size_t>(a.totcol);
  // There are solution columns for three calculations at most, and they are required only when
  // there are at least two.
  const size_t calcs = std::min<size_t>(step.mstsl.size(), 3);
  const bool rhs = request.fmrhsc || request.strhs;
  // The arrays the right-hand-side work fills must hold the system.
  const bool short_arrays =
      rhs && (a.xshock.size() < totcol || a.xshoc2.size() < totcol || a.xshoc3.size() < totcol ||
              a.lhsmap.size() < totcol || a.cumcol.size() < size_t(a.mmnrow) * size_t(nsubto + 1) ||
              (calcs >= 2 && (a.totrow > a.dim1_mstsol ||
                              a.mstsol.size() < size_t(a.dim1_mstsol) * size_t(a.mmsbt + 1) * calcs)));
  // All lengths are tested before the first write, so a failure here leaves the arrays untouched.
  if (short_arrays) stops::stop(mzprs_name, errmes, "E-Step arrays shorter than the system", error_class::program);
  const auto status = [&](int32_t j) { return a.shenv.subspan(static_cast<size_t>(int64_t{j} * a.mmncol), totcol); };

  // Status columns from the closure: 'x' exogenous, 'n' the others.
  std::string chlst(totcol, ' ');
  pointer_lists::ssltc('x', 'n', closure.excmp, closure.exlst, closure.cvcncp, a.totcol, numcvc, closure.mmlist,
                       a.totcol, 1, chlst, errmes);
  // Every column, the subtotal ones included, starts as a copy of the closure. The 's' marks are
  // laid over it later, so filling after them would erase them.
  for (int32_t j = 0; j <= nsubto; ++j) {
    const auto col = status(j);
    for (size_t c = 0; c < totcol; ++c) col[c] = std::string(1, chlst[c]);
  }

  // True at the start of each subinterval, as ksint is not tested; work done once per simulation
  // adds that test further down.
  const bool first_pass = step.kstepa == 1 && step.kmstsl == 1;
  const auto split_for = [&](const step_position& where, std::span<float> values, bool newton) {
    // The letter newtan chooses the make-up of the shocks: 'u' the split shocks alone, 'c' the
    // split shocks plus Newton's unit shock, 'n' the unit shock alone. In the last case the totals
    // are cleared, so splitting them would be wasted.
    if (request.newtan == 'u' || request.newtan == 'c') mzpshk(where, settings, vars, tshock, values, errmes);
    if (!newton) return;
    if (request.newtan == 'c') mznwsh("add", vars, tshock, values, errmes);
    if (request.newtan == 'n') mznwsh("only", vars, tshock, values, errmes);
  };
  if (rhs) {
    // The scatter writes shocked columns only, so the others must be zeroed first or they would
    // keep the previous step's values.
    std::fill_n(a.xshock.begin(), totcol, 0.0f);
    if (first_pass) {
      std::fill_n(a.xshoc2.begin(), totcol, 0.0f);
      std::fill_n(a.xshoc3.begin(), totcol, 0.0f);
    }
    read_shock_record(request.swkun, label, shock, tshock, errmes);
    int64_t shocked = 0;
    for (const int32_t n : vars.shcmp) shocked += n;
    tsteqi(static_cast<int32_t>(std::min<int64_t>(shocked, INT32_MAX)), tshock, "E 1 150", errmes);
    split_for(step, shock, true);
  }
  // Runs without right-hand-side work too, since column 0 needs its 's' marks; the empty span then
  // keeps the shock values from being used.
  scatter(closure.cvcncp, vars.shcmp, closure.shlst, a.totcol, status(0), shock,
          rhs ? a.xshock : std::span<float>{}, errmes);

  read_subtotals(closure, a.totcol, a, subtotals, errmes);

  if (rhs && first_pass) {
    // The first steps of the other calculations start from the same data: their shock
    // columns now, so that one factorisation serves them all. The current step's shocks
    // stay in shock.
    std::vector<float> other(shock.size());
    // Indexed by calculation number less 2, because calculation 1 uses xshock.
    const std::span<float> xs[] = {a.xshoc2, a.xshoc3};
    for (int32_t m = 2; m <= std::min<int32_t>(static_cast<int32_t>(step.mstsl.size()), 3); ++m) {
      int32_t n = 0;
      // The record is read again because `shock` now holds the step values of calculation 1, and
      // these cannot be split a second time.
      read_shock_record(request.swkun, label, other, n, errmes);
      step_position where = step;
      where.nstep = step.mstsl[static_cast<size_t>(m - 1)];
      where.kmstsl = m;
      // Only the step count and calculation number differ from the current step. With kmstsl at 2
      // or 3 the zero-levels checks are not run again, and no Newton unit shock is added.
      split_for(where, other, false);
      scatter(closure.cvcncp, vars.shcmp, closure.shlst, a.totcol, {}, other, xs[m - 2], errmes);
      // Clears the main solution column and one for each subtotal of this calculation.
      for (int32_t j = 1; j <= nsubto + 1; ++j) std::fill_n(mstsol_at(a, 1, j, m), a.totrow, 0.0f);
    }
  }

  if (rhs) {
    int32_t endo = 0;
    // Endogenous columns are numbered in order and the others get 0: a closure of n, x, n gives 1,
    // 0, 2. It reads chlst and not the status column, where shocked components are already 's'.
    for (size_t c = 0; c < totcol; ++c) a.lhsmap[c] = chlst[c] == 'n' ? ++endo : 0;
    // Columns are mmnrow apart, but only the totrow rows in use are cleared.
    for (int32_t j = 0; j <= nsubto; ++j)
      std::fill_n(a.cumcol.begin() + int64_t{j} * a.mmnrow, a.totrow, 0.0f);
    // Done once, at the very start of the simulation, since which variables can move depends on
    // the closure and the shocked components alone.
    if (first_pass && step.ksint == 1) {
      int32_t k = 0;
      for (size_t v = 0; v < a.vcstat.size(); ++v) {
        bool moving = false;
        // k advances only for variables with status 'c', because the closure's count lists hold
        // just those. A variable moves if at least one component is endogenous or shocked, so one
        // wholly exogenous without shocks gets "n".
        if (!a.vcstat[v].empty() && a.vcstat[v][0] == 'c' && k < numcvc) {
          moving = closure.endcmp[static_cast<size_t>(k)] >= 1 || vars.shcmp[static_cast<size_t>(k)] >= 1;
          ++k;
        }
        a.smnd[v] = moving ? "y" : "n";
      }
    }
  }
}

// Writes one subtotal as three labelled records followed by the counts and the list, in exactly
// the order read_subtotals takes them. The caller has to write the subtotals with k rising from 1,
// as the reader compares the number.
void write_subtotal(int32_t unit, int32_t k, std::string_view sbtdes, std::span<const int32_t> sbcomp,
                    std::span<const int32_t> sblist, std::string& errmes) {
  qd_callinfo::trace_scope trace("WRSBT");
  const stops::routine rn{"WRSBT"};
  const auto put = [&](const har_stream::record_builder& b) {
    const int ios = unit_io::write_record(unit, b.payload());
    if (ios != unit_io::iostat_ok) stops::stop(rn, errmes, "E-Write error on subtotals file", error_class::write);
  };
  const auto tsubli = static_cast<int32_t>(sblist.size());
  put(har_stream::record_builder().chars("SBNO").i32(k));
  put(har_stream::record_builder().chars("SBDS").chars(sbtdes));
  put(har_stream::record_builder().chars("SBNL").i32(tsubli));
  int32_t mrecl = 0;
  qdbnf1("mmrli", mrecl, errmes);
  static const int32_t none[1] = {0};
  wr1i1b(unit, static_cast<int32_t>(sbcomp.size()), sbcomp, 1, static_cast<int32_t>(sbcomp.size()), mrecl, blanks4,
         errmes);
  wr1i1b(unit, std::max(tsubli, 1), sblist.empty() ? std::span<const int32_t>(none) : sblist, 1, tsubli, mrecl,
         blanks4, errmes);
}

}  // namespace step_shocks
