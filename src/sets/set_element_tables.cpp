// The fixed elements at start-up through the EL2 work file: 52-byte records written from the
// table file, read back into the element tables, and the statuses reduced to 'k' or 'u'.
#include "sets/set_element_tables.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <span>
#include <vector>

#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/run_signals.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/temp_names.h"
#include "files/units.h"
#include "model_tables/table_file_reads.h"
#include "model_tables/wnmzcom1.h"

namespace set_elements {

namespace {

using termination::error_class;

// One element record: short name in bytes 1-12, long name in bytes 13-52.
std::vector<std::byte> record_of(const std::string& short_name, const std::string& long_name) {
  // fit brings both names to their exact widths, so the long name starts at byte 13 whatever the
  // length of the short one. The text is 52 characters, and el2_record_length must not be less, as
  // the copy below is not bounded by rec.
  const std::string text = fixed_field::fit(short_name, 12) + fixed_field::fit(long_name, 40);
  std::vector<std::byte> rec(el2_record_length);
  std::transform(text.begin(), text.end(), rec.begin(), [](char c) { return static_cast<std::byte>(c); });
  return rec;
}

void write_record(int32_t unit, int64_t recno, const std::vector<std::byte>& rec, std::string& errmes) {
  const int ios = unit_io::write_direct(unit, recno, rec);
  if (ios != unit_io::iostat_ok) {
    qd_output::qd_to_out('t', 0, " Error writing record ", std::to_string(recno), " of the element work file.");
    // The stop names the routine WNPTRC, not this helper; read_record does the same with WNGTRC.
    termination::stop(termination::routine{"WNPTRC"}, errmes, error_class::write, ios, unit);
  }
}

// Element position recno from the record of the same number.
void read_record(int32_t unit, int64_t recno, std::string& errmes) {
  std::vector<std::byte> rec(el2_record_length);
  const int ios = unit_io::read_direct(unit, recno, rec);
  if (ios != unit_io::iostat_ok) {
    qd_output::qd_to_out('t', 0, " Error reading record ", std::to_string(recno), " of the element work file.");
    termination::stop(termination::routine{"WNGTRC"}, errmes, error_class::read, ios, unit);
  }
  std::string text(el2_record_length, ' ');
  std::transform(rec.begin(), rec.end(), text.begin(), [](std::byte b) { return static_cast<char>(b); });
  auto& tables = wnmzcom1::tables;
  // The record number is also the position in both tables, so they must already reach recno. mztem
  // sees to that before it reads.
  tables.stel(recno) = text.substr(0, 12);
  tables.longstel(recno) = text.substr(12, 40);
}

}  // namespace

void mzrfe(int32_t axtun, int32_t& el2un, std::string& errmes) {
  constexpr std::string_view rname = "MZRFE";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  // Limited to what both stadd and stszub can hold, so the loops below cannot index past either; a
  // negative numst becomes 0.
  const int32_t numst =
      std::clamp(tables.numst, 0, static_cast<int32_t>(std::min(tables.stadd.size(), tables.stszub.size())));

  // The unit taken here stays in use after this routine returns. mztem reads the file through it
  // and then gives it back.
  qduni2("new", el2un, std::string_view("EL2UN"), errmes);
  // From the name's reservation until the file is registered for deletion a signal waits:
  // a stop then leaves no work file.
  std::string name;
  {
    const run_signals::held signals_wait;
    std::string reserved;
    qdlahtmn(".el2", reserved, errmes);
    name = fixed_field::rtrim(reserved);
    std::string e(70, ' ');
    qdsefo(false, e);
    // The reserved empty file is opened as it stands: nothing of another run is replaced.
    unit_io::open_options o;
    o.status = "old";
    o.action = "readwrite";
    o.form = "unformatted";
    o.access = "direct";
    o.recl = el2_record_length;
    std::string iomsg;
    const int ios = unit_io::open(el2un, name, o, iomsg);
    // Switched back before ios is tested, so that the failing path has it restored as well.
    qdsefo(true, e);
    if (ios != unit_io::iostat_ok) {
      std::error_code ec;
      // The file is not yet registered for deletion, so it is removed by hand. The error code form
      // does not throw when the removal fails, and the stop below is still reached.
      std::filesystem::remove(name, ec);
      stops::stop(stops::routine{rname}, errmes, "E-EL2UN not open", error_class::user);
    }
    termination_types::add_file_handle(el2un, "Element work file", "delete", name);
  }

  const auto elad = table_file_reads::read_ints(axtun, "ELAD", numst, errmes);
  for (int32_t i = 1; i <= numst; ++i) tables.stadd(i) = elad[static_cast<size_t>(i - 1)];

  int64_t count = 0;
  // Sets with status 'f' alone add to the count, and a negative bound adds nothing: bounds of 3,
  // -1 and 4 give 7. The sum is kept in 64 bits so that a total too large for 32 can be seen and
  // refused.
  for (int32_t i = 1; i <= numst; ++i)
    if (tables.stelst(i) == "f") count += std::max(tables.stszub(i), 0);
  if (count > std::numeric_limits<int32_t>::max()) {
    qd_output::qd_to_out('t', 0, "\\\\n %% The model lists ", std::to_string(count),
                         " fixed elements, more than this program can hold.");
    stops::stop(stops::routine{rname}, errmes, "E-Too many fixed elements", error_class::user);
  }
  const auto n = static_cast<int32_t>(count);
  const auto names = table_file_reads::read_texts(axtun, "STEL", n, 12, errmes);
  const auto long_names = table_file_reads::read_texts(axtun, "LSTL", n, 40, errmes);
  // Kept for mztem, which takes the number of elements from it; this routine therefore has to run
  // first.
  kvinc1.tpstel = n;

  for (int32_t i = 1; i <= numst; ++i) {
    const int64_t first = tables.stadd(i), size = tables.stszub(i);
    // A set with no position or no size has nothing to write. The test looks at these two values,
    // not at the status.
    if (first <= 0 || size <= 0) continue;
    // The table file comes from outside: a block must lie among the stored elements.
    if (first + size - 1 > n) {
      qd_output::qd_to_out('t', 0, "\\\\n %% Set '", fixed_field::rtrim(tables.stnam(i)), "' has elements ",
                           std::to_string(first), " to ", std::to_string(first + size - 1),
                           " but the table file stores ", std::to_string(n), ".");
      stops::stop(stops::routine{rname}, errmes, "E-Elements of a set beyond those stored", error_class::user);
    }
    // Each element goes to the record numbered by its position, so the sets may come in any order
    // of position.
    for (int64_t p = first; p < first + size; ++p)
      write_record(el2un, p, record_of(names[static_cast<size_t>(p - 1)], long_names[static_cast<size_t>(p - 1)]),
                   errmes);
  }
}

void mztem(int32_t el2un, std::string& errmes) {
  constexpr std::string_view rname = "MZTEM";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  // Comes before either reading loop, with the count that mzrfe recorded, because read_record
  // stores straight into the tables.
  kvinc3::allel("p", kvinc1.tpstel, errmes);
  // With both flags on, every stored element is read, whichever set it belongs to; otherwise just
  // the blocks of the sets with status 'f'.
  if (kvinc1.dopre && kvinc1.runtel) {
    for (int32_t p = 1; p <= kvinc1.tpstel; ++p) read_record(el2un, p, errmes);
  } else {
    const int32_t numst =
        std::clamp(tables.numst, 0, static_cast<int32_t>(std::min(tables.stadd.size(), tables.stszub.size())));
    for (int32_t i = 1; i <= numst; ++i) {
      // This needs the statuses as they were at the start. After mzmels no set has 'f' any more,
      // and nothing would be read here.
      if (tables.stelst(i) != "f") continue;
      // A set of 3 from position 4 ends at 6, and records 4 to 6 are read. With size 0 the end is
      // 3 and the loop does not run.
      const int64_t last = int64_t{tables.stadd(i)} + tables.stszub(i) - 1;
      incpar(static_cast<int32_t>(std::min<int64_t>(last, std::numeric_limits<int32_t>::max())), tables.mmel, "MMEL",
             errmes);
      // Starts at 1 at the lowest, since positions and record numbers count from 1.
      for (int64_t p = std::max(tables.stadd(i), 1); p <= last; ++p) read_record(el2un, p, errmes);
    }
  }
  // The work file is read once: it is deleted here and its unit released, so a second call would
  // have nothing to read.
  clfile(el2un, "delete", errmes);
  qduni2("end", el2un, std::string_view(""), errmes);
}

void copy_stelstorig() {
  auto& tables = wnmzcom1::tables;
  // The smallest of the three limits, so neither status table is indexed past its end. The copy
  // has to be made before mzmels runs, or the original statuses are lost.
  const int64_t n = std::min<int64_t>({tables.numst, tables.stelst.size(), tables.stelstorig.size()});
  for (int64_t i = 1; i <= n; ++i) tables.stelstorig(i) = tables.stelst(i);
}

void mzmels(std::string& /*errmes*/) {
  auto& tables = wnmzcom1::tables;
  const int64_t n = std::min<int64_t>(tables.numst, tables.stelst.size());
  for (int64_t i = 1; i <= n; ++i)
    if (tables.stelst(i) != "u") tables.stelst.set(i, "k");
}

}  // namespace set_elements
