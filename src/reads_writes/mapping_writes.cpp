// A set mapping written by a WRITE statement: the images of the domain elements the
// statement names, as codomain element names or as positions, on a header-array file (one
// header) or as text (comment lines, then the text mapping writer or a short array).
#include <algorithm>
#include <string>
#include <vector>

#include "coefficients/coefficient_views.h"
#include "coefficients/compact_transfer.h"
#include "coefficients/text_io.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_writes.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/set_and_table_writes.h"
#include "sets/subset_maps.h"
#include "coefficients/coefficient_services.h"
#include "coefficients/text_data_services.h"

namespace {

using termination::error_class;

// Gathers the codomain positions that a set mapping gives to one element, a subset or the whole of
// its domain, and writes them as names or numbers. Values come straight from the stored mapping
// or, when the statement ranges over a different set from the mapping's own, through a chain of
// subset links into a work array. The output then depends on the kind of file, and text output of
// the whole mapping is left to a separate service. For text, comment lines are sent before the
// values are gathered, so that they precede the data.
constexpr std::string_view rname = "MZWMAP";
constexpr int32_t max_links = 60;

std::string trimmed(std::string_view s) { return fixed_field::rtrim_copy(s); }

// The codomain name of each value. A value outside 1 .. the codomain's size has no name:
// it is reported, and its number stands in the name's place.
std::vector<std::string> image_names(std::string_view mapping, const std::vector<int32_t>& values, int32_t cod,
                                     const std::vector<std::string>& domain_names) {
  const auto& tables = wnmzcom1::tables;
  const int32_t ncod = tables.ssz(cod);
  std::vector<std::string> names;
  names.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const int32_t v = values[i];
    // Positions count from 1, and stadd(cod) is the place of the first codomain name: with stadd
    // 21, value 3 is named at 23.
    if (v >= 1 && v <= ncod) {
      names.push_back(tables.stel(tables.stadd(cod) + v - 1));
      continue;
    }
    qd_output::qd_to_out('t', 0, " %% Set mapping '", mapping, "': the value ", std::to_string(v), " of element '",
                         domain_names[i], "' is not in the required range 1 to ", std::to_string(ncod), ".");
    termination::qdwrn("in", 1);
    // The number is fitted to 12 characters, the string length announced for the names, and the
    // list keeps one entry per value.
    names.push_back(fixed_field::fit(std::to_string(v), 12));
  }
  return names;
}

}  // namespace

void mzwmap(const mapping_write& w, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  const int32_t csno = w.csno;
  if (csno < 1 || csno > tables.numcs)
    stops::stop(stops::routine{rname}, errmes, "E-Mapping number out of range", error_class::program);
  if (tables.csnind(csno) != 1)
    stops::stop(stops::routine{rname}, errmes, "E-Expect NIND=1 when writing set mapping", error_class::program);
  const std::string mapname = trimmed(tables.csnam(csno));
  const int32_t dom = tables.csmpdm(csno), cod = tables.csmpcd(csno);
  const int32_t full = w.fullargsetno[0], named = w.argsetno[0];
  const bool one_element = w.argeltno[0] >= 1;
  // d1 is the size of the mapping's own argument set, n1 the number of positions the statement
  // covers and s1 the first of them. For the single element 4 of a domain of 10 these are 10, 1
  // and 4.
  const int32_t d1 = tables.ssz(wnmzcom1::cs_arg_set(csno, 1));
  const int32_t n1 = one_element ? 1 : tables.ssz(named);
  const int32_t s1 = one_element ? w.argeltno[0] : 1;

  // A file number below 1, such as -1 for the terminal, is treated as text; the test also keeps
  // such a number from indexing the file table.
  const bool har = w.flno >= 1 && tables.flfm(w.flno) == "h";
  if (har && fixed_field::len_trim(w.thisheader) > 4)
    stops::stop(stops::routine{rname}, errmes, "E-Cannot write header longer than 4 here", error_class::program);
  // writearg above 0 is the set written over; otherwise the statement names a single element and
  // one value is written.
  const int32_t count = w.writearg >= 1 ? tables.ssz(w.writearg) : 1;
  const bool names = w.wrmapc == 'c';

  // The subset chain from the named set up to the domain.
  int32_t chain = 0;
  std::vector<int64_t> links;
  if (named != full) {
    bool answer = false;
    int32_t level = 0;
    std::vector<int32_t> ssdecn(max_links, 0);
    subset_maps::wnsmis(named, full, w.ignorepostsimss, w.numsstouse, answer, level, "MaxLevel", 0, ssdecn, errmes);
    if (!answer) {
      qd_output::qd_to_out('t', 0, "ArgSetNo(1)=", std::to_string(named), ", FullArgSetNo(1)=", std::to_string(full));
      stops::stop(stops::routine{rname}, errmes, "E-Not a subset", error_class::program);
    }
    const bool by_maps = tables.sttp(named) == "n";
    // The sign tells the transfer how to read the links: a positive level means positions go
    // through the subset maps, a negative one that they go by link number. Two links give 2 or -2,
    // and 0 means no chain.
    chain = by_maps ? level : -level;
    for (int32_t k = 0; k < level; ++k) {
      const int32_t s = ssdecn[static_cast<size_t>(k)];
      // For the maps the link is the 0-based start of its stretch in the map array, hence the 1
      // taken off; otherwise it is the link number itself.
      links.push_back(by_maps ? tables.ssmpst(s) - 1 : s);
    }
  }

  // The values come through a service that a program may leave unset, so it is tested before the
  // call.
  if (!coefficient_services.mzctp)
    stops::stop(stops::routine{rname}, errmes, "E-Coefficient values not available in this program",
                error_class::program);
  coefficient_views views;
  coefficient_services.mzctp(csno, views, errmes);
  const std::span<const int32_t> stored = views.cvip;

  std::string lname;
  if (har) {
    // A built name reads like "Mapping M from REG(5) to AGG(2)"; in both cases the result is cut
    // or padded to 70 characters.
    lname = w.fndlnm
                ? "Mapping " + mapname + " from " + trimmed(tables.stnam(dom)) + "(" + std::to_string(tables.ssz(dom)) +
                      ") to " + trimmed(tables.stnam(cod)) + "(" + std::to_string(tables.ssz(cod)) + ")"
                : std::string(w.longnamefromtabfile);
    lname = fixed_field::fit(lname, 70);
  } else {
    std::array<int32_t, 7> num{}, stn{}, eln{};
    num.fill(1);
    num[0] = n1;
    for (size_t k = 0; k < 7; ++k) {
      stn[k] = w.argsetno[k];
      // A negative element number is passed on as 0, meaning that no element is fixed.
      eln[k] = std::max(w.argeltno[k], 0);
    }
    mzhwct(w.actun, tables.csnam(csno), 1, num, ",", " ", stn, eln, errmes);
  }

  // The values written, in the named set's order.
  std::vector<int32_t> values(static_cast<size_t>(std::max(count, 0)));
  std::vector<int32_t> work;
  if (chain != 0) {
    // Sized by the full domain although only the first n1 places receive values, because the
    // integer header write below passes d1 as the extent of this array.
    work.assign(static_cast<size_t>(std::max(d1, 1)), 0);
    compact_transfer::array_kinds compact, whole;
    compact.array = std::span<int32_t>(work);
    whole.array = views.cvip;
    compact_transfer::dims15 cdims, fdims, stpos;
    cdims.fill(1);
    fdims.fill(1);
    stpos.fill(1);
    cdims[0] = n1;
    fdims[0] = d1;
    std::array<int32_t, 15> nssmap{};
    nssmap[0] = chain;
    compact_transfer::mztricss("f", 1, compact, cdims, whole, fdims, stpos, kvinc6::kvinc6_vars.ssmp.data(), nssmap,
                               links, tables.ssios.data(), errmes);
    std::copy_n(work.begin(), std::min<size_t>(values.size(), work.size()), values.begin());
  } else {
    // The last value read is at position s1 - 1 + count, which must exist in the stored mapping:
    // element 4 alone needs at least 4 stored values.
    if (s1 < 1 || static_cast<size_t>(s1 - 1 + count) > stored.size())
      stops::stop(stops::routine{rname}, errmes, "E-Mapping values out of range", error_class::program);
    std::copy_n(stored.begin() + (s1 - 1), values.size(), values.begin());
  }

  // Both conditions are needed: a chain means a subset, and a single element has no set in
  // writearg. Only then can the stored values be handed over as they are.
  const bool whole_mapping = chain == 0 && w.writearg == dom;
  const auto text_lines = [&](const std::string& countline, const std::vector<std::string>& lines) {
    qd_output::qd_to_out('u', w.actun, std::to_string(count), countline);
    for (const std::string& l : lines) qd_output::qd_to_out('u', w.actun, fixed_field::rtrim(l));
  };
  if (!har && whole_mapping) {
    if (!text_data_services.wrmptx)
      stops::stop(stops::routine{rname}, errmes, "E-Text data writer not available", error_class::program);
    text_data_services.wrmptx(names ? 'c' : 'i', w.actun, tables.csnam(csno), stored, 0, dom, cod, errmes);
    return;
  }
  if (names) {
    // The domain elements the values belong to, for the report of a value without a name.
    std::vector<std::string> domain_names;
    for (int32_t i = 1; i <= count; ++i) {
      // A single element is looked up at its own position in the mapping's argument set; otherwise
      // value i belongs to element i of the named set.
      const int32_t set = one_element ? full : named, pos = one_element ? s1 : i;
      // When the names of the set are not known, the position stands in for the name in the
      // report.
      domain_names.push_back(tables.stelst(set) == "k" ? trimmed(tables.stel(tables.stadd(set) + pos - 1))
                                                       : std::to_string(pos));
    }
    std::vector<std::string> images = image_names(mapname, values, cod, domain_names);
    if (images.empty()) images.emplace_back(12, ' ');  // the string writers read the length of the first
    // The list size and the count are passed separately: for an empty set the list has its one
    // blank string while the count stays 0.
    if (har) putcv(w.actun, w.thisheader, images, static_cast<int32_t>(images.size()), 1, count, 12, lname, errmes);
    else text_lines(" strings length 12 ;", images);
    return;
  }
  if (!har) {
    std::vector<std::string> lines;
    for (const int32_t v : values) lines.push_back(std::to_string(v));
    text_lines(" integer ;", lines);
  } else if (chain != 0) {
    // The work array already starts with the selected values, so the write begins at 1; the stored
    // mapping in the other branch is still whole and is entered at s1.
    putim(w.actun, w.thisheader, work, d1, 1, n1, 1, lname, errmes);
  } else {
    putis(w.actun, w.thisheader, stored, d1, 1, s1, 1, n1, 1, lname, errmes);
  }
}
