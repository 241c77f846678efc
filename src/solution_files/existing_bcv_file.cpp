// Taking over the set information of an existing BCV file.
#include "solution_files/existing_bcv_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "solution_files/record_groups.h"
#include "solution_files/set_headers.h"

namespace existing_bcv_file {

namespace {

using namespace record_groups;

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// The readers below switch the echo off on entry and call this on their normal return, with the
// setting their caller passed in.
void leave_echo(bool echo1, std::string& errmes) { qdseha(echo1 ? "on" : "off", errmes); }

// The room of the model's tables for n entries of `what`.
void room_for(int64_t n, int64_t room, std::string_view what, std::string& errmes) {
  // The count needed goes first and the room second; `what` is the name of the size concerned,
  // such as "MMNST".
  incpar(static_cast<int32_t>(n), static_cast<int32_t>(room), what, errmes);
}

// Says which SLC file of an earlier run cannot be used and why, before the stop (the
// user's error).
void say_cannot_use(int32_t bcvun, std::string_view what) {
  out("\\\\n %% The SLC file \"" + std::string(fixed_field::rtrim(unit_io::name_of(bcvun))) + "\" cannot be used:");
  out("  " + std::string(what) + ".");
  out("  Give the SLC file written by the run that wrote the Equations file.");
}

// The headers of the sets block that the set information is read from ("ELAD" may be
// missing: the addresses are then those of the known sets one after another).
constexpr std::string_view sets_block[] = {"SZUB", "SSZ ", "SIST", "STNM", "STTP", "SSMP", "SSIO",
                                           "SSMS", "SSLS", "SSBS", "ELST", "STEL"};

// The SLC file of an earlier run must be one: a file without its sets block (empty, or
// another kind of the family's files) is refused naming the file and what it is, and so
// is one that lacks a header of the block.
void refuse_other_file(int32_t bcvun, std::string& errmes) {
  // CUMS is tested as well as the sets header, because a Solution file that also carries "SSZ "
  // would otherwise pass as an SLC file. Header names are four characters, so the blank in "SSZ "
  // belongs to the name and is trimmed only for messages.
  const bool solution = har_files::file_has_header(bcvun, "CUMS");
  if (har_files::file_has_header(bcvun, "SSZ ") && !solution) {
    // The first header found missing, in the order of the list, is the one named.
    for (const std::string_view h : sets_block)
      if (!har_files::file_has_header(bcvun, h)) {
        say_cannot_use(bcvun, "it has no header \"" + std::string(fixed_field::rtrim(h)) + "\" (it is damaged)");
        stops::stop(stops::routine{"MZNTB1"}, errmes, "E-Header " + std::string(fixed_field::rtrim(h)) + " not on SLC file",
                    stops::error_class::user);
      }
    return;
  }
  // The list of headers is needed only to tell an empty file from one of another kind. A file with
  // CUMS is reported as a Solution file before either case is considered.
  std::vector<m_str::str> headers;
  har_files::get_headers_on_file(bcvun, headers);
  const std::string what = solution        ? "it is a Solution file (it holds the results of a simulation)"
                           : headers.empty() ? "it is empty (it holds no header)"
                                             : "it has no header \"SSZ\" (it is not an SLC file)";
  say_cannot_use(bcvun, what);
  stops::stop(stops::routine{"MZNTB1"}, errmes, solution ? "E-Solution file given as SLC file" : "E-Not an SLC file",
              stops::error_class::user);
}

}  // namespace

// Returns the first problem found, or nothing, and leaves the stop to the caller, which can then
// name the file. szub and elst need an entry for each entry of ssz, and each elst string at least
// one character. The messages take set names from the model's tables, so STNM must have been
// loaded there first.
std::optional<problem> set_size_problem(int32_t bcvun, std::string_view kind, std::span<const int32_t> ssz,
                                        std::span<const int32_t> szub, std::span<const std::string> elst,
                                        std::span<const int32_t> elad_read, std::string& errmes) {
  const auto n = static_cast<int32_t>(ssz.size());
  // Set s + 1 by its number and its name (read from "STNM" into the model's tables).
  const auto set = [&](int32_t s) {
    return "set " + std::to_string(s + 1) + " (" +
           std::string(fixed_field::rtrim(wnmzcom1::tables.stnam(s + 1))) + ")";
  };
  int32_t nstel = 0;
  hahmd1(bcvun, "STEL", nstel, errmes);
  // Addresses the caller has already read are used as they are; with none given, ELAD is read from
  // the file if it is there.
  std::vector<int32_t> elad(elad_read.begin(), elad_read.end());
  if (elad.empty() && har_files::file_has_header(bcvun, "ELAD")) elad = get_ints(bcvun, "ELAD", n, errmes);
  // Without ELAD, known sets of 3 and 2 elements start at 1 and 4, and next ends at 6, one past
  // the last element.
  int64_t next = 1;  // the address of a known set when the file gives none
  for (int32_t s = 0; s < n; ++s) {
    const auto k = static_cast<size_t>(s);
    // The upper bound applies to every set, so this comes before the sets whose elements are not
    // known are passed over.
    if (ssz[k] > szub[k])
      return problem{"its header \"SSZ\" gives " + set(s) + " " + std::to_string(ssz[k]) +
                         " elements, more than its upper bound " + std::to_string(szub[k]) + " in header \"SZUB\"",
                     "E-SZUBF/SSZ problem"};
    // Sets of another status take no names of STEL, so they neither move next nor have an address
    // to check.
    if (elst[k][0] != 'k') continue;
    if (ssz[k] < 0)
      return problem{"its header \"SSZ\" gives " + set(s) + ", whose elements are known, the size " +
                         std::to_string(ssz[k]),
                     "E-Header SSZ of " + std::string(kind) + " damaged"};
    // The address is held in 64 bits so that adding a large size from a damaged file cannot
    // overflow in the range test.
    const int64_t first = elad.empty() ? next : elad[k];
    next += ssz[k];
    // A set from position 4 with 2 elements ends at 4 + 2 - 1 = 5, so it fits 5 names but not 4.
    // An empty set occupies no position and its address is not looked at.
    if (ssz[k] > 0 && (first < 1 || first + ssz[k] - 1 > nstel))
      return problem{"the elements of " + set(s) + " (" + std::to_string(ssz[k]) + " from position " +
                         std::to_string(first) + (elad.empty() ? "" : " of header \"ELAD\"") +
                         ") do not lie among the " + std::to_string(nstel) + " names of header \"STEL\"",
                     "E-Header ELAD or SSZ of " + std::string(kind) + " damaged"};
  }
  // Names left over mean that some size is too small. next adds up the sizes even when ELAD gives
  // the addresses, so sets that share names through ELAD may total more than nstel and still pass.
  if (next - 1 < nstel)
    return problem{"its header \"STEL\" holds " + std::to_string(nstel) +
                       " names but the known sets of header \"SSZ\" have " + std::to_string(next - 1) + " elements",
                   "E-Header SSZ of " + std::string(kind) + " damaged"};
  return std::nullopt;
}

file_counts mzntb1(int32_t bcvun, int32_t numst, int32_t numss, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZNTB1");
  file_counts f;
  // This comes before the counts, which are taken from headers that it requires.
  refuse_other_file(bcvun, errmes);
  hahmd1(bcvun, "SSZ ", f.numstf, errmes);
  hahmd1(bcvun, "SSMP", f.nssmpf, errmes);
  hahmd1(bcvun, "SSIO", f.numssf, errmes);
  // Only a shortage is refused: with 40 sets in the model, a file with 42 goes on and one with 38
  // stops. Both shortages are reported before the stop.
  if (f.numstf < numst || f.numssf < numss) {
    out("\\\\n The BCV file you are reading is not compatible the model Auxiliary files.");
    out(" (The file is \"" + std::string(fixed_field::rtrim(unit_io::name_of(bcvun))) + "\".)");
    if (f.numstf < numst)
      out(" The BCV file has " + std::to_string(f.numstf) + " sets but the model has " + std::to_string(numst) + ".");
    if (f.numssf < numss)
      out(" The BCV file has " + std::to_string(f.numssf) + " subsets but the model has " + std::to_string(numss) +
          ".");
    out("\\\\n Rerun this, creating the Equations and BCV files from scratch.\\\\n");
    stops::stop(stops::routine{"MZNTB1"}, errmes, "E-Incompatible BCV file", stops::error_class::user);
  }
  return f;
}

// Loads the file's set information into the model's tables and returns the total size of the sets
// with known elements. tables.numss and kvinc6_vars.nssmp must already hold the counts to be read
// from the file, while tables.numst bounds the sets whose names are compared with the model's.
int32_t mzrtb1(int32_t bcvun, int32_t numstf, std::vector<int32_t>& tempszub, bool echo1, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRTB1");
  qdseha("off", errmes);
  auto& tables = wnmzcom1::tables;
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  // The value is read only once the header is known to be there; a file without VRNO is refused
  // just like one with another value.
  bool current = har_files::file_has_header(bcvun, "VRNO");
  if (current) current = get_ints(bcvun, "VRNO", 1, errmes)[0] == 6;
  if (!current) {
    out("\\\\n %% This BCV file cannot be used. It must have been\\\\n  written by a different release of QUORLAN.");
    out(" Rerun this program and create new Equations/BCV files.");
    out(" (The file is \"" + std::string(fixed_field::rtrim(unit_io::name_of(bcvun))) + "\"; its header \"VRNO\" is not 6.)\\\\n");
    stops::stop(stops::routine{"MZRTB1"}, errmes, "E-Not current BCV file", stops::error_class::user);
  }
  int32_t nssz = 0, nssio = 0;
  hahmd1(bcvun, "SSZ ", nssz, errmes);
  hahmd1(bcvun, "SSIO", nssio, errmes);
  // numstf and numss should already agree with this file, so a difference is the program's error
  // and not the user's.
  if (nssz != numstf || nssio != tables.numss)
    stops::stop(stops::routine{"MZRTB1"}, errmes, "E-NMSTF/NUMSSF problem", stops::error_class::program);
  // Each header of the sets block holds one value per set.
  for (const std::string_view h : {"SZUB", "SIST", "STNM", "STTP", "ELST"}) {
    int32_t n = 0;
    hahmd1(bcvun, h, n, errmes);
    if (n == numstf) continue;
    say_cannot_use(bcvun, "its header \"" + std::string(h) + "\" holds " + std::to_string(n) + " values for the " +
                              std::to_string(numstf) + " sets of header \"SSZ\"");
    stops::stop(stops::routine{"MZRTB1"}, errmes, "E-N1/NUMSTF problem", stops::error_class::user);
  }
  // The room is checked before the loops below write to the tables, which they fill up to entry
  // numstf.
  room_for(numstf, tables.ssz.size(), "MMNST", errmes);
  if (numstf > 0) {
    // The upper bounds go back to the caller through tempszub and are not stored in the tables
    // here.
    tempszub = get_ints(bcvun, "SZUB", numstf, errmes);
    const auto ssz = get_ints(bcvun, "SSZ ", numstf, errmes);
    const auto stist = get_ints(bcvun, "SIST", numstf, errmes);
    const auto stnam = get_strings("MZRTB1", bcvun, "STNM", 12, numstf, "MMNST", "E-NCRead/LLST problem", errmes);
    const auto sttp = get_strings("MZRTB1", bcvun, "STTP", 1, numstf, "MMNST", "E-NCRead problem", errmes);
    if (static_cast<int32_t>(stnam.size()) != numstf || static_cast<int32_t>(sttp.size()) != numstf)
      stops::stop(stops::routine{"MZRTB1"}, errmes, "E-N1/NUMSTF problem", stops::error_class::user);
    // The model's own sets come first, under the model's names: a file that names one
    // otherwise is not of this model (the tables and the labels of its outputs know the
    // model's names).
    for (int32_t s = 1; s <= std::min(numstf, tables.numst); ++s) {
      // This must run before the loop that overwrites stnam with the file's names, or the file
      // would be compared with itself.
      const std::string ours = fixed_field::rtrim_copy(tables.stnam(s));
      const std::string theirs = fixed_field::rtrim_copy(stnam[static_cast<size_t>(s - 1)]);
      // Case and trailing blanks do not count, so "REG" matches "reg". A set to which the model
      // gives no name yet is accepted under the file's name.
      if (ours.empty() || fixed_field::lower(ours) == fixed_field::lower(theirs)) continue;
      say_cannot_use(bcvun, "its header \"STNM\" names set " + std::to_string(s) + " \"" + theirs +
                                "\", where the model has \"" + ours + "\"");
      stops::stop(stops::routine{"MZRTB1"}, errmes, "E-Set names on SLC file differ from the model's",
                  stops::error_class::user);
    }
    // From here the file's values replace the model's for all numstf sets, including those beyond
    // the model's own.
    for (int32_t s = 1; s <= numstf; ++s) {
      const auto k = static_cast<size_t>(s - 1);
      tables.ssz(s) = ssz[k];
      tables.stist(s) = stist[k];
      tables.stnam.set(s, stnam[k]);
      tables.sttp.set(s, sttp[k]);
    }
  }
  const int32_t numss = tables.numss;
  // ssmpst has one entry more than there are subsets: with 3 subsets, 4 values of SSMS are read
  // and stored.
  room_for(numss + 1, tables.ssmpst.size(), "MMNSS", errmes);
  room_for(kvinc6_vars.nssmp, kvinc6_vars.ssmp.size(), "DSSMP", errmes);
  const auto ssmp = get_ints(bcvun, "SSMP", static_cast<int32_t>(kvinc6_vars.nssmp), errmes);
  const auto ssio = get_ints(bcvun, "SSIO", numss, errmes);
  const auto ssms = get_ints(bcvun, "SSMS", numss + 1, errmes);
  // The vectors read from the file count from 0 and the tables from 1, hence the shift in these
  // loops.
  for (size_t k = 0; k < ssmp.size(); ++k) kvinc6_vars.ssmp(static_cast<int64_t>(k) + 1) = ssmp[k];
  for (int32_t s = 1; s <= numss; ++s) tables.ssios(s) = ssio[static_cast<size_t>(s - 1)];
  for (int32_t s = 1; s <= numss + 1; ++s) tables.ssmpst(s) = ssms[static_cast<size_t>(s - 1)];
  const auto ssls = get_ints(bcvun, "SSLS", numss, errmes);
  const auto ssbs = get_ints(bcvun, "SSBS", numss, errmes);
  for (int32_t s = 1; s <= numss; ++s) {
    tables.ssltsn(s) = ssls[static_cast<size_t>(s - 1)];
    tables.ssbgsn(s) = ssbs[static_cast<size_t>(s - 1)];
  }
  int32_t nelst = 0;
  hahmd1(bcvun, "ELST", nelst, errmes);
  // The count of ELST was already matched in the loop over the headers, so a difference here is
  // classed as the program's inconsistency.
  if (nelst != numstf) stops::stop(stops::routine{"MZRTB1"}, errmes, "E-N1/NUMSTF problem", stops::error_class::program);
  const auto elst = get_strings("MZRTB1", bcvun, "ELST", 1, numstf, "MMNST", "E-NCRead problem", errmes);
  if (static_cast<int32_t>(elst.size()) != numstf)
    stops::stop(stops::routine{"MZRTB1"}, errmes, "E-N1/NUMSTF problem", stops::error_class::program);
  {
    // The check runs only now because it names sets from stnam, which has been loaded above. With
    // no sets on the file tempszub keeps what the caller had in it, so the copy is brought to the
    // length of ssz.
    std::vector<int32_t> ssz, szub(tempszub.begin(), tempszub.end());
    for (int32_t s = 1; s <= numstf; ++s) ssz.push_back(tables.ssz(s));
    szub.resize(ssz.size(), 0);
    if (const std::optional<problem> p = set_size_problem(bcvun, "SLC file", ssz, szub, elst, {}, errmes)) {
      say_cannot_use(bcvun, p->what);
      stops::stop(stops::routine{"MZRTB1"}, errmes, p->text, stops::error_class::user);
    }
  }
  // The sum is kept in 64 bits until it has been checked against the file size. Sizes 3, 5 and 2
  // of which only the first and last are marked 'k' give 5.
  int64_t neltf = 0;
  for (int32_t s = 1; s <= numstf; ++s) {
    tables.stelst.set(s, elst[static_cast<size_t>(s - 1)]);
    if (elst[static_cast<size_t>(s - 1)][0] == 'k') neltf += tables.ssz(s);
  }
  // The count sizes the element tables: the names of those elements are on the file, each
  // in at least one byte, so sizes the file cannot hold are damaged.
  if (neltf < 0 || neltf > unit_io::inquire(bcvun).size)
    stops::stop_as_given(stops::routine{"MZRTB1"}, errmes,
                         "E-Header SSZ of " + unit_io::name_of(bcvun) + " gives sets of more elements than the file holds",
                         stops::error_class::user);
  leave_echo(echo1, errmes);
  return static_cast<int32_t>(neltf);
}

// Sets the upper bounds szub to the actual sizes, for every set with action 'e' and only for the
// sets after the first numst with 'o'. ssz, szub and szubf each need at least numstf entries.
void mzszub(char action, int32_t numst, int32_t numstf, std::span<const int32_t> ssz, std::span<int32_t> szub,
            std::span<const int32_t> szubf, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZSZUB");
  if (numstf < numst) stops::stop(stops::routine{"MZSZUB"}, errmes, "E-NUMST,NUMSTF problem", stops::error_class::program);
  if (action != 'e' && action != 'o')
    stops::stop(stops::routine{"MZSZUB"}, errmes, "E-Unexpected ACTION " + std::string(1, action),
                stops::error_class::program);
  // The bounds are checked for all sets whatever the action, and before anything is written, so a
  // stop leaves szub unchanged.
  for (int32_t i = 1; i <= numstf; ++i) {
    const auto k = static_cast<size_t>(i - 1);
    if (szubf[k] < ssz[k]) {
      out("SZUBF(" + std::to_string(i) + ")=" + std::to_string(szubf[k]));
      out("SSZ(" + std::to_string(i) + ")=" + std::to_string(ssz[k]));
      stops::stop(stops::routine{"MZSZUB"}, errmes, "E-SZUBF/SSZ problem", stops::error_class::program);
    }
  }
  // With numst 40 and numstf 42, 'o' changes entries 41 and 42 and leaves the first 40 as the
  // caller had them, while 'e' changes all 42.
  for (int32_t i = action == 'e' ? 1 : numst + 1; i <= numstf; ++i)
    szub[static_cast<size_t>(i - 1)] = ssz[static_cast<size_t>(i - 1)];
}

// Loads the element names, each set's status and the address of its first element. It takes the
// set sizes from tables.ssz, so mzrtb1 must have stored the file's sizes there first.
void mzrtb2(int32_t bcvun, bool echo1, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZRTB2");
  qdseha("off", errmes);
  auto& tables = wnmzcom1::tables;
  std::vector<int32_t> ssz;
  for (int32_t s = 1; s <= tables.numst; ++s) ssz.push_back(tables.ssz(s));
  // The smaller of the declared limit and the actual length of the column is passed on, so the
  // names read fit both.
  const auto room = static_cast<int32_t>(std::min<int64_t>(tables.mmel, tables.stel.size()));
  const set_headers::set_elements e =
      set_headers::rdste2(bcvun, false, "", tables.numst, "MMNST", ssz, room, "MMEL", errmes);
  if (!e.avail)
    stops::stop(stops::routine{"MZRTB2"}, errmes, "E-RDSTE2:Elements not on BCV file", stops::error_class::user);
  // The status arrives as a single character and is stored as a one-character string, the form in
  // which mzrtb1 stores it too.
  for (int32_t s = 1; s <= tables.numst; ++s) {
    tables.stelst.set(s, std::string(1, e.stelst[static_cast<size_t>(s - 1)]));
    tables.stadd(s) = e.elad[static_cast<size_t>(s - 1)];
  }
  // The names keep their order, the first going to position 1, so that the addresses in stadd
  // point at the right elements.
  for (size_t k = 0; k < e.stel.size(); ++k) tables.stel.set(static_cast<int64_t>(k) + 1, e.stel[k]);
  leave_echo(echo1, errmes);
}

}  // namespace existing_bcv_file
