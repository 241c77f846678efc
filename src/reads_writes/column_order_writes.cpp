// The column-order writer of one coefficient on a text file: the "how much data" line, then one
// value per line with its element label.
#include "reads_writes/column_order_writes.h"

#include "coefficients/element_access.h"

#include <algorithm>
#include <array>
#include <variant>

#include "coefficients/coefficient_views.h"
#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "sets/subset_maps.h"

namespace {

using termination::error_class;

constexpr std::string_view rname = "MZWCTXA";
// Length of the per-argument work arrays. The checks at the start of mzwctxa keep the argument
// count within it.
constexpr int32_t max_slots = 15;
// Coefficient storage has at most 7 arguments.
constexpr int32_t max_arguments = 7;
constexpr size_t max_string = 1024;
constexpr size_t label_width = 256;

// The value field of one element and the "!" after it.
std::string value_field(int32_t csno, std::span<const int32_t> mapped, std::string& errmes) {
  // The descriptors are parsed once, on the first call, and reused for later elements. The result
  // is dereferenced untested, so an edited descriptor must still be one the parser accepts.
  static const auto single = *fortran_format::parse_descriptor("1PG15.8E2");
  static const auto dbl = *fortran_format::parse_descriptor("1PG20.11E2");
  const element_value value = mzget1vri(csno, "cs", mapped, errmes);
  std::string out = "  ";
  if (const float* r = std::get_if<float>(&value)) {
    fortran_format::append_real(out, *r, single, 4);
  } else if (const double* d = std::get_if<double>(&value)) {
    fortran_format::append_real(out, *d, dbl, 8);
  } else {
    // An integer; a string coefficient has no number and shows 0.
    const int32_t* n = std::get_if<int32_t>(&value);
    const std::string i = std::to_string(n != nullptr ? *n : 0);
    // The field is 10 wide but grows with the number, so no digit is lost: 42 takes 10 characters,
    // -2147483648 takes 11.
    out += fixed_field::fit(i, std::max<size_t>(10, i.size()));
  }
  return out + "!    ";
}

}  // namespace

// Writes a heading line with the loop sizes, then steps through the positions like an odometer,
// one line per value. A positive thiswrarg entry is the set to range over; otherwise its negated
// value is a fixed position in the set given by thiswrseteltisin. Positions are mapped to the
// coefficient's own sets before the value is fetched.
void mzwctxa(int32_t csno, int32_t dimargarrays, std::span<const int32_t> thiswrarg,
             std::span<const int32_t> thiswrseteltisin, int32_t outunit, int32_t numsstouse, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  if (dimargarrays > max_slots)
    stops::stop(stops::routine{rname}, errmes, "E-DimArgArrays too large", error_class::program);
  if (csno < 1 || csno > tables.numcs)
    stops::stop(stops::routine{rname}, errmes, "E-CSNO out of range", error_class::program);
  const int32_t n = tables.csnind(csno);
  // n is used to index both spans, so it must fit the shorter one as well as dimargarrays.
  if (n > dimargarrays || static_cast<size_t>(n) > std::min(thiswrarg.size(), thiswrseteltisin.size()))
    stops::stop(stops::routine{rname}, errmes, "E-More arguments than DimArgArrays", error_class::program);

  // Per argument: the set written over (or the single element's set), its loop size and
  // the fixed position of a single element.
  std::array<int32_t, max_slots> loopsize, written_set{}, fixed{}, own{};
  // A single element keeps size 1, so it is visited once and appears as 1 in the heading.
  loopsize.fill(1);
  std::string sizes;
  for (int32_t a = 1; a <= n; ++a) {
    const auto k = static_cast<size_t>(a - 1);
    own[k] = wnmzcom1::cs_arg_set(csno, a);
    if (thiswrarg[k] > 0) {
      written_set[k] = thiswrarg[k];
      loopsize[k] = tables.ssz(written_set[k]);
    } else {
      written_set[k] = thiswrseteltisin[k];
      // An entry of -4 gives fixed position 4. An entry of 0 gives 0, which the range check in the
      // loop refuses.
      fixed[k] = -thiswrarg[k];
    }
    // Sizes 5, 1 and 3 make "5  1  3  " at the front of the heading.
    sizes += std::to_string(loopsize[k]) + "  ";
  }

  const std::string name(fixed_field::rtrim(tables.csnam(csno)));
  const char type = tables.cstp(csno);
  std::string line;
  if (type == 'r') line = sizes + "real col_order coefficient " + name + " ;";
  else if (type == 'i') line = sizes + "integer col_order coefficient " + name + " ;";
  else if (type == 's')
    line = sizes + "strings length " + std::to_string(tables.cschlen(csno)) + " col_order coefficient " + name + " ;";
  // line stays empty for a type other than 'r', 'i' or 's', and then no heading is written.
  if (!line.empty()) qd_output::qd_to_out('u', outunit, "\\\\n ", fixed_field::rtrim(line), "\\\\n");
  if (n > max_arguments)
    stops::stop(stops::routine{rname}, errmes,
                "E-Column-order writes handle at most 7 arguments, not " + std::to_string(n), error_class::program);

  // Every position, the first argument fastest; an empty set writes nothing.
  if (std::any_of(loopsize.begin(), loopsize.begin() + n, [](int32_t s) { return s < 1; })) return;
  std::array<int32_t, max_slots> idx;
  idx.fill(1);
  std::array<int32_t, max_slots> mapped;
  // Places beyond the argument count stay at 1, and they are passed on to the string fetch with
  // the rest.
  mapped.fill(1);
  std::string label(label_width, ' ');
  // The body runs before the test, so a coefficient without arguments still writes its one value.
  for (bool more = true; more;) {
    for (int32_t a = 1; a <= n; ++a) {
      const auto k = static_cast<size_t>(a - 1);
      const int32_t small = thiswrarg[k] > 0 ? idx[k] : fixed[k];
      // Checked before mapping, so that a bad fixed position stops with the set's name in the
      // message.
      if (small < 1 || small > tables.ssz(written_set[k]))
        stops::stop(stops::routine{rname}, errmes,
                    "E-Element " + std::to_string(small) + " outside set " +
                        std::string(fixed_field::rtrim(tables.stnam(written_set[k]))),
                    error_class::user);
      // Storage and labels go by positions in the coefficient's own set. Writing over the subset
      // (b, d) of (a, b, c, d), position 2 becomes 4.
      mapped[k] = subset_maps::mzss2bs(small, written_set[k], own[k], numsstouse, errmes);
    }
    int32_t lsech = 0;
    set_labels::qdses3(n, ",", own, mapped, label, lsech, errmes);
    std::string out;
    if (type == 's') {
      std::array<int32_t, 7> args{};
      std::copy_n(mapped.begin(), max_arguments, args.begin());
      const auto length = static_cast<size_t>(std::clamp<int32_t>(tables.cschlen(csno), 0, max_string));
      // At least one character is allocated even for length 0, so the fetch has a buffer; only
      // length characters are printed.
      std::string value(std::max<size_t>(length, 1), ' ');
      int64_t last = 0;
      psimmod2_pools::get1vchcs(csno, args, value, 1, last, errmes);
      out = " \"" + value.substr(0, length) + "\" !  ";
    } else {
      out = value_field(csno, mapped, errmes);
    }
    out += label.substr(0, static_cast<size_t>(lsech));
    qd_output::qd_to_out('u', outunit, fixed_field::rtrim(out));
    // Advances the first argument and carries into the next when it passes its size. Sizes 2 and 3
    // give (1,1), (2,1), (1,2) and so on to (2,3); then both wrap to 1, more stays false and the
    // loop ends.
    more = false;
    for (int32_t a = 1; a <= n; ++a) {
      const auto k = static_cast<size_t>(a - 1);
      if (++idx[k] <= loopsize[k]) {
        more = true;
        break;
      }
      idx[k] = 1;
    }
  }
}
