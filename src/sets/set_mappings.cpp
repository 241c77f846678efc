// The set-mapping reader: codomain names from a character header, a text file or the terminal
// (kept on the terminal-data file), each stored as its position in the codomain.
#include "sets/set_mappings.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_views.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/terminal_input.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "model_tables/wnmzcom1.h"
#include "sets/subset_maps.h"
#include "coefficients/text_data_services.h"

namespace set_mappings {

namespace {

using termination::error_class;

constexpr std::string_view rname = "MZRMPE";

// The copy owns its text, so it can be joined into messages and used after the table field it came
// from has changed.
std::string trimmed(std::string_view s) { return std::string(fixed_field::rtrim(s)); }

// The count messages and stop of a header or text file whose values are not nread.
void say_count_mismatch(std::string_view mapping, int32_t nread, int32_t unit, std::string_view header, int64_t found) {
  qd_output::qd_to_out('t', 0, "\\\\n %% Error reading elements for set mapping '", mapping, "'.");
  qd_output::qd_to_out('t', 0, "\\\\n  Expected ", std::to_string(nread), " strings at header '",
                       fixed_field::rtrim(header), "' but found ", std::to_string(found), ".");
  qd_output::qd_to_out('t', 0, "  (The file is '", unit_io::name_of(unit), "'.)");
}

// The values from a character header: the first chl characters of each, blank-padded.
std::vector<std::string> header_values(int32_t unit, std::string_view header, std::string_view mapping, int32_t nread,
                                       std::string& errmes) {
  char found = ' ';
  int32_t numdim = 0, total = 0;
  std::array<int32_t, 15> dims{};
  // Type and total are asked for before the strings are fetched, so a header of the wrong kind or
  // length stops with its own message and getcvn runs only on character data of the expected
  // count.
  hahmd7(unit, header, true, true, false, ' ', found, numdim, dims, total, errmes);
  const std::string h = trimmed(header);
  // Numeric data mean the user named the wrong header, hence a user error; a type letter other
  // than r, i or c is treated below as an internal error.
  if (found == 'r' || found == 'i') {
    const std::string kind = found == 'r' ? "real" : "integer";
    qd_output::qd_to_out('t', 0, "\\\\n Expected character data, found ", kind, " data");
    qd_output::qd_to_out('t', 0, "  at header '", h, "'.");
    stops::stop(stops::routine{rname}, errmes, "E-Expected character data, found " + kind + " data", error_class::user);
  }
  if (found != 'c') {
    qd_output::qd_to_out('t', 0, "\\\\n Unexpected data type at header '", h, "'.");
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected data type: ") + found, error_class::program);
  }
  if (total != nread) {
    say_count_mismatch(mapping, nread, unit, header, total);
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected number of strings", error_class::user);
  }
  // At least one row is kept even when nread is 0, so getcvn gets a non-empty array; the resize
  // after the read brings the list back to nread rows.
  std::vector<std::string> cwa(static_cast<size_t>(std::max(nread, 1)), std::string(12, ' '));
  int32_t nsread = 0, chl = 0;
  std::string lname(70, ' ');
  getcvn(unit, header, cwa, static_cast<int32_t>(cwa.size()), 1, nsread, chl, lname, errmes);
  // The count getcvn reports is tested as well as the total from hahmd7, because the caller
  // indexes the result from 1 to nread.
  if (nsread != nread) {
    say_count_mismatch(mapping, nread, unit, header, nsread);
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected number of strings", error_class::user);
  }
  cwa.resize(static_cast<size_t>(nread));
  // chl is the length of the strings on file, limited here to the 12-character row. With chl = 8
  // the first 8 characters stay and 4 blanks follow; with chl = 20 all 12 are used.
  for (auto& v : cwa) v = fixed_field::fit(v.substr(0, static_cast<size_t>(std::clamp(chl, 0, 12))), 12);
  return cwa;
}

// The values from a text data file: its "how much data" line, then one line each.
std::vector<std::string> text_values(int32_t unit, std::string_view mapping, int32_t nread, std::string& dftopt,
                                     std::string& errmes) {
  // The reader is called through a service entry that may be unset, and calling an empty entry
  // would fail without a usable message.
  if (!text_data_services.txhmdf_strings)
    stops::stop(stops::routine{rname}, errmes, "E-Text data reader not available", error_class::program);
  int32_t first_size = 0, length = 0;
  bool eof = false, ok = false;
  text_data_services.txhmdf_strings(unit, first_size, length, dftopt, eof, ok, errmes);
  // The end of the file is tested before the general failure, so that a file that is too short is
  // reported as such and not as a read error.
  if (eof) termination::stop(termination::routine{rname}, errmes, error_class::end_of_file, -1, unit);
  if (!ok) termination::stop(termination::routine{rname}, errmes, error_class::read, -1, unit);
  if (first_size != nread) {
    // A text file has no header name, so the message gets an empty one; the file name printed
    // after it identifies the source.
    say_count_mismatch(mapping, nread, unit, "", first_size);
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected number of strings", error_class::user);
  }
  // Longer declared strings are refused, not cut: two names that differ only after character 12
  // would otherwise look the same in the codomain search.
  if (length > 12) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Error reading elements for set mapping '", mapping, "'.");
    qd_output::qd_to_out('t', 0, "\\\\n Found strings of length ", std::to_string(length),
                         " but expect strings of length 12 or less.");
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected length of strings", error_class::user);
  }
  std::vector<std::string> values(static_cast<size_t>(nread));
  // One line gives one value, with no skipping: a blank line becomes a blank name and then has to
  // pass the codomain search like any other.
  for (auto& v : values) {
    std::string line;
    const int ios = unit_io::read_line(unit, line);
    if (ios != unit_io::iostat_ok)
      termination::stop(termination::routine{rname}, errmes,
                        ios == unit_io::iostat_end ? error_class::end_of_file : error_class::read, ios, unit);
    v = fixed_field::fit(line, 12);
  }
  return values;
}

}  // namespace

// Works in four stages: check the table entries behind the statement, collect nread names from one
// of the sources, find the way from the READ's set up to the domain, then turn each name into a
// codomain position and store it at its domain position. Values are stored one by one, so a name
// that fails the search stops the run with the earlier ones already in the coefficient. Domain
// elements that the READ does not cover are not written.
void mzrmpe(int32_t igno, int32_t& actun, std::span<const int32_t> fullargsetno, std::span<const int32_t> argsetno,
            std::span<const int32_t> argeltno, int32_t numsstouse, bool ignorepostsimss, std::string& dftopt,
            std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // Blanked first because only the text file branch fills it; the other sources leave it blank for
  // the caller.
  fixed_field::assign(dftopt, "");
  if (fullargsetno.empty() || argsetno.empty() || argeltno.empty())
    stops::stop(stops::routine{rname}, errmes, "E-Expect one argument of a set mapping", error_class::program);
  // Table rows count from 1, so this one test covers both ends. Its 64-bit arguments let int32
  // indices and table sizes be compared without narrowing.
  const auto in = [](int64_t i, int64_t n) { return i >= 1 && i <= n; };
  if (!in(igno, tables.igtbn.size()))
    stops::stop(stops::routine{rname}, errmes, "E-Statement number out of range", error_class::program);
  const int32_t rdno = tables.igtbn(igno);
  // The same rdno indexes three tables, so the shortest of them sets the limit.
  if (!in(rdno, std::min({tables.rdcsn.size(), tables.rdfln.size(), tables.rdhd.size()})))
    stops::stop(stops::routine{rname}, errmes, "E-READ number out of range", error_class::program);
  const int32_t csno = tables.rdcsn(rdno);
  // The range test comes first in the condition, since the entries of csmpdm and cstp may be
  // looked up only for a valid csno. A mapping is recognised by a domain set number of at least 1
  // and the type letter i.
  if (!in(csno, std::min({tables.csmpdm.size(), tables.csmpcd.size(), tables.cstp.size()})) ||
      tables.csmpdm(csno) < 1 || tables.cstp(csno) != 'i')
    stops::stop(stops::routine{rname}, errmes, "E-Expect set mapping here", error_class::program);
  const int32_t domsetno = tables.csmpdm(csno), codsetno = tables.csmpcd(csno);
  const int32_t argset = argsetno[0], argelt = argeltno[0], fullset = fullargsetno[0];
  const int64_t nsets = std::min<int64_t>(tables.numst, tables.ssz.size());
  if (!in(domsetno, nsets) || !in(codsetno, nsets) || !in(argset, nsets) || !in(fullset, nsets))
    stops::stop(stops::routine{rname}, errmes, "E-Set of the set mapping out of range", error_class::program);
  const int32_t codsiz = tables.ssz(codsetno), domsiz = tables.ssz(domsetno);
  // A READ that names one element takes a single value; otherwise it takes one for each element of
  // the set it names, which may be the domain or a subset of it.
  const int32_t nread = argelt != 0 ? 1 : tables.ssz(argset);
  // A negative size means the set has not been sized yet. Zero passes: then no names are expected
  // and the storing loop does nothing.
  if (codsiz < 0 || domsiz < 0 || nread < 0 || (argelt != 0 && !in(argelt, domsiz)))
    stops::stop(stops::routine{rname}, errmes, "E-Sizes of the set mapping not known", error_class::program);
  const std::string mapping = trimmed(tables.csnam(csno));
  const auto element_name = [&](int32_t setno, int64_t k) {
    // stadd holds the 1-based place of the set's first name in stel. With stadd = 11, element 3 is
    // at 11 + 3 - 1 = 13. A stadd below 1 means the set has no names in the table.
    const int64_t at = int64_t{tables.stadd(setno)} + k - 1;
    if (tables.stadd(setno) < 1 || at > tables.stel.size())
      stops::stop(stops::routine{rname}, errmes, "E-Elements of set " + trimmed(tables.stnam(setno)) + " not in place",
                  error_class::program);
    return tables.stel(at);
  };

  std::string shown = mapping;
  if (argelt >= 1) shown += "(\"" + trimmed(element_name(domsetno, argelt)) + "\")";
  else if (argset != fullset)
    shown += "(" + trimmed(tables.stnam(argset)) + ")";
  qd_output::qd_to_out('t', 0, "\\\\n Reading the values of set mapping '", fixed_field::rtrim(fixed_field::fit(shown, 80)),
                       "'");

  // The values, in the order of the READ's set.
  std::vector<std::string> values;
  // Remembers that names typed now must be written out at the end; it stays false for every other
  // source and for terminal input outside the preliminary pass.
  bool typed_in_prelim = false;
  const bool terminal = tables.rdfln(rdno) == -1;
  // Terminal data are kept at a header named by the READ number in four digits.
  if (terminal && rdno > 9999)
    stops::stop(stops::routine{rname}, errmes, "E-READ number above 9999 for terminal data", error_class::program);
  // In the first pass the terminal is not asked again: the names come from the work file. actun is
  // changed for the caller too, and the rewind lets the header search begin at the start of the
  // file.
  if (terminal && mzrun1.fstpas) {
    actun = kvinc1.rdtun;
    qdrew(actun, errmes);
    // Adding 10000 and dropping the first digit gives leading zeros: READ 37 becomes 10037 and
    // then 0037. This works up to 9999, the limit tested above, and must match the header built at
    // the end of this routine.
    values = header_values(actun, fixed_field::fit(std::to_string(10000 + rdno).substr(1), 4), mapping, nread, errmes);
  } else if (terminal) {
    typed_in_prelim = kvinc1.prelim;
    qd_output::qd_to_out('t', 0, "\\\\n Reading the set mapping '", mapping, "' which maps");
    qd_output::qd_to_out('t', 0, "  the set '", fixed_field::rtrim(tables.stnam(domsetno)), "' into the set '",
                         fixed_field::rtrim(tables.stnam(codsetno)), "'.");
    if (argelt >= 1)
      qd_output::qd_to_out('t', 0, "Just reading where the mapping maps the element \"",
                           fixed_field::rtrim(element_name(domsetno, argelt)), "\".");
    else if (argset != fullset)
      qd_output::qd_to_out('t', 0, "Just reading where the mapping maps the elements of \\\\n the subset ",
                           fixed_field::rtrim(tables.stnam(argset)), ".");
    qd_output::qd_to_out('t', 0, "\\\\n Expecting ", std::to_string(nread),
                         " character strings, all elements of\\\\n  the set '",
                         fixed_field::rtrim(tables.stnam(codsetno)), "'. Please input them one per line.");
    values.resize(static_cast<size_t>(nread));
    for (auto& v : values) {
      // Every answer starts as a blank field of 12 characters, the same width with which the names
      // are later written to the work file.
      v = std::string(12, ' ');
      qdincs(v, errmes);
    }
  } else if (!fixed_field::is_blank(tables.rdhd(rdno))) {
    values = header_values(actun, tables.rdhd(rdno), mapping, nread, errmes);
  } else {
    // A blank header name in the READ is what selects a text file; dftopt is filled on this path
    // alone.
    values = text_values(actun, mapping, nread, dftopt, errmes);
  }

  // The subset chain from the READ's set up to the domain.
  std::array<int32_t, 60> chain{};
  // Stays 0 when a single element or the whole domain is read. The position is then already a
  // domain position and the translation loop below is skipped.
  int32_t levuse = 0;
  if (argelt == 0 && argset != fullset) {
    bool answer = false;
    // On success, the first levuse entries of chain hold the subset numbers to go through, in
    // order from the READ's set upwards.
    subset_maps::wnsmis(argset, fullset, ignorepostsimss, numsstouse, answer, levuse, "DSSDECN local to MZRMPE", 0,
                        chain, errmes);
    if (!answer) {
      qd_output::qd_to_out('t', 0, "ArgSetNo(1)=", std::to_string(argset), ", FullArgSetNo(1)=", std::to_string(fullset));
      stops::stop(stops::routine{rname}, errmes, "E-Not a subset", error_class::program);
    }
  }
  // The type letter of the READ's set decides how a position moves up a level: n looks it up in a
  // subset map, i adds an offset. Another letter stops here, before any value is stored, if there
  // are levels to climb.
  const char argtype = tables.sttp(argset)[0];
  if (levuse > 0 && argtype != 'n' && argtype != 'i')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected SSTP: ") + argtype, error_class::program);

  coefficient_access::mzal1c(csno, errmes);
  // The span is taken after mzal1c has handled the coefficient. It owns nothing, so a call that
  // moved the coefficient's values before the storing loop ends would leave it dangling.
  const std::span<int32_t> target = coefficient_values::integers(csno, rname, errmes);

  // Codomain names by key (first position of each), searched case-blind.
  std::unordered_map<std::string, int32_t> codomain;
  codomain.reserve(static_cast<size_t>(codsiz));
  // emplace leaves an existing key alone, so if two names differ only in case the lower position
  // is kept. Hashing the names once avoids a scan of the codomain for each value read.
  for (int32_t k = 1; k <= codsiz; ++k)
    codomain.emplace(fixed_field::lower(fixed_field::rtrim(element_name(codsetno, k))), k);

  for (int32_t i = 1; i <= nread; ++i) {
    const std::string& v = values[static_cast<size_t>(i - 1)];
    // The key is made exactly as for the codomain, without trailing blanks and in lower case, so
    // "Steel" padded to 12 characters finds "STEEL". Changing one side alone would make valid
    // names fail.
    const auto it = codomain.find(fixed_field::lower(fixed_field::rtrim(v)));
    if (it == codomain.end()) {
      qd_output::qd_to_out('t', 0, "\\\\n %% The element '", fixed_field::rtrim(v), "' is not in the codomain of\\\\n     the set mapping '",
                           mapping, "'.");
      stops::stop(stops::routine{rname}, errmes, "E-Element not in codomain", error_class::user);
    }
    // Starts as the position within the READ's set, or as the named element's domain position. For
    // an intertemporal set with offsets 2 and 5 on its two levels, value 1 goes from 1 to 3 to 8.
    int64_t pos = argelt != 0 ? argelt : i;
    for (int32_t k = 0; k < levuse; ++k) {
      const int32_t ssno = chain[static_cast<size_t>(k)];
      if (argtype == 'n') {
        pos = subset_maps::map_entry(ssno, pos, rname, errmes);
      } else {
        if (ssno > tables.ssios.size())
          stops::stop(stops::routine{rname}, errmes, "E-Subset number out of range", error_class::program);
        pos += tables.ssios(ssno);
      }
    }
    // The result must fit both the domain and the storage behind the span, as it is used directly
    // as an index on the next step.
    if (!in(pos, std::min<int64_t>(domsiz, static_cast<int64_t>(target.size()))))
      stops::stop(stops::routine{rname}, errmes, "E-Position " + std::to_string(pos) + " outside the set mapping",
                  error_class::program);
    // If the domain position is 8 and the name is third in the codomain, element 7 of the 0-based
    // span receives 3.
    target[static_cast<size_t>(pos - 1)] = it->second;
  }

  // Done last, so only names that were all found in the codomain are kept. The names themselves
  // are written, not their positions, and the first pass searches for them again.
  if (typed_in_prelim) {
    const std::string header = std::to_string(10000 + rdno).substr(1);
    std::vector<std::string> cwa = values;
    // The array handed to putcv has at least one row, while the count passed with it is still
    // nread, the number the read-back compares with.
    if (cwa.empty()) cwa.emplace_back(12, ' ');
    putcv(kvinc1.rdtun, header, cwa, static_cast<int32_t>(cwa.size()), 1, nread, 12,
          fixed_field::fit("Strings for MZRMPE: Read number " + header + " from terminal", 70), errmes);
  }
}

}  // namespace set_mappings
