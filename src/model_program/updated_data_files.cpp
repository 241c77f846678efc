// The updated data files at the end of a simulation.
#include "model_program/updated_data_files.h"

#include <string>
#include <vector>

#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/set_and_table_writes.h"
#include "reads_writes/value_mover.h"
#include "servants/servant_side.h"
#include "text_data/how_much_data.h"
#include "text_data/text_data.h"

namespace updated_data_files {

namespace {

const stops::routine rn{"MZUDWR"};
using stops::error_class;

bool same_header(std::string_view a, std::string_view b) {
  return fixed_field::rtrim(a).size() == fixed_field::rtrim(b).size() &&
         std::equal(fixed_field::rtrim(a).begin(), fixed_field::rtrim(a).end(), fixed_field::rtrim(b).begin(),
                    [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) ==
                                                std::toupper(static_cast<unsigned char>(y)); });
}

// The coefficient with updated values that a READ takes from header h of file f, 0 none.
int32_t updated_read(int32_t f, std::string_view h) {
  const auto& tables = wnmzcom1::tables;
  for (int32_t r = 1; r <= tables.numrd; ++r)
    if (tables.rdfln(r) == f && same_header(tables.rdhd(r), h) && tables.rdcsn(r) >= 1 &&
        tables.csiufm(tables.rdcsn(r)) == 'y')
      return tables.rdcsn(r);
  return 0;
}

// A fresh unit with the file open on it; kind "header" or, for a text data file, "formatted".
int32_t open_unit(std::string_view name, std::string_view status, std::string_view what, std::string& errmes,
                  std::string_view kind = "header") {
  int32_t unit = 0;
  qdunit("new", unit, errmes);
  bool ok = false;
  opflpn(unit, name, status, kind, ok, errmes);
  if (!ok) stops::stop(rn, errmes, std::string("E-Unable to open ") + std::string(what), error_class::user);
  return unit;
}

// Version v of header-array file f opened for writing: the updated version (made at
// start-up) at its end, an intermediate version as a new file.
int32_t open_version(int32_t f, int v, std::string& errmes) {
  const std::string name(fixed_field::rtrim(wnmzcom1::tables.afn(v, f)));
  if (v != 2) return open_unit(name, "new", "intermediate data file", errmes);
  const int32_t out = open_unit(name, "wro", "updated data file", errmes);
  bool endok = false;
  endseq(out, "header", endok, errmes);
  if (!endok) stops::stop(rn, errmes, "E-ENDSEQ failed", error_class::user);
  return out;
}

void write_file(int32_t f, int v, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const std::string original(fixed_field::rtrim(tables.afn(1, f)));
  const int32_t in = open_unit(original, "old", "original data file", errmes);
  const int32_t out = open_version(f, v, errmes);
  int32_t nhead = 0;
  std::vector<std::string> names;
  lsthd2(in, true, true, 0, "HEAD", names, nhead, errmes);
  names.assign(static_cast<size_t>(nhead), std::string(40, ' '));
  if (nhead > 0) lsthd2(in, false, true, nhead, "HEAD", names, nhead, errmes);
  for (const std::string& h : names) {
    if (same_header(h.substr(0, 2), "XX")) continue;
    const std::string header = fixed_field::fit(h, 4);
    if (const int32_t csno = updated_read(f, header); csno != 0) {
      value_mover::move_request r;
      r.csvctp = "cs";
      r.csvcno = csno;
      r.writeupdatedvalues = true;
      r.writeto = "har";
      r.thiswrun = out;
      r.headin = header;
      r.speclname = " ";
      value_mover::mzwcvva(r, errmes);
    } else {
      qdtrhd(header, in, out, errmes);
    }
  }
  clseq(in, "keep", errmes);
  int32_t i = in;
  qdunit("end", i, errmes);
  clnwhf(out, "keep", errmes);
  int32_t o = out;
  qdunit("end", o, errmes);
}

// The READs from file f in the order they run: the k-th array of a text data file is the
// one the k-th of them reads.
std::vector<int32_t> reads_from(int32_t f) {
  const auto& tables = wnmzcom1::tables;
  std::vector<int32_t> reads;
  for (int32_t r = 1; r <= tables.numrd; ++r)
    if (tables.rdfln(r) == f) reads.push_back(r);
  return reads;
}

int64_t count_of(const text_data::hmd_fields& h) {
  int64_t n = 1;
  for (int32_t i = 0; i < h.numdim; ++i) n *= h.dimsz[static_cast<size_t>(i)];
  return n;
}

// The coefficient READ `read` takes (0 none), and how the array holds it: all of its
// values (its sizes other than 1 those of the coefficient's arguments, in order), and in
// exactly the coefficient's dimensions.
struct read_array {
  int32_t csno = 0;
  bool whole = false, same_shape = false;
};

read_array read_array_of(int32_t read, const text_data::hmd_fields& h) {
  const auto& tables = wnmzcom1::tables;
  read_array a;
  a.csno = read == 0 ? 0 : tables.rdcsn(read);
  if (a.csno < 1) return a;
  std::vector<int64_t> file, coefficient;
  for (int32_t i = 0; i < h.numdim; ++i)
    if (h.dimsz[static_cast<size_t>(i)] != 1) file.push_back(h.dimsz[static_cast<size_t>(i)]);
  for (int32_t j = 1; j <= tables.csnind(a.csno); ++j)
    if (tables.csdim(j, a.csno) != 1) coefficient.push_back(tables.csdim(j, a.csno));
  a.whole = file == coefficient;
  a.same_shape = h.numdim == tables.csnind(a.csno);
  for (int32_t j = 1; a.same_shape && j <= h.numdim; ++j)
    a.same_shape = h.dimsz[static_cast<size_t>(j - 1)] == tables.csdim(j, a.csno);
  return a;
}

// Whether the array takes the updated values of its coefficient. A READ of part of an
// updated coefficient stops: its updated values do not fit the array.
bool takes_updated_values(int32_t read, const read_array& a, const text_data::hmd_fields& h, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (a.csno < 1 || tables.csiufm(a.csno) != 'y' || tables.csmpdm(a.csno) > 0) return false;
  if (a.whole && h.dattp == 'r') return true;
  qd_output::qd_to_out_1('t', 0,
                         "\\\\n %% Coefficient '" + std::string(fixed_field::rtrim(tables.csnam(a.csno))) +
                             "' is read from part of an array of the text data file '" +
                             std::string(fixed_field::rtrim(tables.afn(1, tables.rdfln(read)))) + "'.");
  stops::stop(rn, errmes, "E-Cannot update part of a text array", error_class::user);
}

// One array of the updated text data file, in the shape and layout of the original's:
// the values v, labelled by the sets of coefficient csno when it is given.
void write_text_array(int32_t out, const text_data::hmd_fields& h, const text_data::text_array& v, int32_t csno,
                      std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  text_data::text_request q;
  q.acttp = "w";
  q.actun = out;
  q.csdim = h.numdim;
  q.fixdim = true;  // the sizes of 1 before the last larger one stay in the statement
  q.readwritedirectly = true;
  for (size_t i = 0; i < static_cast<size_t>(h.numdim); ++i) q.dimarray[i] = q.hmtoreadorwritearray[i] = h.dimsz[i];
  q.dftopt = std::string(fixed_field::rtrim(h.dftopt));
  qdbnf1("mxrecl", q.mcprow, errmes);
  q.neltx = mzrun1.neltx;
  const std::string csname = csno >= 1 ? std::string(fixed_field::rtrim(tables.csnam(csno))) : std::string();
  if (csno >= 1) {
    // The sets of the coefficient label the array (for a mapping: its domain).
    q.usesei = true;
    q.csname = csname;
    for (int32_t j = 1; j <= h.numdim; ++j) q.setnoarray[static_cast<size_t>(j - 1)] = wnmzcom1::cs_arg_set(csno, j);
  } else {
    q.neltx = true;
  }
  q.wrhdln = h.hdfnd || h.lnfnd;
  q.wrhead = h.hdfnd ? std::string_view(h.header) : std::string_view(" ");
  q.wrlnm = h.lnfnd ? std::string_view(h.lname) : std::string_view(" ");
  if (csno < 1 && v.holds<std::string>()) {
    // Strings of no coefficient of the model: written with their statement, unlabelled.
    const std::span<std::string> s = v.get<std::string>();
    text_data::txwcar(out, s, h.lengthstrings, 1, static_cast<int32_t>(s.size()), h.lengthstrings, q.wrhdln,
                      q.wrhead, q.wrlnm, errmes);
    return;
  }
  bool doneok = false;
  text_data::rwrictx(q, v, doneok, errmes);
  if (!doneok) stops::stop(rn, errmes, "E-Unable to write the updated text data file", error_class::user);
}

// The updated version of text data file f: every array of the original in its order,
// those of coefficients with updated values by those values, the others as they are.
void write_text_file(int32_t f, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const std::string original(fixed_field::rtrim(tables.afn(1, f))), updated(fixed_field::rtrim(tables.afn(2, f)));
  int32_t in = open_unit(original, "old", "original data file", errmes, "formatted");
  int32_t out = open_unit(updated, "wro", "updated data file", errmes, "formatted");
  const std::vector<int32_t> reads = reads_from(f);
  for (size_t k = 0;; ++k) {
    text_data::hmd_fields h;
    text_data::txhmdf(in, false, false, h, errmes);
    if (h.imeof) break;
    if (!h.isok) stops::stop(rn, errmes, "E-Bad how-much-data statement on the original data file", error_class::user);
    const int32_t read = k < reads.size() ? reads[k] : 0;
    const auto n = static_cast<size_t>(count_of(h));
    std::vector<float> reals(h.dattp == 'r' ? n : 0);
    std::vector<int32_t> ints(h.dattp == 'i' ? n : 0);
    std::vector<std::string> strings(h.dattp == 'c' ? n : 0, std::string(static_cast<size_t>(h.lengthstrings), ' '));
    text_data::text_array a;
    if (h.dattp == 'r') a.array = std::span<float>(reals);
    else if (h.dattp == 'i') a.array = std::span<int32_t>(ints);
    else a.array = std::span<std::string>(strings);
    a.lenstringsinmemory = a.lenstringstoreadorwrite = h.lengthstrings;
    bool doneok = false;
    text_data::rdricvtx(in, h.dftopt, h.dimsz, h.numdim, a, doneok, errmes);
    if (!doneok) stops::stop(rn, errmes, "E-Unable to read the original data file", error_class::user);
    const read_array ra = read_array_of(read, h);
    if (takes_updated_values(read, ra, h, errmes)) {
      value_mover::move_request r;
      r.csvctp = "cs";
      r.csvcno = ra.csno;
      r.writeupdatedvalues = true;
      r.writeto = "arr-gaps";
      r.outarray = reals;
      r.numsstouse = tables.numss;
      value_mover::mzwcvva(r, errmes);
    }
    // An array in the coefficient's own dimensions is labelled by its elements.
    write_text_array(out, h, a, ra.same_shape ? ra.csno : 0, errmes);
  }
  clseq(in, "keep", errmes);
  qdunit("end", in, errmes);
  clseq(out, "keep", errmes);
  qdunit("end", out, errmes);
}

// A run from the files of an earlier run reads no original data file: the updated version
// of file f is made from what the run holds of it, the elements of the sets read from it,
// the mappings read from it by element names and the values of the other coefficients
// read from it (their updated values where they are updated), in the order of its READs
// (which is the order of the arrays of a text data file).
void write_file_from_tables(int32_t f, int v, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const bool text = tables.flfm(f)[0] == 't';
  const int32_t out = text ? open_unit(fixed_field::rtrim(tables.afn(2, f)), "wro", "updated data file", errmes,
                                       "formatted")
                           : open_version(f, v, errmes);
  // Set elements are read only from header-array files.
  for (int32_t s = 1; s <= tables.numst && !text; ++s)
    if (tables.stelfn(s) == f && !fixed_field::is_blank(tables.stelhd(s)))
      mzwse('h', out, s, fixed_field::fit(tables.stelhd(s), 4), fixed_field::fit(tables.stlb(s), 70), errmes);
  for (int32_t r = 1; r <= tables.numrd; ++r) {
    const int32_t csno = tables.rdcsn(r);
    if (tables.rdfln(r) != f || csno < 1) continue;
    const std::string header = fixed_field::fit(tables.rdhd(r), 4);
    if (tables.csmpdm(csno) > 0) {
      mapping_write w;
      w.flno = f;
      w.thisheader = header;
      w.csno = csno;
      w.fullargsetno[0] = w.argsetno[0] = wnmzcom1::cs_arg_set(csno, 1);
      w.fndlnm = true;
      w.actun = out;
      w.numsstouse = tables.numss;
      mzwmap(w, errmes);
      continue;
    }
    value_mover::move_request m;
    m.csvctp = "cs";
    m.csvcno = csno;
    m.writeupdatedvalues = tables.csiufm(csno) == 'y';
    m.writeto = text ? "txt" : "har";
    m.thiswrun = out;
    m.headin = header;
    m.speclname = " ";
    value_mover::mzwcvva(m, errmes);
  }
  if (text) clseq(out, "keep", errmes);
  else clnwhf(out, "keep", errmes);
  int32_t o = out;
  qdunit("end", o, errmes);
}

// The logical files whose version v the run writes: the used, updated original files,
// header-array files only for an intermediate version.
bool writes_version(int32_t f, int v) {
  const auto& tables = wnmzcom1::tables;
  if (!tables.flsm(f) || fixed_field::rtrim(tables.fltyp(f)) != "old" || tables.fludst(f)[0] != 'y') return false;
  if (fixed_field::is_blank(tables.afn(v, f))) return false;
  return v == 2 || tables.flfm(f)[0] == 'h';
}

void write_version(int32_t f, int v, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (fixed_field::is_blank(tables.afn(1, f)))
    write_file_from_tables(f, v, errmes);
  else if (tables.flfm(f)[0] == 't')
    write_text_file(f, errmes);
  else write_file(f, v, errmes);
}

}  // namespace

void write_updated_data(std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZUDWR");
  auto& tables = wnmzcom1::tables;
  for (int32_t f = 1; f <= tables.numfl; ++f) {
    if (!writes_version(f, 2)) continue;
    // Being written: a stop settles it by the file table's rules (in the extrapolation
    // calculation it deletes it); once written it stays.
    tables.afs(2, f).assign(1, 'w');
    write_version(f, 2, errmes);
    tables.afs(2, f).assign(1, 'k');
  }
}

void write_subinterval_start(int32_t ksint, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZUDWR");
  auto& tables = wnmzcom1::tables;
  const int v = ksint % 2 + 8;
  // Written quietly: they are the run's own (read by a servant), not its outputs.
  const quiet_exchange_files quiet(errmes);
  for (int32_t f = 1; f <= tables.numfl; ++f) {
    if (!writes_version(f, v)) continue;
    write_version(f, v, errmes);
    // It stays after use, and a stop leaves it: a later subinterval (or its servant)
    // starts from it.
    tables.afs(v, f).assign(1, 'k');
  }
}

}  // namespace updated_data_files
