// The run-file record (reset by the state registry), the subtotal count, and the refusals of a
// Display or other run file named like a logical file or another file of the run.
#include "simulation/run_files.h"

#include <filesystem>
#include <vector>

#include "command_file/file_guard.h"
#include "command_file/qdcm.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/constants.h"
#include "model_tables/wnmzcom1.h"

namespace run_files {

// Keeps the record of the run's own files and compares their names with one another and with those
// of the logical files. The comparisons go through same_name, and a match prints a message before
// the run stops. A Display file's name can be checked twice: against the Command file's statements
// before the file is created, and against the model tables once the logical files are open. Flags
// in the record steer the checks, so a recorded Display or CVL name counts only while dspop or
// wrcvl is set.
record_t record;

namespace {
const state_registry::registrar reg{state_registry::rank::simulation, "run_files", [] { record.reset(); }};

using fixed_field::rtrim;

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// Whether two names name one file: one existing file under two spellings, or the same
// path (letter case ignored unless file names are case-sensitive) for files not made yet.
bool same_name(std::string_view a, std::string_view b) {
  // The name fields are padded with blanks to a fixed length, so both names are trimmed first. A
  // blank name matches nothing, which keeps a name that was never set from clashing with another
  // blank one.
  const std::string_view ta = rtrim(a), tb = rtrim(b);
  if (ta.empty() || tb.empty()) return false;
  if (same_existing_file(ta, tb)) return true;
  std::error_code ec;
  // Made absolute and normalised as text, so that in one folder "out/../run.dsp" and "run.dsp"
  // compare equal although neither file exists yet.
  const auto pa = std::filesystem::absolute(std::filesystem::path(ta), ec).lexically_normal().string();
  const auto pb = std::filesystem::absolute(std::filesystem::path(tb), ec).lexically_normal().string();
  std::string e;
  int32_t sensitive = 0;
  qdbnf1("case-sensitive file names", sensitive, e);
  if (sensitive == 1) return pa == pb;
  return pa.size() == pb.size() && std::equal(pa.begin(), pa.end(), pb.begin(), [](char x, char y) {
           return fixed_field::ascii_upper(x) == fixed_field::ascii_upper(y);
         });
}

// The caller's first line is the subject of a sentence that the second line completes, so it has
// to end where "must be different from" can follow.
void say_display_clash(std::string_view first_line, std::string_view dspfil) {
  out(std::string(first_line));
  out("  must be different from the name \\\\b'" + std::string(rtrim(dspfil)) + "'\\\\b of the Display file.");
  out(" You must change one of these names and rerun this.");
}

std::string upper(std::string_view s) {
  std::string u(rtrim(s));
  for (char& c : u) c = fixed_field::ascii_upper(c);
  return u;
}

}  // namespace

// Resets the flags alone; units, names and accuracy settings in the record keep their values.
void mzipfl() { record.flags = open_flags{}; }

void mzcsbt(bool iscmdf, bool pgdsim, int32_t& nsubto, std::span<const bool> debg, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCSBT");
  nsubto = 0;
  if (iscmdf && pgdsim) {
    auto& qdcm_state = qdcm::state;
    for (int32_t i = 1; i <= qdcm_state.ncm; ++i) {
      // Statements already taken by another reader are passed over and not counted.
      if (qdcm_state.taken(i)) continue;
      std::string word(128, ' ');
      int32_t nextp = 0;
      cmgnwc(word, i, 1, nextp, 0, errmes);
      // The word comes back in a field of 128 characters; upper trims the padding and ignores
      // letter case, so "subtotal" counts but a longer word that merely begins with it does not.
      if (upper(word) == "SUBTOTAL") ++nsubto;
      // Makes the status non-negative again after the word is read, so the statement stays
      // available to the routine that later processes it.
      qdcm_state.cmst[static_cast<size_t>(i)] = std::abs(qdcm_state.cmst[static_cast<size_t>(i)]);
    }
  }
  if (debg[mzdebg::report_capacities]) out(" NSUBTO=" + std::to_string(nsubto));
}

void mzntds(std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZNTDS");
  if (!record.flags.dspop) return;
  const auto& tables = wnmzcom1::tables;
  // Only the first ldspf characters are the name; a negative length is raised to 0 so that substr
  // gets a valid count.
  const std::string dsp = record.dspfil.substr(0, static_cast<size_t>(std::max(record.ldspf, 0)));
  for (int32_t l = 1; l <= tables.mmnfl; ++l) {
    for (int32_t v = 1; v <= 9; ++v) {
      const std::string& name = tables.afn(v, l);
      if (rtrim(name).empty()) continue;
      // An open Display file without a name length is an internal error. It has to stop here,
      // because same_name would treat the empty name as matching nothing and the check would pass
      // unnoticed.
      if (fixed_field::len_trim(name) < 1 || record.ldspf < 1) {
        errmes = "E-FLEN/LDSPF problem";
        termination::stop(termination::routine{"MZNTDS"}, errmes, termination::error_class::program);
      }
      if (!same_name(name, dsp)) continue;
      if (l <= tables.numfl) {
        // Version 1 is the file as first opened, an output if its type is "new"; version 2 is the
        // updated file and versions 3 to 9 are intermediate ones.
        const char* word = v == 1   ? (rtrim(tables.fltyp(l)) == "new" ? "output" : "original")
                           : v == 2 ? "updated"
                                    : "intermediate";
        say_display_clash("\\\\n %% The name of the " + std::string(word) + " file with logical name '" +
                              std::string(rtrim(tables.fllnam(l))) + "'",
                          dsp);
        stops::stop(stops::routine{"MZNTDS"}, errmes, "E-Display file is same as for another file",
                    termination::error_class::user);
      }
      // Past the logical files only the two extra slots may hold names. With numfl = 5 those are
      // slots 6 and 7, so a match in slot 8 means the tables are inconsistent.
      if (l > tables.numfl + 2) {
        errmes = "E-Unexpected LFNO";
        termination::stop(termination::routine{"MZNTDS"}, errmes, termination::error_class::program);
      }
      // The extra slots have no original version, so a match on version 1 is an internal error and
      // not the user's clash.
      if (v == 1) {
        errmes = "E-Unexpected FSNO";
        termination::stop(termination::routine{"MZNTDS"}, errmes, termination::error_class::program);
      }
      say_display_clash("\\\\n %% The name of the " +
                            std::string(v == 2 ? "updated terminal or formula initial" : "intermediate extra") +
                            " file",
                        dsp);
      stops::stop(stops::routine{"MZNTDS"}, errmes, "E-Display file is same as for another file",
                  termination::error_class::user);
    }
  }
}

void refuse_display_name(std::string_view dspfil, std::string& errmes) {
  // The Command file, the Stored-input file, the LOG file and every file the run reads.
  refuse_run_file("MZONDF", "Display file", dspfil, errmes);
  // The file of every logical file the Command file names, read or written: the Display
  // file must not replace an input nor be replaced by an output.
  const auto& tables = wnmzcom1::tables;
  for (const auto& f : logical_file_statements()) {
    if (!same_name(f.fname, dspfil)) continue;
    // Stays "original" unless the model tables hold this logical name with type "new"; the word
    // only affects the message, as the run stops either way.
    std::string kind = "original";
    for (int32_t l = 1; l <= tables.numfl; ++l)
      if (upper(tables.fllnam(l)) == upper(f.lname) && rtrim(tables.fltyp(l)) == "new") kind = "output";
    say_display_clash("\\\\n %% The name of the " + kind + " file with logical name '" + upper(f.lname) + "'", dspfil);
    stops::stop(stops::routine{"MZNTDS"}, errmes, "E-Display file is same as for another file",
                termination::error_class::user);
  }
  if (record.wrcvl && same_name(record.cvlfil, dspfil)) {
    say_display_clash("\\\\n %% The name of the CVL file", dspfil);
    stops::stop(stops::routine{"MZNTDS"}, errmes, "E-Display file is same as for another file",
                termination::error_class::user);
  }
}

// The Display and CVL files are tested first so that the message can name the role of the file at
// risk; the general check against the files the run reads comes last.
void refuse_own_file_name(std::string_view caller, std::string_view what, std::string_view name, std::string& errmes) {
  const auto say_clash = [&](std::string_view role) {
    out("\\\\n %% The " + std::string(what) + " \"" + std::string(rtrim(name)) + "\" is the " + std::string(role) +
        " of this run.\\\\n  Creating it would destroy that file. Please choose another name.");
  };
  if (record.flags.dspop && same_name(record.dspfil, name)) {
    say_clash("Display file");
    stops::stop(stops::routine{caller}, errmes, "E-" + std::string(what) + " would replace the Display file",
                termination::error_class::user);
  }
  if (record.wrcvl && same_name(record.cvlfil, name)) {
    say_clash("CVL file");
    stops::stop(stops::routine{caller}, errmes, "E-" + std::string(what) + " would replace the CVL file",
                termination::error_class::user);
  }
  refuse_run_file(caller, what, name, errmes);
}

}  // namespace run_files
