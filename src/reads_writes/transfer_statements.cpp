// TRANSFER statements: one named header, or every header the model neither reads nor
// writes, copied unchanged from an original header-array file to a new file of the model
// or to the updated version of the original file. Runs in the first pass only.
#include "reads_writes/transfer_statements.h"

#include <string>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "logical_files/file_switching.h"
#include "model_tables/wnmzcom1.h"

namespace {

using termination::error_class;

constexpr std::string_view rname = "MZTRHD";
constexpr std::string_view all_unread = " % r", all_unwritten = " % w";

// Header names compare without regard to letter case or trailing blanks.
bool same_header(std::string_view a, std::string_view b) {
  bool eq = false;
  std::string e;
  iccheq(fixed_field::rtrim(a), fixed_field::rtrim(b), eq, e);
  return eq;
}

// Whether some READ, or the element read of some set or subset, takes header x from file f.
bool counts_as_read(std::string_view x, int32_t f) {
  const auto& tables = wnmzcom1::tables;
  for (int32_t r = 1; r <= tables.numrd; ++r)
    if (tables.rdfln(r) == f && same_header(tables.rdhd(r), x)) return true;
  for (int32_t s = 1; s <= tables.numst; ++s)
    if (tables.stelfn(s) == f && !fixed_field::is_blank(tables.stelhd(s)) && same_header(tables.stelhd(s), x))
      return true;
  for (int32_t u = 1; u <= tables.numss; ++u)
    if (tables.ssenfn(u) == f && !fixed_field::is_blank(tables.ssenhd(u)) && same_header(tables.ssenhd(u), x))
      return true;
  return false;
}

// Whether some WRITE writes header x to file f.
bool counts_as_written(std::string_view x, int32_t f) {
  const auto& tables = wnmzcom1::tables;
  for (int32_t w = 1; w <= tables.numwr; ++w)
    if (tables.wrfln(w) == f && same_header(tables.wrhd(w), x)) return true;
  return false;
}

// Whether some TRANSFER names header x itself and sends it to destination fln2 (minus
// the file for its updated version).
bool named_by_a_transfer(std::string_view x, int32_t fln2) {
  const auto& tables = wnmzcom1::tables;
  for (int32_t k = 1; k <= tables.numtr; ++k) {
    const std::string_view h = tables.trhd(k);
    if (h == all_unread || h == all_unwritten) continue;
    if (tables.trfln2(k) == fln2 && same_header(h, x)) return true;
  }
  return false;
}

std::string logical_name(int32_t f) { return fixed_field::rtrim_copy(wnmzcom1::tables.fllnam(f)); }

// Switches logical file f (version fsno) to the shared write unit.
void open_for_writing(int32_t f, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  mzcfn(tables.mmnfl, tables.afn, f, mzrun1.wrfsno, errmes);
  mzcofl(tables.afn(mzrun1.wrfsno, f), mzrun1.wrun, mzrun1.lfnowr, mzrun1.lffowr, 'w', tables.flfm(f)[0], f,
         mzrun1.wrfsno, tables.mmnfl, tables.afs, 0, errmes);
  mzrun1.lffowr = tables.flfm(f)[0];
}

}  // namespace

void mztrhd(std::string_view /*caller*/, int32_t igno, bool doud, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;

  // The statement.
  if (igno < 1 || igno > tables.numig || tables.igtp(igno) != "tr")
    stops::stop(stops::routine{rname}, errmes, "E-Expect transfer here", error_class::program);
  const int32_t trno = tables.igtbn(igno);
  if (trno < 1 || trno > tables.numtr)
    stops::stop(stops::routine{rname}, errmes, "E-Expect transfer here", error_class::program);
  const std::string head = tables.trhd(trno);
  const int32_t fln1 = tables.trfln1(trno), fln2 = tables.trfln2(trno);
  const bool if_exists = tables.trifheaderexists(trno) == "y";
  if (fln1 < 1 || fln1 > tables.numfl)
    stops::stop(stops::routine{rname}, errmes, "E-FLN1 problem", error_class::program);
  const bool updated = fln2 < 1;
  if ((updated && fln2 != -fln1) || fln2 > tables.numfl)
    stops::stop(stops::routine{rname}, errmes, "E-FLN2 problem", error_class::program);

  // Whether it runs in this pass.
  if (!mzrun1.fstpas || !(updated ? doud : mzrun1.dowr)) return;
  if (cplog1.cpdoap && !cplog7.cpskac) return;

  // The files.
  if (tables.flfm(fln1) != "h")
    stops::stop(stops::routine{rname}, errmes, "E-FLFM(FLN1) problem", error_class::program);
  if (!updated) {
    if (tables.flfm(fln2) != "h")
      stops::stop(stops::routine{rname}, errmes, "E-FLFM(FLN2) problem", error_class::program);
    if (tables.fltyp(fln2) != "new")
      stops::stop(stops::routine{rname}, errmes, "E-FLTYP(FLN2) problem", error_class::program);
  }
  if (tables.fltyp(fln1) != "old")
    stops::stop(stops::routine{rname}, errmes, "E-FLTYP(FLN1) problem", error_class::program);

  const bool unread = head == all_unread, unwritten = !updated && head == all_unwritten;
  const std::string shown = fixed_field::rtrim_copy(head);
  if (kvinc1.echo1) {
    const std::string from = "from file '" + logical_name(fln1) + "' to ";
    const std::string to = updated ? std::string("updated file") : "file '" + logical_name(fln2) + "'";
    std::string what;
    if (unread) what = "unread";
    else if (unwritten) what = "unwritten";
    else if (!updated && shown.empty())
      stops::stop(stops::routine{rname}, errmes, "E-TRHEAD is blank", error_class::program);
    else what = "\"" + shown + "\"";
    qd_output::qd_to_out('t', 0, "Transferring ", what, " ", from, to);
  }

  // Source on the read unit.
  if (mzrun1.lfnord != fln1) {
    mzcfn(tables.mmnfl, tables.afn, fln1, mzrun1.rdfsno, errmes);
    mzcofl(tables.afn(mzrun1.rdfsno, fln1), mzrun1.rdun, mzrun1.lfnord, ' ', 'r', 'h', fln1, mzrun1.rdfsno,
           tables.mmnfl, tables.afs, 0, errmes);
  }

  // Destination: the write unit, or a unit of its own for the updated version, which
  // must be positioned at its end before anything is copied (else the copy would
  // overwrite the file's first headers).
  int32_t outun = mzrun1.wrun;
  if (!updated) {
    if (mzrun1.lfnowr != fln2) open_for_writing(fln2, errmes);
  } else {
    qdunit("new", outun, errmes);
    bool openok = false;
    const std::string& name = tables.afn(2, fln1);
    opflpn(outun, name, "WRO", "HEADER", openok, errmes);
    if (!openok)
      stops::stop(stops::routine{rname}, errmes, "E-Updated version of file '" + logical_name(fln1) + "' not opened",
                  error_class::user);
    bool endok = false;
    endseq(outun, "header", endok, errmes);
    if (!endok) {
      clseq(outun, "keep", errmes);
      stops::stop(stops::routine{rname}, errmes, "E-ENDSEQ failed", error_class::user);
    }
  }

  const auto copy = [&](std::string_view h) {
    qdtrhd(h, mzrun1.rdun, outun, errmes);
    if (updated) ++tables.flntru(fln1);
  };
  if (!unread && !unwritten) {
    if (if_exists && !har_files::file_has_header(mzrun1.rdun, head)) {
      if (kvinc1.echo1) qd_output::qd_to_out('t', 0, "[Header \"", shown, "\" does not exist. Nothing to transfer.]");
    } else {
      copy(head);
    }
  } else {
    int32_t nhead = 0;
    std::vector<std::string> names;
    lsthd2(mzrun1.rdun, true, true, 0, "HEAD", names, nhead, errmes);
    names.assign(static_cast<size_t>(nhead), std::string(40, ' '));
    if (nhead > 0) lsthd2(mzrun1.rdun, false, true, nhead, "HEAD", names, nhead, errmes);
    for (const std::string& x : names) {
      if (same_header(x.substr(0, 2), "XX")) continue;  // identity headers stay with their file
      if ((unread || updated) && counts_as_read(x, fln1)) continue;
      if (!updated && counts_as_written(x, fln2)) continue;
      if (named_by_a_transfer(x, fln2)) continue;
      copy(x);
    }
  }

  // Finish: the new file is closed (its duplicate headers settled) and reopened at its
  // end for the writes that follow; the updated version is closed and its unit released.
  if (!updated) {
    clnwhf(mzrun1.wrun, "keep", errmes);
    mzrun1.lfnowr = 0;
    open_for_writing(fln2, errmes);
  } else {
    clnwhf(outun, "keep", errmes);
    qdunit("end", outun, errmes);
  }
}
