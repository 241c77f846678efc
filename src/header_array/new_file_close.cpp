// The duplicate-header check of a new file (names in file order, compared case-blind) and its
// closing under the run's duplicate-header policy.
#include "header_array/new_file_close.h"

#include <algorithm>
#include <vector>

#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "core/fixed_field.h"
#include "files/unit_names.h"
#include "header_array/closed_files.h"
#include "header_array/har_files.h"
#include "header_array/classic_reads.h"
#include "header_array/har_stream.h"
#include "header_array/header_index_types.h"
#include "header_array/read_header_methods.h"

namespace {

constexpr std::size_t name_len = 40;

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (fixed_field::lower(a.substr(k, 1)) != fixed_field::lower(b.substr(k, 1))) return false;
  }
  return true;
}

void position_line(int32_t pos, std::string_view name) {
  qd_output::qd_to_out('t', 0, "       ", std::to_string(pos), std::string(18, ' '),
                       std::string(fixed_field::rtrim(name)));
}

// The names of the headers on the file in file order, one per header written, also when
// a name occurs twice (the index holds one entry per name and cannot show duplicates), and
// the places a walk over them makes when it takes them all in place. Where the headers up
// to a position are known (the file was checked at its last close and has only grown
// since), only the headers after it are read.
closed_files::walked names_on_file(int32_t unit) {
  closed_files::walked w;
  const int64_t keep = har_stream::current_pos(unit);
  const int64_t size = har_stream::file_size(unit);
  if (const closed_files::walked* k = closed_files::known(unit); k != nullptr && k->end <= size + 1) w = k->copy();
  if (w.end == 1) w.places = std::make_unique<har_files::unit_index>();
  har_stream::set_pos(unit, w.end);
  if (w.end <= size) read_header_methods::walk_header_names(unit, w);
  w.end = size + 1;
  har_stream::set_pos(unit, keep);
  return w;
}

}  // namespace

void duphd(int32_t mmhead, int32_t nhead, std::span<const std::string> head, bool& disthd, std::string& errmes) {
  qd_callinfo::trace_scope ts("DUPHD");
  disthd = true;
  const int32_t n = std::min<int32_t>({nhead, std::max<int32_t>(mmhead, 0), static_cast<int32_t>(head.size())});
  if (n < 2) return;
  auto at = [&](int32_t i) -> const std::string& { return head[static_cast<std::size_t>(i - 1)]; };
  for (int32_t i = 1; i <= n - 1; ++i) {
    bool reported = false;
    for (int32_t e = 1; e < i && !reported; ++e) reported = same_name(at(i), at(e));
    if (reported) continue;
    bool group = false;
    for (int32_t j = i + 1; j <= n; ++j) {
      if (!same_name(at(i), at(j))) continue;
      if (disthd) {
        qd_output::qd_to_out_1('t', 0,
                               "\\\\n %%WARNING.   This Header Array file contains two or more\\\\n  different arrays "
                               "with headers which are identical (apart");
        qd_output::qd_to_out_1('t', 0, "   from possible differences between upper and lower case\\\\n    letters).");
        qd_output::qd_to_out_1('t', 0,
                               "\\\\n NOTE that a Header Array file should not contain two such\\\\n  headers because "
                               "results of reading data from such a file");
        qd_output::qd_to_out_1('t', 0,
                               "   are unpredictable.\\\\n\\\\n Details of such duplicate headers are displayed below.");
        termination::qdwrn("in", 1);
        errmes = "W-Duplicate headers";
        disthd = false;
      }
      if (!group) {
        qd_output::qd_to_out_1('t', 0, "\\\\n\\\\n **** Below are details of two (or more) identical headers. ***");
        qd_output::qd_to_out_1('t', 0, "\\\\n   POSITION ON FILE        HEADER\\\\n");
        position_line(i, at(i));
        group = true;
      }
      position_line(j, at(j));
    }
  }
  if (!disthd) qd_output::qd_to_out_1('t', 0, "**** END OF WARNING about duplicate headers.  ********\\\\n");
}

void clnw4bh4(int32_t unit, std::string_view status, bool ishafile, std::string& errmes) {
  qd_callinfo::trace_scope ts("CLNW4BH4");
  if (fixed_field::lower(fixed_field::rtrim(status)) == "delete") {
    clseq(unit, "delete", errmes);
    return;
  }
  int32_t nhead = 0;
  std::vector<std::string> head;
  // The headers written reach the file before it is read back: a full disk is a failed
  // write, not a damaged file.
  if (const int ios = unit_io::flush(unit); ios == unit_io::iostat_write_failed)
    termination::write_failed(termination::routine{"CLNW4BH4"}, unit, ios);
  int64_t walked_to = 0;
  std::unique_ptr<har_files::unit_index> places;
  if (ishafile) {
    closed_files::walked w = names_on_file(unit);
    head = std::move(w.names);
    walked_to = w.end;
    places = std::move(w.places);
    nhead = static_cast<int32_t>(head.size());
  } else {
    std::vector<std::string> one(1, std::string(name_len, ' '));
    lsthd2(unit, true, ishafile, 1, "MMHEAD", one, nhead, errmes);
    head.assign(static_cast<std::size_t>(std::max<int32_t>(1, nhead)), std::string(name_len, ' '));
    lsthd2(unit, false, ishafile, static_cast<int32_t>(head.size()), "MMHEAD", head, nhead, errmes);
  }
  const int32_t mmhead = std::max<int32_t>(1, static_cast<int32_t>(head.size()));
  if (head.empty()) head.assign(1, std::string(name_len, ' '));

  bool disthd = true;
  duphd(mmhead, nhead, head, disthd, errmes);
  if (!disthd) {
    std::string ignored;
    qdiefn(0, unit, "Headers above are on file", ignored);
    std::string policy(1, ' ');
    std::string occ(1, ' ');
    int32_t u = unit;
    std::string query;
    qddphs("?", policy, occ, u, query);
    // Under "keep" the file must outlive the error stop that the policy raises: the
    // file layer registered it as a new file to delete on an error stop.
    if (policy[0] == 'k') termination_types::keep_at_stop(unit);
    std::string st;
    occ = "y";
    qddphs("o", policy, occ, u, st);
    // The error stop may hand the policy's error back instead of ending the run.
    if (fixed_field::is_blank(st) && (policy[0] == 'd' || policy[0] == 'k')) st = "E-Duplicate headers";
    if (fixed_field::rtrim(st) == "E-Duplicate headers") {
      errmes = st;
      std::string closemes;
      if (policy[0] == 'k') {
        qd_output::qd_to_out_1('t', 0, "This new Header Array file kept despite the above errors.");
        clseq(unit, "keep", closemes);
      } else {
        qd_output::qd_to_out_1('t', 0, "This new Header Array file deleted because of the above errors.");
        clseq(unit, "delete", closemes);
      }
      peret("CLNW4BH4");
      return;
    }
    if (fixed_field::starts_with_e(st) && !fixed_field::starts_with_e(errmes)) errmes = st;
  }
  if (!ishafile || !disthd || nhead < 1) {
    clseq(unit, status, errmes);
    return;
  }
  // A file whose headers are all distinct is kept in mind for its reopening: its names for
  // the next check and its index: the unit's, when it holds only what was read from the
  // file, else the one the walk over its headers made.
  const std::string path = unit_io::name_of(unit);
  std::unique_ptr<har_files::unit_index> index = har_files::take_har_file_index(unit);
  clseq(unit, status, errmes);
  if (!fixed_field::starts_with_e(errmes) && fixed_field::lower(fixed_field::rtrim(status)) == "keep")
    closed_files::keep(path, {std::move(head), walked_to, std::move(places)}, std::move(index));
}
