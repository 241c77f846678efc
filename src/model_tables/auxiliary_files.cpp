// Naming and opening of the auxiliary statement and table files, the statement file's
// split at its loops, and its header records.
#include "model_tables/auxiliary_files.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "command_file/cmf_params.h"
#include "command_file/cmf_state.h"
#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/run_inputs.h"
#include "core/core_services.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/run_signals.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/direct_open.h"
#include "files/file_open.h"
#include "files/suffixes.h"
#include "files/temp_names.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/seq_binary.h"
#include "model_tables/mslave.h"
#include "model_tables/wnmzcom1.h"

namespace {

using fixed_field::rtrim_copy;

// The error_code overload reports a failed removal, or a file already gone, in ec instead of
// throwing, so clean-up ahead of a stop cannot displace the stop's own message.
void remove_quietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Splitting the statement file at its loops.

namespace axs_splitting {

using namespace qd_list_int;

// split_axs_loops fills this list afresh and assign_loop_axs_files reads it back by counting loop
// begins, so the split must come first.
list_int unit_list;

namespace {
const state_registry::registrar reg_split{state_registry::rank::model_tables, "axs_splitting", [] {
  unit_list = list_int{};
}};
}  // namespace

namespace {

constexpr std::string_view split_name = "SPLIT_AXS_LOOPS";

// A new loop file in the temporary folder on a new unit, open for writing. The open
// registers it for deletion should the run stop.
int32_t new_output(std::string& errmes) {
  int32_t unit = 0;
  qdunit("new", unit, errmes);
  std::string tmpnam;
  bool ok = false;
  std::string name;
  {
    // From the name's reservation until the open registers the file a signal waits: a stop
    // then leaves no work file.
    const run_signals::held signals_wait;
    qdlahtmn("t", tmpnam, errmes);
    name = rtrim_copy(tmpnam);
    int32_t acrecl = 0;
    opseq(unit, name, "new", "unformatted", 0, acrecl, ok, errmes);
  }
  // The failure is handled once the hold on signals has ended. The file is removed before the stop
  // because a failed open has not registered it for deletion.
  if (!ok) {
    remove_quietly(name);  // the name's reservation
    termination::stop(termination::routine{split_name}, "E-Unable to open essential file " + std::string(name),
                      termination::error_class::user);
  }
  return unit;
}

void write_to(int32_t unit, const std::vector<std::byte>& rec) {
  const int ios = unit_io::write_record(unit, rec);
  if (ios != unit_io::iostat_ok) termination::stop(termination::routine{split_name},
                                                   "E-Write error in axs loop file",
                                                   termination::error_class::write, ios, unit);
}

}  // namespace

// Copies each record to the file on top of a stack of units; a loop begin pushes a new file and a
// loop end pops back. For records A, begin1, B, begin2, C, end2, D, end1, E the outermost file
// gets A, begin1, E; the first loop file begin1, B, begin2, D, end1; the second begin2, C, end2.
void split_axs_loops(int32_t axsun, std::string_view axsfile) {
  qd_callinfo::trace_scope trace(split_name);
  std::string errmes;
  unit_list = create_list_int(20, "unit_list");
  list_int stack = create_list_int(20, "unit_stack");

  const std::string sname = rtrim_copy(axsfile);
  int32_t acrecl = 0;
  bool ok = false;
  opseq(axsun, sname, "old", "unformatted", 0, acrecl, ok, errmes);
  if (!ok)
    termination::stop(termination::routine{split_name}, "E-Unable to open essential file " + std::string(sname),
                      termination::error_class::user);

  // An outermost file stands at the bottom of the stack, so records outside loops need no special
  // case in the copying; it is thrown away after the loop.
  int32_t current = new_output(errmes);
  list_int_append(unit_list, current);
  list_int_append(stack, current);

  // Records are read whole, whatever their length; a record whose trailing length differs
  // from its leading one is a damaged file and stops the run.
  std::vector<std::byte> rec;
  for (;;) {
    const int ios = unit_io::read_record(axsun, rec);
    if (ios == unit_io::iostat_end) break;
    if (ios != unit_io::iostat_ok)
      termination::stop(termination::routine{split_name}, "Bad Read in axs file",
                        termination::error_class::read, ios, axsun);
    // The write comes before the record is examined: a begin record therefore also lands in the
    // enclosing file, and an end record in the loop it closes rather than in the parent.
    write_to(current, rec);
    // The length is 4 blanks + 2 for the kind + 4 for the group number + 1 for the qualifier = 11.
    // Testing it first keeps the byte reads below in range and stops a longer data record with
    // "lp" at bytes 4 and 5 from passing as a loop.
    if (rec.size() != 11) continue;
    const char* b = reinterpret_cast<const char*>(rec.data());
    if (b[4] != 'l' || b[5] != 'p') continue;
    if (b[10] == 'b') {
      current = new_output(errmes);
      // The begin record is written a second time, as the first record of the loop's own file.
      write_to(current, rec);
      list_int_append(unit_list, current);
      list_int_append(stack, current);
    } else if (b[10] == 'e') {
      list_int_pop(stack);
      // Begins and ends must balance here: the pop has to leave at least the outermost unit for
      // top to return.
      current = list_int_top(stack);
    }
  }

  // The copy of everything outside loops goes; the loop files are reopened for reading
  // and deleted when closed or when the run stops.
  for (int32_t i = 1; i <= list_int_size(unit_list); ++i) {
    int32_t unit = list_int_get(unit_list, i);
    // The name is fetched while the unit is still open, since the reopening below needs it after
    // the close. Entries of the list count from 1.
    const std::string name = unit_io::name_of(unit);
    std::string e;
    if (i == 1) {
      clseq(unit, "delete", e);
      continue;
    }
    // Closed with "keep", because the records just written have to survive until the file is
    // opened again for reading.
    clseq(unit, "keep", e);
    opseq(unit, name, "old", "unformatted", 0, acrecl, ok, errmes);
    if (!ok) {
      remove_quietly(name);
      termination::stop(termination::routine{split_name}, "E-Unable to open essential file " + std::string(name),
                        termination::error_class::user);
    }
    qduni2("tempcopy", unit, std::string_view(), errmes);
    termination_types::set_file_handle(unit, "AXS split", "delete");
  }

  // Entry 1 held the unit of the discarded outermost copy and now takes the statement file's own
  // unit. That file is closed just below, but mzoaxf reopens it on the same number, so the entry
  // stays valid.
  list_int_set(unit_list, axsun, 1);
  std::string e;
  clseq(axsun, "keep", e);
  list_int_destroy(stack);
}

// Replays the nesting of the loop table against unit_list, so the table must list its loops in the
// order the split met them. With units 10, 11, 12 in the list, the entries begin, begin, end, end
// get 11, 12, 11, 10.
void assign_loop_axs_files(int32_t numloop) {
  static constexpr std::string_view rname = "ASSIGN_LOOP_AXS_FILES";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  list_int stack = create_list_int(20, "unit_stack");
  int32_t k = 1;
  int32_t current = list_int_get(unit_list, 1);
  list_int_append(stack, current);
  // Bounds the index into loopigarray; a zero or negative numloop visits no entry and still passes
  // the balance test below.
  const int32_t n = std::min(numloop, mmnloopig);
  for (int32_t i = 1; i <= n; ++i) {
    tploopig& e = tables.loopigarray[static_cast<size_t>(i - 1)];
    if (e.beginendtype == 'b') {
      // k is raised before the lookup because entry 1 is the statement file; the first begin takes
      // entry 2.
      ++k;
      current = list_int_get(unit_list, k);
      list_int_append(stack, current);
    } else if (e.beginendtype == 'e') {
      list_int_pop(stack);
      current = list_int_top(stack);
    }
    e.switch_axsun = current;
  }
  // The size is taken before the list is destroyed. Balanced loops leave just the statement file's
  // unit, so 1; a begin without its end leaves 2 and stops the run.
  const int32_t left = list_int_size(stack);
  list_int_destroy(stack);
  if (left != 1)
    termination::stop(termination::routine{rname}, "Stack not done", termination::error_class::program);
}

}  // namespace axs_splitting

// ---------------------------------------------------------------------------------------
// Naming and opening (mzoaxf).

namespace {

constexpr std::string_view oaxf_name = "MZOAXF";

// Opens name as an existing unformatted file on a fresh unit and closes it again,
// keeping it; whether it opened.
bool test_open(const std::string& name, std::string& errmes) {
  // The trial uses a unit of its own, so the units already obtained for the real opens stay
  // untouched.
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("TESTAX"), errmes);
  int32_t acrecl = 0;
  bool ok = false;
  opseq(unit, name, "old", "unformatted", 0, acrecl, ok, errmes);
  if (ok) {
    // The blanks give e[0] a defined value that is not 'E' should the close leave the field alone;
    // a leading 'E' marks an error status.
    std::string e(70, ' ');
    clseq(unit, "keep", e);
    if (e[0] == 'E') {
      errmes = e;
      termination::stop(termination::routine{oaxf_name}, errmes, termination::error_class::program);
    }
  }
  // The trial unit is given back whether or not the file opened.
  qdunit("end", unit, errmes);
  return ok;
}

// Reports only; the callers stop the run afterwards. The Command file is named just when it drives
// the run, since the bad name may have come from it.
void say_cannot_test_open(std::string_view what, const std::string& name, bool iscmdf) {
  qd_output::qd_to_out('t', 0, "\\\\n %% Unable to open Auxiliary ", what, " file: ", name);
  if (iscmdf)
    qd_output::qd_to_out('t', 0, "\\\\n Inputs have been taken from the Command file: ",
                         rtrim_copy(qdbas1_cmdline.cmdfil));
}

// Opens a known name with its suffix through the general opener, which stops the run
// when an essential file cannot be opened.
void open_known(int32_t unit, std::string_view name, std::string_view ftype, std::string_view suffix,
                std::string& errmes) {
  // The opener takes the stem and the suffix separately, unlike opseq, which is handed the
  // complete name elsewhere in these routines.
  int32_t acrecl = 0, lusnam = 0;
  std::string usnam;
  bool ok = false;
  opsfl(unit, true, name, "old", ftype, true, suffix, false, "", 0, acrecl, usnam, lusnam, true, ok, errmes);
  if (!ok) {
    errmes = "E-Unable to open an essential file";
    termination::stop(termination::routine{oaxf_name}, errmes, termination::error_class::user);
  }
}

void open_table_file(const std::string& word, const std::string& axtfil, const std::string& tsuf, int32_t axtun,
                     bool& axtop, bool iscmdf, std::string& errmes) {
  qd_output::qd_to_out('t', 0, "\\\\n ", word, " Table File\\\\n -----------------");
  const std::string tname = rtrim_copy(axtfil) + tsuf;
  // Recorded ahead of the trial open, so the name is noted even when the file cannot be opened.
  run_inputs::add("auxiliary table file", tname);
  if (!test_open(tname, errmes)) {
    say_cannot_test_open("Table", tname, iscmdf);
    stops::stop(stops::routine{oaxf_name}, errmes, "E-Unable to open Auxiliary Table file",
                termination::error_class::user);
  }
  // mzoaxf turns this setting off before it handles the statement file; it goes back on before the
  // table file is opened.
  qdseci(true, errmes);
  open_known(axtun, rtrim_copy(axtfil), "header", tsuf, errmes);
  axtop = true;
}

}  // namespace

// Obtains two units, settles the names, then handles the statement file before the table file. The
// statement file is opened on axsun more than once: the split reads it and closes it, and the
// final open leaves it ready for mzraxs.
void mzoaxf(std::string_view caller, std::string& axsfil, std::string& axtfil, int32_t& axsun, int32_t& axtun,
            bool& axsop, bool& axtop, bool iscmdf, std::string& errmes) {
  qd_callinfo::trace_scope trace(oaxf_name);
  // An empty argument is widened to the 512-character field the header asks for; a non-empty one
  // keeps its length and contents.
  if (axsfil.empty()) axsfil.assign(512, ' ');
  if (axtfil.empty()) axtfil.assign(512, ' ');
  qduni2("new", axsun, std::string_view("AXSUN "), errmes);
  qduni2("new", axtun, std::string_view("AXTUN "), errmes);
  // Any caller other than exactly "mz" is treated as the interpreter, which decides the suffixes,
  // the headings and whether missing names are an error.
  const bool mzcaller = caller == "mz";
  std::string ssuf, tsuf;
  int32_t lsuf = 0;
  qdsuf(mzcaller ? "axs" : "kvs", ssuf, lsuf, errmes);
  // Trailing blanks must go: the suffix is appended to file names, and its length is used to cut
  // the stem from the user's answer.
  ssuf = rtrim_copy(ssuf);
  qdsuf(mzcaller ? "axt" : "kvt", tsuf, lsuf, errmes);
  tsuf = rtrim_copy(tsuf);
  const std::string word = mzcaller ? "Auxiliary" : "VANTRE";
  qdseci(false, errmes);

  // Which names: a servant takes its master's; a generated program its own name; else
  // the Command file's "Auxiliary files =" statement.
  bool named = true;
  // The hook may be empty, in which case the run does not count as a servant. This test comes
  // first, so a servant's names win over the program name and the Command file.
  if (core_services.isslave && core_services.isslave()) {
    fixed_field::assign(axsfil, rtrim_copy(mslave::thisslavexsfile));
    fixed_field::assign(axtfil, rtrim_copy(mslave::thisslavextfile));
  } else if (mzcaller && qdbas1_variables.programfullpathnameknown) {
    const std::string path = rtrim_copy(qdbas1_variables.programfullpathname);
    // The length test keeps the substr start from wrapping and the stem from becoming empty.
    // "/run/MODEL.EXE" has the lower-cased tail ".exe" and gives "/run/MODEL"; "/run/model" has
    // the tail "odel" and stays whole. A path of four characters or fewer leaves axsfil as it was
    // passed.
    if (path.size() > 4) {
      const std::string tail = fixed_field::lower(path.substr(path.size() - 4));
      fixed_field::assign(axsfil, tail == ".exe" ? path.substr(0, path.size() - 4) : path);
    }
    axtfil = axsfil;
  } else if (iscmdf) {
    bool found = false;
    std::string cval(512, ' ');
    int32_t ival = 0;
    float rval = 0.0f;
    cmpsc("Auxiliary files =", 'c', 4, found, cval, ival, rval, errmes);
    if (found) {
      mzecmf(cval, errmes);
      fixed_field::assign(axsfil, rtrim_copy(cval));
      // One statement names both files, which then differ only in their suffix.
      fixed_field::assign(axtfil, rtrim_copy(cval));
    } else if (!mzcaller) {
      // The interpreter cannot go on without names here, whereas a generated program falls through
      // with the names its caller passed.
      qd_output::qd_to_out('t', 0, "\\\\n %% Auxiliary file names not specified\\\\n");
      errmes = "E-Auxiliary file names not specified";
      termination::stop(termination::routine{oaxf_name}, errmes, termination::error_class::user);
    }
  } else if (!mzcaller) {
    // Reached by an interpreter that is no servant and has no Command file; this is the one case
    // that asks the user. A generated program in the same position keeps the names passed in.
    named = false;
  }

  if (named) {
    qd_output::qd_to_out('t', 0, "\\\\n ", word, " Statement File\\\\n ---------------------");
    const std::string sname = rtrim_copy(axsfil) + ssuf;
    run_inputs::add("auxiliary statement file", sname);
    // The trial open comes before the split so that a missing file is reported with its name and,
    // where one is used, the Command file.
    if (!test_open(sname, errmes)) {
      say_cannot_test_open("Statement", sname, iscmdf);
      stops::stop(stops::routine{oaxf_name}, errmes, "E-Unable to open Auxiliary Statement file",
                  termination::error_class::user);
    }
    // The split needs the file closed and leaves it closed, so the open that follows can use the
    // same unit.
    axs_splitting::split_axs_loops(axsun, sname);
    open_known(axsun, rtrim_copy(axsfil), "unformatted", ssuf, errmes);
    axsop = true;
    open_table_file(word, axtfil, tsuf, axtun, axtop, iscmdf, errmes);
  } else {
    // The interpreter without names asks the user for its statement file.
    qd_output::qd_to_out('t', 0, "\\\\n VANTRE STATEMENT FILE\\\\n ---------------------");
    int32_t acrecl = 0, lusnam = 0;
    std::string usnam;
    bool ok = false;
    opsfl(axsun, false, "", "old", "unformatted", true, ssuf, false, "", 0, acrecl, usnam, lusnam, false, ok, errmes);
    if (!ok) {
      errmes = "E-VANTRE Statement file not opened";
      termination::stop(termination::routine{oaxf_name}, errmes, termination::error_class::user);
    }
    const std::string answer = rtrim_copy(usnam);
    // An answer no longer than the suffix has no stem, and the unsigned subtraction further down
    // would wrap for a shorter one.
    if (answer.size() <= ssuf.size()) {
      errmes = "E-Auxiliary file name problem";
      termination::stop(termination::routine{oaxf_name}, errmes, termination::error_class::user);
    }
    std::string e;
    // The opener has left the file open, while the split opens it by name on this same unit.
    clseq(axsun, "keep", e);
    axs_splitting::split_axs_loops(axsun, answer);
    opseq(axsun, answer, "old", "unformatted", 0, acrecl, ok, errmes);
    if (!ok) {
      errmes = "E-VANTRE Statement file not opened";
      termination::stop(termination::routine{oaxf_name}, errmes, termination::error_class::user);
    }
    axsop = true;
    // Cuts by length, relying on the name ending in the suffix: "demo.kvs" has 8 characters, less
    // 4 leaves "demo", and the table file becomes "demo.kvt".
    fixed_field::assign(axsfil, answer.substr(0, answer.size() - ssuf.size()));
    axtfil = axsfil;
    open_table_file(word, axtfil, tsuf, axtun, axtop, iscmdf, errmes);
  }

  // The table file's creation date, read without the header-array echo.
  qdseci(true, errmes);
  // The current echo setting is saved here and put back after the read, so the caller's choice
  // survives.
  std::string eha(5, ' ');
  qdeha(eha, errmes);
  qdseha("off", errmes);
  std::vector<std::string> dtxt(1, std::string(40, ' '));
  std::string lname(70, ' ');
  getcvc(axtun, "DTXT", dtxt, 1, 1, 1, 40, lname, errmes);
  qd_output::qd_to_out('t', 0, word, " Table File was created by MERIX ", rtrim_copy(dtxt[0]));
  qdseha(rtrim_copy(eha), errmes);
}

// ---------------------------------------------------------------------------------------
// The statement file's header records (mzraxs).

namespace {

constexpr std::string_view raxs_name = "MZRAXS";

// The next record of a header group, read field by field after its four leading
// characters. A record too short for its fields is a read error.
class header_record {
 public:
  // Constructing an object consumes one record, so the order of construction in mzraxs is the
  // order of the file. The object keeps a reference to errmes, which must outlive it.
  header_record(int32_t unit, std::string& errmes) : unit_(unit), errmes_(errmes) {
    const int ios = unit_io::read_record(unit_, rec_);
    if (ios == unit_io::iostat_end)
      termination::stop(termination::routine{raxs_name}, errmes_,
                        termination::error_class::end_of_file, ios, unit_);
    if (ios != unit_io::iostat_ok)
      termination::stop(termination::routine{raxs_name}, errmes_, termination::error_class::read, ios, unit_);
    take(4);
  }
  int32_t i4() {
    const std::byte* p = take(4);
    uint32_t u = 0;
    // Assembles the integer from its lowest byte up in significance, whatever the host's byte
    // order: bytes 62, 0, 0, 0 give 62, and four bytes of 255 give -1.
    for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<uint32_t>(p[k]);
    return static_cast<int32_t>(u);
  }
  bool logical() { return i4() != 0; }
  void text(std::string& field, size_t width) {
    const std::byte* p = take(width);
    field.assign(reinterpret_cast<const char*>(p), width);
  }

 private:
  const std::byte* take(size_t n) {
    // pos_ never passes the record's end. In an 8-byte record the leading characters and one
    // integer fit; a second integer would need 8 + 4 = 12 and stops the run. Extra bytes at the
    // end are ignored.
    if (pos_ + n > rec_.size())
      termination::stop(termination::routine{raxs_name}, errmes_, termination::error_class::read,
                        unit_io::iostat_short_record, unit_);
    const std::byte* p = rec_.data() + pos_;
    pos_ += n;
    return p;
  }
  int32_t unit_;
  std::string& errmes_;
  std::vector<std::byte> rec_;
  size_t pos_ = 0;
};

}  // namespace

// Moves forward through the markers XSVN, BENF, KVEN and BPNF, reading the records behind each in
// file order; a record read out of turn would shift the meaning of those after it.
void mzraxs(int32_t axsun, int32_t rqvno, axs_header_t& h, bool& pgdocp, std::string& errmes) {
  qd_callinfo::trace_scope trace(raxs_name);
  std::string tempch(4, ' ');
  bool found = false;
  psfils(axsun, "XSVN", tempch, found, errmes);
  if (found) h.vnofl = header_record(axsun, errmes).i4();
  // found is tested as well as the number, because without the marker h.vnofl keeps whatever it
  // held on entry, which could equal rqvno.
  if (!found || h.vnofl != rqvno) {
    qd_output::qd_to_out('t', 0, " [RQVNO=", std::to_string(rqvno), " but version number on AXS/KVS file is ",
                         std::to_string(h.vnofl), ".]");
    qd_output::qd_to_out('t', 0,
                         "\\\\n %% This AXS/KVS file must have been written by a different version of MERIX.\\\\n"
                         "   It is not compatible with the program you are running.");
    qd_output::qd_to_out('t', 0, "\\\\n You need to rerun the current version of MERIX first.");
    errmes = "E-Incompatible Auxiliary files";
    termination::stop(termination::routine{raxs_name}, errmes, termination::error_class::user);
  }

  posfil(axsun, "BENF", tempch, errmes);
  {
    header_record r(axsun, errmes);
    h.numcvc = r.i4();
    h.xcvcsn = r.i4();
    h.numbvc = r.i4();
    h.xbvcsn = r.i4();
  }
  {
    header_record r(axsun, errmes);
    h.numig = r.i4();
    h.tcsrig = r.i4();
    h.tcsmvc = r.i4();
  }
  // Each of these temporaries takes a whole record for a single integer; sharing one reader
  // between the two would look for numfm in the wrong record.
  h.numin = header_record(axsun, errmes).i4();
  h.numfm = header_record(axsun, errmes).i4();
  {
    header_record r(axsun, errmes);
    h.topeqoccinfo = r.i4();
    h.topvcoccinfo = r.i4();
  }

  posfil(axsun, "KVEN", tempch, errmes);
  {
    header_record r(axsun, errmes);
    // The order of the pointers is the order of the fields in the record. Nine integers after the
    // leading characters need 4 + 9 * 4 = 40 bytes.
    for (int32_t* p : {&h.mxkvrs, &h.mxkvis, &h.mxkvlg, &h.mxkvop, &h.mxkvin, &h.mxkvrc, &h.mxkvic, &h.mxkvns,
                       &h.mxkvstr})
      *p = r.i4();
  }

  posfil(axsun, "BPNF", tempch, errmes);
  {
    header_record r(axsun, errmes);
    // Each flag takes a full 32-bit field, so these 17 need 4 + 17 * 4 = 72 bytes; a new flag must
    // go where the file holds it.
    for (bool* p : {&h.pgdods, &h.pgdoeq, &h.pgdoud, &h.skpsmd, &h.pgdsim, &h.pgdost, &h.lowmem, &h.pgdowr,
                    &h.ndewk, &h.extuf, &h.extif, &h.anyinu, &h.ucshm, &h.pcshm, &h.oldtx, &h.pgdoas, &h.allexs})
      *p = r.logical();
  }
  {
    header_record r(axsun, errmes);
    for (int32_t* p : {&h.numcs, &h.numvc, &h.numeq, &h.numfl, &h.numst, &h.numss, &h.numrd, &h.numwr, &h.numds,
                       &h.nvcstn, &h.neqstn, &h.ncsstn, &h.numas, &h.numtr, &h.numcp})
      *p = r.i4();
  }
  {
    header_record r(axsun, errmes);
    for (int32_t* p : {&h.neqpg, &h.ndspg, &h.nwrpg, &h.tnumce, &h.neqstp}) *p = r.i4();
  }
  header_record(axsun, errmes).text(h.inffil, 512);
  header_record(axsun, errmes).text(h.datexs, 40);

  // The flag is only ever cleared here; with complementarities present the caller's value stands.
  if (h.numcp == 0) pgdocp = false;
  // The copies are taken after all records are in, and are independent values: a later change to a
  // count or flag does not alter its copy.
  h.numdso = h.numds;
  h.numwro = h.numwr;
  h.numtro = h.numtr;
  h.numaso = h.numas;
  h.naspg = h.numas;
  h.numigo = h.numig;
  h.numflo = h.numfl;
  h.dodso = h.pgdods;
  h.dowro = h.pgdowr;
  h.doaso = h.pgdoas;
}
