// The table readers of the auxiliary table file, one per table, each checking the counts and the
// numbers that refer to sets, coefficients, groups and files before anything is stored.
#include "model_tables/table_file_reader.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/kvcomp.h"
#include "model_tables/kvinc1_alloc.h"
#include "command_file/kvinc1.h"
#include "model_tables/kvinc5_alloc.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/table_file_reads.h"
#include "model_tables/wnmzcom1.h"

namespace {

using table_file_reads::check_count;
using table_file_reads::check_refs;
using table_file_reads::referent;
using table_file_reads::inconsistent;
using table_file_reads::into;
using table_file_reads::read_each;
using table_file_reads::read_rows;

// The routines named in the stops of the two table-file readers.
constexpr std::string_view rxt1 = "MZRXT1";
constexpr std::string_view rxt2 = "MZRXT2";

// Most arguments a coefficient may have.
constexpr int32_t max_coefficient_arguments = 7;

using fixed_field::rtrim_copy;

// The origins a logical file may have.
constexpr std::array<std::string_view, 3> file_types{"old", "new", "wuv"};

// What the numbers of the table file refer to, from the counts the statement file gave.
referent sets() { return {"a set number", 1, wnmzcom1::tables.numst, "E-Set number out of range"}; }
// The lower bound of 0 lets an entry of 0 pass as "no coefficient"; read_formulas asks for it with
// FMLC, while the default of 1 refuses 0.
referent coefficients(int64_t lo = 1) {
  return {lo == 0 ? "a coefficient number or 0" : "a coefficient number", lo, wnmzcom1::tables.numcs,
          "E-Coefficient number out of range"};
}
// The count is read at the moment of the call, so numig must be set by then. With numig 0 the
// range runs from 1 to 0, which no value meets.
referent groups() { return {"a statement-group number", 1, wnmzcom1::tables.numig, "E-Statement group number out of range"}; }
referent files() { return {"a logical-file number", 1, wnmzcom1::tables.numfl, "E-Logical file number out of range"}; }
// The terminal flag admits -1 besides 1..numfl. It is wanted for the reads and writes, which may
// use the terminal in place of a file; a transfer uses files() and so refuses -1.
referent files_or_terminal() {
  referent r = files();
  r.terminal = true;
  return r;
}
// Here 0 means that no file is named, as in the STEF and SSEF columns, and -1 is refused.
referent files_or_none() { return {"a logical-file number or 0", 0, wnmzcom1::tables.numfl, "E-Logical file number out of range"}; }

// The argument slots of the read, write or display rows 1..n: a fixed element (a negative
// argument) lies in a set, a slot's set is a set or 0, and a positive argument is a set or,
// in a write whose slot names a set, the enclosing loop that runs over it.
void check_arguments(int32_t unit, std::string_view arg_header, const model_tables::column2<int32_t>& arg,
                     std::string_view set_header, const model_tables::column2<int32_t>& in, int32_t n,
                     bool is_write) {
  // These two referents are formed once for the whole table. The loop bound is numloopig, which
  // read_loops sets, so loops have to be read before the arguments of a write are checked.
  const referent set_or_none{"a set number or 0", 0, wnmzcom1::tables.numst, "E-Set number out of range"};
  const referent loop{"an enclosing loop's number", 1, wnmzcom1::tables.numloopig, "E-Loop number out of range"};
  for (int32_t r = 1; r <= n; ++r) {
    for (int k = 1; k <= arg.extent(); ++k) {
      const int32_t a = arg(k, r), s = in(k, r);
      // A fixed element has to name a real set, 1..numst, because the element is found in that
      // set; for other arguments a set of 0 is accepted.
      const referent slot_set = a < 0 ? sets() : set_or_none;
      // The slot's set is checked before the argument, since the next test relies on s to decide
      // what the argument refers to.
      if (!table_file_reads::refers(slot_set, s)) table_file_reads::stop_reference(rxt1, unit, set_header, r, k, s, slot_set);
      // In a write, a slot with set 5 and argument 2 means loop 2, checked against 1..numloopig.
      // With set 0 the same argument means set 2, checked against 1..numst, as it does for reads
      // and displays whatever their slot set is.
      const referent want = is_write && s > 0 ? loop : sets();
      // Arguments of 0 or below are not compared with a range here; for a negative one the check
      // was made on its set above.
      if (a > 0 && !table_file_reads::refers(want, a))
        table_file_reads::stop_reference(rxt1, unit, arg_header, r, k, a, want);
    }
  }
}

// The header-array echo is off while the tables are read, then back as it was.
class echo_off {
 public:
  // The present setting is fetched into saved_ before the echo is switched off; in the other order
  // "off" would be saved and the destructor would restore that.
  explicit echo_off(std::string& errmes) : errmes_(errmes) {
    qdeha(saved_, errmes_);
    qdseha("off", errmes_);
  }
  // The restoring call gets a message text of its own, so whatever stands in the caller's errmes
  // when the scope ends is not overwritten.
  ~echo_off() {
    std::string e(70, ' ');
    qdseha(rtrim_copy(saved_), e);
  }
  // A copy would restore the setting a second time, when its own scope ends, so copying is ruled
  // out.
  echo_off(const echo_off&) = delete;
  echo_off& operator=(const echo_off&) = delete;

 private:
  // This refers to the caller's text and is used in the constructor alone; saved_ is filled with
  // five blanks before the constructor's body runs.
  std::string& errmes_;
  std::string saved_ = std::string(5, ' ');
};

// A joined argument-set list: the counts per row are checked (0..maxargs each, their
// total within the list's filled entries, which must fit its capacity), then the start
// of each row is formed, 1 for the first row.
template <class Counts, class Starts>
void derive_starts(std::string_view rname, std::string_view what, int32_t rows, const Counts& counts,
                   int32_t maxargs, int32_t filled, int32_t capacity, Starts& starts, std::string& errmes) {
  // The filled count is compared with the list's capacity first, so that a total within the filled
  // count is also within the list.
  check_count(rname, "the number of " + std::string(what) + " list entries", filled, capacity, errmes);
  // The sum is kept in 64 bits, as many large 32-bit counts could otherwise wrap round to a small
  // total and pass the comparison below.
  int64_t total = 0;
  for (int32_t i = 1; i <= rows; ++i) {
    const int32_t n = counts(i);
    // A maxargs of 0 means no upper limit, as for variables and equations, and then a negative
    // count is the one thing refused. Coefficients pass 7, so a count of 8 stops here.
    if (n < 0 || (maxargs > 0 && n > maxargs))
      inconsistent(rname,
                   std::string(what) + " " + std::to_string(i) + " has " + std::to_string(n) +
                       " arguments; between 0 and " + std::to_string(maxargs) + " are allowed.",
                   errmes);
    total += n;
  }
  // A total below the filled count is accepted; the entries left over simply belong to no row.
  if (total > filled)
    inconsistent(rname,
                 "the " + std::string(what) + " arguments total " + std::to_string(total) + ", more than the " +
                     std::to_string(filled) + " entries of their list.",
                 errmes);
  check_count(rname, "the number of " + std::string(what) + " rows", rows, starts.size(), errmes);
  // Counts of 2, 0 and 3 give starts of 1, 3 and 3. A row without arguments therefore has the same
  // start as the row after it, and its count must be looked at before its start is used.
  int32_t p = 1;
  for (int32_t i = 1; i <= rows; ++i) {
    starts(i) = p;
    p += counts(i);
  }
}

void read_statement_groups(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  read_each(rxt1, unit, tables.numig, errmes, into{"IGTP", tables.igtp}, into{"IGLN", tables.iglno},
            into{"IGCN", tables.igcno}, into{"NCSR", tables.ncsrig});
  // CSRI is one joined list for all the groups, tcsrig entries long, with NCSR holding the counts
  // per group. Both are used again by read_reads when it calls derive_rdcsn.
  read_rows(rxt1, unit, "CSRI", tables.csrig, tables.tcsrig, errmes);
  read_each(rxt1, unit, tables.numig, errmes, into{"IGPS", tables.igpostsim}, into{"IGTN", tables.igtbn});
  // A statement's number within its kind is a row of that kind's table.
  const std::array<std::pair<std::string_view, int32_t>, 7> kinds{{{"st", tables.numst},
                                                                   {"ss", tables.numss},
                                                                   {"rd", tables.numrd},
                                                                   {"fm", tables.numfm},
                                                                   {"wr", tables.numwr},
                                                                   {"ds", tables.numds},
                                                                   {"tr", tables.numtr}}};
  for (int32_t g = 1; g <= tables.numig; ++g) {
    // The first two letters of the group's type select the kind, compared with the first member of
    // each pair. A type that matches none gives end(), and its IGTN entry is then left unchecked.
    const auto kind =
        std::ranges::find(kinds, std::string_view(tables.igtp(g)).substr(0, 2), &decltype(kinds)::value_type::first);
    // For a group of kind "rd" in a file with numrd 4, IGTN has to be 1 to 4. The bound of 0 for
    // an unmatched kind just avoids reading through end().
    const referent row{"a row of its kind's table", 1, kind == kinds.end() ? 0 : kind->second,
                       "E-Statement number out of range"};
    if (kind != kinds.end() && !table_file_reads::refers(row, tables.igtbn(g)))
      table_file_reads::stop_reference(rxt1, unit, "IGTN", g, 0, tables.igtbn(g), row);
  }
  // The coefficients a statement uses, or one of the markers -1, -100, -101 and -102.
  const referent used = coefficients();
  for (int32_t i = 1; i <= tables.tcsrig; ++i) {
    const int32_t c = tables.csrig(i);
    // The middle test covers the three markers as one span: -101 passes, while -2 and -103 go on
    // to the range check and fail it. An entry of 0 is refused as well.
    if (c != -1 && (c > -100 || c < -102) && !table_file_reads::refers(used, c))
      table_file_reads::stop_reference(rxt1, unit, "CSRI", i, 0, c, used);
  }
}

void read_formulas(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // The FSLM sizes are stored before size_fmlhsmapinfo runs, and that call comes before FMLM,
  // which is read for topfmlhsmapinfo rows. Keep these three steps in this order.
  read_each(rxt1, unit, tables.numfm, errmes, into{"FMHR", tables.fmhasras}, into{"FSLM", tables.fmsizelhsmapinfo});
  wnmzcom1::size_fmlhsmapinfo(rxt1, errmes);
  read_rows(rxt1, unit, "FMLM", tables.fmlhsmapinfo, tables.topfmlhsmapinfo, errmes);
  read_each(rxt1, unit, tables.numfm, errmes, into{"FMIN", tables.fminit}, into{"FMLC", tables.fmlscn},
            into{"FMTP", tables.fmtp}, into{"FMRA", tables.fmhasrandom});
  // An entry of 0 is allowed here and stands for no coefficient; everything else must be 1..numcs.
  check_refs(rxt1, unit, "FMLC", tables.numfm, tables.fmlscn, coefficients(0));
}

void read_loops(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // This count comes from the table file itself, so it is held against the size of loopigarray
  // before it sizes any read or is stored.
  const int32_t n = table_file_reads::read_int(unit, "NMLP", errmes);
  const int32_t cap = static_cast<int32_t>(tables.loopigarray.size());
  check_count(rxt1, "the number of loop statements (NMLP)", n, cap, errmes);
  // Stored only after the check; from here on it bounds the loop numbers that check_arguments
  // accepts in the writes.
  tables.numloopig = n;
  // The loop columns go into temporary lists first, because loopigarray keeps one record per loop
  // while the file keeps one header per field. The group and set numbers are checked before a
  // record is changed.
  const auto ints = [&](std::string_view h) { return table_file_reads::read_ints(unit, h, n, errmes); };
  const auto igno = ints("LPIG"), index = ints("LPIN"), set = ints("LPSN"), matching = ints("LPMI");
  const auto be = table_file_reads::read_texts(unit, "LPBE", n, 1, errmes);
  const auto name = table_file_reads::read_texts(unit, "LPNM", n, 32, errmes);
  const auto level = ints("LPLV");
  // check_refs counts entries from 1 and the vectors from 0, so entry 1 is taken from v[0]. The
  // vector is held by reference and has to outlive the accessor, which the named lists above do.
  const auto at = [](const std::vector<int32_t>& v) { return [&v](int64_t i) { return v[static_cast<size_t>(i - 1)]; }; };
  check_refs(rxt1, unit, "LPIG", n, at(igno), groups());
  check_refs(rxt1, unit, "LPSN", n, at(set), sets());
  for (int32_t i = 0; i < n; ++i) {
    auto& e = tables.loopigarray[static_cast<size_t>(i)];
    e.igno = igno[static_cast<size_t>(i)];
    e.indexnumber = index[static_cast<size_t>(i)];
    e.setnumber = set[static_cast<size_t>(i)];
    e.matchingigno = matching[static_cast<size_t>(i)];
    // The text was read with width 1, so its first character is the whole entry.
    e.beginendtype = be[static_cast<size_t>(i)][0];
    fixed_field::fit_into(e.loopname, name[static_cast<size_t>(i)]);
    e.looplevel = level[static_cast<size_t>(i)];
    // The loop value is not taken from the file; each record starts at -1, whatever it held
    // before.
    e.loopvalue = -1;
  }
  axs_splitting::assign_loop_axs_files(n);
}

void read_coefficients(int32_t unit, int32_t& numucs, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = tables.numcs;
  // CNIN has to be in place before derive_starts, which turns these argument counts into the
  // starting positions in the joined set list.
  read_each(rxt1, unit, n, errmes, into{"CSNM", tables.csnam}, into{"CNIN", tables.csnind});
  derive_starts(rxt1, "coefficient", n, tables.csnind, max_coefficient_arguments, tables.ncsstn, kvinc1.dcsstn,
                tables.csstnp, errmes);
  // By now derive_starts has refused an ncsstn beyond the list's capacity, and the set numbers
  // just read are checked before the remaining columns.
  read_rows(rxt1, unit, "CSTN", tables.csstn, tables.ncsstn, errmes);
  check_refs(rxt1, unit, "CSTN", tables.ncsstn, tables.csstn, sets());
  table_file_reads::read_yn(rxt1, unit, "CSOW", tables.csow, n, "E-Unexpected CSOW", errmes);
  read_each(rxt1, unit, n, errmes, into{"CSSM", tables.cssmch}, into{"CSTP", tables.cstp}, into{"CSAS", tables.csas},
            into{"CSVT", tables.csvpqtype}, into{"CSCL", tables.cschlen}, into{"CSNU", tables.csnud},
            into{"CSMD", tables.csmpdm}, into{"CSMC", tables.csmpcd}, into{"CSIU", tables.csiufm},
            into{"CSDI", tables.csdif}, into{"CSLB", tables.cslb}, into{"CSRP", tables.csvrp});
  // TPCR gives the number of rows of CSRT and so must be read first. It comes from the file, and
  // read_rows compares it with the size of csvrst before reading.
  tables.tpcsvr = table_file_reads::read_int(unit, "TPCR", errmes);
  read_rows(rxt1, unit, "CSRT", tables.csvrst, tables.tpcsvr, errmes);
  numucs = table_file_reads::read_int(unit, "NUCS", errmes);
  read_each(rxt1, unit, n, errmes, into{"CSPI", tables.cspostsim}, into{"CSMT", tables.csmptp});
}

void read_sets(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = tables.numst;
  // Without sets no column is read, but the loop at the end still runs and then marks the whole of
  // stpostsim with "?".
  if (n > 0) {
    read_each(rxt1, unit, n, errmes, into{"STNM", tables.stnam}, into{"SZUB", tables.stszub},
              into{"ELAD", tables.stadd}, into{"STLB", tables.stlb}, into{"STEH", tables.stelhd},
              into{"STEF", tables.stelfn}, into{"ELST", tables.stelst}, into{"STTP", tables.sttp},
              into{"STIS", tables.stiscn}, into{"STIE", tables.stiecn}, into{"STSI", tables.stisin},
              into{"STEI", tables.stiein}, into{"STTM", tables.stistm}, into{"STZC", tables.stszcn},
              into{"STZS", tables.stszst}, into{"STPS", tables.stpostsim});
    check_refs(rxt1, unit, "STEF", n, tables.stelfn, files_or_none());
  }
  // The rows reserved above the model's sets are not post-simulation sets yet.
  for (int64_t i = std::max(n, 0) + 1; i <= tables.stpostsim.size(); ++i) tables.stpostsim.set(i, "?");
}

void read_subsets(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = tables.numss;
  read_each(rxt1, unit, n, errmes, into{"SSLS", tables.ssltsn}, into{"SSBS", tables.ssbgsn},
            into{"SSEF", tables.ssenfn}, into{"SSEH", tables.ssenhd}, into{"SSPS", tables.sspostsim},
            into{"SSTP", tables.sstp});
  check_refs(rxt1, unit, "SSLS", n, tables.ssltsn, sets());
  check_refs(rxt1, unit, "SSBS", n, tables.ssbgsn, sets());
  check_refs(rxt1, unit, "SSEF", n, tables.ssenfn, files_or_none());
  // Rows above the model's subsets get definite contents: "?" for the post-simulation mark, a
  // blank header and file 0, the value files_or_none() takes as no file. With n of 3 and room for
  // 5, rows 4 and 5 are set.
  for (int64_t i = n + 1; i <= tables.sspostsim.size(); ++i) {
    tables.sspostsim.set(i, "?");
    tables.ssenhd.set(i, "    ");
    tables.ssenfn(i) = 0;
  }
}

void read_files(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = tables.numfl;
  if (n > 0) {
    table_file_reads::read_y(rxt1, unit, "FLSM", tables.flsm, n, errmes);
    read_each(rxt1, unit, n, errmes, into{"FLTP", tables.fltyp}, into{"FLST", tables.flstat}, into{"FLFM", tables.flfm},
              into{"FLLN", tables.fllnam}, into{"FLAN", tables.flanam}, into{"FLTO", tables.fltoo},
              into{"FLSP", tables.flspsp});
    for (int32_t i = 1; i <= n; ++i) {
      // The column's texts may carry trailing blanks, which have to go before the comparison with
      // "old", "new" and "wuv". The match is exact, so "OLD" is refused.
      const std::string type = rtrim_copy(tables.fltyp(i));
      if (std::ranges::find(file_types, type) == file_types.end())
        table_file_reads::stop_entry(rxt1, unit, "FLTP", "entry " + std::to_string(i) + " of header \"FLTP\" is \"" +
                                         type + "\", not a file type (\"old\", \"new\" or \"wuv\").",
                                     "E-Unexpected FLTYP");
    }
  }
  // FLUS has one row more than there are logical files: 4 for numfl 3, and 1 even when there are
  // none, which is why this stands outside the test on n. The addition is done in 64 bits.
  read_rows(rxt1, unit, "FLUS", tables.fludst, static_cast<int64_t>(n) + 1, errmes);
}

void read_reads(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  read_each(rxt1, unit, tables.numrd, errmes, into{"RDFN", tables.rdfln}, into{"RDAG", tables.rdarg},
            into{"RDEI", tables.rdseteltisin}, into{"RDIN", tables.rdinit}, into{"RDHD", tables.rdhd},
            into{"RDTP", tables.rdtp}, into{"RDLN", tables.rdlnm}, into{"RDIH", tables.rdifheaderexists});
  // A file number of -1 is accepted as the terminal; 0 is not.
  check_refs(rxt1, unit, "RDFN", tables.numrd, tables.rdfln, files_or_terminal());
  // For a read, a positive argument is taken as a set number even when its slot names a set, hence
  // the false.
  check_arguments(unit, "RDAG", tables.rdarg, "RDEI", tables.rdseteltisin, tables.numrd, false);
  // This works from the group types and coefficient lists that read_statement_groups stored, so
  // the groups have to be read before the reads.
  if (tables.numig > 0)
    wnmzcom1::derive_rdcsn(rxt1, tables.numig, tables.igtp, tables.ncsrig, tables.csrig, tables.tcsrig, tables, errmes);
}

void read_transfers(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  read_each(rxt1, unit, tables.numtr, errmes, into{"TRF1", tables.trfln1}, into{"TRF2", tables.trfln2},
            into{"TRHD", tables.trhd}, into{"TRIH", tables.trifheaderexists});
  // Both ends of a transfer must be logical files: neither 0 nor the terminal's -1 is accepted.
  check_refs(rxt1, unit, "TRF1", tables.numtr, tables.trfln1, files());
  check_refs(rxt1, unit, "TRF2", tables.numtr, tables.trfln2, files());
}

void read_writes(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = tables.numwr;
  read_each(rxt1, unit, n, errmes, into{"WRFN", tables.wrfln}, into{"WRHD", tables.wrhd}, into{"WRVL", tables.wrvltp},
            into{"WRLN", tables.wrln}, into{"WRLB", tables.wrlb}, into{"WRAG", tables.wrarg},
            into{"WREI", tables.wrseteltisin}, into{"WRCN", tables.wrcsn}, into{"WRTB", tables.wrtabletype},
            into{"WRTN", tables.numcvwritetable});
  check_refs(rxt1, unit, "WRFN", n, tables.wrfln, files_or_terminal());
  // Needs numloopig from read_loops, since a positive argument whose slot names a set is checked
  // as a loop number.
  check_arguments(unit, "WRAG", tables.wrarg, "WREI", tables.wrseteltisin, n, true);
  for (int32_t w = 1; w <= n; ++w) {
    const char type = tables.wrtabletype(w)[0];
    // The letters are case-sensitive: 'n' and 'N' are different kinds, and the later check of WRCN
    // treats just 'n' as a write that is not a table.
    if (std::string_view("nSLN").find(type) == std::string_view::npos)
      table_file_reads::stop_entry(rxt1, unit, "WRTB", "entry " + std::to_string(w) + " of header \"WRTB\" is '" +
                                       std::string(1, type) + "', not a table kind ('n', 'S', 'L' or 'N').",
                                   "E-Unexpected wrTableType: " + std::string(1, type));
  }
  // WRTB and WRTN are in place before this call, and totcvwritetable, used straight after, gives
  // the length of WRCV.
  wnmzcom1::derive_totcvwritetable(rxt1, errmes);
  if (tables.totcvwritetable > 0) {
    // The entries are read into a temporary list and the first totcvwritetable of them copied, so
    // later elements of cvwritetable keep their values.
    const auto cv = table_file_reads::read_ints(unit, "WRCV", tables.totcvwritetable, errmes);
    std::copy_n(cv.begin(), tables.totcvwritetable, tables.cvwritetable.begin());
  } else {
    // The list is read also when empty: the header must be there.
    (void)table_file_reads::read_ints(unit, "WRCV", 0, errmes);
  }
  const auto vr = table_file_reads::read_texts(unit, "WRVR", n, 1, errmes);
  // The letters are turned into the wrvar flags before WRCN is checked, because that flag decides
  // whether the number is a variable or a coefficient.
  for (int32_t w = 1; w <= n; ++w) wnmzcom1::wrvar_from_letter(rxt1, w, vr[static_cast<size_t>(w - 1)], errmes);
  read_each(rxt1, unit, n, errmes, into{"WRTP", tables.wrtp}, into{"WRMT", tables.wrmaptp});
  // What a write writes: a set for a WRITE (SET), a variable, a coefficient for a plain write
  // of values; a WRITE (ALLSETS), a mapping's or a table's number is not looked at here.
  const referent variables{"a variable number", 1, tables.numvc, "E-Variable number out of range"};
  // This check waits until WRTP, WRMT, WRTB and the wrvar flags are all known, since the meaning
  // of WRCN depends on the four together.
  for (int32_t w = 1; w <= n; ++w) {
    const char kind = tables.wrtp(w)[0];
    // A capital 'S' (all sets), a nonblank mapping letter or a table kind other than 'n' leaves
    // the row out; a small 's' goes on to the next line.
    if (kind == 'S' || tables.wrmaptp(w)[0] != ' ' || tables.wrtabletype(w)[0] != 'n') continue;
    // The kind 's' is tested before the variable flag. With numcs 10 and numvc 4, a WRCN of 7
    // passes for a coefficient but is refused when wrvar is set.
    const referent want = kind == 's' ? sets() : tables.wrvar(w) ? variables : coefficients();
    if (!table_file_reads::refers(want, tables.wrcsn(w)))
      table_file_reads::stop_reference(rxt1, unit, "WRCN", w, 0, tables.wrcsn(w), want);
  }
  check_refs(
      rxt1, unit, "WRCV", tables.totcvwritetable,
      [&](int64_t i) { return tables.cvwritetable[static_cast<size_t>(i - 1)]; }, coefficients());
}

void read_displays(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  read_each(rxt1, unit, tables.numds, errmes, into{"DSLB", tables.dslb}, into{"DSAG", tables.dsarg},
            into{"DSEI", tables.dsseteltisin}, into{"DSCN", tables.dscsn});
  // As for the reads, positive arguments are set numbers, never loop numbers.
  check_arguments(unit, "DSAG", tables.dsarg, "DSEI", tables.dsseteltisin, tables.numds, false);
  // A positive number is a coefficient, a negative one minus a variable.
  const referent shown{"a coefficient number or minus a variable number", -tables.numvc, tables.numcs,
                       "E-Coefficient number out of range"};
  // The range runs through 0, which names neither a coefficient nor a variable, so 0 is refused by
  // a test of its own. With numvc 4 and numcs 10, the values -4 to -1 and 1 to 10 are accepted.
  for (int32_t i = 1; i <= tables.numds; ++i)
    if (tables.dscsn(i) == 0 || !table_file_reads::refers(shown, tables.dscsn(i)))
      table_file_reads::stop_reference(rxt1, unit, "DSCN", i, 0, tables.dscsn(i), shown);
}

}  // namespace

// The order of the calls matters: the reads use the statement groups' tables, and the checks on
// the writes use the number of loops. Several parts are skipped when their count is 0, while the
// sets, subsets and files are gone through even then.
void mzrxt1(int32_t axtun, std::string_view /*caller*/, std::string& datext, bool /*pgdoeq*/, int32_t& numucs,
            std::string& errmes) {
  qd_callinfo::trace_scope trace(rxt1);
  // A named object keeps the echo off until the function returns; an unnamed temporary would
  // switch it back on at the end of this line.
  echo_off echo(errmes);
  auto& tables = wnmzcom1::tables;
  const std::string dtxt = table_file_reads::read_text(axtun, "DTXT", 40, errmes);
  // The date is fitted to the length the caller's text already has, so a datext of 20 characters
  // stays at 20; an empty one becomes 40 long.
  datext = fixed_field::fit(dtxt, datext.empty() ? 40 : datext.size());
  read_statement_groups(axtun, errmes);
  read_formulas(axtun, errmes);
  read_loops(axtun, errmes);
  read_rows(rxt1, axtun, "INNM", kvinc5.innam, kvinc5.numin, errmes);
  // With no coefficients NUCS is not read and numucs keeps the value the caller gave it.
  if (tables.numcs > 0) read_coefficients(axtun, numucs, errmes);
  // Called even when there are no sets, because the reserved rows still have to be marked.
  read_sets(axtun, errmes);
  mzbas1::mzrdsetexpinfo(tables.numst, axtun, errmes);
  mzbas1::mzasetexpstack(mzdebg::debg[mzdebg::small_stacks], errmes);
  read_subsets(axtun, errmes);
  read_files(axtun, errmes);
  if (tables.numrd > 0) read_reads(axtun, errmes);
  if (tables.numtr > 0) read_transfers(axtun, errmes);
  if (tables.numwr > 0) read_writes(axtun, errmes);
  if (tables.numds > 0) read_displays(axtun, errmes);
}

namespace {

void read_variables(int32_t unit, bool pgdsim, bool pgdoeq, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = tables.numvc;
  read_each(rxt2, unit, n, errmes, into{"VCNM", tables.vcnam}, into{"VCST", tables.vcstat},
            into{"VNIN", tables.vcnind});
  // Variables have no limit on arguments here (0), but their counts must still total no more than
  // nvcstn, which itself must fit dvcstn.
  derive_starts(rxt2, "variable", n, tables.vcnind, 0, tables.nvcstn, tables.dvcstn, tables.vcstnp, errmes);
  read_rows(rxt2, unit, "VSTN", tables.vcstn, tables.nvcstn, errmes);
  read_each(rxt2, unit, n, errmes, into{"VCPG", tables.vcpgch}, into{"VCLB", tables.vclb}, into{"NCSV", tables.ncsmvc});
  read_rows(rxt2, unit, "CSMV", tables.csmvc, tables.tcsmvc, errmes);
  read_each(rxt2, unit, n, errmes, into{"VCLV", tables.vclev}, into{"VCLC", tables.vclevc},
            into{"VCVT", tables.vcvpqtype}, into{"VCBE", tables.vcbseq});
  // Runs after VCVT has been read into vcvpqtype, and should stay behind it.
  wnmzcom1::derive_cvcvpqtype(rxt2, errmes);
  read_each(rxt2, unit, n, errmes, into{"VCTP", tables.vctp}, into{"VCHO", tables.vchasios});
  // mzrxt2 calls this routine just when pgdoeq is set, so on that path both type lists are read
  // whatever pgdsim says.
  if (pgdsim || pgdoeq) {
    read_rows(rxt2, unit, "CVTP", kvinc1.cvctp, kvinc1.numcvc, errmes);
    read_rows(rxt2, unit, "BVTP", kvinc1.bvctp, kvinc1.numbvc, errmes);
  }
}

void read_equations(int32_t unit, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t n = tables.numeq;
  read_each(rxt2, unit, n, errmes, into{"EQNM", tables.eqnam}, into{"EQLB", tables.eqlb}, into{"EQST", tables.eqstat},
            into{"ENIN", tables.eqnind});
  derive_starts(rxt2, "equation", n, tables.eqnind, 0, tables.neqstn, tables.deqstn, tables.eqstnp, errmes);
  read_rows(rxt2, unit, "ESTN", tables.eqstn, tables.neqstn, errmes);
  read_each(rxt2, unit, n, errmes, into{"EQPG", tables.eqpgch}, into{"ENSB", tables.eqnsubmat});
  read_rows(rxt2, unit, "EOIN", tables.eqoccinfo, tables.topeqoccinfo, errmes);
  // The two headers run in parallel, one row per occurrence, and share the count topvcoccinfo.
  read_each(rxt2, unit, tables.topvcoccinfo, errmes, into{"VOIN", tables.vcoccinfo}, into{"VOSI", tables.vcoccsinfo});

  // The condensed equations: their names in order and their row information, -1 for now.
  int32_t nceq = 0;
  // A first pass counts the equations with status 'c', so the two tables can be allocated at their
  // exact size before the names are copied.
  for (int32_t e = 1; e <= n; ++e)
    if (tables.eqstat(e)[0] == 'c') ++nceq;
  tables.numceq = nceq;
  // A negative count is taken as 0, which keeps the size of ceqrinfo from becoming negative.
  const int32_t numcvc = std::max(kvinc1.numcvc, 0);
  model_tables::alloc_once(rxt2, errmes, nceq, tables.ceqnam);
  // The product is formed in 64 bits: 50,000 condensed equations by 50,000 columns make
  // 2,500,000,000 entries, more than a 32-bit integer holds.
  model_tables::alloc_once(rxt2, errmes, static_cast<int64_t>(nceq) * numcvc, tables.ceqrinfo);
  int32_t k = 0;
  // k moves on just for condensed equations, so if equations 1 and 3 of three are condensed, their
  // names become rows 1 and 2. The test must match that of the counting pass, or k would leave the
  // allocated rows.
  for (int32_t e = 1; e <= n; ++e)
    if (tables.eqstat(e)[0] == 'c') tables.ceqnam.set(++k, tables.eqnam(e));
  for (float& x : tables.ceqrinfo.data()) x = -1.0f;
}

}  // namespace

void mzrxt2(int32_t axtun, std::string_view /*caller*/, bool pgdoeq, bool pgdsim, int32_t d1cpin,
            std::string& errmes) {
  qd_callinfo::trace_scope trace(rxt2);
  echo_off echo(errmes);
  auto& tables = wnmzcom1::tables;
  if (pgdoeq) {
    if (tables.numvc > 0) read_variables(axtun, pgdsim, pgdoeq, errmes);
    if (tables.numeq > 0) read_equations(axtun, errmes);
  }
  // numcp is checked before it is used below as the number of columns to read.
  check_count(rxt2, "the number of complementarities", kvcomp_tables.numcp, kvcomp_tables.mmncp, errmes);
  // The integers are read straight into the table's storage with d1cpin as the column length, so
  // another extent would put them in the wrong slots.
  if (d1cpin != kvcomp_tables.cpint.extent())
    inconsistent(rxt2,
                 "the complementarity integers have " + std::to_string(kvcomp_tables.cpint.extent()) + " rows, not " +
                     std::to_string(d1cpin) + ".",
                 errmes);
  // One column of d1cpin integers per complementarity, as the table keeps them.
  if (kvcomp_tables.cpint.rows() > 0) {
    std::string lname(70, ' ');
    // The header has the same layout as the table, so no rearranging is needed, unlike read_rows
    // for a column2. With d1cpin 3, complementarity 2 fills elements 3 to 5 of the data, counted
    // from 0.
    getimc(axtun, "CPIN", kvcomp_tables.cpint.data(), d1cpin, static_cast<int32_t>(kvcomp_tables.cpint.rows()), d1cpin,
           kvcomp_tables.numcp, lname, errmes);
  }
  read_rows(rxt2, axtun, "CPCH", kvcomp_tables.cpchar, kvcomp_tables.numcp, errmes);
  // The bounds, one column of d1cpre reals per complementarity, when the file has them.
  if (kvcomp_tables.numcp > 0 && har_files::file_has_header(axtun, "CPRE")) {
    std::string lname(70, ' ');
    getrmc(axtun, "CPRE", kvcomp_tables.cpreal.data(), d1cpre, static_cast<int32_t>(kvcomp_tables.cpreal.rows()),
           d1cpre, kvcomp_tables.numcp, lname, errmes);
  }
}
