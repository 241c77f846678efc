// The value mover: the array's description from the model tables, rank-1 views of its
// storage, the selection (starts, counts, subset links) and its labels, handed to the
// writer of the target. The mover copies no values itself.
#include "reads_writes/value_mover.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "coefficients/coefficient_views.h"
#include "coefficients/statement_memory.h"
#include "coefficients/text_io.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "displays/display_driver.h"
#include "files/constants.h"
#include "header_array/putheaders.h"
#include "model_tables/psimmod1.h"
#include "model_tables/scratch_files.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/coefficient_reads.h"
#include "reads_writes/coefficient_value_writer.h"
#include "reads_writes/header_labels.h"
#include "reads_writes/set_and_table_writes.h"
#include "coefficients/text_data_services.h"

namespace value_mover {

namespace {

using termination::error_class;
using fixed_field::rtrim;
constexpr std::string_view rname = "MZWCVVA";
constexpr stops::routine here{rname};
using dims = putheaders::dim_array;

enum class target { arr_gaps, arr_nogaps, dsp, han, har, ter, txt };
constexpr std::array<std::pair<std::string_view, target>, 7> targets{{{"arr-gaps", target::arr_gaps},
                                                                       {"arr-nogaps", target::arr_nogaps},
                                                                       {"dsp", target::dsp},
                                                                       {"han", target::han},
                                                                       {"har", target::har},
                                                                       {"ter", target::ter},
                                                                       {"txt", target::txt}}};

// The 64-bit element addresses the text and display layers read, present for one move.
struct element_addresses {
  std::string& errmes;
  explicit element_addresses(std::string& e) : errmes(e) {
    wnmzcom1::setupeladi8(errmes);
  }
  ~element_addresses() { wnmzcom1::dealleladi8(errmes); }
  element_addresses(const element_addresses&) = delete;
  element_addresses& operator=(const element_addresses&) = delete;
};

// The long name of the header: blank gives the default, "%none%" a blank one.
std::string long_name(std::string_view speclname, bool variable, int32_t no) {
  const auto& tables = wnmzcom1::tables;
  if (!fixed_field::is_blank(speclname))
    return rtrim(speclname) == "%none%" ? std::string(1024, ' ') : fixed_field::fit(speclname, 1024);
  if (!variable) return fixed_field::fit(tables.csnam(no), 1024);
  std::string s = fixed_field::fit(std::string(rtrim(tables.vcnam(no))) + " #" + tables.vclb(no), 1024);
  s[static_cast<std::size_t>(std::min(fixed_field::len_trim(s), 1023))] = '#';
  return s;
}

// The working values of one move, shared by its steps.
struct move_state {
  // The target.
  target tg = target::txt;
  std::string layout;
  std::string header = std::string(40, ' ');
  bool labels_on = false, copy_single = false, copying = false;
  int32_t unit = 0;
  std::string_view copystyle = "gaps";
  // The source: its description, the views of its storage and their kind.
  std::string_view src;
  int32_t no = 0;
  bool variable = false;
  int32_t n = 0;
  char type = 'r';
  std::string cvname;
  coefficient_views v;
  argument_links::storage_kind k;
  // Extents, declared sets, the selection and its labels.
  dims dimarray = putheaders::dims_of({});
  std::array<int32_t, 15> fullargsetno{};
  int64_t product = 1;
  std::string lname;
  bool neltx = false;
  std::array<int32_t, 15> localargsetno{}, localargeltno{};
  int32_t numsstouse = 0;
  dims start = putheaders::dims_of({}), count = start, outdims = start;
  std::array<int32_t, 15> wrsetno{}, wreln32{};
  dims wreln{};
  argument_links::links links;
  qdbas1_procedures::tphasetandeltinfo labels;
};

// The target of the request: its kind, unit, header, layout and copy style.
void choose_target(const move_request& r, move_state& m, std::string& errmes) {
  const std::string_view to = rtrim(r.writeto);
  if ((r.copytooutarraydbl || r.copytooutintarray) && to != "arr-gaps" && to != "arr-nogaps")
    stops::stop(here, errmes, "E-Unexpected LocalWriteTo for copying to DBL: " + fixed_field::fit(to, 10),
                error_class::program);
  const auto found = std::find_if(targets.begin(), targets.end(), [&](const auto& e) { return e.first == to; });
  if (found == targets.end())
    stops::stop(here, errmes, "E-Invalid WriteTo value:" + std::string(to), error_class::user);
  m.tg = found->second;
  m.layout = fixed_field::fit(r.txoo, 3);
  m.unit = r.thiswrun;
  switch (m.tg) {
    case target::arr_nogaps:
      if (!r.usearginfo) stops::stop(here, errmes, "E-Expect UseArgInfo true in arr-nogaps case", error_class::program);
      m.copystyle = "nogaps";
      [[fallthrough]];
    case target::arr_gaps: m.copy_single = !r.copytooutarraydbl && !r.copytooutintarray; break;
    case target::han:
      m.tg = target::har;
      m.header = fixed_field::fit(r.headin, 40);
      break;
    case target::har:
      m.header = fixed_field::fit(r.headin, 40);
      m.labels_on = true;
      break;
    case target::ter: m.unit = 0; break;
    case target::dsp:
    case target::txt: break;
  }
  m.copying = m.copy_single || r.copytooutarraydbl || r.copytooutintarray;
}

// The source: a coefficient (current or updated values) or a variable, its description,
// the views of its storage and their kind.
void describe_source(const move_request& r, move_state& m, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  m.src = rtrim(r.csvctp.substr(0, std::min<std::size_t>(r.csvctp.size(), 2)));
  m.no = r.csvcno;
  const int32_t no = m.no;
  if (m.src == "cs") {
    if (no < 1 || no > tables.numcs) stops::stop(here, errmes, "E - csno out of range", error_class::program);
    m.type = tables.cstp(no);
    if (r.writeupdatedvalues) {
      if (tables.cspostsim(no) != 'n')
        stops::stop(here, errmes, "E-Write for updated postsim /= n", error_class::program);
      if (tables.csiufm(no) != 'y')
        stops::stop(here, errmes, "E-Write for updated without formula", error_class::program);
      if (m.type != 'r') stops::stop(here, errmes, "E-Write for updated not real", error_class::program);
    }
    m.n = tables.csnind(no);
    argument_links::check_argument_count(m.n, rname, errmes);
    m.cvname = fixed_field::fit(tables.csnam(no), 40);
    if ((m.copy_single || r.copytooutarraydbl) && (m.type == 's' || (m.type == 'i' && !r.writereal)))
      stops::stop(here, errmes, "E-Cannot copy to out array in integer case here", error_class::program);
    if (psimmod1.postsimpass2 || psimmod1.postsimpass3 || !r.writeupdatedvalues) {
      m.v = coefficient_values::current(no, rname, errmes);
    } else {
      if (m.type != 'r') stops::stop(here, errmes, "E-Expect CSTP real here", error_class::program);
      mzutp4(no, m.v, errmes);
    }
    if (m.tg == target::dsp && m.type == 's') {
      m.tg = target::txt;
      m.layout = "row";
    }
  } else if (m.src == "vc") {
    if (r.writeupdatedvalues)
      stops::stop(here, errmes, "E-Impossible write for variable and update", error_class::program);
    if (no < 1 || no > tables.numvc) stops::stop(here, errmes, "E - vcno out of range", error_class::program);
    const char stat = tables.vcstat(no)[0];
    if (stat != 'c' && stat != 'b' && stat != 'B') {
      qd_output::qd_to_out('t', 0, " Variable ", rtrim(tables.vcnam(no)), " number ", std::to_string(no),
                           " has been subbed out or omitted\\\\n    so cannot write its values.");
      stops::stop(here, errmes, "E-Cannot write subbed out variable", error_class::user);
    }
    m.variable = true;
    m.n = tables.vcnind(no);
    argument_links::check_argument_count(m.n, rname, errmes);
    m.cvname = fixed_field::fit(tables.vcnam(no), 40);
    m.v = coefficient_values::variable(no, rname, errmes);
  } else {
    stops::stop(here, errmes, "E - bad csvctp (cs/vc)", error_class::program);
  }
  m.k = argument_links::kind_of(m.type, m.variable ? mzbas1::mzbas1_vars.usedoublev : mzbas1::mzbas1_vars.usedoublec,
                                m.variable ? 0 : tables.cschlen(no));
}

// Extents and declared sets of the arguments, the header's long name and the labelling.
void describe_extents(const move_request& r, move_state& m) {
  const auto& tables = wnmzcom1::tables;
  for (int32_t j = 1; j <= m.n; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    m.dimarray[i] = m.variable ? tables.vcdim(j, m.no) : tables.csdim(j, m.no);
    m.fullargsetno[i] = argument_links::declared_set(m.variable, m.no, j);
    m.product *= m.dimarray[i];
  }
  m.lname = long_name(r.speclname, m.variable, m.no);
  const bool debug233 = mzdebg::debg[mzdebg::no_element_labels];
  if (debug233) m.labels_on = false;
  m.neltx = mzrun1.neltx || debug233;
}

// The restriction to the request's sets and elements, checked against the extents.
void restrict_arguments(const move_request& r, move_state& m, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  m.localargsetno = m.fullargsetno;
  m.numsstouse = tables.numss;
  if (!r.usearginfo) return;
  m.numsstouse = r.numsstouse;
  for (int32_t j = 1; j <= m.n; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    m.localargsetno[i] = r.argsetno[i];
    m.localargeltno[i] = r.argeltno[i];
    if (m.localargeltno[i] != 0 && (m.localargsetno[i] < 1 || m.localargeltno[i] < 0))
      stops::stop(here, errmes, "E-Invalid input ArgSet/EltNo information", error_class::program);
    if (m.localargeltno[i] == 0 && m.localargsetno[i] < 1)
      stops::stop(here, errmes, "E-Invalid input ArgSetNo information", error_class::program);
    if (m.localargsetno[i] > tables.numst)
      stops::stop(here, errmes, "E-Invalid input ArgSetNo information", error_class::program);
    if (m.localargeltno[i] != 0) argument_links::check_element(j, m.localargeltno[i], m.dimarray[i], rname, errmes);
  }
}

// The selection: first positions and counts, the caller arrays' extents, the sets and
// elements written.
void select_positions(move_state& m, std::string& errmes) {
  for (int32_t j = 1; j <= m.n; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    m.outdims[i] = std::max<int64_t>(argument_links::set_size(m.fullargsetno[i], rname, errmes), 1);
    if (m.localargeltno[i] != 0) m.start[i] = m.localargeltno[i];
    else m.count[i] = argument_links::set_size(m.localargsetno[i], rname, errmes);
    m.wrsetno[i] = m.localargsetno[i];
    m.wreln[i] = m.wreln32[i] = m.localargeltno[i];
  }
}

// The subset links of the selection and its labels; a copy without gaps fills its extents.
void link_subsets_and_labels(const move_request& r, move_state& m, std::string& errmes) {
  parse_subsets(m.n, m.links, r.ignorepostsimss, m.numsstouse, m.localargeltno, m.localargsetno, m.fullargsetno,
                m.count, m.dimarray, errmes);
  mzhasecv(m.src, m.no, r.usearginfo, r.argsetno, r.argeltno, m.labels, errmes);
  if (m.copying && m.copystyle == "nogaps") m.outdims.fill(1);
}

// The caller's array the values are copied into, if any: the single one, or the double or
// the integer one when asked (not both).
std::optional<putheaders::copy_target> copy_target_of(const move_request& r, const move_state& m) {
  if (r.copytooutarraydbl && r.copytooutintarray)
    termination::stop(termination::routine{"determine_in_out_types"}, "Multiple Copy arguments: di",
                      termination::error_class::program);
  if (m.copy_single) return putheaders::copy_target{r.outarray, r.outarraystartpos};
  if (r.copytooutarraydbl) return putheaders::copy_target{r.outarraydbl, r.outarraydblstartpos};
  if (r.copytooutintarray) return putheaders::copy_target{r.outintarray, r.outintarraystartpos};
  return std::nullopt;
}

// The values to a header-array file or into the caller's arrays.
void write_header_or_copy(const move_request& r, const move_state& m, std::string& errmes) {
  const argument_links::storage_kind& k = m.k;
  const coefficient_views& v = m.v;
  const int64_t product = m.product;
  const int64_t chars = product * std::max(k.chlen, 0);
  putheaders::putv3haess_args a;
  a.unitnr = m.unit;
  a.header = rtrim(m.header);
  a.copyto = copy_target_of(r, m);
  a.copystyle = m.copystyle;
  a.outarraydims = m.outdims;
  a.numdims = std::max(1, m.n);
  a.dimarray = m.dimarray;
  const auto values = static_cast<std::size_t>(product);
  if (k.single) a.from = std::span<const float>(v.cvrp.first(values));
  else if (k.dbl) a.from = std::span<const double>(v.cvdp.first(values));
  else if (k.integer) a.from = std::span<const int32_t>(v.cvip.first(values));
  else if (k.chars) a.from = std::span<const char>(v.cscp.first(static_cast<std::size_t>(chars)));
  a.lenstringsinmemory = k.chars ? k.chlen : 1;
  a.lenstringstowrite = k.chars ? k.chlen : 1;
  a.writeassingle = k.single;
  a.stposarray = m.start;
  a.hmtowritearray = m.count;
  m.links.place(a);
  a.writse = m.labels_on;
  a.hsei = &m.labels;
  a.lname = m.lname;
  a.report = kvinc1.echo1;
  putheaders::putv3haess(a, errmes);
}

// The values to the Display file.
void display_values(const move_state& m, const compact_transfer::array_kinds& values, std::string& errmes) {
  const std::array<std::string, 1> label{std::string(80, ' ')};
  display_driver::display_array d;
  d.caller = "mz";
  d.dspun = m.unit;
  d.cname = m.cvname;
  d.cdim = m.n;
  d.dimarray = m.dimarray;
  d.stposarray = m.start;
  d.hmtowritearray = m.count;
  d.eltnoarray = m.wreln;
  d.bigsetnoarray = m.fullargsetno;
  d.smallsetnoarray = m.wrsetno;
  d.values = values;
  d.label = label;
  display_driver::mzdspss(d, m.links.path(), errmes);
}

// The values to a text data file or the terminal, after their comment lines when asked.
void write_text(const move_request& r, const move_state& m, const compact_transfer::array_kinds& values,
                std::string& errmes) {
  if (text_data_services.rwrictxss == nullptr)
    stops::stop(here, errmes, "E-Text data not available in this program", error_class::program);
  int32_t mcprow = 0;
  qdbnf1("mxrecl", mcprow, errmes);
  const std::string_view datsep = r.datsep.empty() ? std::string_view(",") : r.datsep;
  if (r.writetextarrayheading) {
    const bool sheet = rtrim(m.layout) == "sso" || rtrim(m.layout) == "sse";
    std::array<int32_t, 15> num{};
    for (std::size_t i = 0; i < num.size(); ++i) num[i] = static_cast<int32_t>(m.count[i]);
    mzhwct2(m.unit, m.cvname, m.type, m.n, num, sheet && rtrim(datsep) == "," ? ":" : ",", " ", m.wrsetno, m.wreln32,
            errmes);
  }
  text_io::text_request q;
  q.acttp = "w";
  q.actun = m.unit;
  q.knosz = true;
  q.fixdim = false;
  q.csdim = m.n;
  q.dimarray = m.dimarray;
  q.stposarray = m.start;
  q.hmtoreadorwritearray = m.count;
  q.dftopt = m.layout;
  q.datsep = datsep[0];
  q.solnfl = false;
  q.mcprow = mcprow;
  q.neltx = m.neltx;
  q.usesei = true;
  q.csname = m.cvname;
  q.setnoarray = m.wrsetno;
  q.eltnoarray = m.wreln;
  q.report = true;
  q.wrhdln = false;
  q.wrhead = " ";
  q.wrlnm = " ";
  bool doneok = false;
  text_data_services.rwrictxss(q, m.links.path(), values, doneok, errmes);
  if (!doneok) stops::stop(here, errmes, "E-Stop because of RWRICTXSS error", error_class::user);
}

}  // namespace

void parse_subsets(int32_t nind, argument_links::links& links, bool ignorepostsimss, int32_t localnumsstouse,
                   const std::array<int32_t, 15>& localargeltno, const std::array<int32_t, 15>& localargsetno,
                   const std::array<int32_t, 15>& fullargsetno, const std::array<int64_t, 15>& counts,
                   const std::array<int64_t, 15>& extents, std::string& errmes) {
  constexpr std::string_view pname = "parse_subsets";
  for (int32_t j = 1; j <= nind; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    if (localargeltno[i] != 0) continue;
    const int32_t r = localargsetno[i], c = fullargsetno[i];
    const int32_t ssno = argument_links::direct_subset(r, c, ignorepostsimss, localnumsstouse, errmes);
    if (ssno < 0) {
      qd_output::qd_to_out('t', 0, "LocalArgSetNo(i)=", std::to_string(r), ", FullArgSetNo(i)=", std::to_string(c));
      stops::stop(stops::routine{pname}, errmes, "E-Not a subset", error_class::program);
    }
    if (ssno > 0) argument_links::add(links, j, ssno, counts[i], extents[i], pname, errmes);
    else argument_links::check_count(j, counts[i], extents[i], pname, errmes);
  }
}

void mzwcvva(const move_request& r, std::string& errmes) {
  move_state m;
  choose_target(r, m, errmes);
  describe_source(r, m, errmes);
  describe_extents(r, m);
  restrict_arguments(r, m, errmes);
  select_positions(m, errmes);
  link_subsets_and_labels(r, m, errmes);
  argument_links::check_view(m.k, m.v, m.product, rname, errmes);
  const element_addresses addresses(errmes);
  if (m.tg == target::har || m.copying) {
    write_header_or_copy(r, m, errmes);
    return;
  }
  // Values of the kind in use; strings pass as one string per element.
  std::vector<std::string> strings = argument_links::pool_strings(m.k, m.v, m.product);
  const compact_transfer::array_kinds values = argument_links::value_arrays(m.k, m.v, strings);
  if (m.tg == target::dsp) {
    display_values(m, values, errmes);
    return;
  }
  write_text(r, m, values, errmes);
}

}  // namespace value_mover
