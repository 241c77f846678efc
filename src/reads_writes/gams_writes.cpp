// The GAMS writer: a PARAMETER of the non-zero elements with their element names, or a SCALAR.
#include "reads_writes/gams_writes.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "header_array/echo_lines.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/set_and_table_writes.h"

namespace {

using termination::error_class;

// Sends one array to an open GAMS file in stages: definitions of its argument sets if asked for,
// the opening line, then a data line per element kept. Two sizes are in play: the set sizes bound
// the loop over elements, while the array's own extents give the strides that locate each value.
// The set definitions go out before the later checks on set statuses and extents, so a stop there
// can leave them in the file.
constexpr std::string_view rname = "MZWRIG";
constexpr int32_t max_arguments = 7;
constexpr size_t name_width = 10;  // of the name after PARAMETER or SCALAR

// Position (0-based) of index (i1, ..., i7) in an array of extents d, the first fastest.
int64_t offset(const std::array<int32_t, 7>& idx, const std::array<int32_t, 7>& d) {
  int64_t pos = 0, stride = 1;
  // Adds (index - 1) times the stride of each dimension: with extents 3, 2, 1, ... the index (2,
  // 2, 1, ...) gives 1*1 + 1*3 = 4. Unused dimensions have index 1 and add nothing.
  for (size_t k = 0; k < 7; ++k) {
    pos += int64_t{idx[k] - 1} * stride;
    stride *= d[k];
  }
  return pos;
}

int64_t extent_product(const std::array<int32_t, 7>& d) {
  int64_t n = 1;
  for (int32_t e : d) n *= e;
  return n;
}

}  // namespace

void mzwrig(const gams_parameter& g, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (g.dattp != 'r' && g.dattp != 'i')
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected DATTP", error_class::program);
  if (g.csdim < 0 || g.csdim > max_arguments)
    stops::stop(stops::routine{rname}, errmes,
                "E-GAMS writes handle at most 7 arguments, not " + std::to_string(g.csdim), error_class::program);
  // The letters are indexed by set number below, so there must be one for each number up to mmnst.
  if (g.wrsets && static_cast<int64_t>(g.setdn.size()) != tables.mmnst)
    stops::stop(stops::routine{rname}, errmes, "E-MMNST2 problem", error_class::program);
  const auto set_of = [&](int32_t a) { return g.stn[static_cast<size_t>(a - 1)]; };
  if (g.wrsets) {
    for (int32_t a = 1; a <= g.csdim; ++a) {
      const int32_t s = set_of(a);
      if (s < 1 || s > tables.mmnst)
        stops::stop(stops::routine{rname}, errmes, "E-SETNO problem", error_class::program);
      char& dn = g.setdn[static_cast<size_t>(s - 1)];
      // The letter belongs to the caller and changes once the definition is sent: a set that
      // labels two arguments, or that an earlier call wrote, is not defined again.
      if (dn == 'n') {
        mzwseg(g.actun, s, errmes);
        dn = 'w';
      } else if (dn != 'w') {
        stops::stop(stops::routine{rname}, errmes, "E-SETDN problem", error_class::program);
      }
    }
  }

  // The opening line; the loop bounds are the argument sets' sizes.
  std::array<int32_t, 7> bound{1, 1, 1, 1, 1, 1, 1};
  std::string line = g.csdim > 0 ? "PARAMETER " : "SCALAR ";
  line += fixed_field::rtrim(g.csname).substr(0, name_width);
  std::string sets;
  for (int32_t a = 1; a <= g.csdim; ++a) {
    const int32_t s = set_of(a);
    if (s < 1 || s > tables.numst) stops::stop(stops::routine{rname}, errmes, "E-SETNO problem", error_class::program);
    if (tables.stelst(s) != "k")
      stops::stop(stops::routine{rname}, errmes, "E-The elements of one of the sets have not been specified",
                  error_class::program);
    // Dimensions past csdim keep the bound 1, so a scalar passes through the same loop as a single
    // element.
    bound[static_cast<size_t>(a - 1)] = tables.ssz(s);
    sets += (a > 1 ? ", " : " ") + std::string(fixed_field::rtrim(tables.stnam(s)));
  }
  // The values are read at the set sizes: the arrays must hold them.
  const auto& extents = g.dattp == 'r' ? g.d : g.id;
  const int64_t held = g.dattp == 'r' ? static_cast<int64_t>(g.arr.size()) : static_cast<int64_t>(g.iarr.size());
  // A set may be smaller than its dimension but not larger; together with the total size checked
  // next, this keeps each offset in the loop inside the array.
  for (size_t k = 0; k < 7; ++k)
    if (bound[k] > extents[k])
      stops::stop(stops::routine{rname}, errmes, "E-Set size exceeds the array's extent", error_class::program);
  if (extent_product(extents) > held)
    stops::stop(stops::routine{rname}, errmes, "E-Array smaller than its extents", error_class::program);

  if (g.gmshsa && g.csdim > 0) line += "(" + sets + ")";
  const std::string_view desc = fixed_field::rtrim(g.gmdesc);
  line += " " + std::string(desc.empty() ? " " : desc) + " /";
  qd_output::qd_to_out('u', g.actun, "\\\\n", fixed_field::rtrim(line), "\\\\n");

  // The data lines, the first index fastest.
  const auto field = fortran_format::parse_descriptor("E20.12");
  bool written = false;
  std::array<int32_t, 7> idx{1, 1, 1, 1, 1, 1, 1};
  // An argument set without elements leaves nothing to label, so the loop is skipped.
  const bool empty = std::any_of(bound.begin(), bound.end(), [](int32_t b) { return b < 1; });
  for (bool more = !empty; more;) {
    const int64_t at = offset(idx, extents);
    const float v = g.dattp == 'r' ? g.arr[static_cast<size_t>(at)] : static_cast<float>(g.iarr[static_cast<size_t>(at)]);
    const bool last = idx == bound;
    // For one argument with two elements, both zero, the first is skipped and the second is
    // written with the value 0.
    if (v != 0.0f || (last && !written)) {
      std::string out;
      if (g.csdim == 0) out = " ";
      for (int32_t a = 1; a <= g.csdim; ++a) {
        const int32_t s = set_of(a);
        if (a > 1) out += ".";
        // stadd(s) is the place of the set's first name: with stadd 11, index 3 is named at 13.
        out += "\"" +
               std::string(fixed_field::rtrim(tables.stel(tables.stadd(s) + idx[static_cast<size_t>(a - 1)] - 1))) +
               "\"";
      }
      if (g.csdim > 0) out += "  ";
      fortran_format::append_real(out, v, *field, 4);
      qd_output::qd_to_out('u', g.actun, fixed_field::rtrim(out));
      written = true;
    }
    // Steps the index like an odometer: bounds 2 and 2 give (1,1), (2,1), (1,2), (2,2). After that
    // each dimension wraps to 1, more stays false and the loop ends.
    more = false;
    for (size_t k = 0; k < 7; ++k) {
      if (++idx[k] <= bound[k]) {
        more = true;
        break;
      }
      idx[k] = 1;
    }
  }
  qd_output::qd_to_out('u', g.actun, "\\\\n/;");

  if (g.report) {
    std::array<int32_t, 7> sizes = bound;
    rprwhs("w", "r", g.csdim, sizes, false, "", 78, errmes);
  }
}
