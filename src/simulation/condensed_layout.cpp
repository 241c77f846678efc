// Component counts, offsets and totals of the condensed system, and the lists of its
// condensed and kept variables.
#include "simulation/condensed_layout.h"

#include "command_file/kvinc1.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"

namespace condensed_layout {

namespace {

using stops::error_class;

// First character of a one-character flag (blank when empty).
char flag(const std::string& s) { return s.empty() ? ' ' : s[0]; }

// Offsets of the condensed items and their total; fewer than one item, or a single item
// outside the system, stops with `none`.
int32_t place(int32_t count, std::span<const int32_t> size, std::span<const std::string> stat,
              std::span<int32_t> before, std::string_view none, std::string& errmes) {
  // The count is tested first, so stat[0] is read only when there is at least one item.
  if (count < 1 || (count == 1 && flag(stat[0]) != 'c'))
    stops::stop(stops::routine{"MZRCBF"}, errmes, none, error_class::program);
  // Components an item takes: its own when condensed (i from 0).
  const auto taken = [&](size_t i) { return flag(stat[i]) == 'c' ? size[i] : 0; };
  const auto n = static_cast<size_t>(count);
  before[0] = 0;
  // An item outside the system adds nothing, so it shares its offset with the item after it. With
  // sizes 4, 3, 5 and only the first and third condensed, the offsets are 0, 4, 4 and the total
  // returned is 4 + 5 = 9.
  for (size_t i = 1; i < n; ++i) before[i] = before[i - 1] + taken(i - 1);
  return before[n - 1] + taken(n - 1);
}

// The table of the variables or of the equations as the model tables hold them.
template <class Column>
auto span_of(Column& c) {
  // The span views the column's own storage, so sizes and offsets written through it land in the
  // model tables. It must not outlive a reallocation of the column.
  return std::span(c.data());
}

object_table variables() {
  auto& tables = wnmzcom1::tables;
  // The order must follow the members of object_table. Neighbours such as vcnind and vcstn, or ncp
  // and colbf, have the same element type, so a swap would still compile.
  return {tables.numvc,           span_of(tables.vcnind), span_of(tables.vcstn), span_of(tables.vcpgch),
          span_of(tables.vcstat), span_of(tables.ncp),    span_of(tables.colbf)};
}

object_table equations() {
  auto& tables = wnmzcom1::tables;
  return {tables.numeq,           span_of(tables.eqnind), span_of(tables.eqstn), span_of(tables.eqpgch),
          span_of(tables.eqstat), span_of(tables.neq),    span_of(tables.rowbf)};
}

}  // namespace

void mzobsz(int32_t numob, std::span<const int32_t> obnind, std::span<const int32_t> obstn,
            std::span<const std::string> obinch, std::span<const int32_t> stsz, std::span<int32_t> obsz,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("MZOBSZ");
  // k is the number of entries of obstn used by the objects before this one, since the set numbers
  // are joined without separators.
  size_t k = 0;
  for (size_t i = 0; i < static_cast<size_t>(std::max(numob, 0)); ++i) {
    const int32_t nind = obnind[i];
    switch (flag(obinch[i])) {
      case 'y': {
        // The product in 32-bit arithmetic, as the sizes are held.
        int32_t product = 1;
        for (int32_t a = 0; a < nind; ++a)
          product = static_cast<int32_t>(int64_t{product} * stsz[static_cast<size_t>(obstn[k + a] - 1)]);
        obsz[i] = product;
        break;
      }
      case 'n':
        obsz[i] = 0;
        break;
      default:
        stops::stop(stops::routine{"MZOBSZ"}, errmes, "E-Unexpected OBINCH", error_class::program);
    }
    // This also runs for an 'n' object, whose arguments still occupy obstn. With 2 arguments and
    // then 1, the second object reads obstn[2] whatever the first one's flag is.
    k += static_cast<size_t>(std::max(nind, 0));
  }
}

void mzrcbf(const object_table& vc, const object_table& eq, int32_t& totcol, int32_t& totrow, std::string& errmes) {
  totcol = place(vc.count, vc.size, vc.stat, vc.before, "E-No vectors in condensed system", errmes);
  totrow = place(eq.count, eq.size, eq.stat, eq.before, "E-No equations in condensed system", errmes);
}

void mzpreq(const object_table& vc, const object_table& eq, std::span<const int32_t> ssz, int32_t mmncol,
            int32_t mmnrow, int32_t& totcol, int32_t& totrow, std::string& errmes) {
  static constexpr std::string_view rname = "MZPREQ";
  qd_callinfo::trace_scope trace(rname);
  // The sizes of both tables must be filled before mzrcbf, which adds them up. They ignore status,
  // so a backsolved variable gets its full count here although it takes no columns.
  mzobsz(vc.count, vc.nind, vc.stn, vc.pgch, ssz, vc.size, errmes);
  mzobsz(eq.count, eq.nind, eq.stn, eq.pgch, ssz, eq.size, errmes);
  mzrcbf(vc, eq, totcol, totrow, errmes);
  // Both capacities are reported before the stop.
  const bool rows_short = mmnrow < totrow, cols_short = mmncol < totcol;
  if (rows_short) parameter_problem(totrow, mmnrow, "MMNROW");
  if (cols_short) parameter_problem(totcol, mmncol, "MMNCOL");
  if (rows_short || cols_short) {
    qd_output::qd_to_out_1('t', 0,
                           "\\\\n %% At least one of the parameters MMNROW,MMNCOL has a value which is too small.");
    stops::stop(stops::routine{rname}, errmes, "E-At least one of MMNROW,MMNCOL is too small", error_class::user);
  }
}

void mzcvc(char action, int32_t numvc, std::span<const std::string> vcnam, std::span<const int32_t> ncp,
           std::span<const std::string> vcstat, int32_t numcvc, std::span<std::string> cvcnam,
           std::span<int32_t> cvcncp, std::string& errmes) {
  static constexpr std::string_view rname = "MZCVC";
  qd_callinfo::trace_scope trace(rname);
  if (action != 'b' && action != 'c')
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ACTION", error_class::program);
  size_t n = 0;
  for (size_t v = 0; v < static_cast<size_t>(std::max(numvc, 0)); ++v) {
    const char s = flag(vcstat[v]);
    // Status 'c' passes for both actions, 'b' only for action 'b'. For statuses c, b, c, action
    // 'c' lists variables 1 and 3, action 'b' all three.
    if (s != 'c' && !(action == 'b' && s == 'b')) continue;
    // An entry beyond either span is not stored but is still counted below, so the final check
    // compares the full number found with numcvc.
    if (n < cvcnam.size() && n < cvcncp.size()) {
      // The element's present length sets the width of the name, so cvcnam must be sized before
      // the call.
      cvcnam[n] = fixed_field::fit(vcnam[v], cvcnam[n].size());
      cvcncp[n] = ncp[v];
    }
    ++n;
  }
  tsteqi(static_cast<int32_t>(n), numcvc, "E 1 100", errmes);
}

void count_variable_components(std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  mzobsz(tables.numvc, span_of(tables.vcnind), span_of(tables.vcstn), span_of(tables.vcpgch), span_of(tables.ssz),
         span_of(tables.ncp), errmes);
}

void lay_out(std::string& errmes) {
  mzpreq(variables(), equations(), span_of(wnmzcom1::tables.ssz), kvinc5.mmncol, kvinc5.mmnrow, kvinc1.totcol,
         kvinc1.totrow, errmes);
}

void list_condensed_variables(std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // ncp and numcvc are inputs here: the component counts must already be worked out, and numcvc is
  // checked against the number found, not set.
  mzcvc('c', tables.numvc, span_of(tables.vcnam), span_of(tables.ncp), span_of(tables.vcstat), kvinc1.numcvc,
        span_of(kvinc1.cvcnam), span_of(kvinc1.cvcncp), errmes);
}

void list_kept_variables(std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  mzcvc('b', tables.numvc, span_of(tables.vcnam), span_of(tables.ncp), span_of(tables.vcstat), kvinc1.numbvc,
        span_of(kvinc1.bvcnam), span_of(kvinc1.bvcncp), errmes);
}

}  // namespace condensed_layout
