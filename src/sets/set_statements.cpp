// SET statements in steps: the set's kind, the size step, the placing of its names among the
// other sets' blocks, the element step, and the check that the blocks follow without gaps.
#include "sets/set_statements.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "coefficients/coefficient_views.h"
#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sets/built_sets.h"
#include "sets/set_element_reads.h"

namespace {

using fixed_field::rtrim;
using termination::error_class;

constexpr std::string_view rname = "MZST";

// How the set is built, from its construction code (stiscn = stiecn).
enum class kind { plain, equality, product, condition, ranked, expression, undetermined_expression };

struct construction {
  int32_t code;
  kind k;
};
constexpr construction constructions[] = {
    {-130, kind::equality}, {-140, kind::product},    {-200, kind::condition},
    {-210, kind::ranked},   {-150, kind::expression}, {-100, kind::undetermined_expression},
};

kind kind_of(int32_t setno) {
  const auto& tables = wnmzcom1::tables;
  if (tables.stiscn(setno) != tables.stiecn(setno)) return kind::plain;
  for (const auto& c : constructions)
    if (c.code == tables.stiscn(setno)) return c.k;
  return kind::plain;
}

char letter(const model_tables::text_column& col, int32_t row) { return col(row)[0]; }

void say_letters(int32_t setno) {
  const auto& tables = wnmzcom1::tables;
  qd_output::qd_to_out('t', 0, "TYPE=\"", tables.sttp(setno), "\", SZST=\"", tables.stszst(setno), "\"");
  qd_output::qd_to_out('t', 0, "ELST=\"", tables.stelstorig(setno), "\"");
}

// Whether this pass runs the statement (by the statement's postsim flag).
bool runs_now(char postsim) {
  const bool fstpas = mzrun1.fstpas, didpre = kvinc1.didpre, prelim = kvinc1.prelim;
  switch (postsim) {
    case 'n': return !(fstpas && didpre) && (fstpas || prelim);
    case 'y': return psimmod1.postsimpass2 && !(fstpas && didpre);
    default: return !(fstpas && didpre);
  }
}

// The size of another set this one is built from; it must have been sized already.
int32_t size_of_source(int32_t source, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (source < 1 || source > tables.numst)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected source set", error_class::program);
  return tables.ssz(source);
}

// The size step. Returns the number of names on file for a set read from a file.
int32_t size_step(int32_t setno, kind k, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const char tp = letter(tables.sttp, setno), szst = letter(tables.stszst, setno),
             elst = letter(tables.stelstorig, setno);
  switch (k) {
    case kind::equality: built_sets::equality_size(setno, errmes); break;
    case kind::ranked:
      tables.ssz(setno) = size_of_source(tables.stisin(setno), errmes);
      break;
    case kind::product: built_sets::product_size(setno, errmes); break;
    case kind::condition: built_sets::condition_size(setno, errmes); break;
    default:
      if (tp == 'n') {
        switch (szst) {
          case 'f':
            tables.ssz(setno) = tables.stszub(setno);
            break;
          case 'c': {
            if (tables.stszcn(setno) < 1)
              stops::stop(stops::routine{rname}, errmes, "E-Unexpected SZCN", error_class::program);
            tables.ssz(setno) = coefficient_values::integers(tables.stszcn(setno), rname, errmes)[0];
            break;
          }
          case 'e': break;  // from the elements, below
          default: {
            say_letters(setno);
            stops::stop(stops::routine{rname}, errmes, "E-Unexpected TYPE, SZST and/or ELST", error_class::program);
          }
        }
      } else if (tp == 'i') {
        if (elst == 'f')
          tables.ssz(setno) = tables.stszub(setno);
        else if (elst == 'i') built_sets::intertemporal_size(setno, errmes);
        else {
          say_letters(setno);
          stops::stop(stops::routine{rname}, errmes, "E-Unexpected TYPE, SZST and/or ELST", error_class::program);
        }
      } else {
        say_letters(setno);
        stops::stop(stops::routine{rname}, errmes, "E-Unexpected TYPE, SZST and/or ELST", error_class::program);
      }
  }
  int32_t nread = 0;
  if (tp == 'n' && elst == 'r') nread = set_element_reads::header_size(setno, errmes);
  // The expression's size replaces any other; its names wait on the expression stack.
  if (k == kind::expression || k == kind::undetermined_expression) built_sets::expression_size(setno, errmes);
  return nread;
}

// The element codes whose names are built while the statement runs.
bool builds_names(char elst) { return std::string_view("=EFRipr").find(elst) != std::string_view::npos; }

// New place for the set's names at the end of the sets before it: the blocks of later
// sets move up by the set's size.
void place(int32_t setno, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t size = tables.ssz(setno);
  if (size < 0) stops::stop(stops::routine{rname}, errmes, "E-SSZ(SETNO) problem", error_class::program);
  const int64_t top = int64_t{kvinc1.tpstel} + size;
  if (top > std::numeric_limits<int32_t>::max()) {
    qd_output::qd_to_out('t', 0, "\\\\n %% The sets have ", std::to_string(top),
                         " elements together, more than this program can hold.");
    stops::stop(stops::routine{rname}, errmes, "E-Too many elements", error_class::user);
  }
  tables.stadd(setno) = kvinc1.tpstel + 1;
  kvinc1.tpstel = static_cast<int32_t>(top);
  mzincp(kvinc1.tpstel, tables.mmel, "MMEL", errmes);
  int32_t m = setno + 1;
  while (m <= tables.numst && tables.stadd(m) <= 0) ++m;
  if (m > tables.numst) return;
  tables.stadd(setno) = tables.stadd(m);
  // A set without elements takes no room: the later blocks stay where they are (moving a
  // name onto itself would empty it).
  if (size == 0) return;
  auto& stel = tables.stel.data();
  auto& longstel = tables.longstel.data();
  for (int32_t k = tables.numst; k >= m; --k) {
    if (tables.stadd(k) <= 0) continue;
    const int64_t from = tables.stadd(k), n = tables.stszub(k);
    if (n < 0 || from + n - 1 + size > tables.mmel)
      stops::stop(stops::routine{rname}, errmes,
                  "E-Elements of set " + std::to_string(k) + " beyond the element tables", error_class::program);
    const auto b = static_cast<std::ptrdiff_t>(from - 1), e = static_cast<std::ptrdiff_t>(from - 1 + n);
    std::move_backward(stel.begin() + b, stel.begin() + e, stel.begin() + e + size);
    std::move_backward(longstel.begin() + b, longstel.begin() + e, longstel.begin() + e + size);
    tables.stadd(k) += size;
  }
}

// The element step. `caller` goes on to the value copy of a ranked set.
void element_step(std::string_view caller, int32_t setno, int32_t nread, bool sertab, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const char elst = letter(tables.stelstorig, setno), tp = letter(tables.sttp, setno);
  tables.stist(setno) = 0;
  if (tp == 'i' && elst == 'i') {
    built_sets::intertemporal_names(setno, errmes);  // sets stist, also without a block
    return;
  }
  if (tables.stadd(setno) <= 0) return;  // no block: no names
  switch (elst) {
    case 'r':
      if (tp == 'n') set_element_reads::read_names(setno, nread, sertab, errmes);
      break;
    case '=': built_sets::equality_names(setno, errmes); break;
    case 'E': built_sets::expression_names(setno, errmes); break;
    case 'F': built_sets::condition_names(setno, errmes); break;
    case 'R': built_sets::ranked_names(setno, caller, errmes); break;
    case 'p': built_sets::product_names(setno, errmes); break;
    default: break;  // 'f' in place already, 'u' and others have none
  }
}

// Every set with known elements has its block right after the previous one, the
// first at 1; together they fill tpstel positions.
void check_tables(std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  int64_t s = 0;
  for (int32_t k = 1; k <= tables.numst; ++k) {
    if (tables.stelst(k) != "k") continue;
    int64_t length = 0;
    if (tables.ssz(k) >= 0)
      length = tables.ssz(k);
    else if (tables.stadd(k) > 0)
      length = tables.stszub(k);
    else continue;
    if (tables.stadd(k) != s + 1) {
      qd_output::qd_to_out('t', 0, "\\\\n %% For set number ", std::to_string(k), ", ELAD is ",
                           std::to_string(tables.stadd(k)), " but it should be ", std::to_string(s + 1));
      stops::stop(stops::routine{rname}, errmes, "E-ELAD,SSZ,STELST not consistent", error_class::program);
    }
    s += length;
  }
  if (s != kvinc1.tpstel) {
    qd_output::qd_to_out('t', 0, "MZST, end. TPSTEL=", std::to_string(kvinc1.tpstel), ", SKIP=", std::to_string(s));
    stops::stop(stops::routine{rname}, errmes, "E-Expect TPSTEL=SKIP", error_class::program);
  }
}

}  // namespace

void mzst(std::string_view caller, int32_t igno, bool sertab, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  if (igno < 1 || igno > tables.numig || tables.igtp(igno) != "st")
    stops::stop(stops::routine{rname}, errmes, "E-Expect set here", error_class::program);
  const int32_t setno = tables.igtbn(igno);
  if (setno < 1 || setno > tables.numst)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected set number", error_class::program);
  const kind k = kind_of(setno);
  const char tp = letter(tables.sttp, setno);
  if (k == kind::undetermined_expression && (tables.stelst(setno) != "u" || tp != 'n'))
    stops::stop(stops::routine{rname}, errmes, "E-Expected simple KU set complement", error_class::program);
  if (tp != 'n' && k != kind::equality && k != kind::plain)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ISCOMP/SETCND,TYPE", error_class::program);
  if (!runs_now(letter(tables.igpostsim, igno))) return;
  const int32_t entry_size = tables.ssz(setno);

  qd_output::qd_to_out('t', 0, "Set '", rtrim(tables.stnam(setno)), "'");
  const int32_t nread = size_step(setno, k, errmes);
  if (tables.ssz(setno) < 0) stops::stop(stops::routine{rname}, errmes, "E-SSZ(SETNO) problem", error_class::program);

  const char elst = letter(tables.stelstorig, setno);
  const bool placing = kvinc1.runtel && (kvinc1.prelim || (psimmod1.postsimpass2 && entry_size == -1));
  if (placing && builds_names(elst)) {
    place(setno, errmes);
  } else if (builds_names(elst) && tables.stadd(setno) > 0) {
    // Names written again into the set's old block: it must be the same size.
    const int32_t old = entry_size >= 0 ? entry_size : tables.stszub(setno);
    if (tables.ssz(setno) != old) {
      qd_output::qd_to_out('t', 0, "\\\\n %% Set '", rtrim(tables.stnam(setno)), "' now has ",
                           std::to_string(tables.ssz(setno)), " elements but had ", std::to_string(old),
                           " when its elements were placed.");
      stops::stop(stops::routine{rname}, errmes, "E-Set size changed", error_class::user);
    }
  }
  element_step(caller, setno, nread, sertab, errmes);

  if (!kvinc1.runtsz && tables.ssz(setno) > tables.stszub(setno)) {
    qd_output::qd_to_out('t', 0, "\\\\n Error in specifying size of set '", rtrim(tables.stnam(setno)), "'.");
    qd_output::qd_to_out('t', 0, " Specified size ", std::to_string(tables.ssz(setno)), " exceeds maximum size ",
                         std::to_string(tables.stszub(setno)), ".");
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected set size", error_class::user);
  }
  if (tables.stadd(setno) > 0) mzincp(tables.stadd(setno), tables.mmel, "MMEL", errmes);
  qd_output::qd_to_out('t', 0, "  [Set has size ", std::to_string(tables.ssz(setno)), ".]");

  if (tables.stelst(setno) != "u" && tables.stadd(setno) > 0) {
    const int64_t first = tables.stadd(setno), last = first + tables.ssz(setno) - 1;
    if (last > tables.mmel)
      stops::stop(stops::routine{rname}, errmes, "E-Elements beyond the element tables", error_class::program);
    for (int64_t p = first; p <= last; ++p)
      if (rtrim(tables.longstel(p)).empty()) tables.longstel.set(p, tables.stel(p));
  }
  check_tables(errmes);
  tables.stszub(setno) = tables.ssz(setno);
}
