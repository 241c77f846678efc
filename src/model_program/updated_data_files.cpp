// The updated data files at the end of a simulation.
#include "model_program/updated_data_files.h"

#include <vector>

#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/stops.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "model_program/model_setup.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/set_and_table_writes.h"
#include "reads_writes/value_mover.h"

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
  const auto& t = wnmzcom1::tables;
  for (int32_t r = 1; r <= t.numrd; ++r)
    if (t.rdfln(r) == f && same_header(t.rdhd(r), h) && t.rdcsn(r) >= 1 && t.csiufm(t.rdcsn(r)) == 'y')
      return t.rdcsn(r);
  return 0;
}

int32_t open_unit(std::string_view name, std::string_view status, std::string_view what, std::string& errmes) {
  int32_t unit = 0;
  qdunit("new", unit, errmes);
  bool ok = false;
  opflpn(unit, name, status, "header", ok, errmes);
  if (!ok) stops::stop(rn, errmes, std::string("E-Unable to open ") + std::string(what), error_class::user);
  return unit;
}

void write_file(int32_t f, std::string& errmes) {
  const auto& t = wnmzcom1::tables;
  const std::string original(fixed_field::rtrim(t.afn(1, f))), updated(fixed_field::rtrim(t.afn(2, f)));
  const int32_t in = open_unit(original, "old", "original data file", errmes);
  const int32_t out = open_unit(updated, "wro", "updated data file", errmes);
  bool endok = false;
  endseq(out, "header", endok, errmes);
  if (!endok) stops::stop(rn, errmes, "E-ENDSEQ failed", error_class::user);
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

// A run from the files of an earlier run reads no original data file: the updated version
// of file f is made from what the run holds of it, the elements of the sets read from it,
// the mappings read from it by element names and the values of the other coefficients
// read from it (their updated values where they are updated).
void write_file_from_tables(int32_t f, std::string& errmes) {
  const auto& t = wnmzcom1::tables;
  const std::string updated(fixed_field::rtrim(t.afn(2, f)));
  const int32_t out = open_unit(updated, "wro", "updated data file", errmes);
  bool endok = false;
  endseq(out, "header", endok, errmes);
  if (!endok) stops::stop(rn, errmes, "E-ENDSEQ failed", error_class::user);
  for (int32_t s = 1; s <= t.numst; ++s)
    if (t.stelfn(s) == f && !fixed_field::is_blank(t.stelhd(s)))
      mzwse('h', out, s, fixed_field::fit(t.stelhd(s), 4), fixed_field::fit(t.stlb(s), 70), errmes);
  for (int32_t r = 1; r <= t.numrd; ++r) {
    const int32_t csno = t.rdcsn(r);
    if (t.rdfln(r) != f || csno < 1) continue;
    const std::string header = fixed_field::fit(t.rdhd(r), 4);
    if (t.csmpdm(csno) > 0) {
      mapping_write w;
      w.flno = f;
      w.thisheader = header;
      w.csno = csno;
      w.fullargsetno[0] = w.argsetno[0] = wnmzcom1::cs_arg_set(csno, 1);
      w.fndlnm = true;
      w.actun = out;
      w.numsstouse = t.numss;
      mzwmap(w, errmes);
      continue;
    }
    value_mover::move_request m;
    m.csvctp = "cs";
    m.csvcno = csno;
    m.writeupdatedvalues = t.csiufm(csno) == 'y';
    m.writeto = "har";
    m.thiswrun = out;
    m.headin = header;
    m.speclname = " ";
    value_mover::mzwcvva(m, errmes);
  }
  clnwhf(out, "keep", errmes);
  int32_t o = out;
  qdunit("end", o, errmes);
}

}  // namespace

void write_updated_data(std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZUDWR");
  const auto& t = wnmzcom1::tables;
  for (int32_t f = 1; f <= t.numfl; ++f) {
    if (!t.flsm(f) || fixed_field::rtrim(t.fltyp(f)) != "old" || t.fludst(f)[0] != 'y') continue;
    if (fixed_field::is_blank(t.afn(2, f))) continue;
    if (t.flfm(f)[0] != 'h') mz_not_built("writing an updated text data file", "the simulation steps are", errmes);
    if (fixed_field::is_blank(t.afn(1, f))) write_file_from_tables(f, errmes);
    else write_file(f, errmes);
  }
}

}  // namespace updated_data_files
