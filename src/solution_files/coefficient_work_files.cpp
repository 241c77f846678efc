// Writing and reading the coefficient work files.
#include "solution_files/coefficient_work_files.h"

#include <array>
#include <filesystem>

#include "command_file/cmf_state.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "core/unit_io.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/coefficient_reads.h"
#include "reads_writes/coefficient_value_writer.h"
#include "simulation/echo_off.h"
#include "simulation/run_files.h"
#include "solution_files/coefficient_values_file.h"
#include "solution_files/record_groups.h"

namespace coefficient_work_files {

namespace {

using fixed_field::rtrim;

// Saves coefficient values to header-array work files and reads them back into memory. mzrwcv
// first settles which file serves the request, given by act, cfhtp and ksint, then opens or
// rewinds it and runs one loop over the coefficients for both directions. Writing and reading pass
// the same tests and build header names with the same function, so a change to one of those tests
// affects what a later read expects to find. For first-subinterval reads the values come from an
// SLC file, whose CSCL flags must be loaded before the loop.
void out(std::string_view s) { qd_output::qd_to_out_1('t', 0, std::string(s)); }

// Reports failure to the caller instead of stopping, because each caller has its own message.
bool open_header_file(int32_t unit, std::string_view name, std::string_view status, std::string& errmes) {
  bool opened = false;
  opflpn(unit, rtrim(name), status, "header", opened, errmes);
  return opened;
}

// RDTX, RDLN and CSCL of an SLC file into the READ and coefficient tables.
void read_directory_flags(int32_t unit, bool with_reads, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // True for an old SLC file only. For the SLC file of the current run just CSCL is read.
  if (with_reads) {
    const auto rdtx =
        record_groups::get_strings("MZRWCV", unit, "RDTX", 1, tables.numrd, "NUMRD", "E-NCRead problem", errmes);
    const auto rdln =
        record_groups::get_strings("MZRWCV", unit, "RDLN", 70, tables.numrd, "NUMRD", "E-NCRead problem", errmes);
    for (size_t k = 0; k < rdtx.size(); ++k) tables.rdtxor.set(static_cast<int64_t>(k) + 1, rdtx[k]);
    for (size_t k = 0; k < rdln.size(); ++k) tables.rdlnm.set(static_cast<int64_t>(k) + 1, rdln[k]);
  }
  const auto cscl =
      record_groups::get_strings("MZRWCV", unit, "CSCL", 1, tables.numcs, "NUMCS", "E-NCRead problem", errmes);
  // The loop in mzrwcv uses these flags to pass over coefficients that the SLC file does not hold.
  // Subscripts in the tables start at 1, hence k + 1.
  for (size_t k = 0; k < cscl.size(); ++k) tables.cscalc(static_cast<int64_t>(k) + 1) = cscl[k][0];
}

}  // namespace

std::string getucxfilename(int32_t kmstsl, int32_t ksint, std::string& errmes) {
  static constexpr std::array<std::string_view, 4> suffixes{".uc5", ".uc6", ".uc7", ".uc8"};
  // The check also guards the subscript into the four suffixes below.
  if (kmstsl < 1 || kmstsl > 4)
    stops::stop(stops::routine{"GetUCXFileName"}, errmes, "E-Unexpected KMSTSL", stops::error_class::program);
  // The root stops at the first "." of the file's own name: a dot in a folder name is kept.
  std::string cmf(rtrim(qdbas1_cmdline.cmdfil));
  if (cmf.empty()) cmf = qdbas1_cmdline.cmdfil.substr(0, 1);
  const std::filesystem::path p(cmf);
  const std::string leaf = p.filename().string();
  // Without a dot, find gives npos and the whole name is kept. For "/runs/a.b/sim.v2.cmf" the stem
  // is "sim"; with ksint = 3 and kmstsl = 2 the result is "/runs/a.b/sim-3-2.uc6", and with kmstsl
  // = 4 it is "/runs/a.b/sim-3.uc8".
  const std::string stem = leaf.substr(0, leaf.find('.'));
  const std::string root = (p.parent_path() / stem).string();
  std::string name = root + "-" + std::to_string(ksint);
  if (kmstsl < 4) name += "-" + std::to_string(kmstsl);
  name += suffixes[static_cast<size_t>(kmstsl - 1)];
  // Pads with blanks to 512 characters; a longer name is kept whole.
  return fixed_field::fit(name, std::max<size_t>(512, name.size()));
}

void mzrwcv(char act, char cfhtp, int32_t cfhun, std::string_view cfhfil, int32_t ksint, int32_t kmstsl, bool& uwkop,
            bool usecsnud, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRWCV");
  auto& tables = wnmzcom1::tables;
  auto& run_files_record = run_files::record;
  if (cfhtp != 'u' && cfhtp != 'U' && cfhtp != 'b') stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Unexpected CFHTP: " + std::string(1, cfhtp), stops::error_class::program);
  // The first subinterval takes its starting values from an SLC file, so there is no Interval Work
  // file to write then.
  if (act == 'w' && ksint == 1 && cfhtp == 'b') stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Should not be called here", stops::error_class::program);
  int32_t ucun = 0;
  std::string ucfil;
  // This kind can only be written. It has a unit and a name of its own, and the caller's cfhun is
  // not used.
  if (cfhtp == 'U') {
    if (act != 'w') stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Expect ACT=\"w\" when CFHTP=\"U\" but ACT=" + std::string(1, act), stops::error_class::program);
    qduni2("new", ucun, "UC567 ", errmes);
    ucfil = getucxfilename(kmstsl, ksint, errmes);
    if (!open_header_file(ucun, ucfil, "new", errmes))
      stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Error opening UC567 file: " + std::string(rtrim(ucfil)), stops::error_class::program);
  }
  bool readnewslc = false, readoldslc = false;
  if (act == 'w') {
    out(cfhtp == 'u'   ? "\\\\n (Writing the Update Work file.)"
        : cfhtp == 'U' ? "\\\\n (Writing the UC5/6/7 file.)"
                       : "\\\\n (Writing the Interval Work file.)");
  } else if (act == 'r') {
    if (cfhtp == 'u') {
      out("\\\\n (Reading the Update Work file.)");
    } else if (ksint > 1) {
      out("\\\\n (Reading the Interval Work file.)");
    } else if (cfhun == run_files_record.slcun) {
      // The SLC file this run is writing: closed, opened again for reading, and later
      // positioned at its end again so that the run goes on writing it.
      clnwhf(run_files_record.slcun, "keep", errmes);
      if (!open_header_file(run_files_record.slcun, run_files_record.slcfil, "old", errmes))
        stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Unable to re-open current SLC file",
                    stops::error_class::program);
      out("\\\\n (Reading pre-sim values from the current SLC file.)");
      read_directory_flags(run_files_record.slcun, false, errmes);
      readnewslc = true;
    } else {
      out("\\\\n (Reading pre-sim values from the old SLC file.)");
      readoldslc = true;
    }
  } else {
    stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Unexpected ACT", stops::error_class::program);
  }
  {
    const header_echo_off quiet;
    if (cfhtp == 'u' && act == 'w') {
      // The current echo setting is saved, switched off for this one opening and put back before
      // the result is tested, so a failed opening does not leave it off.
      bool echo_openings = true;
      qdefo(echo_openings, errmes);
      qdsefo(false, errmes);
      const bool opened = open_header_file(cfhun, cfhfil, "new", errmes);
      qdsefo(echo_openings, errmes);
      if (!opened) stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Unable to open UW file", stops::error_class::user);
      uwkop = true;
    } else if (ksint > 1 && act == 'w' && cfhtp == 'b') {
      // The Interval Work file is written afresh at every subinterval.
      clseq(cfhun, "delete", errmes);
      if (!open_header_file(cfhun, cfhfil, "new", errmes))
        stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Unable to open UW file", stops::error_class::user);
    }
    if (act == 'r') {
      // The file may stand at its end after being written, so reading begins from the top.
      qdrew(cfhun, errmes);
      if (ksint == 1 && readoldslc) {
        read_directory_flags(cfhun, true, errmes);
        // Reading the directory moves the position in the file, so it is rewound again before the
        // values are looked for.
        qdrew(cfhun, errmes);
      }
    }
    int32_t at = 0;
    for (int32_t i = 1; i <= tables.numcs; ++i) {
      const int32_t nind = tables.csnind(i);
      const int32_t first = at;
      // Advanced before any of the skips below, because the set numbers of skipped coefficients
      // also take up room in csstn. With index counts 2, 1 and 2, coefficient 3 has first = 3 and
      // reads entries 4 and 5.
      at += nind;
      // With usecsnud set, a coefficient needs csnud 'y' to be handled, except that for the
      // Interval Work file a positive csmpdm is enough by itself.
      if (usecsnud && !(tables.csmpdm(i) > 0 && cfhtp == 'b') && tables.csnud(i) != 'y') continue;
      if ((readnewslc || readoldslc) && tables.cscalc(i) == 'n') continue;
      if (cfhtp == 'U' && tables.csiufm(i) != 'y') continue;
      if (tables.csow(i) || tables.cspostsim(i) == 'y') continue;
      const std::string header = coefficient_values_file::values_header_name(i, false, errmes);
      if (act == 'w') {
        mzwcuvv(cfhtp == 'U' ? "uc" : "cs", i, "har", cfhtp == 'U' ? ucun : cfhun, header,
                fixed_field::fit(tables.csnam(i), 12), false, false, errmes);
      } else {
        // Places beyond the coefficient's own index count stay zero; at most seven are filled.
        std::array<int32_t, 7> sets{}, elts{};
        for (int32_t k = 0; k < nind && k < 7; ++k) sets[static_cast<size_t>(k)] = tables.csstn(first + k + 1);
        std::string txoo(3, ' ');
        mzrdpcu(cfhun, 'h', header, "cs", i, sets, elts, false, "nnnn", true, txoo, errmes);
      }
    }
    // An Update Work file is used up by one reading: it is deleted unless the debug switch keeps
    // it, and uwkop tells the caller that it is no longer open.
    if (cfhtp == 'u' && act == 'r') {
      clseq(cfhun, mzdebg::debg[mzdebg::keep_work_files] ? "keep" : "delete", errmes);
      uwkop = false;
    }
    // The Update Work file stays open after writing, because the later read rewinds the same unit
    // without opening it.
    if (cfhtp == 'u' && act == 'w' && !readnewslc) return;
    if (readnewslc) {
      clnwhf(run_files_record.slcun, "keep", errmes);
      // Reading left the run's own SLC file somewhere in its middle. It is opened again for
      // writing and moved to its end, so that the next headers follow the existing ones; failing
      // to get there stops the run.
      if (!open_header_file(run_files_record.slcun, run_files_record.slcfil, "wro", errmes))
        stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Unable to open current SLC file for repositioning", stops::error_class::program);
      bool endok = false;
      endseq(run_files_record.slcun, "header", endok, errmes);
      if (!endok) stops::stop(stops::routine{"MZRWCV"}, errmes, "E-Could not go to end of SLC file", stops::error_class::program);
    }
    if (cfhtp == 'U') {
      // Nothing here reads this file back, so it is closed and its unit released in the same call.
      clnwhf(ucun, "keep", errmes);
      qdunit("end", ucun, errmes);
    }
  }
}

}  // namespace coefficient_work_files
