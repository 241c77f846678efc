// Reading the Equations file's matrix with every number checked before it is used, and the
// names of the left-hand side's columns.
#include "linear_solve/equations_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "coefficients/set_labels.h"
#include "command_file/sim_settings.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/file_form.h"
#include "header_array/model_identity.h"
#include "header_array/seq_binary.h"
#include "model_tables/wnmzcom1.h"
#include "solution_files/record_groups.h"
#include "solution_files/variable_headers.h"

namespace linear_solve {

namespace {

using stops::error_class;
constexpr std::string_view blanks4 = "    ";
const stops::routine rdeq4_name{"RDEQ4"};

using model_tables::at;

// Names the Equations file whose contents a check refused; the stop follows.
void say_refused(int32_t unit) {
  qd_output::qd_to_out('t', 0, " %% The Equations file '", unit_io::name_of(unit),
                       "' is damaged or does not belong to this model.");
}

// The values of array `header` go into arr from position `start`; `room` positions of arr
// may be used, named `name` when too few. Returns the count, checked before the read
// against `expected` (when not negative: what the file says elsewhere, `expected_as`
// telling where) and the room.
template <class T>
int32_t read_array(int32_t unit, std::string_view form, std::string_view header, std::span<T> arr, int32_t start,
                   int32_t room, std::string_view name, int32_t expected, std::string_view expected_as,
                   std::string& errmes) {
  // The count is asked for before any value is read, so an array of the wrong size is refused
  // while arr is still untouched. A negative count stands for a header that is missing.
  const int32_t n = record_groups::count_of(unit, form, header, false, errmes);
  if (n < 0) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Header \"", header, "\" is not on the file.");
    say_refused(unit);
    stops::stop(rdeq4_name, errmes, "E-Header " + std::string(header) + " not on Equations file", error_class::user);
  }
  // Callers pass -1 when nothing read so far fixes the size, as for NONZ. RPOS must then match the
  // count of NONZ, and CPTR the number of components.
  if (expected >= 0 && n != expected) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Header \"", header, "\" holds ", std::to_string(n), " values, ", expected_as,
                         " ", std::to_string(expected), ".");
    say_refused(unit);
    stops::stop(rdeq4_name, errmes, "E-Header " + std::string(header) + " of Equations file has the wrong size",
                error_class::user);
  }
  // The sum is formed in 64 bits, so a huge count from the file cannot wrap round and pass the
  // test. With start 11 and n 5 the last position used is 15, which must not exceed room.
  if (int64_t{start} - 1 + n > room) {
    parameter_problem(start - 1 + n, room, name);
    say_refused(unit);
    stops::stop(rdeq4_name, errmes, "E-Parameter value problem", error_class::user);
  }
  int32_t total = 0;
  // Form "ha" gives the array as nr by nc values, so their product is the count. In the other form
  // the unit is first positioned at the header, and the read routine then reports the total
  // itself.
  if (form == "ha") {
    int32_t nr = 0, nc = 0;
    std::string lname(70, ' ');
    if constexpr (std::is_same_v<T, float>) getrvn(unit, header, arr, room, start, nr, nc, lname, errmes);
    else getivn(unit, header, arr, room, start, nr, nc, lname, errmes);
    total = nr * nc;
  } else {
    std::string temp(4, ' ');
    posfil(unit, header, temp, errmes);
    std::string tfill(4, ' ');
    if constexpr (std::is_same_v<T, float>) r1r1bd(unit, room, name, arr, start, total, blanks4, tfill, errmes);
    else r1i1bd(unit, room, name, arr, start, total, blanks4, tfill, errmes);
  }
  // The count announced before the read and the one the read delivered must agree, because rdeq4
  // goes on to use the first as the length of the data in arr.
  if (total != n) {
    say_refused(unit);
    stops::stop(rdeq4_name, errmes, "E-Array " + std::string(header) + " is not the size it says", error_class::user);
  }
  return n;
}

// NROW: a 1 x 1 integer header, or the record after the label holding four blanks and
// the number.
int32_t read_nrow(int32_t unit, std::string_view form, std::string& errmes) {
  if (form == "ha") return record_groups::get_ints(unit, "NROW", 1, errmes)[0];
  std::string temp(4, ' ');
  posfil(unit, "NROW", temp, errmes);
  std::vector<std::byte> rec;
  int ios = unit_io::read_record(unit, rec);
  if (ios == unit_io::iostat_end)
    stops::stop(rdeq4_name, errmes, "E-End of file reading NROW", error_class::end_of_file);
  // Four bytes of fill and four of number are needed. A shorter record that was read without error
  // is given an error status here, so that the accesses below stay inside rec.
  if (ios == unit_io::iostat_ok && rec.size() < 8) ios = unit_io::iostat_short_record;
  if (ios != unit_io::iostat_ok) {
    errmes = fixed_field::fit("E-Error reading NROW", 70);
    termination::stop(rdeq4_name, errmes, error_class::read, ios, unit);
  }
  const std::string_view fill(reinterpret_cast<const char*>(rec.data()), 4);
  if (fill != blanks4) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Unequal character variables should have been equal.");
    say_refused(unit);
    dcdev("E 2 115", errmes);
    stops::stop(rdeq4_name, errmes, errmes, error_class::user);
  }
  int32_t nequat = 0;
  // The number sits at byte 4 of a byte buffer, where reading it through an int32_t pointer would
  // break the aliasing rules, hence the copy. The bytes are taken in the machine's own order.
  std::memcpy(&nequat, rec.data() + 4, 4);
  return nequat;
}

// A capacity the caller states beyond the array it gives is the program's fault.
int32_t capacity(const rdeq4_capacity& c, size_t held, std::string& errmes) {
  if (c.size < 0 || static_cast<size_t>(c.size) > held)
    stops::stop(rdeq4_name, errmes, "E-" + std::string(c.name) + " beyond the array given", error_class::program);
  // The size returned lies between 0 and the length of the span, so a position from 1 up to it is
  // inside the array.
  return c.size;
}

}  // namespace

// Works through the file in dependent steps: the component counts give totnum, NROW bounds the row
// numbers, and NONZ fixes both the number of row numbers and the closing pointer. A step moved
// ahead of the one that supplies its limit could not be checked. The pointers are shifted to the
// caller's positions only after all checks. On a stop the arrays may already hold part of the
// file's data.
rdeq4_result rdeq4(int32_t eqsuni, const rdeq4_capacities& cap, int32_t entst, int32_t ptrst, std::span<float> a,
                   std::span<int32_t> irn, std::span<int32_t> colptr, std::string& errmes) {
  const qd_callinfo::trace_scope trace("RDEQ4");
  std::string form(2, ' ');
  qdflwt("rd", eqsuni, form, errmes);
  tstlei(1, entst, "E 1  80", errmes);
  tstlei(1, ptrst, "E 1  90", errmes);
  const int32_t llicn = capacity(cap.llicn, a.size(), errmes);
  const int32_t llirn = capacity(cap.llirn, irn.size(), errmes);
  // colptr holds mmtcol pointers and the closing one.
  const int32_t mmtcol = capacity(cap.mmtcol, colptr.empty() ? 0 : colptr.size() - 1, errmes);

  rdeq4_result r;
  r.model.assign(8, ' ');
  r.modeli.assign(60, ' ');
  rmodel(eqsuni, true, form, r.model, r.versio, r.modeli, errmes);
  // A failure in rmodel shows as a text in errmes beginning with E, so the test has to come before
  // the next reading call reuses errmes.
  if (fixed_field::starts_with_e(errmes)) {
    say_refused(eqsuni);
    stops::stop(rdeq4_name, errmes, errmes, error_class::user);
  }
  variable_headers::variable_names v =
      variable_headers::rdvars(eqsuni, true, form, cap.mmvnme.size, cap.mmvnme.name, errmes);
  if (fixed_field::starts_with_e(errmes)) stops::stop(rdeq4_name, errmes, errmes, error_class::user);
  r.nvar = v.nvar;
  r.var = std::move(v.var);
  r.ncomp = std::move(v.vectle);
  // Summed in 64 bits: two variables of 1500000000 components give 3000000000, beyond the range of
  // int32_t. The later narrowing loses nothing, because with ptrst at least 1 the total has by
  // then been held to mmtcol.
  int64_t totnum = 0;
  for (int32_t n : r.ncomp) {
    if (n < 0) {
      say_refused(eqsuni);
      stops::stop(rdeq4_name, errmes, "E-A variable with fewer than 0 components", error_class::user);
    }
    totnum += n;
  }
  if (ptrst - 1 + totnum > mmtcol) {
    say_refused(eqsuni);
    stops::stop(rdeq4_name, errmes, "E-MMTCOL too small", error_class::user);
  }
  r.totnum = static_cast<int32_t>(totnum);

  r.nequat = read_nrow(eqsuni, form, errmes);
  if (r.nequat < 0) {
    say_refused(eqsuni);
    stops::stop(rdeq4_name, errmes, "E-NROW below 0", error_class::user);
  }
  if (r.nequat > cap.mmtote.size) {
    say_refused(eqsuni);
    stops::stop(rdeq4_name, errmes, "E-MMTOTE too small", error_class::user);
  }
  qd_output::qd_to_out('t', 0, " The model has ", std::to_string(r.totnum), " variables and ",
                       std::to_string(r.nequat), " equations.");

  r.totnz = read_array(eqsuni, form, "NONZ", a, entst, llicn, cap.llicn.name, -1, "", errmes);
  // A value that is not a number (or infinite) would make the matrix look singular.
  for (int32_t i = entst; i < entst + r.totnz; ++i) {
    if (std::isfinite(a[at(i)])) continue;
    // The user is told the place within the header, not within a: with entst 11, a bad value at
    // position 13 is reported as value 3.
    qd_output::qd_to_out('t', 0, "\\\\n %% Value ", std::to_string(i - entst + 1), " of header \"NONZ\" is ",
                         std::isnan(a[at(i)]) ? "not a number" : "infinite", ".");
    say_refused(eqsuni);
    stops::stop(rdeq4_name, errmes, "E-Header NONZ holds a value that is not a number", error_class::user);
  }
  read_array(eqsuni, form, "RPOS", irn, entst, llirn, cap.llirn.name, r.totnz,
             "one for each value of header \"NONZ\", which holds", errmes);
  read_array(eqsuni, form, "CPTR", colptr, ptrst, mmtcol, cap.mmtcol.name, r.totnum,
             "one for each variable, of which the file has", errmes);
  // The file holds a start for each column but no end for the last one. The closing pointer
  // supplies it, so that column i covers the entries from colptr(i) to colptr(i+1) - 1. With ptrst
  // 1, totnum 3 and totnz 5, position 4 receives 6.
  const int32_t last = ptrst + r.totnum;  // the closing pointer's position
  colptr[at(last)] = r.totnz + 1;

  for (int32_t i = entst; i < entst + r.totnz; ++i) {
    const int32_t row = irn[at(i)];
    if (row >= 1 && row <= r.nequat) continue;
    qd_output::qd_to_out('t', 0, "\\\\n **STOP because a row is out of range.");
    qd_output::qd_to_out('t', 0, " When I = ", std::to_string(i), " IRN(I) = ", std::to_string(row));
    qd_output::qd_to_out('t', 0, " but number of equations is ", std::to_string(r.nequat), ".\\\\n");
    say_refused(eqsuni);
    stops::stop(rdeq4_name, errmes, "E--TYPE: 2", error_class::user);
  }
  // Each pointer is compared with its successor, so the closing pointer limits the whole chain and
  // none can exceed totnz + 1. Equal neighbours are allowed and mean a column without entries:
  // pointers 1, 3, 3 closed by 6 describe columns of 2, 0 and 3 entries.
  for (int32_t i = ptrst; i < last; ++i) {
    const int32_t p = colptr[at(i)], next = colptr[at(i + 1)];
    if (p >= 1 && p <= next) continue;
    qd_output::qd_to_out('t', 0, " **STOP because inconsistent column pointer (COLPTR) input.");
    qd_output::qd_to_out('t', 0, " When I = ", std::to_string(i), " COLPTR(I) = ", std::to_string(p));
    qd_output::qd_to_out('t', 0, " but COLPTR(I+1) = ", std::to_string(next), ".\\\\n");
    say_refused(eqsuni);
    stops::stop(rdeq4_name, errmes, "E--TYPE: 2", error_class::user);
  }
  // The file counts entries from 1, whereas here they begin at entst. With entst 11 the pointers
  // 1, 3, 3, 6 become 11, 13, 13, 16. The shift must follow the check above, which works with the
  // file's own numbering, and it includes the closing pointer.
  if (entst > 1)
    for (int32_t i = ptrst; i <= last; ++i) colptr[at(i)] += entst - 1;
  return r;
}

// Finds the variable by walking the endogenous counts, with o the columns taken by earlier
// variables and q the entries of endlst they used. For counts 3 of 3 and 2 of 5 with list 2, 4,
// column 5 passes the first variable (o becomes 3, q stays 0) and falls in the second, where
// endlst(0 + 5 - 3) gives component 4.
void eqdvlh(int32_t colno, const condensed_names& names, const name_tables& tables, std::string& chr, int32_t& lchar,
            std::string& errmes) {
  const qd_callinfo::trace_scope trace("EQDVLH");
  if (names.cvcnam == nullptr || names.cvcncp == nullptr || names.endcmp == nullptr || names.endlst == nullptr ||
      names.cvcnin == nullptr || names.cvcsn == nullptr)
    stops::stop(stops::routine{"EQDVLH"}, errmes, "E-Condensed variables not given", error_class::program);
  const auto& endlst = *names.endlst;
  int32_t o = 0, q = 0, variable = 0, component = 0;
  for (int32_t k = 1; k <= names.numcvc && variable == 0; ++k) {
    const int32_t e = (*names.endcmp)(k), n = (*names.cvcncp)(k);
    // A variable with no endogenous components has e = 0 and cannot match, as colno would have to
    // be both above o and not above it.
    if (colno > o && colno <= o + e) {
      variable = k;
      if (e == n) {
        component = colno - o;
      } else {
        if (q + colno - o > endlst.size())
          stops::stop(stops::routine{"EQDVLH"}, errmes, "E-Endogenous list shorter than its counts",
                      error_class::program);
        component = endlst(q + colno - o);
      }
    }
    o += e;
    // Only partly endogenous variables have entries in endlst. Advancing q for the others would
    // take later components from the wrong variable's group.
    if (e > 0 && e < n) q += e;
  }
  // variable is still 0 when colno is below 1 or beyond the total of the endogenous counts.
  if (variable == 0)
    stops::stop(stops::routine{"EQDVLH"}, errmes, "E-variable number not found", error_class::program);

  // An empty field takes the name at its own length.
  const bool empty = chr.empty();
  std::string work = empty ? std::string(160, ' ') : std::move(chr);
  if (tables.vcarav && tables.stav && tables.stelav) {
    set_labels::qdcta2(variable, component, names.numcvc, *names.cvcnam, *names.cvcnin, *names.cvcsn,
                       wnmzcom1::tables.ssz, wnmzcom1::tables.stelst, wnmzcom1::tables.stadd, wnmzcom1::tables.stel,
                       ",", true, work, lchar, errmes);
  } else {
    std::string digits(12, ' ');
    int32_t ldigits = 0;
    qdpitc(component, digits, ldigits, errmes);
    const std::string_view name = (*names.cvcnam)(variable);
    const std::string_view trimmed = fixed_field::rtrim(name);
    // A name that is all blanks keeps its first character, so the quotes are not left with nothing
    // between them.
    const std::string text = "Variable \"" + std::string(trimmed.empty() ? name.substr(0, 1) : trimmed) +
                             "\", component number " + digits.substr(0, static_cast<size_t>(ldigits));
    work = fixed_field::fit(text, work.size());
    lchar = std::max<int32_t>(static_cast<int32_t>(fixed_field::rtrim(work).size()), 1);
  }
  chr = empty ? work.substr(0, static_cast<size_t>(lchar)) : std::move(work);
}

void list_condensed_arguments(const condensed_names& names, std::string& errmes) {
  if (names.cvcnin == nullptr || names.cvcsn == nullptr)
    stops::stop(stops::routine{"MZSIM_QD"}, errmes, "E-Condensed variables not given", error_class::program);
  // at_var counts the arguments of all variables, condensed or not, because vcstn joins them all,
  // while sets counts only those copied. With argument counts 2, 1, 2 and only the first and third
  // variables condensed, the third reads vcstn(4) and vcstn(5) and writes cvcsn(3) and cvcsn(4).
  int32_t condensed = 0, sets = 0, at_var = 0;
  for (int32_t v = 1; v <= wnmzcom1::tables.numvc; ++v) {
    const int32_t n = wnmzcom1::tables.vcnind(v);
    if (wnmzcom1::tables.vcstat(v)[0] == 'c') {
      // The counter is raised before the test, so an entry past the end of cvcnin stops the run
      // before it is stored.
      if (++condensed > names.cvcnin->size())
        stops::stop(stops::routine{"MZSIM_QD"}, errmes, "E-More condensed variables than MMNCVC",
                    error_class::program);
      (*names.cvcnin)(condensed) = n;
      for (int32_t k = 1; k <= n; ++k) {
        // Two limits apply, the stated dcvcsn and the actual length of cvcsn, and the smaller one
        // rules.
        if (++sets > std::min<int64_t>(names.dcvcsn, names.cvcsn->size()))
          stops::stop(stops::routine{"MZSIM_QD"}, errmes, "E-DCVCSN error", error_class::program);
        (*names.cvcsn)(sets) = wnmzcom1::tables.vcstn(at_var + k);
      }
    }
    at_var += n;
  }
}

}  // namespace linear_solve
