// Reading one coefficient: the selection of the read (start, count and subset link per
// argument), then the header-array reader followed by the check-on-read, or the text
// reader; the values go straight into the coefficient's storage view.
#include "reads_writes/coefficient_reads.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_views.h"
#include "coefficients/text_io.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "header_array/labelled_v3.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/argument_links.h"
#include "reads_writes/check_on_read.h"
#include "coefficients/text_data_services.h"

namespace {

using termination::error_class;
constexpr std::string_view rname = "MZRDPCU";

// A value read that is not a number would be taken into every formula that uses it and
// found only as an invalid operation far from its source: refused where it is read,
// naming the coefficient, the file and the header.
template <typename T>
void refuse_not_a_number(std::span<const T> values, int32_t readunit, std::string_view header, int32_t csno,
                         std::string& errmes) {
  const auto at = std::find_if(values.begin(), values.end(), [](T x) { return std::isnan(x); });
  if (at == values.end()) return;
  qd_output::qd_to_out('t', 0, "\\\\n %% A value of coefficient \"", fixed_field::rtrim(wnmzcom1::tables.csnam(csno)),
                       "\" read from header \"", fixed_field::rtrim(header), "\" of file\\\\n   \"",
                       fixed_field::rtrim(unit_io::name_of(readunit)), "\" is not a number (NaN): element ",
                       std::to_string(at - values.begin() + 1), " of the coefficient.");
  stops::stop(stops::routine{rname}, errmes, "E-Value read is not a number", error_class::user);
}

}  // namespace

void mzrdpcu(int32_t readunit, char filetype, std::string_view header, std::string_view actp, int32_t csno,
             const std::array<int32_t, 7>& rdargsetno, const std::array<int32_t, 7>& rdargeltno, bool doingpostsim,
             std::string_view chstel, bool report, std::string& txoo, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  txoo = std::string(txoo.empty() ? 3 : txoo.size(), ' ');
  if (filetype != 'h' && filetype != 't')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected FileType: ") + filetype, error_class::program);
  if (csno < 1 || csno > tables.numcs)
    stops::stop(stops::routine{rname}, errmes, "E-CSNO out of range: " + std::to_string(csno), error_class::program);

  // Storage views.
  const std::string kind(fixed_field::rtrim(actp.substr(0, std::min<std::size_t>(actp.size(), 2))));
  coefficient_views v;
  if (kind == "cs") {
    if (!tables.csisallocated(csno)) coefficient_access::mzal1c(csno, errmes);
    v = coefficient_values::current(csno, rname, errmes);
  } else if (kind == "uc") {
    mzutp4(csno, v, errmes);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ACTP: " + std::string(actp), error_class::program);
  }
  const int32_t n = tables.csnind(csno);
  argument_links::check_argument_count(n, rname, errmes);

  // Selection: per argument its start, count and extent, and the subset link of a read
  // over a subset of the coefficient's set.
  putheaders::dim_array start = putheaders::dims_of({}), count = start, extent = start;
  argument_links::links links;
  int64_t product = 1;
  for (int32_t j = 1; j <= n; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    const int32_t c = wnmzcom1::cs_arg_set(csno, j);
    extent[i] = tables.csdim(j, csno);
    product *= extent[i];
    if (rdargeltno[i] != 0) {
      argument_links::check_element(j, rdargeltno[i], extent[i], rname, errmes);
      start[i] = rdargeltno[i];
      continue;
    }
    const int32_t r = rdargsetno[i];
    count[i] = argument_links::set_size(r, rname, errmes);
    const int32_t ssno = argument_links::direct_subset(r, c, !doingpostsim, tables.numss, errmes);
    if (ssno < 0) {
      qd_output::qd_to_out('t', 0, "RDArgSetNo set is \"", fixed_field::rtrim(tables.stnam(r)), "\" ",
                           std::to_string(r), ", CS set is \"", fixed_field::rtrim(tables.stnam(c)), "\" ",
                           std::to_string(c));
      stops::stop(stops::routine{rname}, errmes, "E-Expect subset", error_class::program);
    }
    if (ssno > 0) argument_links::add(links, j, ssno, count[i], extent[i], rname, errmes);
    else argument_links::check_count(j, count[i], extent[i], rname, errmes);
  }

  // The storage kind in use, and its view checked against the extents.
  const argument_links::storage_kind k =
      argument_links::kind_of(tables.cstp(csno), mzbas1::mzbas1_vars.usedoublec, tables.cschlen(csno));
  const int64_t chars = product * std::max(k.chlen, 0);
  argument_links::check_view(k, v, product, rname, errmes);

  if (filetype == 'h') {
    getv3_args a;
    a.readunit = readunit;
    a.header = header;
    a.dimarray = extent;
    // The storage of the coefficient's kind.
    if (k.single) a.target = v.cvrp;
    else if (k.dbl) a.target = v.cvdp;
    else if (k.integer) a.target = v.cvip;
    else if (k.chars) a.target = v.cscp.first(static_cast<std::size_t>(chars));
    a.lenstringsinmemory = k.chlen;
    a.lenstringstoread = k.chlen;
    a.stposarray = start;
    a.hmtoreadarray = count;
    links.place(a);
    a.report = report;
    std::string lname(1024, ' ');
    int32_t numdimonfile = 0;
    qdbas1_procedures::tphasetandeltinfo labels;
    qdbas1_procedures::tphabasicinfo basic;
    getv3hacess(a, lname, numdimonfile, labels, basic, errmes);
    std::array<int64_t, 7> rssz{};
    std::copy_n(count.begin(), 7, rssz.begin());
    bool ok = true;
    mzcse(chstel, header, csno, rdargsetno, rdargeltno, rssz, labels, basic, ok, errmes);
    if (k.single) refuse_not_a_number<float>(v.cvrp, readunit, header, csno, errmes);
    else if (k.dbl) refuse_not_a_number<double>(v.cvdp, readunit, header, csno, errmes);
    return;
  }

  // Text: strings pass through a store of one string per element.
  if (text_data_services.rwrictxss == nullptr)
    stops::stop(stops::routine{rname}, errmes, "E-Text data not available in this program", error_class::program);
  std::vector<std::string> strings = argument_links::pool_strings(k, v, product);
  text_io::text_request q;
  q.acttp = "r";
  q.actun = readunit;
  q.knosz = true;
  q.fixdim = false;
  q.csdim = n;
  q.dimarray = extent;
  q.stposarray = start;
  q.hmtoreadorwritearray = count;
  q.dftopt = fixed_field::fit(txoo, 3);
  q.datsep = ',';
  q.report = report;
  const text_io::text_array arr = argument_links::value_arrays(k, v, strings);
  bool doneok = false;
  text_data_services.rwrictxss(q, links.path(), arr, doneok, errmes);
  if (!doneok) stops::stop(stops::routine{rname}, errmes, "E-Error from RWRI[C]TXSS", error_class::user);
  argument_links::to_pool(k, strings, v);
  txoo = fixed_field::fit(q.dftopt, txoo.size());
}
