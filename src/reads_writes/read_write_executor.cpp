// The executor of READ, WRITE and DISPLAY statements: decoding a statement group into its
// statement, the pass test, the echo line and the move or write of its values.
#include "reads_writes/read_write_executor.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "coefficients/argument_lookups.h"
#include "coefficients/set_labels.h"
#include "coefficients/statement_memory.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/dates_times.h"
#include "header_array/har_files.h"
#include "logical_files/file_switching.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "reads_writes/coefficient_reads.h"
#include "reads_writes/column_order_writes.h"
#include "reads_writes/gams_writes.h"
#include "reads_writes/updated_values.h"
#include "sets/set_mappings.h"
#include "sets/subset_maps.h"
#include "sets/subset_statements.h"

namespace read_write_executor {

callees_t callees;

void callees_t::reset() {
  mzrdpcu = ::mzrdpcu;
  mzwcvva = value_mover::mzwcvva;
  mzwse = ::mzwse;
  mzwase = ::mzwase;
  mzwmap = ::mzwmap;
  mzwrtbl = ::mzwrtbl;
  mzhwct2 = ::mzhwct2;
  mzutca = ::mzutca;
  mzchmemaftig = ::mzchmemaftig;
}

namespace {
const state_registry::registrar reg{state_registry::rank::reads_writes, "read_write_executor_callees",
                                    [] { callees.reset(); }};
}  // namespace

}  // namespace read_write_executor

namespace {

using read_write_executor::callees;
using termination::error_class;

constexpr std::string_view rname = "MZDORWD";
constexpr stops::routine here{rname};
constexpr int32_t statement_slots = 7;  // argument slots of the statement tables
constexpr int32_t largest_header_number = 9999;
constexpr std::string_view blank_long_name_marker = " % Blank long name %";

using args15 = std::array<int32_t, 15>;

std::array<int32_t, 7> first7(const args15& a) {
  std::array<int32_t, 7> r{};
  std::copy_n(a.begin(), 7, r.begin());
  return r;
}

// The time-and-date frame of an executed statement (debug option 242).
void time_line(std::string_view what) {
  if (!mzdebg::debg[mzdebg::frame_read_write_display]) return;
  std::string tmdate(40, ' '), e;
  qdtdc(tmdate, e);
  qd_output::qd_to_out('t', 0, " [", what, " read/write/display ", fixed_field::rtrim(tmdate), ".]");
}

// Header of the terminal-data file for READ row rdno: its number as 4 digits.
std::string terminal_data_header(int32_t rdno, std::string& errmes) {
  if (rdno < 1 || rdno > largest_header_number)
    stops::stop(here, errmes,
                "E-READ number " + std::to_string(rdno) + " above 9999: terminal data need 4-digit headers",
                error_class::user);
  std::string digits = std::to_string(rdno);
  return std::string(4 - digits.size(), '0') + digits;
}

// A failed switch of the logical file is passed up: the statement cannot use the unit.
void pass_up(const std::string& status, std::string& errmes) {
  if (!fixed_field::starts_with_e(status)) return;
  errmes = status;
  termination::stop(here, errmes, error_class::user);
}

// One statement as decoded from its group number and tables.
struct statement {
  int32_t igno = 0;
  bool broughtforward = false, writeupdatedvalues = false;
  std::string actp;
  int32_t tableno = 0;
  int32_t csno = 0, flno = 0;
  std::string thisheader = std::string(4, ' ');
  std::string cvname = std::string(15, ' ');
  std::string csname = std::string(12, ' ');
  int32_t nind = 0;
  char csvcdatatype = ' ';
  bool dsvar = false, xwrvar = false;
  bool writeoneset = false, writeallsets = false, wrmap0 = false;
  int32_t setnotowrite = 0;
  std::string longnamefromtabfile = std::string(70, ' ');
  bool no_longnamefromtabfile = false, use_blanklongname = false;
  char inread = 'y';
  char flform = ' ';
  bool ishd = false, istx = true;
  int32_t actun = 0;
  bool is(std::string_view k) const { return actp == k; }
  bool variable() const { return (is("wr") && xwrvar) || (is("ds") && dsvar); }
};

// The statement of group number ignopassedin: at its place, brought forward or writing
// updated values; its kind and its row in the kind's tables.
statement statement_of_group(int32_t ignopassedin, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  statement s;
  const int32_t numig = tables.numig;
  if (ignopassedin > numig) {
    s.igno = ignopassedin - numig;
    s.broughtforward = true;
  } else {
    s.igno = ignopassedin < 0 ? -ignopassedin : ignopassedin;
  }
  if (s.igno < 1 || s.igno > numig)
    stops::stop(here, errmes, "E-Statement group " + std::to_string(ignopassedin) + " out of range",
                error_class::program);
  s.actp = std::string(tables.igtp(s.igno)).substr(0, 2);
  if (ignopassedin < 0) {
    s.writeupdatedvalues = true;
    if (!s.is("wr")) stops::stop(here, errmes, "E-Expect write when IGNOPassedIn < 0", error_class::program);
  }
  wnmzcom1::tables.actp = s.actp;
  s.tableno = tables.igtbn(s.igno);
  return s;
}

// A READ: its coefficient, file, header and whether it reads initially. True (never refused).
bool decode_read(statement& s, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const int32_t row = s.tableno;
  s.csno = tables.rdcsn(row);
  s.flno = tables.rdfln(row);
  s.thisheader = fixed_field::fit(tables.rdhd(row), 4);
  if (s.csno < 1) stops::stop(here, errmes, "E-Expect CSNO positive for read", error_class::program);
  s.cvname = fixed_field::fit(tables.csnam(s.csno), 15);
  s.nind = tables.csnind(s.csno);
  s.csvcdatatype = tables.cstp(s.csno);
  s.inread = tables.rdinit(row)[0];
  return true;
}

// A WRITE: its coefficient or variable, file, header, long name and kind (values, sets,
// mapping). False, with errmes set, when updated values are asked of anything but a
// coefficient.
bool decode_write(statement& s, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const int32_t row = s.tableno;
  s.csno = tables.wrcsn(row);
  s.flno = tables.wrfln(row);
  s.thisheader = fixed_field::fit(tables.wrhd(row), 4);
  s.xwrvar = tables.wrvar(row);
  if (s.csno > 0 && s.xwrvar) {
    s.cvname = fixed_field::fit(tables.vcnam(s.csno), 15);
    s.nind = tables.vcnind(s.csno);
    s.csvcdatatype = 'r';
  } else if (s.csno > 0) {
    s.cvname = fixed_field::fit(tables.csnam(s.csno), 15);
    s.nind = tables.csnind(s.csno);
    s.csvcdatatype = tables.cstp(s.csno);
  }
  s.longnamefromtabfile = fixed_field::fit(tables.wrln(row), 70);
  s.no_longnamefromtabfile = fixed_field::is_blank(s.longnamefromtabfile);
  if (s.longnamefromtabfile.starts_with(blank_long_name_marker)) {
    s.no_longnamefromtabfile = false;
    s.use_blanklongname = true;
  }
  const char wrtp = tables.wrtp(row)[0];
  s.writeallsets = wrtp == 'S';
  s.writeoneset = wrtp == 's';
  if (s.writeoneset) s.setnotowrite = -s.csno;
  s.wrmap0 = tables.wrmaptp(row)[0] != ' ';
  if (s.writeupdatedvalues && (s.writeallsets || s.writeoneset || s.wrmap0 || s.csno <= 0)) {
    errmes = fixed_field::fit("E-Should just write coeff if WriteUpdatedValues is true", 70);
    return false;
  }
  return true;
}

// A DISPLAY: its coefficient, or its variable (a negative number). True (never refused).
bool decode_display(statement& s, std::string&) {
  const auto& tables = wnmzcom1::tables;
  s.csno = tables.dscsn(s.tableno);
  if (s.csno < 0) {
    s.csno = -s.csno;
    s.dsvar = true;
    s.cvname = fixed_field::fit(tables.vcnam(s.csno), 15);
    s.nind = tables.vcnind(s.csno);
  } else {
    s.cvname = fixed_field::fit(tables.csnam(s.csno), 15);
    s.nind = tables.csnind(s.csno);
  }
  return true;
}

// The decoder of each statement kind.
using kind_decoder = bool (*)(statement&, std::string&);
constexpr std::array<std::pair<std::string_view, kind_decoder>, 3> kind_decoders{
    {{"rd", decode_read}, {"wr", decode_write}, {"ds", decode_display}}};

// The coefficient's name, and its arguments within the statements' slots.
void check_object(statement& s, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (s.csno > 0 && !s.variable() && s.csno <= tables.numcs) s.csname = fixed_field::fit(tables.csnam(s.csno), 12);
  if (s.nind > statement_slots)
    stops::stop(here, errmes,
                "E-" + std::string(fixed_field::rtrim(s.cvname)) + " has " + std::to_string(s.nind) +
                    " arguments; statements handle at most 7",
                error_class::user);
}

// The form of the statement's file and the unit it uses (0: the terminal).
void decode_file(statement& s) {
  const auto& tables = wnmzcom1::tables;
  if (s.flno > 0) {
    s.flform = tables.flfm(s.flno)[0];
    s.ishd = s.flform == 'h';
    s.istx = !s.ishd;  // a GAMS file counts as text here
  } else if (s.flno == -1) {
    s.flform = 't';
  }
  s.actun = s.is("wr") ? mzrun1.wrun : s.is("rd") ? mzrun1.rdun : mzrun1.dspun;
  if (s.istx && s.flno == -1) s.actun = 0;
}

// Steps of decoding: the group number, the kind's row, the object and the file. refused:
// the statement cannot run (errmes says why).
statement decode(int32_t ignopassedin, std::string& errmes, bool& refused) {
  statement s = statement_of_group(ignopassedin, errmes);
  const auto kind = std::find_if(kind_decoders.begin(), kind_decoders.end(),
                                 [&](const auto& d) { return s.is(d.first); });
  if (kind == kind_decoders.end()) stops::stop(here, errmes, "E-Unexpected ACTP: " + s.actp, error_class::program);
  if (!kind->second(s, errmes)) {
    refused = true;
    return s;
  }
  check_object(s, errmes);
  decode_file(s);
  return s;
}

// A move of the values over the argument sets and elements given, with no header, long
// name, comment lines or caller arrays until the caller sets them.
value_mover::move_request restricted_move(std::string_view csvctp, int32_t csvcno, const args15& argsetno,
                                          const args15& argeltno, bool ignorepostsimss, int32_t numsstouse) {
  value_mover::move_request r;
  r.csvctp = csvctp;
  r.csvcno = csvcno;
  r.headin = r.speclname = r.txoo = r.datsep = " ";
  r.usearginfo = true;
  r.argsetno = argsetno;
  r.argeltno = argeltno;
  r.ignorepostsimss = ignorepostsimss;
  r.numsstouse = numsstouse;
  return r;
}

// Whether the statement runs in this pass.
bool runs_in_this_pass(const statement& s, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const bool prelim = kvinc1.prelim;
  const bool doig = tables.doig(s.igno)[0] == 'y';
  const bool first = (mzrun1.calc1 && mzrun1.ksinta == 1) || psimmod1.postsimpass3;
  if (s.writeupdatedvalues) return tables.csiufm(s.csno) == 'y';
  if (s.is("rd")) {
    if (!doig) return false;
    if (prelim) return s.inread == 'y';
    if (psimmod1.postsimpass1) return false;
    if (psimmod1.postsimpass2 || psimmod1.postsimpass3) return true;
    return mzrun1.calc1 && s.inread == 'y';
  }
  if (s.is("ds")) return !(prelim || psimmod1.postsimpass1 || psimmod1.postsimpass2) && doig;
  if (wnmzcom1::tables.updmod) stops::stop(here, errmes, "E-UPDMOD should be false here", error_class::program);
  bool dothis = false;
  if (s.writeallsets) {
    dothis = mzrun1.dowr && first;
  } else {
    dothis = doig;
    if (first) {
      if (cplog1.cpdoap && !cplog7.cpskac && s.ishd) dothis = false;
    } else if (!(cplog1.cpdoac && !cplog1a.cpfstpasdoneaccrun)) {
      if (s.ishd) dothis = false;
      else if (s.actun != 0) dothis = false;
    }
  }
  if (prelim || psimmod1.postsimpass2)
    dothis = s.flno == -1 && doig;
  else if (psimmod1.postsimpass1)
    dothis = false;
  return dothis;
}

// The long name of a write of values to a header-array file.
std::string write_long_name(const statement& s) {
  const auto& tables = wnmzcom1::tables;
  if (s.use_blanklongname) return "%none%";  // the value mover's word for a blank long name
  if (!s.no_longnamefromtabfile) return s.longnamefromtabfile;
  if (s.variable()) {
    const std::string_view lb = tables.vclb(s.csno);
    return fixed_field::is_blank(lb) ? s.cvname : fixed_field::fit(lb, 70);
  }
  // The long name of the first earlier header-array READ of the same coefficient.
  int32_t k = 0;
  for (int32_t ig = 1; ig < s.igno; ++ig) {
    if (std::string_view(tables.igtp(ig)).substr(0, 2) != "rd") continue;
    ++k;
    const int32_t f = tables.rdfln(k);
    if (f > 0 && tables.rdinit(k)[0] == 'y' && tables.flfm(f)[0] == 'h' && tables.rdcsn(k) == s.csno &&
        !fixed_field::is_blank(tables.rdlnm(k)))
      return fixed_field::fit(tables.rdlnm(k), 70);
  }
  if (!fixed_field::is_blank(tables.cslb(s.csno))) return fixed_field::fit(tables.cslb(s.csno), 70);
  const std::string_view name = fixed_field::rtrim(s.cvname);
  return std::string(name.empty() ? s.cvname.substr(0, 1) : name);
}

// The echo line of the statement.
void echo(const statement& s, const args15& fullargsetno, const args15& argsetno, const args15& argeltno,
          std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  std::string thisline = s.cvname;
  if (s.csno > 0 && s.nind > 0) {
    args15 stn{}, eln{};
    for (int32_t i = 0; i < s.nind; ++i) {
      const auto k = static_cast<size_t>(i);
      if (argeltno[k] < 0) stops::stop(here, errmes, "E-Do not expect ArgEltNo negative", error_class::program);
      stn[k] = argeltno[k] > 0 ? fullargsetno[k] : argsetno[k];
      eln[k] = argeltno[k];
    }
    std::string sech(132, ' ');
    int32_t lsech = 0;
    set_labels::qdses3(s.nind, ",", stn, eln, sech, lsech, errmes);
    thisline = std::string(fixed_field::rtrim(s.cvname)) + sech.substr(0, static_cast<size_t>(lsech));
  }
  thisline = fixed_field::fit(thisline, 132);
  const std::string_view line = fixed_field::rtrim(thisline);
  if (s.is("rd")) {
    qd_output::qd_to_out('t', 0, "Reading ", line);
  } else if (s.is("ds")) {
    qd_output::qd_to_out('t', 0, "Displaying ", line);
  } else if (s.writeoneset) {
    qd_output::qd_to_out('t', 0, "Writing elements of set \"", fixed_field::rtrim(tables.stnam(s.setnotowrite)), "\"");
  } else if (s.writeallsets) {
    qd_output::qd_to_out('t', 0, "Writing elements of all sets");
  } else if (s.csno > 0 && tables.wrtabletype(s.tableno)[0] != 'n') {
    qd_output::qd_to_out('t', 0, "Write(TABLE) beginning \"", line, "\"");
  } else if (s.csno > 0) {
    qd_output::qd_to_out('t', 0, "Writing ", line);
  }
}

// The values of the block an argument list selects from a whole array (extents `full`,
// the first argument fastest), for arguments that range over subsets of the coefficient's
// own sets: positions are placed through the subset maps. `bound` receives the block's
// extents.
std::vector<float> subset_block(std::span<const float> whole, const args15& full, const args15& argsetno,
                                const args15& fullargsetno, int32_t nind, int32_t numsstouse,
                                std::array<int32_t, 7>& bound, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  bound.fill(1);
  int64_t n = 1;
  for (int32_t i = 0; i < nind; ++i)
    n *= bound[static_cast<size_t>(i)] = std::max(tables.ssz(argsetno[static_cast<size_t>(i)]), 0);
  std::vector<float> block(static_cast<size_t>(std::max<int64_t>(n, 1)), 0.0f);
  std::array<int32_t, 7> idx;
  idx.fill(1);
  for (int64_t b = 0; b < n; ++b) {
    int64_t at = 0, stride = 1;
    for (int32_t i = 0; i < nind; ++i) {
      const auto k = static_cast<size_t>(i);
      const int32_t p = subset_maps::mzss2bs(idx[k], argsetno[k], fullargsetno[k], numsstouse, errmes);
      at += int64_t{p - 1} * stride;
      stride *= full[k];
    }
    block[static_cast<size_t>(b)] = whole[static_cast<size_t>(at)];
    for (size_t k = 0; k < static_cast<size_t>(nind) && ++idx[k] > bound[k]; ++k) idx[k] = 1;
  }
  return block;
}

// A WRITE of a coefficient to a GAMS file.
void write_gams(const statement& s, const args15& fullargsetno, const args15& argsetno, const args15& argeltno,
                int32_t numsstouse, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  if (s.csno < 1) stops::stop(here, errmes, "E-Expect CSNO>0 for write to GAMS file", error_class::program);
  if (tables.csnind(s.csno) > statement_slots) {
    qd_output::qd_to_out('t', 0,
                         "\\\\n Sorry, writes to GAMS files not yet implemented\\\\n   for Coefficients with more "
                         "than 7 arguments..");
    stops::stop(here, errmes, "E-GAMS writes not implemented NIND>7", error_class::program);
  }
  args15 sizes{};
  kvinc5_routines::getsizesarray("cs", s.csno, sizes, errmes);
  if (tables.cstp(s.csno) == 'i')
    qd_output::qd_to_out('t', 0, " [Writing integer coefficient \"", fixed_field::rtrim(s.csname), "\" as reals.]");
  qdrwk::qdarwi8(tables.cssize(s.csno), errmes);
  std::span<float> work(tables.rwork.data());
  std::array<double, 1> dbl{};
  std::array<int32_t, 1> ints{};
  mzccuvv("cs", s.csno, false, "arr-nogaps", true, work, 1, false, dbl, 1, false, ints, 1, errmes);
  gams_parameter g;
  g.actun = mzrun1.wrun;
  g.dattp = 'r';
  g.csdim = s.nind;
  std::copy_n(sizes.begin(), 7, g.d.begin());
  g.arr = work;
  // An argument over a subset is written with the subset's elements and their values.
  std::vector<float> block;
  bool over_subset = false;
  for (int32_t i = 0; i < s.nind; ++i)
    over_subset |= argeltno[static_cast<size_t>(i)] == 0 && argsetno[static_cast<size_t>(i)] != fullargsetno[static_cast<size_t>(i)];
  if (over_subset) {
    block = subset_block(work, sizes, argsetno, fullargsetno, s.nind, numsstouse, g.d, errmes);
    g.arr = block;
  }
  g.iarr = ints;
  g.csname = s.csname;
  g.stn = first7(argsetno);
  g.report = kvinc1.echo1;
  g.wrsets = false;
  g.gmshsa = true;
  g.gmdesc = " ";
  mzwrig(g, errmes);
  qdrwk::qddrw(errmes);
}

// The working values of one executed statement, shared by its steps.
struct execution {
  statement s;
  int32_t numsstouse = 0;
  bool ignorepostsimss = false;
  std::string_view csvctp;  // "cs" a coefficient, "vc" a variable
  args15 fullargsetno{}, argsetno{}, argeltno{};
  args15 positions{};  // positions each argument ranges over
  std::string lname = std::string(70, ' ');
  std::string txoo, datsep;
  int32_t rdno() const { return s.tableno; }
};

// The closing time-and-date line of a statement that ends without a stop.
struct end_time_line {
  ~end_time_line() noexcept(false) {
    if (std::uncaught_exceptions() == 0) time_line("Ended");
  }
};

// The arguments: the sets of the coefficient or variable, and what the statement ranges over.
execution arguments_of(statement s, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  execution x;
  x.s = std::move(s);
  x.numsstouse = kvinc1.prelim || psimmod1.postsimpass1 ? mznssbf(x.s.igno) : tables.numss;
  x.ignorepostsimss = !psimmod1.in_postsim_pass();
  x.csvctp = x.s.variable() ? "vc" : "cs";
  if (x.s.csno > 0) {
    for (int32_t i = 1; i <= x.s.nind; ++i)
      x.fullargsetno[static_cast<size_t>(i - 1)] = x.s.variable() ? tables.vcstn(tables.vcstnp(x.s.csno) + i - 1)
                                                                  : tables.csstn(tables.csstnp(x.s.csno) + i - 1);
    kvinc5_routines::getrwdseteltargno(x.s.actp, x.csvctp, x.s.tableno, x.argsetno, x.argeltno, errmes);
  }
  return x;
}

// A later subinterval reads nothing again: updated values become current. True when so.
// (A servant's later subinterval reads its start data from their files.)
bool updates_replace_reread(const execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (!(s.is("rd") && !(psimmod1.postsimpass2 || psimmod1.postsimpass3) && !kvinc1.prelim && !mzrun1.fstpas &&
        !mzrun1.data_from_files))
    return false;
  if (kvinc1.echo1) qd_output::qd_to_out('t', 0, "Reading \"", fixed_field::rtrim(s.csname), "\"");
  if (tables.csiufm(s.csno) == 'y')
    callees.mzutca(s.csno, true, x.argsetno, x.argeltno, x.ignorepostsimss, x.numsstouse, errmes);
  return true;
}

// Data typed at the terminal in the preliminary pass are read back from the terminal-data
// file in the first step.
void read_back_terminal_data(execution& x, std::string& errmes) {
  statement& s = x.s;
  if (!(s.is("rd") && s.istx && s.actun == 0 && mzrun1.kstep == 1 && mzrun1.ksint == 1 && kvinc1.didpre)) return;
  s.actun = kvinc1.rdtun;
  s.thisheader = terminal_data_header(x.rdno(), errmes);
  qdrew(s.actun, errmes);
  s.ishd = true;
  s.istx = false;
}

// The statement's logical file open in the needed direction.
void open_logical_file(const execution& x, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  const char newfm = s.flform == 'g' ? 't' : s.flform;
  if (!(s.flno > 0 && (s.ishd || (s.istx && s.actun != 0)))) return;
  if (s.is("rd") && s.flno != mzrun1.lfnord) {
    mzcfn(tables.mmnfl, tables.afn, s.flno, mzrun1.rdfsno, errmes);
    std::string status(70, ' ');
    mzcofl(tables.afn(mzrun1.rdfsno, s.flno), mzrun1.rdun, mzrun1.lfnord, ' ', 'r', newfm, s.flno, mzrun1.rdfsno,
           tables.mmnfl, tables.afs, 0, status);
    pass_up(status, errmes);
  } else if (s.is("wr") && s.flno != mzrun1.lfnowr) {
    mzcfn(tables.mmnfl, tables.afn, s.flno, mzrun1.wrfsno, errmes);
    std::string status(70, ' ');
    mzcofl(tables.afn(mzrun1.wrfsno, s.flno), mzrun1.wrun, mzrun1.lfnowr, mzrun1.lffowr, 'w', newfm, s.flno,
           mzrun1.wrfsno, tables.mmnfl, tables.afs, 0, status);
    mzrun1.lffowr = newfm;
    pass_up(status, errmes);
  }
}

// A WRITE of the elements of one set. True when the statement is one.
bool write_one_set(const execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (!s.writeoneset) return false;
  std::string lname(70, ' ');
  const int32_t set = s.setnotowrite;
  const std::string_view name = fixed_field::rtrim(tables.stnam(set));
  if (s.ishd) {
    if (s.no_longnamefromtabfile)
      lname = fixed_field::fit("Set " +
                                   std::string(name.empty() ? std::string_view(tables.stnam(set)).substr(0, 1) : name) +
                                   " " + fixed_field::fit(tables.stlb(set), 80),
                               70);
    else if (!s.use_blanklongname)
      lname = s.longnamefromtabfile;
  }
  if (s.istx)
    qd_output::qd_to_out('u', s.actun, "\\\\n! Elements of the set '", name, "'\\\\n! -------------------------\\\\n");
  callees.mzwse(s.flform, s.actun, set, s.thisheader, lname, errmes);
  return true;
}

// A WRITE of the elements of all sets, to a header-array file. True when the statement is one.
bool write_all_sets(const execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (!s.writeallsets) return false;
  if (s.flno <= 0 || tables.flfm(s.flno)[0] != 'h')
    stops::stop(here, errmes, "E-Expect write of all sets to go to HA file", error_class::program);
  callees.mzwase(tables.flfm(s.flno)[0], mzrun1.wrun, mzrun1.calc1 && mzrun1.ksinta == 1, psimmod1.postsimpass3,
                 errmes);
  return true;
}

// A READ of a header that may be missing, and is. True when so: nothing is read.
bool header_is_absent(const execution& x) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (!(s.is("rd") && s.ishd && tables.rdifheaderexists(x.rdno())[0] == 'y' &&
        !har_files::file_has_header(s.actun, s.thisheader)))
    return false;
  if (kvinc1.echo1)
    qd_output::qd_to_out('t', 0, "  [Header \"", fixed_field::rtrim(s.thisheader),
                         "\" does not exist so nothing read.]");
  return true;
}

// The positions each argument ranges over: 1 for a fixed element, else its set's size.
args15 argument_positions(const execution& x) {
  const auto& tables = wnmzcom1::tables;
  args15 n{};
  n.fill(1);
  if (x.s.csno > 0)
    for (int32_t i = 0; i < x.s.nind; ++i) {
      const auto k = static_cast<size_t>(i);
      n[k] = x.argeltno[k] > 0 ? 1 : tables.ssz(x.argsetno[k]);
    }
  return n;
}

// A WRITE to a GAMS file. True when the statement is one.
bool write_to_gams(const execution& x, std::string& errmes) {
  if (!(x.s.is("wr") && x.s.flform == 'g')) return false;
  write_gams(x.s, x.fullargsetno, x.argsetno, x.argeltno, x.numsstouse, errmes);
  return true;
}

// The order and separator of text data: the file's own, or the terminal's order.
void text_layout(execution& x) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  x.txoo = s.flno > 0 ? fixed_field::fit(tables.fltoo(s.flno), 3) : fixed_field::fit(mzrun1.wtmo, 3);
  x.datsep = s.flno > 0 ? fixed_field::fit(tables.flspsp(s.flno), 1) : " ";
}

// A WRITE of a mapping. True when the statement is one.
bool write_mapping(const execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (!(s.is("wr") && s.wrmap0)) return false;
  mapping_write w;
  w.flno = tables.wrfln(s.tableno);
  w.thisheader = s.thisheader;
  w.wrmapc = tables.wrmaptp(s.tableno)[0];
  w.csno = tables.wrcsn(s.tableno);
  w.writearg = tables.wrarg(1, s.tableno);
  w.fullargsetno = x.fullargsetno;
  w.argsetno = x.argsetno;
  w.argeltno = x.argeltno;
  w.fndlnm = s.no_longnamefromtabfile;
  w.longnamefromtabfile = s.longnamefromtabfile;
  w.actun = s.actun;
  w.neltx = mzrun1.neltx;
  w.wtmo = mzrun1.wtmo;
  w.numsstouse = x.numsstouse;
  w.ignorepostsimss = x.ignorepostsimss;
  callees.mzwmap(w, errmes);
  return true;
}

// A READ of a mapping given by element names. True when the statement is one.
bool read_mapping_by_elements(execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (!(x.s.is("rd") && tables.rdtp(x.rdno())[0] == 'e')) return false;
  set_mappings::mzrmpe(x.s.igno, x.s.actun, x.fullargsetno, x.argsetno, x.argeltno, x.numsstouse, x.ignorepostsimss,
                       x.txoo, errmes);
  wnmzcom1::tables.rdtxor(x.rdno()) = fixed_field::fit(x.txoo, 1);
  return true;
}

// A WRITE takes its header's long name; a WRITE(TABLE) is written here. True when it was one.
bool write_table(execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (!s.is("wr")) return false;
  args15 xwrarg{}, xwrseteltisin{};
  for (int32_t i = 1; i <= s.nind; ++i) {
    xwrarg[static_cast<size_t>(i - 1)] = tables.wrarg(i, s.tableno);
    xwrseteltisin[static_cast<size_t>(i - 1)] = tables.wrseteltisin(i, s.tableno);
  }
  if (s.ishd && s.csno > 0) x.lname = write_long_name(s);
  if (tables.wrtabletype(s.tableno)[0] == 'n') return false;
  if (mzdebg::debg[mzdebg::column_order_table_writer] && s.istx) {
    callees.mzhwct2(s.actun, s.cvname, s.csvcdatatype, s.nind, x.positions, ",", " ", x.argsetno, x.argeltno, errmes);
    mzwctxa(s.csno, 15, xwrarg, xwrseteltisin, s.actun, x.numsstouse, errmes);
  } else {
    callees.mzwrtbl(s.igno, s.tableno, mzrun1.wrun, errmes);
    callees.mzchmemaftig(s.igno, errmes);
  }
  return true;
}

// A WRITE or DISPLAY of a coefficient not allocated: passed over when done already in a
// low-memory job or under debug option 234 (true), else a stop.
bool unallocated_passed_over(const execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (x.csvctp == "cs" && !tables.csisallocated(s.csno)) {
    if (mzdebg::debg[mzdebg::skip_unallocated_coefficients]) return true;
    if (mzbas1::mzbas1_vars.datamaniplowmem) {
      if (tables.igdone(s.igno)) return true;
      qd_output::qd_to_out('t', 0, "MZDORWD. DataManipLowMem. Write/display of \"",
                           fixed_field::rtrim(tables.csnam(s.csno)), "\" should have been brought forward.");
      stops::stop(here, errmes, "E-Expect this to have been done (brought forward)", error_class::program);
    }
    stops::stop(here, errmes, "E-Coefficient to be written/displayed is not allocated", error_class::program);
  }
  return false;
}

// The values of a WRITE or DISPLAY moved to the file, the terminal or the Display file.
void move_values(const execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  value_mover::move_request r =
      restricted_move(x.csvctp, s.csno, x.argsetno, x.argeltno, x.ignorepostsimss, x.numsstouse);
  r.writeupdatedvalues = s.writeupdatedvalues;
  r.writeto = s.ishd ? "har" : s.is("ds") ? "dsp" : s.flno == -1 ? "ter" : "txt";
  const bool to_har_or_dsp = s.ishd || s.is("ds");
  r.writereal = x.csvctp == "cs" && tables.cstp(s.csno) == 'i' && s.nind > 2 && to_har_or_dsp;
  r.thiswrun = s.is("wr") ? mzrun1.wrun : mzrun1.dspun;
  r.headin = s.thisheader;
  r.speclname = x.lname;
  r.writetextarrayheading = true;
  r.txoo = x.txoo;
  r.datsep = x.datsep;
  callees.mzwcvva(r, errmes);
}

// The values of a READ from the file or the terminal.
void read_values(execution& x, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const statement& s = x.s;
  if (s.csno < 1) stops::stop(here, errmes, "E-Expect CSNO>0 for read here", error_class::program);
  const char filetype = s.ishd ? 'h' : 't';
  const std::string lcstel = mzrun1.ksint == 1 && mzrun1.calc1 ? fixed_field::fit(mzchel.chstel, 4) : "nnnn";
  // Data typed at the terminal are kept for the first step, at a header named by the
  // READ's number: the number is checked before anything is asked.
  const bool keep_typed = kvinc1.prelim && s.istx && s.actun == 0;
  const std::string header = keep_typed ? terminal_data_header(x.rdno(), errmes) : "";
  callees.mzrdpcu(s.actun, filetype, s.thisheader, "cs", s.csno, first7(x.argsetno), first7(x.argeltno),
                  tables.igpostsim(s.igno)[0] == 'y', lcstel, kvinc1.echo1, x.txoo, errmes);
  wnmzcom1::tables.rdtxor(x.rdno()) = fixed_field::fit(x.txoo, 1);
  if (!keep_typed) return;
  const std::string lnm = "Read number " + header + " from terminal";
  value_mover::move_request r = restricted_move("cs", s.csno, x.argsetno, x.argeltno, x.ignorepostsimss, x.numsstouse);
  r.writeto = "har";
  r.thiswrun = kvinc1.rdtun;
  r.headin = header;
  r.speclname = lnm;
  callees.mzwcvva(r, errmes);
}

}  // namespace

void mzdorwd(int32_t ignopassedin, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  bool refused = false;
  statement s = decode(ignopassedin, errmes, refused);
  if (refused) return;
  if (!runs_in_this_pass(s, errmes)) return;
  time_line("Starting");
  const end_time_line frame;
  execution x = arguments_of(std::move(s), errmes);
  if (updates_replace_reread(x, errmes)) return;
  read_back_terminal_data(x, errmes);
  open_logical_file(x, errmes);
  if (kvinc1.echo1) echo(x.s, x.fullargsetno, x.argsetno, x.argeltno, errmes);
  if (write_one_set(x, errmes)) return;
  if (write_all_sets(x, errmes)) return;
  if (header_is_absent(x)) return;
  x.positions = argument_positions(x);
  if (write_to_gams(x, errmes)) return;
  text_layout(x);
  if (write_mapping(x, errmes)) return;
  if (read_mapping_by_elements(x, errmes)) return;
  if (write_table(x, errmes)) return;
  if (x.s.is("rd")) {
    read_values(x, errmes);
  } else {
    if (unallocated_passed_over(x, errmes)) return;
    move_values(x, errmes);
  }
  if (!x.s.broughtforward) callees.mzchmemaftig(x.s.igno, errmes);
}

void mzccuvv(std::string_view csvctp, int32_t csvcno, bool writeupdatedvalues, std::string_view writeto,
             bool writereal, std::span<float> outarray, int64_t outarraystartpos, bool copytooutarraydbl,
             std::span<double> outarraydbl, int64_t outarraydblstartpos, bool copytooutintarray,
             std::span<int32_t> outintarray, int64_t outintarraystartpos, std::string& errmes) {
  constexpr std::string_view name = "MZCCUVV";
  qd_callinfo::trace_scope trace(name);
  if (writeto != "arr-gaps" && writeto != "arr-nogaps")
    stops::stop(stops::routine{name}, errmes, "E-Unexpected WriteTo: " + std::string(writeto), error_class::program);
  int32_t nind = 0;
  args15 fullargsetno{};
  kvinc5_routines::getfullargsetno(csvctp, csvcno, nind, fullargsetno, errmes);
  // Every argument over its whole set.
  value_mover::move_request r = restricted_move(csvctp, csvcno, fullargsetno, args15{}, false, 0);
  r.writeupdatedvalues = writeupdatedvalues;
  r.writeto = writeto;
  r.writereal = writereal;
  r.outarray = outarray;
  r.outarraystartpos = outarraystartpos;
  r.copytooutarraydbl = copytooutarraydbl;
  r.outarraydbl = outarraydbl;
  r.outarraydblstartpos = outarraydblstartpos;
  r.copytooutintarray = copytooutintarray;
  r.outintarray = outintarray;
  r.outintarraystartpos = outintarraystartpos;
  callees.mzwcvva(r, errmes);
}
