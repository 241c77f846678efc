// The value mover: the array's description from the model tables, rank-1 views of its
// storage, the selection (starts, counts, subset links) and its labels, handed to the
// writer of the target. The mover copies no values itself.
#include "reads_writes/value_mover.h"

#include <algorithm>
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
#include "core/statement_stops.h"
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
using dims = putheaders::dim_array;

enum class target { arr_gaps, arr_nogaps, dsp, han, har, ter, txt };
constexpr std::array<std::pair<std::string_view, target>, 7> targets{{{"arr-gaps", target::arr_gaps},
                                                                       {"arr-nogaps", target::arr_nogaps},
                                                                       {"dsp", target::dsp},
                                                                       {"han", target::han},
                                                                       {"har", target::har},
                                                                       {"ter", target::ter},
                                                                       {"txt", target::txt}}};

[[noreturn]] void stop(std::string& errmes, std::string_view text, error_class cls = error_class::program) {
  statement_stops::stop(rname, errmes, text, cls);
}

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
  const auto& t = wnmzcom1::tables;
  if (!fixed_field::is_blank(speclname))
    return rtrim(speclname) == "%none%" ? std::string(1024, ' ') : fixed_field::fit(speclname, 1024);
  if (!variable) return fixed_field::fit(t.csnam(no), 1024);
  std::string s = fixed_field::fit(std::string(rtrim(t.vcnam(no))) + " #" + t.vclb(no), 1024);
  s[static_cast<std::size_t>(std::min(fixed_field::len_trim(s), 1023))] = '#';
  return s;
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
      statement_stops::stop(pname, errmes, "E-Not a subset", error_class::program);
    }
    if (ssno > 0) argument_links::add(links, j, ssno, counts[i], extents[i], pname, errmes);
    else argument_links::check_count(j, counts[i], extents[i], pname, errmes);
  }
}

void mzwcvva(const move_request& r, std::string& errmes) {
  const auto& t = wnmzcom1::tables;

  // Target.
  const std::string_view to = rtrim(r.writeto);
  if ((r.copytooutarraydbl || r.copytooutintarray) && to != "arr-gaps" && to != "arr-nogaps")
    stop(errmes, "E-Unexpected LocalWriteTo for copying to DBL: " + fixed_field::fit(to, 10));
  const auto found = std::find_if(targets.begin(), targets.end(), [&](const auto& e) { return e.first == to; });
  if (found == targets.end()) stop(errmes, "E-Invalid WriteTo value:" + std::string(to), error_class::user);
  target tg = found->second;
  std::string layout = fixed_field::fit(r.txoo, 3);
  std::string header(40, ' ');
  bool labels_on = false, copy_single = false;
  int32_t unit = r.thiswrun;
  std::string_view copystyle = "gaps";
  switch (tg) {
    case target::arr_nogaps:
      if (!r.usearginfo) stop(errmes, "E-Expect UseArgInfo true in arr-nogaps case");
      copystyle = "nogaps";
      [[fallthrough]];
    case target::arr_gaps: copy_single = !r.copytooutarraydbl && !r.copytooutintarray; break;
    case target::han:
      tg = target::har;
      header = fixed_field::fit(r.headin, 40);
      break;
    case target::har:
      header = fixed_field::fit(r.headin, 40);
      labels_on = true;
      break;
    case target::ter: unit = 0; break;
    case target::dsp:
    case target::txt: break;
  }
  const bool copying = copy_single || r.copytooutarraydbl || r.copytooutintarray;

  // Source: its description and the views of its storage.
  const std::string_view src = rtrim(r.csvctp.substr(0, std::min<std::size_t>(r.csvctp.size(), 2)));
  const int32_t no = r.csvcno;
  bool variable = false;
  int32_t n = 0;
  char type = 'r';
  std::string cvname;
  coefficient_views v;
  if (src == "cs") {
    if (no < 1 || no > t.numcs) stop(errmes, "E - csno out of range");
    type = t.cstp(no);
    if (r.writeupdatedvalues) {
      if (t.cspostsim(no) != 'n') stop(errmes, "E-Write for updated postsim /= n");
      if (t.csiufm(no) != 'y') stop(errmes, "E-Write for updated without formula");
      if (type != 'r') stop(errmes, "E-Write for updated not real");
    }
    n = t.csnind(no);
    argument_links::check_argument_count(n, rname, errmes);
    cvname = fixed_field::fit(t.csnam(no), 40);
    if ((copy_single || r.copytooutarraydbl) && (type == 's' || (type == 'i' && !r.writereal)))
      stop(errmes, "E-Cannot copy to out array in integer case here");
    if (psimmod1.postsimpass2 || psimmod1.postsimpass3 || !r.writeupdatedvalues) {
      v = coefficient_values::current(no, rname, errmes);
    } else {
      if (type != 'r') stop(errmes, "E-Expect CSTP real here");
      mzutp4(no, v, errmes);
    }
    if (tg == target::dsp && type == 's') {
      tg = target::txt;
      layout = "row";
    }
  } else if (src == "vc") {
    if (r.writeupdatedvalues) stop(errmes, "E-Impossible write for variable and update");
    if (no < 1 || no > t.numvc) stop(errmes, "E - vcno out of range");
    const char stat = t.vcstat(no)[0];
    if (stat != 'c' && stat != 'b' && stat != 'B') {
      qd_output::qd_to_out('t', 0, " Variable ", rtrim(t.vcnam(no)), " number ", std::to_string(no),
                           " has been subbed out or omitted\\\\n    so cannot write its values.");
      stop(errmes, "E-Cannot write subbed out variable", error_class::user);
    }
    variable = true;
    n = t.vcnind(no);
    argument_links::check_argument_count(n, rname, errmes);
    cvname = fixed_field::fit(t.vcnam(no), 40);
    v = coefficient_values::variable(no, rname, errmes);
  } else {
    stop(errmes, "E - bad csvctp (cs/vc)");
  }
  const argument_links::storage_kind k = argument_links::kind_of(
      type, variable ? mzbas1::mzbas1_vars.usedoublev : mzbas1::mzbas1_vars.usedoublec, variable ? 0 : t.cschlen(no));

  // Extents and declared sets.
  dims dimarray = putheaders::dims_of({});
  std::array<int32_t, 15> fullargsetno{};
  int64_t product = 1;
  for (int32_t j = 1; j <= n; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    dimarray[i] = variable ? t.vcdim(j, no) : t.csdim(j, no);
    fullargsetno[i] = argument_links::declared_set(variable, no, j);
    product *= dimarray[i];
  }
  const std::string lname = long_name(r.speclname, variable, no);
  const bool debug233 = mzdebg::debg[233];
  if (debug233) labels_on = false;
  const bool neltx = mzrun1.neltx || debug233;

  // Restriction, selection and subset links.
  std::array<int32_t, 15> localargsetno = fullargsetno, localargeltno{};
  int32_t numsstouse = t.numss;
  if (r.usearginfo) {
    numsstouse = r.numsstouse;
    for (int32_t j = 1; j <= n; ++j) {
      const auto i = static_cast<std::size_t>(j - 1);
      localargsetno[i] = r.argsetno[i];
      localargeltno[i] = r.argeltno[i];
      if (localargeltno[i] != 0 && (localargsetno[i] < 1 || localargeltno[i] < 0))
        stop(errmes, "E-Invalid input ArgSet/EltNo information");
      if (localargeltno[i] == 0 && localargsetno[i] < 1) stop(errmes, "E-Invalid input ArgSetNo information");
      if (localargsetno[i] > t.numst) stop(errmes, "E-Invalid input ArgSetNo information");
      if (localargeltno[i] != 0) argument_links::check_element(j, localargeltno[i], dimarray[i], rname, errmes);
    }
  }
  dims start = putheaders::dims_of({}), count = start, outdims = start;
  std::array<int32_t, 15> wrsetno{}, wreln32{};
  dims wreln{};
  for (int32_t j = 1; j <= n; ++j) {
    const auto i = static_cast<std::size_t>(j - 1);
    outdims[i] = std::max<int64_t>(argument_links::set_size(fullargsetno[i], rname, errmes), 1);
    if (localargeltno[i] != 0) start[i] = localargeltno[i];
    else count[i] = argument_links::set_size(localargsetno[i], rname, errmes);
    wrsetno[i] = localargsetno[i];
    wreln[i] = wreln32[i] = localargeltno[i];
  }
  argument_links::links links;
  parse_subsets(n, links, r.ignorepostsimss, numsstouse, localargeltno, localargsetno, fullargsetno, count, dimarray,
                errmes);
  qdbas1_procedures::tphasetandeltinfo labels;
  mzhasecv(src, no, r.usearginfo, r.argsetno, r.argeltno, labels, errmes);
  if (copying && copystyle == "nogaps") outdims.fill(1);

  // The storage view of the kind in use, checked against the extents.
  const int64_t chars = product * std::max(k.chlen, 0);
  argument_links::check_view(k, v, product, rname, errmes);
  const element_addresses addresses(errmes);

  if (tg == target::har || copying) {
    putheaders::putv3haess_args a;
    a.unitnr = unit;
    a.header = rtrim(header);
    a.copytooutarray = copy_single;
    a.outarray = r.outarray;
    a.outarraystartpos = r.outarraystartpos;
    a.copytooutarraydbl = r.copytooutarraydbl;
    a.outarraydbl = r.outarraydbl;
    a.outarraydblstartpos = r.outarraydblstartpos;
    a.copytooutintarray = r.copytooutintarray;
    a.outintarray = r.outintarray;
    a.outintarraystartpos = r.outintarraystartpos;
    a.copystyle = copystyle;
    a.outarraydims = outdims;
    a.numdims = std::max(1, n);
    a.dimarray = dimarray;
    a.writefromsingle = k.single;
    a.singlearr = v.cvrp.first(k.single ? static_cast<std::size_t>(product) : 0);
    a.writefromdouble = k.dbl;
    a.doublearr = v.cvdp.first(k.dbl ? static_cast<std::size_t>(product) : 0);
    a.writefromint = k.integer;
    a.intarr = v.cvip.first(k.integer ? static_cast<std::size_t>(product) : 0);
    a.writefromchar = k.chars;
    a.chararr = v.cscp.first(k.chars ? static_cast<std::size_t>(chars) : 0);
    a.lenstringsinmemory = k.chars ? k.chlen : 1;
    a.lenstringstowrite = k.chars ? k.chlen : 1;
    a.writeassingle = k.single;
    a.stposarray = start;
    a.hmtowritearray = count;
    links.place(a);
    a.writse = labels_on;
    a.hsei = &labels;
    a.lname = lname;
    a.report = kvinc1.echo1;
    putheaders::putv3haess(a, errmes);
    return;
  }

  // Values of the kind in use; strings pass as one string per element.
  std::vector<std::string> strings = argument_links::pool_strings(k, v, product);
  const compact_transfer::array_kinds values = argument_links::value_arrays(k, v, strings);

  if (tg == target::dsp) {
    const std::array<std::string, 1> label{std::string(80, ' ')};
    display_driver::display_array d;
    d.caller = "mz";
    d.dspun = unit;
    d.cname = cvname;
    d.cdim = n;
    d.dimarray = dimarray;
    d.stposarray = start;
    d.hmtowritearray = count;
    d.eltnoarray = wreln;
    d.bigsetnoarray = fullargsetno;
    d.smallsetnoarray = wrsetno;
    d.values = values;
    d.label = label;
    display_driver::mzdspss(d, links.path(), errmes);
    return;
  }

  // Text data file or terminal.
  if (text_data_services.rwrictxss == nullptr) stop(errmes, "E-Text data not available in this program");
  int32_t mcprow = 0;
  qdbnf1("mxrecl", mcprow, errmes);
  const std::string_view datsep = r.datsep.empty() ? std::string_view(",") : r.datsep;
  if (r.writetextarrayheading) {
    const bool sheet = rtrim(layout) == "sso" || rtrim(layout) == "sse";
    std::array<int32_t, 15> num{};
    for (std::size_t i = 0; i < num.size(); ++i) num[i] = static_cast<int32_t>(count[i]);
    mzhwct2(unit, cvname, type, n, num, sheet && rtrim(datsep) == "," ? ":" : ",", " ", wrsetno, wreln32, errmes);
  }
  text_io::text_request q;
  q.acttp = "w";
  q.actun = unit;
  q.knosz = true;
  q.fixdim = false;
  q.csdim = n;
  q.dimarray = dimarray;
  q.stposarray = start;
  q.hmtoreadorwritearray = count;
  q.dftopt = layout;
  q.datsep = datsep[0];
  q.solnfl = false;
  q.mcprow = mcprow;
  q.neltx = neltx;
  q.usesei = true;
  q.csname = cvname;
  q.setnoarray = wrsetno;
  q.eltnoarray = wreln;
  q.report = true;
  q.wrhdln = false;
  q.wrhead = " ";
  q.wrlnm = " ";
  bool doneok = false;
  text_data_services.rwrictxss(q, links.path(), values, doneok, errmes);
  if (!doneok) stop(errmes, "E-Stop because of RWRICTXSS error", error_class::user);
}

}  // namespace value_mover
