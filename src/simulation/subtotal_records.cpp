// The ENS and PNS files of the subtotals' cumulative solutions.
#include "simulation/subtotal_records.h"

#include <algorithm>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/constants.h"
#include "header_array/har_stream.h"
#include "header_array/seq_binary.h"

namespace {

// Writes the solution columns of the subtotals and the total to the ENS unit, and later carries
// them over to the PNS unit entry by entry. write_ens must have filled ENS before mzceps copies
// from it, except that mzceps starts PNS with zero entries without reading ENS. Both sides take
// their order from entry_number, which lets the copy check each entry's number as it goes. The
// caller's pndsol is the buffer through which each copied column passes.
constexpr std::string_view fill = "    ";

// The file's number of entry k of nsubto + 1: k itself, the total (0) last.
int32_t entry_number(int32_t k, int32_t nsubto) { return k == nsubto + 1 ? 0 : k; }

// One entry: its record of numbers, then the tbcol values of `column`.
void write_entry(std::string_view rname, int32_t unit, int32_t subtno, int32_t sintno, std::span<const float> column,
                 int32_t tbcol, std::string& errmes) {
  // The four characters of fill put subtno at byte 4 and sintno at byte 8; read_entry_number
  // depends on this layout.
  har_stream::record_builder b;
  b.chars(fill).i32(subtno).i32(sintno);
  const int ios = unit_io::write_record(unit, b.payload());
  if (ios != unit_io::iostat_ok) {
    errmes = fixed_field::fit("E-" + unit_io::iostat_text(ios), 70);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::write, ios, unit);
  }
  int32_t mmrlr = 0;
  qdbnf1("mmrlr", mmrlr, errmes);
  // With tbcol 0 the column is empty, so a one-element array stands in and the writer still gets a
  // real address and a size of 1.
  static const float none[1] = {0.0f};
  const std::span<const float> src = column.empty() ? std::span<const float>(none) : column;
  wr1r1b(unit, static_cast<int32_t>(src.size()), src, 1, tbcol, mmrlr, fill, errmes);
}

// The subtotal number of the entry record at the unit's position.
int32_t read_entry_number(std::string_view rname, int32_t unit, std::string& errmes) {
  std::vector<std::byte> rec;
  int ios = unit_io::read_record(unit, rec);
  if (ios == unit_io::iostat_end) {
    errmes = fixed_field::fit("E--END OF FILE DURING READ", 70);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::end_of_file, ios, unit);
  }
  // The subtotal number occupies bytes 4 to 7, so a shorter record is turned into a read error
  // before get_i32 reaches for it.
  if (ios == unit_io::iostat_ok && rec.size() < 8) ios = unit_io::iostat_short_record;
  if (ios != unit_io::iostat_ok) {
    errmes = fixed_field::fit("E--READ ERROR", 70);
    termination::stop(termination::routine{rname}, errmes, termination::error_class::read, ios, unit);
  }
  return har_stream::get_i32(rec, 4);
}

// Also catches a negative tbcol, which would become a huge length once cast to size_t for a
// subspan.
void need_room(std::string_view rname, size_t room, int32_t tbcol, std::string& errmes) {
  if (tbcol < 0 || room < static_cast<size_t>(tbcol))
    stops::stop(stops::routine{rname}, errmes, "E-TBCOL beyond the solution column", stops::error_class::program);
}

}  // namespace

namespace subtotal_records {

void write_ens(int32_t ensun, bool ensop, int32_t ksint, int32_t tbcol, int32_t nsubto, int32_t ldcol,
               std::span<const float> columns, std::string& errmes) {
  constexpr std::string_view rname = "WRENS";
  const qd_callinfo::trace_scope trace(rname);
  if (!ensop) stops::stop(stops::routine{rname}, errmes, "E-ENSUN not open", stops::error_class::program);
  // The last column needs only tbcol values, not a full ldcol: with nsubto 2, ldcol 10 and tbcol
  // 8, 28 floats are enough.
  if (nsubto < 0 || ldcol < tbcol ||
      columns.size() < static_cast<size_t>(nsubto) * static_cast<size_t>(ldcol) + static_cast<size_t>(tbcol))
    stops::stop(stops::routine{rname}, errmes, "E-Solution columns beyond the array", stops::error_class::program);
  need_room(rname, columns.size(), tbcol, errmes);
  qdrew(ensun, errmes);
  for (int32_t k = 1; k <= nsubto + 1; ++k) {
    const int32_t subtno = entry_number(k, nsubto);
    // Column 1 is the total, column 1 + k subtotal k.
    const size_t at = static_cast<size_t>(subtno) * static_cast<size_t>(ldcol);
    write_entry(rname, ensun, subtno, ksint, columns.subspan(at, static_cast<size_t>(tbcol)), tbcol, errmes);
  }
}

}  // namespace subtotal_records

void mzceps(int32_t mbncol, std::span<float> pndsol, int32_t ensun, int32_t pnsun, bool ensop, bool pnsop, int32_t tbcol,
            int32_t nsubto, bool autacc, bool accok, int32_t ksint, std::string& errmes) {
  constexpr std::string_view rname = "MZCEPS";
  const qd_callinfo::trace_scope trace(rname);
  if (!ensop || !pnsop) stops::stop(stops::routine{rname}, errmes, "E - ENSUN,PNSUN not open", stops::error_class::user);
  need_room(rname, std::min(pndsol.size(), static_cast<size_t>(std::max(mbncol, 0))), tbcol, errmes);
  // A view, not a copy: whatever is later put into pndsol, zeros or a column read from ENS, is
  // what write_entry sends out.
  const std::span<const float> column = pndsol.first(static_cast<size_t>(tbcol));
  // Before anything is accepted in the first subinterval there is no earlier solution, so every
  // entry becomes a zero column stamped 0.
  if (ksint == 1 && !accok) {
    std::fill_n(pndsol.begin(), tbcol, 0.0f);
    qdrew(pnsun, errmes);
    for (int32_t k = 1; k <= nsubto + 1; ++k) write_entry(rname, pnsun, entry_number(k, nsubto), 0, column, tbcol, errmes);
    return;
  }
  // A subinterval not accepted leaves PNS with the entries it already had.
  if (autacc && !accok) return;
  qdrew(ensun, errmes);
  qdrew(pnsun, errmes);
  // For ksint 3 the entries are stamped 3 under automatic accuracy, otherwise 2.
  const int32_t stamp = autacc ? ksint : ksint - 1;
  const int32_t room = static_cast<int32_t>(std::min<size_t>(pndsol.size(), static_cast<size_t>(mbncol)));
  // The total comes last, so pndsol holds the total's column on return; another order would leave
  // a subtotal there.
  for (int32_t k = 1; k <= nsubto + 1; ++k) {
    const int32_t expected = entry_number(k, nsubto);
    if (read_entry_number(rname, ensun, errmes) != expected)
      stops::stop(stops::routine{rname}, errmes, "E-Unexepcted SubtNoRead (ENSUN)", stops::error_class::program);
    int32_t nread = 0;
    std::string tfilpb(fill.size(), ' ');
    r1r1bd(ensun, room, "MBNCOL", pndsol, 1, nread, fill, tfilpb, errmes);
    if (nread != tbcol)
      stops::stop(stops::routine{rname}, errmes, "E-Expect TBCOL values on ENSUN", stops::error_class::program);
    write_entry(rname, pnsun, expected, stamp, column, tbcol, errmes);
  }
}
